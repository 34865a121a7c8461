#pragma once
// Runs one classification command: walks its inputs with the file scanner,
// keeps the files its rules accept, sorts them into the results tree of its
// plug-in (module), fills the run's report and process log, and calls the
// file callback once per classified file (the task's user data points at the
// results class the file went to). A command that organises files then acts
// on them (link, copy, move, compress, delete, custom command) before the run
// ends, its per-file failures in the same process log. A command that saves
// its report after every run (GetSaveReport) has it saved last, through the
// program's report saver: a save that fails joins the process log with its
// reason, so the run ends completed with errors, never silently unsaved.
//
// One pipeline feeds every consumer: the scanner threads (the command's
// scanner count; 0 lets the scanner choose one per core) read directories
// and queue them whole; the processing threads (its stream count) apply the
// rules and place the files. A scanner thread that finds the queue full does
// that work for its directory itself instead of waiting, and scanner threads
// that have every core to themselves always do. Each thread keeps what it placed
// apart (WPQ_PartialResults); the report takes it all in once the walk and
// the processing have ended, so the threads do not queue for the report.
//
// Lifecycle: Init(command) prepares a run of the manager's own copy of the
// command; StartProcess starts it on the manager's thread (status 11 until the
// run ends, also while paused); Pause/Continue suspend and resume the scanner
// (the file action that follows the walk cannot pause: Pause answers 0 then);
// StopProcess(1) cancels, StopProcess(0) collects a run that ended. After the
// run GetProcessStatus gives 1 (completed), 22 (completed with errors in the
// process log), 17 (canceled), 24 (aborted: no input could be read; the status
// string says why) or 0 (failed to start, or its file action failed).
//
// Threads: one owning thread calls Init, Start, Pause, Continue, Stop, ClearAll.
// The file callback runs on processing threads (and scanner threads doing
// their work), several at once. During a run the results tree gains its
// classes and groups as files meet them, and its files and counters at the
// end: readers on other threads hold LockResults()/UnlockResults() around
// every read of the report during a run; after the run it is read freely.
// Counters and status are readable any time.
#include "ZRK_Mutex.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_StatusText.h"
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadObj.h"
#include "commands/ZRK_ClsCommand.h"
#include "engine/WPQ_ResultsBuilder.h"
#include "modules/ZRK_ClsModule.h"
#include "report/ZRK_ClsReport.h"
#include "run/WPQ_ProcManager.h"
#include "run/ZRK_ProcessLog.h"
#include "scan/WPQ_ScanEntry.h"
#include "scan/ZRK_FileScanner.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class WPQ_Config;
class WPQ_ConfigUser;
class WPQ_DirBatchQueue;
class WPQ_ResultsBuilder;
class ZRK_FileTask;

class ZRK_ClsManager : public WPQ_ProcManager, public ZRK_ThreadObj, private WPQ_ScanSink
{
  public:
    typedef int (*FileCallback)(ZRK_FileTask* task, void* data);
    enum : uint32_t {
        kStatusRows = 9,
        kMaxLoggedErrors = 10000,
        kQueuedEntries = 256 * 1024, // files waiting between the scanner and processing threads
    };

    ZRK_ClsManager(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params);
    ~ZRK_ClsManager() override;
    ZRK_ClsManager(const ZRK_ClsManager&) = delete;
    ZRK_ClsManager& operator=(const ZRK_ClsManager&) = delete;

    // Copies the command, leaves out inputs that lie inside other inputs and
    // the action's output folder where an input holds it (WPQ_RunInputs,
    // each with a level 4 message), and loads its plug-in ("Default File
    // Classification Plugin" when it names none) from the installed and the
    // user's modules.
    // 0 (reported at level 5) when a run is active, the copy fails, the command
    // has no input or the plug-in cannot be loaded.
    int Init(ZRK_ClsCommand* command);
    // Drops the results and the state of the previous run (not while one runs).
    int ClearAll();
    int ResetAll();

