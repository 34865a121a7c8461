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

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>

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
    };
    // Fills a new snapshot; 0 on failure (the requests it serves then fail).
    using Builder = std::function<int(Snapshot*)>;

    // A snapshot built after this call began, by build on this thread or by
    // another caller's build; null when that build failed.
    std::shared_ptr<const Snapshot> Get(const Builder& build);

  private:
    ZRK_StdMutex m_lock;
    std::condition_variable m_done;
    bool m_building ZRK_GUARDED_BY(m_lock) = false;
    uint64_t m_started ZRK_GUARDED_BY(m_lock) = 0;  // builds begun
    uint64_t m_finished ZRK_GUARDED_BY(m_lock) = 0; // the number of the last build ended
    std::shared_ptr<const Snapshot> m_last ZRK_GUARDED_BY(m_lock);
};
