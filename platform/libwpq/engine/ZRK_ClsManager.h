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
// One pipeline feeds every consumer (WPQ_ClsPipeline): the scanner threads
// (the command's scanner count; 0 lets the scanner choose one per core) read
// directories and queue them whole; the processing threads (its stream
// count) apply the rules and place the files. A scanner thread that finds
// the queue full does that work for its directory itself instead of
// waiting, and scanner threads that have every core to themselves always
// do. Each thread keeps what it placed apart (WPQ_PartialResults); the
// report takes it all in once the walk and the processing have ended, so the
// threads do not queue for the report.
//
// Lifecycle (the run of WPQ_ScanManager): Init(command) prepares a run of
// the manager's own copy of the command; StartProcess starts it on the
// manager's thread (status 11 until the run ends, also while paused);
// Pause/Continue suspend and resume the scanner (the file action that
// follows the walk cannot pause: Pause answers 0 then); StopProcess(1)
// cancels, StopProcess(0) collects a run that ended. After the run
// GetProcessStatus gives 1 (completed), 22 (completed with errors in the
// process log), 17 (canceled), 24 (aborted: no input could be read; the
// status string says why) or 0 (failed to start, or its file action failed).
//
// Threads: one owning thread calls Init, Start, Pause, Continue, Stop, ClearAll.
// The file callback runs on processing threads (and scanner threads doing
// their work), several at once. During a run the results tree gains its
// classes and groups as files meet them, and its files and counters at the
// end: readers on other threads hold LockResults()/UnlockResults() around
// every read of the report during a run; after the run it is read freely.
// Counters and status are readable any time.
#include "commands/ZRK_ClsCommand.h"
#include "engine/WPQ_ClsPipeline.h"
#include "engine/WPQ_ScanManager.h"
#include "modules/ZRK_ClsModule.h"
#include "report/ZRK_ClsReport.h"
#include "scan/WPQ_ScanEntry.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class WPQ_Config;
class WPQ_ConfigUser;

class ZRK_ClsManager : public WPQ_ScanManager, private WPQ_ScanSink
{
  public:
    typedef WPQ_ClsPipeline::FileCallback FileCallback;
    enum : uint32_t {
        kMaxLoggedErrors = 10000,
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
    // The counters and texts of the previous run back to their start (not while one runs).
    int ResetAll() override;

    // WPQ_ProcManager beyond the run's (WPQ_ScanManager)
    // 0 while the file action runs (with a level 4 message): it cannot pause.
    int Pause() override;
    // While the run is on, the progress line (the walk's totals, then the file
    // action's files, bytes and rate).
    int UpdateStatusString() override;
    WPQ_Command* GetCommand() override { return &m_command; }
    ZRK_ConfigObj* GetResults() override { return m_report.GetResults(); }

