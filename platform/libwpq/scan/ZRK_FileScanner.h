#pragma once
// Parallel directory scanner: walks its inputs (directories or single files)
// with a bounded pool of worker threads and hands every directory's entries,
// as one batch, to a WPQ_ScanSink.
//
// Share inputs ("//host/share/path") are walked through SMB by the same
// workers (WPQ_NetDirReader): the same batches, exclusions, counters, pacing,
// pause and stop; directories are named "//host/share/..." and the sink gets
// no open descriptor for them (fd -1). Owners are unknown there
// (WPQ_UNKNOWN_UID).
//
// Walk: a worker opens a directory, reads its names with getdents64 (d_type tells directories
// apart without a stat), examines the other entries with statx relative to the
// open directory (never following a link, never triggering an automount),
// hands the batch to the sink and closes the directory before its
// sub-directories are taken up. Links are entries, not descended unless the
// walk follows links to folders (WPQ_WalkOptions); a link whose target is a
// loop of links is reported. Unreadable directories and
// entries are reported to the sink and counted, never fatal. The kernel's
// pseudo file systems (proc, sysfs, devtmpfs, ...: WPQ_MountTable) are left
// out, as excluded folders, unless one is an input itself.
//
// Workers: the scanner count given, or, with 0 (automatic), one per core to
// begin with and more while they wait on the disk (WPQ_ScanPilot).
//
// Pacing: the file delay pauses a worker that many milliseconds after every
// 100 entries, the block delay after every 10 directories (the performance
// modes of a command). Pause and stop are seen within 100 ms; a paused
// worker waits for Continue or Stop without polling.
//
// Threads: configure, then Start from one owning thread; Pause, Continue, Stop
// and the counters may be called from any thread while it runs. The sink and
// the task callback are called on the worker threads. Not copyable.
#include "ZRK_FastDataQueue.h"
#include "ZRK_List.h"
#include "ZRK_MemPool1.h"
#include "ZRK_Object.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_StdMutex.h"
#include "base/WPQ_MountTable.h"
#include "base/WPQ_WalkOptions.h"
#include "commands/ZRK_ExcludeDirs.h"
#include "run/WPQ_Pacer.h"
#include "scan/WPQ_FileIdSet.h"
#include "scan/WPQ_ScanEntry.h"
#include "scan/WPQ_ScanProgress.h"
#include "scan/ZRK_FileScanTask.h"
#include "scan/ZRK_FileScannerW.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

class WPQ_Command;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_FileTask;
class ZRK_ProcessLog;

class ZRK_FileScanner : public ZRK_Object
{
  public:
    typedef int (*TaskCallback)(ZRK_FileScanTask* task, uint32_t kind, void* data);
    enum : uint32_t {
        kMaxThreads = 64,
        kShareWorkers = 2, // the most workers a walk of shares alone gets
        kFileRun = 256,    // the most single files of one folder read as one task
        kFilesPerDelay = WPQ_Pacer::kFilesPerDelay,
        kDirsPerDelay = WPQ_Pacer::kDirsPerDelay,
    };

    // userConfig: the user configuration of the run (not owned; may be null).
    explicit ZRK_FileScanner(WPQ_ConfigUser* userConfig = nullptr);
    ~ZRK_FileScanner() override; // stops and joins a running scan
    ZRK_FileScanner(const ZRK_FileScanner&) = delete;
    ZRK_FileScanner& operator=(const ZRK_FileScanner&) = delete;

