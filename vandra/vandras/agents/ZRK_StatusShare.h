#pragma once
// The server status that every client polls twice a second (GetStatusEx,
// GetCommandStatusList), built once for all the clients that ask at the same
// time. A request is answered from the first build that starts after it
// came, so no reply is older than its request; the clients that came while
// one build ran share the next. Only the thread that builds takes the
// configuration, task manager and monitor locks, so 50 pollers cost the
// engine one reader of its locks, not 50; the others copy the finished
// snapshot, which nobody changes.
#include "ZRK_ConfigObj.h"
#include "ZRK_StdMutex.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZRK_StatusShare
{
  public:
    // One built status: the three objects of GetStatusEx and the command
    // list's stamp at the time the rows were read.
    struct Snapshot {
        ZRK_ConfigObj server{"ServerStatus"};
        ZRK_ConfigObj commands{"CommandsStatus"};
        ZRK_ConfigObj monitors{"MonitorsStatus"};
        uint32_t commandsStatusId = 0;
        // The GetStatusEx reply's fields (the three objects above under
        // their own names) as one wire image, made once by the build so that
        // each polling connection sends bytes instead of copying and imaging
        // the objects again: in the first form, and in the compact one for
        // the requesters that read it.
        std::vector<uint8_t> statusExImage;
        std::vector<uint8_t> statusExCompactImage;
    };
    // Fills a new snapshot; 0 on failure (the requests it serves then fail).
    using Builder = std::function<int(Snapshot*)>;

    // A snapshot built after this call began, by build on this thread or by
    // another caller's build; null when that build failed. May block for the
    // length of two builds.
    std::shared_ptr<const Snapshot> Get(const Builder& build);

  private:
    // One build and the requests it answers. They wait for its flag, not for
    // the share's lock: woken together, fifty of them would otherwise queue
    // for that lock one after another.
    struct Build {
        std::atomic<int> done{0};
        std::shared_ptr<const Snapshot> result; // written once, before done is set
        std::shared_ptr<const Snapshot> Await();
    };
    // Runs build for pending on this thread and answers its requests.
    std::shared_ptr<const Snapshot> Run(const std::shared_ptr<Build>& pending, const Builder& build);

    ZRK_StdMutex m_lock;
    // The build under way; it stays here after its end while the next one's
    // leader takes over, so that no request starts a second build beside it.
    std::shared_ptr<Build> m_running ZRK_GUARDED_BY(m_lock);
    // The build that the requests which came during m_running wait for; the
    // first of them runs it once m_running has ended.
    std::shared_ptr<Build> m_next ZRK_GUARDED_BY(m_lock);
};