    // WPQ_ProcManager
    int StartProcess() override;
    int Pause() override;
    int Continue() override;
    int StopProcess(int reason) override;
    int IsProgressReported() override { return 0; }
    uint32_t GetProgress() override { return 0; }
    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    // Returns as soon as the run's thread has ended (the final status is set by then).
    void WaitProcess(uint32_t ms) override { Wait(ms); }
    // While the run is on (status 11): the progress line of the last
    // UpdateStatusString (the walk's totals, then the file action's files,
    // bytes and rate); after it, the final status text. Any thread may poll:
    // each text is read as a whole copy (ZRK_StatusText).
    const char* GetStatusString() override
    {
        return m_processStatus.load() == ZRK_STATUS_RUNNING ? m_lineText.Get() : m_statusText.Get();
    }
    // The walk's advanced settings (from the user configuration, see
    // WPQ_WalkOptions); the next Init takes them.
    void SetWalkOptions(const WPQ_WalkOptions& options) { m_walkOptions = options; }
    int UpdateStatusString() override;
    ZRK_ProcessLog* GetProcessLog() override { return &m_processLog; }
    WPQ_Command* GetCommand() override { return &m_command; }
    ZRK_ConfigObj* GetResults() override { return m_report.GetResults(); }
    uint32_t GetTotalFiles() override { return m_totalFiles.load(); }
    uint64_t GetTotalSpace() override { return m_totalSpace.load(); }
    uint32_t GetStatusCount() override { return kStatusRows; }
    int GetStatusInfo(uint32_t index, char* name, char* value) override;
    int GetStatusValue(uint32_t index, char* value) override;
    const char* GetStatusIcon(uint32_t index) override;
    void Destroy() override { delete this; }

    ZRK_ClsReport* GetClsReport() { return &m_report; }
    ZRK_ClsCommand* GetClsCommand() { return &m_command; }
    ZRK_FileScanner* GetFileScanner() { return &m_scanner; }
    ZRK_ClsModule* GetModule() { return &m_module; }
    void SetFileCallback(FileCallback callback, void* data)
    {
        m_fileCallback = callback;
        m_fileCallbackData = data;
    }
    // Called on the thread that called the file callback for the files of
    // one folder, right after the last of them: a consumer that gathers what
    // the file callback saw per thread hands it on here, once a folder
    // rather than once a file. Set before StartProcess.
    typedef void (*FilesDoneCallback)(void* data);
    void SetFilesDoneCallback(FilesDoneCallback callback, void* data)
    {
        m_filesDoneCallback = callback;
        m_filesDoneCallbackData = data;
    }
    // What the run under way has placed so far in a class or group of its
    // results tree (a ZRK_ClsResultsClass or ZRK_ClsResultsGroup of
    // GetClsReport): the tree's own counters are filled only as the run
    // ends. 0 for a node no file of this run has reached. Hold LockResults.
    int GetLiveCount(const void* node, uint32_t* files, uint64_t* bytes) ZRK_REQUIRES(m_reportLock);
    // Called on the manager's thread once the walk has ended and the report
    // is complete, just before the command's file action starts (only for a
    // command that has one). Tests change the tree here, between what the
    // scan saw and what the action finds. Set before StartProcess.
    typedef void (*ActionHook)(void* data);
    void SetBeforeActionHook(ActionHook hook, void* data)
    {
        m_beforeAction = hook;
        m_beforeActionData = data;
    }
    // Saves a finished run's report as its command asks; 1 with where it went,
    // 0 with why. Called on the manager's thread after a run that completed
    // with files, only for a command that saves its report. Set before
    // StartProcess; a run without one records that it could not save.
    using ReportSaver =
        std::function<int(const ZRK_ClsCommand& command, ZRK_ClsReport* report, std::string* where, std::string* why)>;
    void SetReportSaver(ReportSaver saver) { m_reportSaver = std::move(saver); }
    // Readers hold the results lock while they read the report of a run
    // under way. Blocks while a processing thread links entries.
    void LockResults() ZRK_ACQUIRE(m_reportLock) { m_reportLock.Lock(); }
    void UnlockResults() ZRK_RELEASE(m_reportLock) { m_reportLock.Unlock(); }