    // Inputs and exclusions; only while no scan runs. A path is used as given
    // apart from trailing '/'; one that does not fit a 4096-byte path buffer
    // is refused (0), never cut.
    int AddInput(const char* path);
    // The same for an input its caller knows to be a single file (a file of
    // a report, say). Consecutive ones of one local folder are read together,
    // up to kFileRun a task: the folder is opened once, each file examined
    // in it, and they go to the sink as one batch under the index of the
    // first of them that is a file. Each input still starts, ends and fails
    // on its own; one that has become a folder is walked as AddInput's is.
    int AddFileInput(const char* path);
    // The same for a path its caller keeps, unchanged, until the inputs are
    // cleared (ClearInputs, or the scanner's end): it is not copied, so that
    // a selection of a million files costs no second copy of its paths. A
    // path that is walked in another spelling (a share, trailing slashes)
    // is copied all the same.
    int LendFileInput(const char* path);
    // A directory not to walk (with everything under it): a path, or a
    // wildcard mask over the whole path (ZRK_ExcludeDirs decides). 0 for an
    // empty text or a mask that does not compile.
    int AddExcludeDir(const char* pathOrMask);
    ZRK_ExcludeDirs* GetExcludeDirs() { return &m_exclusions; }
    void ClearInputs();
    uint32_t GetInputCount() const { return uint32_t(m_tasks.size()); }
    ZRK_FileScanTask* GetScanTask(uint32_t index) const;
    // The scan tasks (one per input) in input order; the scanner owns them.
    // Made when asked for: only while no scan runs.
    ZRK_List<ZRK_FileScanTask*>* GetTaskList();

    void SetSink(WPQ_ScanSink* sink) { m_sink = sink; }
    // The optional fields the sink reads, as statx bits: STATX_UID (the
    // entries' and directories' owners) and STATX_NLINK (their link counts);
    // both by default. Those left out read 0. Set before Start.
    void SetEntryFields(uint32_t statxFields) { m_entryFields = statxFields; }
    // The walk's advanced settings (see WPQ_WalkOptions), read by the next Start.
    void SetWalkOptions(const WPQ_WalkOptions& options) { m_walk = options; }
    // 0: automatic (see above); more than kMaxThreads becomes kMaxThreads.
    void SetDirScanThreads(uint32_t count);
    uint32_t GetDirScanThreads() const { return m_threadCount; }
    // The worker threads of the running or last walk.
    uint32_t GetWorkerCount() const { return m_workerCount.load(); }
    // The same workers, in the order they started; the scanner owns them.
    // An automatic walk adds workers while it runs: read the list while no
    // walk runs (after Wait), or count with GetTaskCount from any thread.
    ZRK_List<ZRK_FileScannerW*>* GetScannerList() { return &m_scanners; }
    // The delays pace the workers: those of the attached command when one is
    // set (SetCommand), else the ones set here.
    void SetFileDelay(uint32_t ms) { m_fileDelay = ms; }
    uint32_t GetFileDelay() const;
    void SetBlockDelay(uint32_t ms) { m_blockDelay = ms; }
    uint32_t GetBlockDelay() const;
    // Paces a walk under way with other delays (any thread; the next Start
    // takes the delays of the command again).
    void SetRunDelays(uint32_t fileDelay, uint32_t blockDelay)
    {
        m_runFileDelay.store(fileDelay);
        m_runBlockDelay.store(blockDelay);
    }
    // Milliseconds one SMB request of a share input may take (stop and pause
    // are seen once the running request ends); only while no scan runs.
    void SetNetworkTimeout(uint32_t ms) { m_netTimeout = ms ? ms : 1; }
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
    void Continue();
    int IsPaused() const { return m_paused.load(); }
    // Waits up to ms for a paused walk to stand still: every worker waits at
    // its pause or for work (so no counter of the walk moves until Continue),
    // or the walk has ended. 0 on time-out or when the walk is not paused.
    int WaitPaused(uint32_t ms);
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
    // What the last report of the same inputs found (WPQ_ScanProgress: the
    // total the next walk's figure is measured against); nothing (the
    // default) when there is no such report. Read by the next Start; the
    // owner sets it before each.
    void SetLastWalk(const WPQ_ScanProgress::LastWalk& last) { m_lastWalk = last; }
    // The share of the walk done, 0 to 100 (WPQ_ScanProgress): below 100
    // until the walk ends; 0 while a walk runs without a figure; 100 once a
    // walk has ended; 0 before any (or ForgetWalk).
    uint32_t GetProgress() const;
    // 1 when GetProgress is a figure; 0 while a walk runs without one (no
    // report of the same inputs and no file system whose count is theirs)
    // and before any walk: callers show they are busy.
    int IsProgressKnown() const;
    // What the figure of the running or last walk is measured against
    // (WPQ_ScanProgress::Basis) and that total: 1 with them once a walk has
    // started (its plan is made then); 0 before any (or ForgetWalk).
    int GetProgressBasis(uint32_t* basis, uint64_t* total) const;
    // Back to "no walk yet" (a run that is about to walk again); not while
    // a walk runs.
    void ForgetWalk();
    // What the figure of the running or last walk measures.
    const WPQ_ScanProgress& GetProgressPlan() const { return m_progress; }
    int IsAborted() const { return m_aborted.load(); }
    uint32_t GetAbortStatusCode() const { return m_abortStatusCode.load(); }
    // Directory tasks the workers have finished (inputs included): the sum
    // over the scanner list.
    uint32_t GetTaskCount();
    // Directory tasks handed out so far (inputs and directories found).
    uint32_t GetScanTasks() const { return m_scanTasks.load(); }
    void AddScanError() { m_scanErrors.fetch_add(1); }
    void AddExcludedDir() { m_excludedDirs.fetch_add(1); }
    void SetTotalDirs(uint32_t n) { m_totalDirs = n; }
    void AddTotalDir() { m_totalDirs.fetch_add(1); }
    void SetProcessedDirs(uint32_t n) { m_processedDirs = n; }
    void AddProcessedDir() { m_processedDirs.fetch_add(1); }
    void AddDirs(uint32_t total, uint32_t processed)
    {
        m_totalDirs.fetch_add(total);
        m_processedDirs.fetch_add(processed);
    }

