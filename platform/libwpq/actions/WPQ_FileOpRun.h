#pragma once
// One run of a copy, move or delete of inputs (folders and files) as the copy
// and delete managers start it: the manager's file scanner walks the folder
// inputs, a pool of workers (ZRK_FileProcessor) applies the file action to
// every file found, and the counters follow the run.
//
// Walk: an input is taken as the system resolves it (a link to a folder is
// that folder); below it the scanner follows no link, enters other file
// systems (not the kernel's pseudo ones), takes hidden names and every name
// of a hard-linked file. The run sets those walk options and the scanner's
// inputs and sink; its thread count and excluded folders stay as the
// manager's caller set them. Files are acted on in the order of their
// paths, whatever order the scanner's threads found them in.
//
// Destinations keep the shape of the inputs: a folder input "/a/in" lands as
// "in/..." below the destination, a file input directly in it. Moves and
// deletes check each file against what the walk saw of it just before.
// Entries that are neither folders nor regular files are not copied, moved
// or deleted; each is logged as not supported.
//
// Threads: Run on the manager's thread; the scanner's threads call the
// walk's sink, the workers into the action; the counters are atomics that
// any thread may read.
#include "ZRK_StdMutex.h"
#include "actions/WPQ_FileAction.h"
#include "scan/WPQ_ScanEntry.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ZRK_ClsCommand;
class ZRK_Event;
class ZRK_FileScanner;
class ZRK_FileTask;
class ZRK_ProcessLog;

struct tagWPQ_FILE_OP_STATS {
    // What the walk found: folders read, regular files and their bytes.
    std::atomic<uint32_t> walkDirs{0};
    std::atomic<uint32_t> walkFiles{0};
    std::atomic<uint64_t> walkSpace{0};
    std::atomic<uint32_t> doneFiles{0};
    std::atomic<uint64_t> doneSpace{0};
    std::atomic<uint32_t> errorFiles{0};
};

// The pace of a copy or delete run as its manager shows it; written by the
// manager's thread, read by any.
struct tagWPQ_FILE_OP_PACE {
    std::atomic<uint64_t> processTime{0}; // ms since the run started
    std::atomic<double> filesPerSec{0};
    std::atomic<double> mbPerSec{0}; // 2^20 bytes

    // The pace of files and bytes done since startMs (ZRK_MonotonicMs); both
    // rates 0 while no time has passed.
    void Update(uint64_t startMs, uint32_t files, uint64_t bytes);
};

class WPQ_FileOpRun : private WPQ_ScanSink
{
  public:
    // action (its process mode and settings), log and scanner are borrowed;
    // the scanner must not walk for anyone else while the run lasts.
    WPQ_FileOpRun(ZRK_ClsCommand* action, ZRK_ProcessLog* log, ZRK_FileScanner* scanner, tagWPQ_FILE_OP_STATS* stats);
    WPQ_FileOpRun(const WPQ_FileOpRun&) = delete;
    WPQ_FileOpRun& operator=(const WPQ_FileOpRun&) = delete;

    // Runs to the end, or until stop becomes non-zero; a reset pause event
    // holds the workers between files. tick runs about every 100 ms on the
    // caller's thread. deleteEmptyDirs removes folders of folder inputs that
    // the run left empty. 0 when the action could not start or its archive
    // failed; per-file failures only count and go to the log.
    int Run(ZRK_List<uint32_t>* inputs, uint32_t workers, int deleteEmptyDirs, const std::atomic<int>* stop,
            ZRK_Event* pause, const std::function<void()>& tick, uint32_t* err);
    // After Run: appends to out the full paths of what the run took from its
    // place: the files it moved or deleted (each checked just before it
    // acted) and the folders it removed once they were empty. Files that
    // failed, were skipped or only copied are not among them, so a caller
    // that shows the inputs removes exactly these.
    void TakeRemovedPaths(std::vector<std::string>* out);

    // Clears what a previous run left in the counters and the log, before a
    // manager's next run (or its refusal) writes them.
    static void Restart(tagWPQ_FILE_OP_STATS* stats, ZRK_ProcessLog* log);
    // done as a whole percentage of total, at most 100; 0 without a total.
    static uint32_t Percent(uint64_t done, uint32_t total);
    // "<verb>: 3 Files, 1.50 KB" ("1 File"), cut to size; 0 without a buffer.
    static int FormatDone(char* buffer, uint32_t size, const char* verb, uint32_t files, uint64_t bytes);

  private:
    struct Job {
        std::string dir, name, classPath;
        tagWPQ_FILE_EXPECT expect;
    };
    // A folder input the scanner walks: its path and its own name, which
    // its files' places below the destination begin with.
    struct WalkRoot {
        std::string path, name;
    };
    static int OnTask(ZRK_FileTask* task, void* data);
    // WPQ_ScanSink, on the scanner's threads.
    void OnDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count) override;
    void OnScanError(const char* path, uint32_t err, const char* what) override;
    // An entry that is neither a folder nor a regular file, or one that
    // could not be examined (err): counted as failed and logged.
    void Refuse(const char* path, uint32_t err);
    // Takes every input: files at once, folders through the scanner.
    int Walk(ZRK_List<uint32_t>* inputs, const std::atomic<int>* stop, const std::function<void()>& tick);
    int Process(uint32_t workers, const std::atomic<int>* stop, const std::function<void()>& tick, uint32_t* err);
    void RemoveEmptyDirs();

    ZRK_ClsCommand* m_action;
    ZRK_ProcessLog* m_log;
    ZRK_FileScanner* m_scanner;
    tagWPQ_FILE_OP_STATS* m_stats;
    WPQ_FileAction m_fileAction;
    // The walk's finds; the sink adds to them under m_walkLock while the
    // scanner runs, the run reads them once it has ended (no lock then).
    ZRK_StdMutex m_walkLock;
    std::vector<WalkRoot> m_walkRoots; // by the scanner's input index
    std::vector<Job> m_jobs;
    std::vector<tagWPQ_ACTION_ITEM> m_items; // by job, made once the walk is done
    std::vector<std::string> m_dirs;         // folders found; sorted, parents before children
    std::vector<std::string> m_roots;
    // By job: its source left its place. Each worker writes the marks of its
    // own jobs only; read once the workers have ended.
    std::vector<uint8_t> m_removed;
    std::vector<std::string> m_removedDirs;
    int m_removesSource = 0;
    const std::atomic<int>* m_stop = nullptr;
    ZRK_Event* m_pause = nullptr;
};
