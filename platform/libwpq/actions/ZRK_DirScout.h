#pragma once
// Walks the inputs of a copy or delete (folders and single files) ahead of
// the work, counts their folders, files and bytes, and reports every entry to
// a callback: kind 0 a folder, 1 a regular file, 2 anything else (a symbolic
// link, a device, ...), never followed. The callback returning 0 ends the
// walk. The ready event is set when the walk has ended.
//
// Folders are read through descriptors without following symbolic links
// below each input; an input itself is taken as the system resolves it.
// Unreadable folders are reported to the callback as kind 3 with their path.
//
// Threads: configure, then Lock; the callback runs on the scout's thread.
// Totals may be read while it runs. Not copyable (a thread).
#include "ZRK_ConfigObj.h"
#include "ZRK_Event.h"
#include "ZRK_Fd.h"
#include "ZRK_List.h"
#include "ZRK_ThreadObj.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <sys/stat.h>

enum : uint32_t {
    ZRK_SCOUT_DIR = 0,
    ZRK_SCOUT_FILE = 1,
    ZRK_SCOUT_OTHER = 2,
    ZRK_SCOUT_ERROR = 3,
};

// One entry found by the scout: its folder, its name (empty for an input
// folder itself), the input it was found below and its status.
struct tagZRK_SCOUT_ENTRY {
    const char* dirPath;
    const char* name;
    const char* inputPath;
    const char* relPath; // folder of the entry relative to the input's parent ("" for a file input)
    const struct stat* st;
    uint32_t error; // for kind 3
};

using ZRK_ScoutCallback = int (*)(uint32_t kind, const char* path, void* data);

class ZRK_DirScout : public ZRK_ThreadObj
{
  public:
    ZRK_DirScout();
    ~ZRK_DirScout() override;

    ZRK_List<uint32_t>* GetInputDirs() { return &m_inputDirs; }
    uint32_t GetProcessStatus() const { return m_processStatus.load(); }
    ZRK_Event* GetReadyEvent() { return &m_readyEvent; }
    ZRK_ConfigObj* GetResults() { return &m_results; }
    uint32_t GetTotalDirectories() const { return m_totalDirs.load(); }
    void SetTotalDirectories(uint32_t count) { m_totalDirs.store(count); }
    uint32_t GetTotalFiles() const { return m_totalFiles.load(); }
    void SetTotalFiles(uint32_t count) { m_totalFiles.store(count); }
    uint64_t GetTotalSpace() const { return m_totalSpace.load(); }
    void SetTotalSpace(uint64_t bytes) { m_totalSpace.store(bytes); }
    void SetProcessCallback(ZRK_ScoutCallback callback, void* data)
    {
        m_callback = callback;
        m_callbackData = data;
    }
    // The entry being reported, valid during a callback only.
    const tagZRK_SCOUT_ENTRY* GetCurrentEntry() const { return &m_entry; }

    uint32_t ThreadFunc() override;

  private:
    int Report(uint32_t kind, const std::string& path);
    int WalkDir(ZRK_Fd fd, const std::string& path, const std::string& rel, const std::string& input, int depth);
    int Stopped();

    std::atomic<uint32_t> m_processStatus{ZRK_THREAD_IDLE};
    ZRK_Event m_readyEvent;
    ZRK_List<uint32_t> m_inputDirs;
    std::atomic<uint32_t> m_totalDirs{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};
    ZRK_ConfigObj m_results;
    ZRK_ScoutCallback m_callback = nullptr;
    void* m_callbackData = nullptr;
    tagZRK_SCOUT_ENTRY m_entry{};
};