    ZRK_ClsReport* GetClsReport() { return &m_report; }
    ZRK_ClsCommand* GetClsCommand() { return &m_command; }
    ZRK_ClsModule* GetModule() { return &m_module; }
    void SetFileCallback(FileCallback callback, void* data)
    {
        m_fileCallback = callback;
        m_fileCallbackData = data;
    }
    // What the run under way has placed so far in a class or group of its
    // results tree (a ZRK_ClsResultsClass or ZRK_ClsResultsGroup of
    // GetClsReport): the tree's own counters are filled only as the run
    // ends. 0 for a node no file of this run has reached. Hold LockResults.
    int GetLiveCount(const void* node, uint32_t* files, uint64_t* bytes) ZRK_REQUIRES(m_pipeline.ReportLock())
    {
        return m_pipeline.GetLive(node, files, bytes);
    }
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
    // Finds the last report of the same inputs as the run's (the header of
    // the run's report names its host and input signature) where the
    // program keeps its reports: 1 with that report's figures, 0 when there
    // is none. The run's progress figure is measured against it
    // (WPQ_ScanProgress). Called on the manager's thread before the walk
    // starts; set before StartProcess. Without one (or without a report)
    // the figure has a file system's count or none.
    using LastReportFinder = std::function<int(const WPQ_ReportHeader& run, WPQ_ReportTotals* last)>;
    void SetLastReportFinder(LastReportFinder finder) { m_lastReportFinder = std::move(finder); }
    // Readers hold the results lock while they read the report of a run
    // under way. Blocks while a processing thread links entries.
    void LockResults() ZRK_ACQUIRE(m_pipeline.ReportLock()) { m_pipeline.ReportLock().Lock(); }
    // The same without waiting: false while a processing thread links
    // entries (a window that must not wait draws the next time).
    bool TryLockResults() ZRK_TRY_ACQUIRE(true, m_pipeline.ReportLock()) { return m_pipeline.ReportLock().TryLock(); }
    void UnlockResults() ZRK_RELEASE(m_pipeline.ReportLock()) { m_pipeline.ReportLock().Unlock(); }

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
    // Counters of the run beyond the walk's (WPQ_ScanManager): done counts
    // what the run finished (the files of the report, or those its file
    // action completed), error files what could be neither; the abort code
    // says why a run was aborted.
    uint32_t GetAbortStatusCode() const { return m_abortStatusCode.load(); }
    void SetAbortStatusCode(uint32_t code) { m_abortStatusCode = code; }
    uint32_t GetErrorFiles() const { return m_counts.errorFiles.load(); }
    void SetErrorFiles(uint32_t n) { m_counts.errorFiles = n; }
    void AddErrorFiles() { m_counts.errorFiles.fetch_add(1); }
    uint32_t GetDoneFiles() const { return m_counts.doneFiles.load(); }
    void SetDoneFiles(uint32_t n) { m_counts.doneFiles = n; }
    void AddDoneFiles() { m_counts.doneFiles.fetch_add(1); }
    uint64_t GetDoneSpace() const { return m_counts.doneSpace.load(); }
    void SetDoneSpace(uint64_t bytes) { m_counts.doneSpace = bytes; }
    void AddDoneSpace(uint64_t bytes) { m_counts.doneSpace.fetch_add(bytes); }

    uint32_t ThreadFunc() override;

  private:
    // WPQ_ScanManager
    int PrepareRun() override;
    void SyncTotals() override;
    // WPQ_ScanSink: every directory goes to the pipeline, every error to the process log.
    void OnDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count) override;
    void OnScanError(const char* path, uint32_t err, const char* what) override;
    void FinishRun(uint64_t startMs);
    int RunFileAction();
    void SaveRunReport();
    void FillReportHeader() ZRK_REQUIRES(m_pipeline.ReportLock());
    // Gives the scanner the walk of the last report of the run's inputs.
    void FindLastWalk();

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    uint32_t m_debugLevel = 0;
    std::atomic<uint32_t> m_runPerfMode{0};
    std::atomic<int> m_runPerfModeSet{0}; // 1 once SetRunPerfMode chose the mode
    // Declared before the report: entry pools the report could not adopt
    // stay with the pipeline and must outlive the entries in them.
    WPQ_ClsPipeline m_pipeline;
    ZRK_ClsReport m_report;
    int m_showUsers = 0;
    std::atomic<int> m_actionStage{0};        // 1 while the file action runs
    std::atomic<uint64_t> m_actionStartMs{0}; // its start, for its rate
    ZRK_ClsCommand m_command;
    ZRK_ClsModule m_module;
    int m_useRules = 0;
    uint32_t m_ruleFlags = 0;
    FileCallback m_fileCallback = nullptr;
    void* m_fileCallbackData = nullptr;
    ActionHook m_beforeAction = nullptr;
    void* m_beforeActionData = nullptr;
    ReportSaver m_reportSaver;
    LastReportFinder m_lastReportFinder;
    std::vector<std::string> m_outputExclusions; // the action's output folder, where an input holds it
};