    // What callers attach to a scan, stored as given. The walk itself uses
    // the command (its delays) and none of the rest; the task queues, the
    // sub-task figures and the options serve callers that hand file tasks on.
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    ZRK_ConfigObj* GetParams() const { return m_params; }
    void SetParams(ZRK_ConfigObj* params) { m_params = params; }
    WPQ_Command* GetCommand() const { return m_command; }
    void SetCommand(WPQ_Command* command) { m_command = command; }
    ZRK_ProcessLog* GetProcessLog() const { return m_processLog; }
    void SetProcessLog(ZRK_ProcessLog* log) { m_processLog = log; }
    ZRK_FastDataQueue<ZRK_FileTask*>* GetInputQueue() const { return m_inputQueue; }
    void SetInputQueue(ZRK_FastDataQueue<ZRK_FileTask*>* queue) { m_inputQueue = queue; }
    ZRK_FastDataQueue<ZRK_FileTask*>* GetOutputQueue() const { return m_outputQueue; }
    void SetOutputQueue(ZRK_FastDataQueue<ZRK_FileTask*>* queue) { m_outputQueue = queue; }
    void SetProcessStatus(uint32_t status) { m_processStatus = status; }
    uint32_t GetProcessStatus() const { return m_processStatus.load(); }
    uint32_t GetTotalSubTasks() const { return m_totalSubTasks; }
    void SetTotalSubTasks(uint32_t n) { m_totalSubTasks = n; }
    uint32_t GetPendingSubTasks() const { return m_pendingSubTasks; }
    void SetPendingSubTasks(uint32_t n) { m_pendingSubTasks = n; }
    uint32_t GetMaxPendingSubTasks() const { return m_maxPendingSubTasks; }
    void SetMaxPendingSubTasks(uint32_t n) { m_maxPendingSubTasks = n; }
    uint32_t GetDirScanMode() const { return m_dirScanMode; }
    void SetDirScanMode(uint32_t mode) { m_dirScanMode = mode; }
    uint32_t GetParseDirFlags() const { return m_parseDirFlags; }
    void SetParseDirFlags(uint32_t flags) { m_parseDirFlags = flags; }
    int GetSubmitDirs() const { return m_submitDirs; }
    void SetSubmitDirs(int value) { m_submitDirs = value; }
    int GetSubmitDirsComp() const { return m_submitDirsComp; }
    void SetSubmitDirsComp(int value) { m_submitDirsComp = value; }
    // 1: the walk's total space counts the space allocated on disk
    // (WPQ_CountedSize), not the files' sizes.
    int GetUpdateSizeOnDisk() const { return m_updateSizeOnDisk; }
    void SetUpdateSizeOnDisk(int value) { m_updateSizeOnDisk = value; }
    int GetUpdateUserNames() const { return m_updateUserNames; }
    void SetUpdateUserNames(int value) { m_updateUserNames = value; }
    int GetUpdateDirUserNames() const { return m_updateDirUserNames; }
    void SetUpdateDirUserNames(int value) { m_updateDirUserNames = value; }
    const char* GetScanDescription() const { return m_scanDescription; }
    // Cut to the 260-byte buffer.
    void SetScanDescription(const char* text);