    uint32_t GetDebugLevel() const { return m_debugLevel; }
    void SetDebugLevel(uint32_t level) { m_debugLevel = level; }
    // The performance mode of this run: the command's, until SetRunPerfMode
    // changes it for this run only (the walk's pace changes at once; a mode
    // set before Init or the walk's start holds for the whole run). Any
    // thread; the stored command keeps its own mode.
    uint32_t GetRunPerfMode() const { return m_runPerfMode.load(); }
    void SetRunPerfMode(uint32_t mode);
    int GetShowUsers() const { return m_showUsers; }
    void SetShowUsers(int show) { m_showUsers = show; }
    // Counters of the run. The totals of the walk (dirs, files and bytes
    // seen, excluded dirs) follow the scanner every 100 ms and at the end;
    // processed counts what went into the report, done what the run finished
    // (the files of the report, or those its file action completed), error
    // files what could be neither, skipped files what the rules could not
    // read. Setters store their value as it is (a running walk refreshes the
    // totals again).
    int GetCanceled() const { return m_canceled.load(); }
    void SetCanceled(int canceled) { m_canceled = canceled; }
    uint32_t GetAbortStatusCode() const { return m_abortStatusCode.load(); }
    void SetAbortStatusCode(uint32_t code) { m_abortStatusCode = code; }
    uint32_t GetTotalDirs() const { return m_totalDirs.load(); }
    void SetTotalDirs(uint32_t n) { m_totalDirs = n; }
    void SetTotalFiles(uint32_t n) { m_totalFiles = n; }
    void SetTotalSpace(uint64_t bytes) { m_totalSpace = bytes; }
    uint32_t GetProcessedDirs() const { return m_processedDirs.load(); }
    void SetProcessedDirs(uint32_t n) { m_processedDirs = n; }
    uint32_t GetProcessedFiles() const { return m_processedFiles.load(); }
    void SetProcessedFiles(uint32_t n) { m_processedFiles = n; }
    uint64_t GetProcessedSpace() const { return m_processedSpace.load(); }
    void SetProcessedSpace(uint64_t bytes) { m_processedSpace = bytes; }
    uint32_t GetExcludedDirs() const { return m_excludedDirs.load(); }
    void SetExcludedDirs(uint32_t n) { m_excludedDirs = n; }
    uint32_t GetExcludedFiles() const { return m_excludedFiles.load(); }
    void SetExcludedFiles(uint32_t n) { m_excludedFiles = n; }
    uint64_t GetExcludedSpace() const { return m_excludedSpace.load(); }
    void SetExcludedSpace(uint64_t bytes) { m_excludedSpace = bytes; }
    uint32_t GetErrorFiles() const { return m_errorFiles.load(); }
    void SetErrorFiles(uint32_t n) { m_errorFiles = n; }
    void AddErrorFiles() { m_errorFiles.fetch_add(1); }
    uint32_t GetSkippedFiles() const { return m_skippedFiles.load(); }
    void SetSkippedFiles(uint32_t n) { m_skippedFiles = n; }
    void AddSkippedFile() { m_skippedFiles.fetch_add(1); }
    uint32_t GetDoneFiles() const { return m_doneFiles.load(); }
    void SetDoneFiles(uint32_t n) { m_doneFiles = n; }
    void AddDoneFiles() { m_doneFiles.fetch_add(1); }
    uint64_t GetDoneSpace() const { return m_doneSpace.load(); }
    void SetDoneSpace(uint64_t bytes) { m_doneSpace = bytes; }
    void AddDoneSpace(uint64_t bytes) { m_doneSpace.fetch_add(bytes); }
    uint64_t GetProcessTime() const { return m_processTime.load(); } // milliseconds
    void SetProcessTime(uint64_t ms) { m_processTime = ms; }
    double GetFilesPerSec() const { return m_filesPerSec.load(); }
    void SetFilesPerSec(double rate) { m_filesPerSec = rate; }

    uint32_t ThreadFunc() override;

