#pragma once
// One run of a copy, move or delete of inputs (folders and files) as the copy
// and delete managers start it: the scout walks the inputs, a pool of workers
// (ZRK_FileProcessor) applies the file action to every file found, and the
// counters follow the run.
//
// Destinations keep the shape of the inputs: a folder input "/a/in" lands as
// "in/..." below the destination, a file input directly in it. Moves and
// deletes check each file against what the scout saw of it just before.
// Entries that are neither folders nor regular files are not copied, moved
// or deleted; each is logged as not supported.
//
// Threads: Run on the manager's thread; workers call into the action; the
// counters are atomics that any thread may read.
#include "actions/WPQ_FileAction.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ZRK_ClsCommand;
class ZRK_DirScout;
class ZRK_Event;
class ZRK_FileTask;
class ZRK_ProcessLog;

struct tagWPQ_FILE_OP_STATS {
    std::atomic<uint32_t> doneFiles{0};
    std::atomic<uint64_t> doneSpace{0};
    std::atomic<uint32_t> errorFiles{0};
};

class WPQ_FileOpRun
{
  public:
    // action (its process mode and settings), log and scout are borrowed.
    WPQ_FileOpRun(ZRK_ClsCommand* action, ZRK_ProcessLog* log, ZRK_DirScout* scout, tagWPQ_FILE_OP_STATS* stats);
    WPQ_FileOpRun(const WPQ_FileOpRun&) = delete;
    WPQ_FileOpRun& operator=(const WPQ_FileOpRun&) = delete;

    // Runs to the end, or until stop becomes non-zero; a reset pause event
    // holds the workers between files. tick runs about every 100 ms on the
    // caller's thread. deleteEmptyDirs removes folders of folder inputs that
    // the run left empty. 0 when the action could not start or its archive
    // failed; per-file failures only count and go to the log.
    int Run(ZRK_List<uint32_t>* inputs, uint32_t workers, int deleteEmptyDirs, const std::atomic<int>* stop,
            ZRK_Event* pause, const std::function<void()>& tick, uint32_t* err);

  private:
    struct Job {
        std::string dir, name, classPath;
        tagWPQ_FILE_EXPECT expect;
    };
    static int OnEntry(uint32_t kind, const char* path, void* data);
    static int OnTask(ZRK_FileTask* task, void* data);
    int Scout(ZRK_List<uint32_t>* inputs, const std::atomic<int>* stop, const std::function<void()>& tick);
    int Process(uint32_t workers, const std::atomic<int>* stop, const std::function<void()>& tick, uint32_t* err);
    void RemoveEmptyDirs();

    ZRK_ClsCommand* m_action;
    ZRK_ProcessLog* m_log;
    ZRK_DirScout* m_scout;
    tagWPQ_FILE_OP_STATS* m_stats;
    WPQ_FileAction m_fileAction;
    std::vector<Job> m_jobs;
    std::vector<std::string> m_dirs; // folders found, parents before children
    std::vector<std::string> m_roots;
    const std::atomic<int>* m_stop = nullptr;
    ZRK_Event* m_pause = nullptr;
};