  private:
    // A folder of a share being walked: the signature of its listing and its
    // parent, so that a folder repeating an ancestor (a server's link) is seen.
    struct NetFolder {
        uint64_t signature;
        std::shared_ptr<const NetFolder> parent;
    };
    // A local folder being walked while links are followed: its identity and
    // its parent's, so that a folder reached again through a link is seen.
    struct LocalFolder {
        uint64_t device;
        uint64_t inode;
        std::shared_ptr<const LocalFolder> parent;
    };
    struct DirTask {
        std::string path;
        uint32_t input;
        std::shared_ptr<const NetFolder> netParent = nullptr;     // share walks only
        std::shared_ptr<const LocalFolder> localParent = nullptr; // links followed only
        uint32_t inputs = 1;                                      // a run of single-file inputs: these, from input on
    };
    struct Worker; // per-thread buffers

    void StartWorker();
    void WorkerLoop(ZRK_FileScannerW* self);
    void PilotLoop();
    void QueueSubDirs(const DirTask& task, const std::vector<char>& names, const std::vector<uint32_t>& offsets,
                      const std::shared_ptr<const NetFolder>& netParent = nullptr,
                      const std::shared_ptr<const LocalFolder>& localParent = nullptr);
    void DirectoryFailed(const DirTask& task, uint32_t err, const char* what);
    void PaceFile(Worker& w);
    void DirectoryDone(Worker& w);
    void ScanNetworkInput(Worker& w, uint32_t index);
    void ScanNetworkDirectory(Worker& w, const DirTask& task);
    bool TakeTask(std::unique_ptr<DirTask>* task);
    void ScanDirectory(Worker& w, const DirTask& task);
    bool OnInputFileSystem(const DirTask& task, const struct statx& self) const;
    bool IsPseudoFileSystem(const DirTask& task, int fd, const struct statx& self) const;
    bool ReachedAgain(const DirTask& task, const struct statx& self);
    bool CountedBefore(const struct statx& sx);
    bool IsLinkToFolder(int fd, const char* name) const;
    int ReadEntries(Worker& w, int fd, const DirTask& task, uint64_t dirSize, uint32_t* subDirs);
    bool IsExcluded(const std::string& parent, const char* name) const;
    int AddInputOf(const char* path, bool isFile, bool lent);
    void ScanInput(Worker& w, uint32_t index);
    void ScanFileRun(Worker& w, uint32_t first, uint32_t count);
    // The tasks of the inputs: one per input, one per run of single files.
    void QueueInputs() ZRK_REQUIRES(m_lock);
    void ReportError(const char* path, uint32_t err, const char* what);
    void InputDone(uint32_t input);
    void PaceAndPause(uint32_t ms);
    void ResetCounters();
    void PlanProgress();

    std::deque<ZRK_FileScanTask> m_tasks;   // a task stays where it is made
    ZRK_MemPool1 m_paths;                   // the tasks' paths
    std::vector<bool> m_fileInputs;         // which inputs AddFileInput gave
    ZRK_List<ZRK_FileScanTask*> m_taskList; // the same tasks, made by GetTaskList
    ZRK_ExcludeDirs m_exclusions;
    WPQ_ScanSink* m_sink = nullptr;
    uint32_t m_threadCount = 1; // 0: automatic
    uint32_t m_fileDelay = 0;
    uint32_t m_blockDelay = 0;
    uint32_t m_entryFields = STATX_UID | STATX_NLINK;
    uint32_t m_runStatxMask = 0;  // the fields the running walk hands to the sink
    uint32_t m_walkStatxMask = 0; // what it asks statx for (more for its own settings)
    // The delays of the running walk: Start takes them from the command (or
    // the ones set here), SetRunDelays changes them while it runs.
    std::atomic<uint32_t> m_runFileDelay{0};
    std::atomic<uint32_t> m_runBlockDelay{0};
    TaskCallback m_callback = nullptr;
    void* m_callbackData = nullptr;

