#pragma once
// Parallel directory scanner: walks its inputs (directories or single files)
// with a bounded pool of worker threads and hands every directory's entries,
// as one batch, to a WPQ_ScanSink.
//
// Walk: a worker opens a directory, reads its names with getdents64 (d_type tells directories
// apart without a stat), examines the other entries with statx relative to the
// open directory (never following a link, never triggering an automount),
// hands the batch to the sink and closes the directory before its
// sub-directories are taken up. Links are entries, never descended; a link
// whose target is a loop of links is reported. Unreadable directories and
// entries are reported to the sink and counted, never fatal.
//
// Pacing: the file delay pauses a worker that many milliseconds after every
// 100 entries, the block delay after every 10 directories (the performance
// modes of a command). Pause and stop are seen within 100 ms.
//
// Threads: configure, then Start from one owning thread; Pause, Continue, Stop
// and the counters may be called from any thread while it runs. The sink and
// the task callback are called on the worker threads. Not copyable.
#include "WPQ_ScanEntry.h"
#include "ZRK_FileScanTask.h"
#include "ZRK_Object.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ZRK_FileScanner : public ZRK_Object
{
  public:
    typedef int (*TaskCallback)(ZRK_FileScanTask* task, uint32_t kind, void* data);
    enum : uint32_t {
        kMaxThreads = 64,
        kFilesPerDelay = 100,
        kDirsPerDelay = 10,
    };

    ZRK_FileScanner();
    ~ZRK_FileScanner() override; // stops and joins a running scan
    ZRK_FileScanner(const ZRK_FileScanner&) = delete;
    ZRK_FileScanner& operator=(const ZRK_FileScanner&) = delete;

    // Inputs and exclusions; only while no scan runs. A path is used as given
    // apart from trailing '/'; one that does not fit a 4096-byte path buffer
    // is refused (0), never cut.
    int AddInput(const char* path);
    // A directory not to walk: an absolute path (that exact directory) or a
    // shell pattern matched against directory names (contains * ? or [).
    int AddExcludeDir(const char* pathOrPattern);
    void ClearInputs();
    uint32_t GetInputCount() const { return uint32_t(m_tasks.size()); }
    ZRK_FileScanTask* GetScanTask(uint32_t index) const;

    void SetSink(WPQ_ScanSink* sink) { m_sink = sink; }
    // 0 becomes 1; more than kMaxThreads becomes kMaxThreads.
    void SetDirScanThreads(uint32_t count);
    uint32_t GetDirScanThreads() const { return m_threadCount; }
    void SetFileDelay(uint32_t ms) { m_fileDelay = ms; }
    uint32_t GetFileDelay() const { return m_fileDelay; }
    void SetBlockDelay(uint32_t ms) { m_blockDelay = ms; }
    uint32_t GetBlockDelay() const { return m_blockDelay; }
    void SetTaskCallback(TaskCallback callback, void* data)
    {
        m_callback = callback;
        m_callbackData = data;
    }

    // Starts the walk; 1 when the workers run. 0 with ZRK_ERR_ALREADY_RUNNING,
    // ZRK_ERR_INVALID_ARG (no sink or no input) or the system's code.
    int Start(uint32_t* err);
    // Waits up to ms (0xFFFFFFFF: no limit) for the walk to end; 1 when it has
    // ended (the workers are then joined), 0 on time-out.
    int Wait(uint32_t ms);
    // Start and Wait without limit.
    int Run(uint32_t* err);
    // A pause asked for before Start holds the walk from its beginning.
    void Pause() { m_paused.store(true); }
    void Continue() { m_paused.store(false); }
    int IsPaused() const { return m_paused.load(); }
    // Asks the walk to end (queued directories are dropped); Wait collects it.
    void Stop(uint32_t abortStatusCode);
    int IsRunning() const { return m_running.load(); }

    // Counters, readable at any time.
    uint32_t GetTotalDirs() const { return m_totalDirs.load(); }
    uint32_t GetProcessedDirs() const { return m_processedDirs.load(); }
    uint32_t GetTotalFiles() const { return m_totalFiles.load(); }
    uint64_t GetTotalSpace() const { return m_totalSpace.load(); }
    uint32_t GetExcludedDirs() const { return m_excludedDirs.load(); }
    uint32_t GetScanErrors() const { return m_scanErrors.load(); }
    // Directories whose walk ended in an error (unreadable).
    uint32_t GetErrorTasks() const { return m_errorTasks.load(); }
    // 0 to 100: directories read against directories found so far.
    uint32_t GetProgress() const;
    int IsAborted() const { return m_aborted.load(); }
    uint32_t GetAbortStatusCode() const { return m_abortStatusCode.load(); }

  private:
    struct DirTask {
        std::string path;
        uint32_t input;
    };
    struct Worker; // per-thread buffers

    void WorkerLoop(uint32_t id);
    bool TakeTask(DirTask** task);
    void FinishTask(DirTask* task);
    void ScanDirectory(Worker& w, const DirTask& task);
    int ReadEntries(Worker& w, int fd, const DirTask& task, uint32_t* subDirs);
    bool IsExcluded(const std::string& parent, const char* name) const;
    void ScanInput(Worker& w, uint32_t index);
    void ReportError(const char* path, uint32_t err, const char* what);
    void InputDone(uint32_t input);
    void PaceAndPause(uint32_t ms);
    void ResetCounters();

    std::vector<std::unique_ptr<ZRK_FileScanTask>> m_tasks;
    std::vector<std::string> m_excludePaths;
    std::vector<std::string> m_excludePatterns;
    WPQ_ScanSink* m_sink = nullptr;
    uint32_t m_threadCount = 1;
    uint32_t m_fileDelay = 0;
    uint32_t m_blockDelay = 0;
    TaskCallback m_callback = nullptr;
    void* m_callbackData = nullptr;

    std::mutex m_lock; // guards the queue, the pending count and the per-input counts
    std::condition_variable m_wake; // idle workers wait here for directories
    std::condition_variable m_done; // Wait waits here for the end of the walk
    uint32_t m_idle = 0;            // workers waiting on m_wake
    std::vector<DirTask*> m_queue; // LIFO: depth first keeps the queue short
    uint32_t m_pending = 0;        // queued + being read
    std::vector<uint32_t> m_inputPending;
    std::vector<std::thread> m_threads;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_aborted{false};
    std::atomic<uint32_t> m_abortStatusCode{0};
    std::atomic<uint32_t> m_totalDirs{0};
    std::atomic<uint32_t> m_processedDirs{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};
    std::atomic<uint32_t> m_excludedDirs{0};
    std::atomic<uint32_t> m_scanErrors{0};
    std::atomic<uint32_t> m_errorTasks{0};
};