  private:
    struct StreamState;
    struct Tally;
    void OnDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count) override;
    void OnScanError(const char* path, uint32_t err, const char* what) override;
    int ConfigureScanner();
    void FinishRun(uint64_t startMs);
    int RunFileAction();
    void SaveRunReport();
    uint32_t LoggedErrors();
    void UpdateRates(uint64_t startMs);
    void SyncScanTotals();
    void FillReportHeader();
    void FillResults();
    uint32_t UserIdOf(uint32_t uid, uint64_t size, StreamState& state) ZRK_EXCLUDES(m_reportLock);
    uint32_t DirIdOf(const WPQ_ScanDir& dir, StreamState& state) ZRK_EXCLUDES(m_dirLock);
    const WPQ_ResultsBuilder::Target* TargetOf(const WPQ_ResultsBuilder::Placement& where, StreamState& state)
        ZRK_EXCLUDES(m_reportLock);
    static bool IsWalked(const WPQ_ScanDir& dir);
    void ProcessDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count, StreamState& state);
    static void TallyPlacements(StreamState& state);
    void StreamLoop(StreamState* state);
    ZRK_MemPool2* NewStreamPool();
    StreamState& ScannerState();
    StreamState& NewState(ZRK_MemPool2* pool);
    void MergePartialResults() ZRK_EXCLUDES(m_reportLock, m_poolLock);
    void NameFolders() ZRK_REQUIRES(m_reportLock, m_poolLock) ZRK_EXCLUDES(m_dirLock);
    void StartStream(std::vector<std::thread>* threads);
    void AdoptStreamPools();
    uint32_t StartStreams();
    void StopStreams(uint32_t helpers);
    void DrainStreams(uint32_t helpers);
    void CallFileCallback(const WPQ_ScanDir& dir, const WPQ_ScanEntry& entry, ZRK_ClsResultsClass* cls,
                          StreamState& state);
    void SetStatusText(const char* text);

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    uint32_t m_debugLevel = 0;
    std::atomic<uint32_t> m_runPerfMode{0};
    std::atomic<int> m_runPerfModeSet{0}; // 1 once SetRunPerfMode chose the mode
    // Entry pools of the processing threads (and of scanner threads that
    // help them); each is handed to the report's pool when the run ends. One
    // that could not be handed over stays here: declared before the report,
    // so that it outlives the entries in it.
    ZRK_StdMutex m_poolLock;
    std::vector<std::unique_ptr<ZRK_MemPool2>> m_streamPools ZRK_GUARDED_BY(m_poolLock);
    // What each processing thread, and each scanner thread that processes
    // directories itself, has classified: merged into the report when the
    // run's threads have ended.
    std::vector<std::unique_ptr<StreamState>> m_states ZRK_GUARDED_BY(m_poolLock);
    std::atomic<uint64_t> m_runNumber{0};
    ZRK_ClsReport m_report;
    int m_showUsers = 0;
    WPQ_WalkOptions m_walkOptions;
    std::atomic<uint32_t> m_processStatus{ZRK_STATUS_IDLE};
    ZRK_StatusText m_statusText; // the final text: the run's thread, the owner before and after it
    ZRK_StatusText m_lineText;   // the progress line: UpdateStatusString's callers
    std::atomic<int> m_canceled{0};
    int m_initialised = 0;
    std::atomic<uint32_t> m_errorFiles{0};
    std::atomic<uint32_t> m_skippedFiles{0};
    std::atomic<uint32_t> m_doneFiles{0};
    std::atomic<uint64_t> m_doneSpace{0};
    std::atomic<int> m_actionStage{0};        // 1 while the file action runs
    std::atomic<uint64_t> m_actionStartMs{0}; // its start, for its rate
    std::atomic<uint32_t> m_totalDirs{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};
    std::atomic<uint32_t> m_excludedDirs{0};
    std::atomic<uint32_t> m_processedDirs{0};
    std::atomic<uint32_t> m_processedFiles{0};
    std::atomic<uint64_t> m_processedSpace{0};
    std::atomic<uint32_t> m_excludedFiles{0};
    std::atomic<uint64_t> m_excludedSpace{0};
    std::atomic<uint64_t> m_processTime{0};
    std::atomic<double> m_filesPerSec{0};
    std::atomic<uint32_t> m_abortStatusCode{0};
    ZRK_ClsCommand m_command;
    ZRK_FileScanner m_scanner;
    ZRK_ProcessLog m_processLog{kMaxLoggedErrors};
    ZRK_StdMutex m_logLock;
    ZRK_ClsModule m_module;
    std::unique_ptr<WPQ_ResultsBuilder> m_builder;
    int m_useRules = 0;
    uint32_t m_ruleFlags = 0;
    ZRK_StdMutex m_reportLock; // guards the report and the owner table during a run
    // uid -> the report's user record (the list owns it and finds a record
    // only by walking, too slow for a file server's owners)
    std::unordered_map<uint32_t, ZRK_UserInfo*> m_userIds ZRK_GUARDED_BY(m_reportLock);
    // Path ids of the run's folders come from this counter; those of the
    // folders of single-file inputs are also kept here, by path.
    std::atomic<uint32_t> m_nextDirId{0};
    ZRK_StdMutex m_dirLock;
    std::unordered_map<std::string, uint32_t> m_dirIds ZRK_GUARDED_BY(m_dirLock);
    FileCallback m_fileCallback = nullptr;
    void* m_fileCallbackData = nullptr;
    FilesDoneCallback m_filesDoneCallback = nullptr;
    void* m_filesDoneCallbackData = nullptr;
    ActionHook m_beforeAction = nullptr;
    void* m_beforeActionData = nullptr;
    ReportSaver m_reportSaver;
    std::vector<std::string> m_outputExclusions;  // the action's output folder, where an input holds it
    std::unique_ptr<WPQ_DirBatchQueue> m_batches; // scanner threads -> processing threads
    bool m_inPlace = false;                       // scanners process their own directories (set before they start)
    std::vector<std::thread> m_streams;
};
