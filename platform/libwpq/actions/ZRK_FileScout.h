#pragma once
// Counts the files and bytes below a list of folders the plain way, one
// thread walking one folder after another (ZRK_DirScout), as the reference a
// classification's totals are checked against: every entry that is not a
// folder counts as a file with its size as it is (a symbolic link is counted
// and never followed), as the classification counts them.
//
// Lifecycle: Init, StartProcess, poll GetProcessStatus (11 while the walk
// runs), StopProcess; then GetProcessStatus gives 1 for a walk that ended
// on its own, 17 for one stopped. The totals may be read at any time. Threads: one owning thread; the walk runs on the
// scout's.
#include "actions/ZRK_DirScout.h"

#include <atomic>
#include <cstdint>

class ZRK_ConfigObj;

class ZRK_FileScout
{
  public:
    ZRK_FileScout() = default;
    ~ZRK_FileScout();
    ZRK_FileScout(const ZRK_FileScout&) = delete;
    ZRK_FileScout& operator=(const ZRK_FileScout&) = delete;

    // The folders to walk: the names of the items of dirs. options is kept
    // for settings of later walks (none are read now). 1 on success.
    int Init(const ZRK_List<uint32_t>* dirs, ZRK_ConfigObj* options);
    int StartProcess();
    uint32_t GetProcessStatus();
    // Ends the walk (cancelled: it is stopped where it is) and collects it. 1.
    int StopProcess(int cancelled);
    uint32_t GetTotalFiles() const { return m_files.load(); }
    uint64_t GetTotalSpace() const { return m_space.load(); }

  private:
    static int Count(uint32_t kind, const char* path, void* data);

    ZRK_DirScout m_scout;
    int m_started = 0;
    uint32_t m_endStatus = ZRK_STATUS_IDLE;
    std::atomic<uint32_t> m_files{0};
    std::atomic<uint64_t> m_space{0};
};