    ZRK_StdMutex m_lock;
    std::condition_variable m_wake;                                       // idle workers wait here for directories
    std::condition_variable m_done;                                       // Wait waits here for the end of the walk
    std::condition_variable m_unpaused;                                   // paused workers wait here
    std::condition_variable m_parkedChanged;                              // WaitPaused waits here
    uint32_t m_parked ZRK_GUARDED_BY(m_lock) = 0;                         // workers waiting on m_unpaused
    uint32_t m_idle ZRK_GUARDED_BY(m_lock) = 0;                           // workers waiting on m_wake
    std::vector<std::unique_ptr<DirTask>> m_queue ZRK_GUARDED_BY(m_lock); // LIFO: depth first keeps the queue short
    uint32_t m_pending ZRK_GUARDED_BY(m_lock) = 0;                        // queued + being read
    std::vector<uint32_t> m_inputPending ZRK_GUARDED_BY(m_lock);
    // Which inputs are shares (set by Start, read by the workers).
    std::vector<bool> m_network;
    uint32_t m_netTimeout = 10000;
    std::vector<std::thread> m_threads; // the owner's, and the pilot's while it runs
    std::thread m_pilot;                // runs with an automatic count
    std::vector<pid_t> m_workerTids ZRK_GUARDED_BY(m_lock);
    // The workers of the running or last walk, owned here and shown to
    // callers by m_scanners; both appended under m_lock by Start and the pilot.
    std::vector<std::unique_ptr<ZRK_FileScannerW>> m_workers ZRK_GUARDED_BY(m_lock);
    ZRK_List<ZRK_FileScannerW*> m_scanners;
    std::atomic<uint32_t> m_workerCount{0};

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_walked{false}; // a walk has ended (and none started since)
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
    std::atomic<uint32_t> m_scanTasks{0};
    std::atomic<uint32_t> m_processStatus{ZRK_STATUS_IDLE};

    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params = nullptr;
    WPQ_Command* m_command = nullptr;
    ZRK_ProcessLog* m_processLog = nullptr;
    ZRK_FastDataQueue<ZRK_FileTask*>* m_inputQueue = nullptr;
    ZRK_FastDataQueue<ZRK_FileTask*>* m_outputQueue = nullptr;
    uint32_t m_totalSubTasks = 0;
    uint32_t m_pendingSubTasks = 0;
    uint32_t m_maxPendingSubTasks = 0;
    uint32_t m_dirScanMode = 0;
    uint32_t m_parseDirFlags = 0;
    WPQ_WalkOptions m_walk;
    WPQ_ScanProgress m_progress; // planned by Start, added to by the workers
    WPQ_ScanProgress::LastWalk m_lastWalk;
    // The device of each input's root folder: written by
    // the worker that reads the root before it queues the sub-folders, read
    // by the workers that take them from the queue (its lock orders both).
    std::vector<uint64_t> m_rootDevices;
    // The mounts when the walk started, to leave the kernel's pseudo file
    // systems (proc, sysfs, ...) out of it (read by every worker).
    WPQ_MountTable m_mounts;
    // The device and inode of every file with several links handed on so
    // far (hardLinksOnce); any worker adds to it.
    WPQ_FileIdSet m_linkedFiles;
    int m_submitDirs = 0;
    int m_submitDirsComp = 0;
    int m_updateSizeOnDisk = 0;
    int m_updateUserNames = 0;
    int m_updateDirUserNames = 0;
    char m_scanDescription[260] = "";
};
