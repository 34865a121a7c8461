#pragma once
// The run that both scanning managers share, the classification
// (ZRK_ClsManager) and the disk-space analysis (ZRK_SizeManager): one walk of
// a command's inputs by the file scanner on the manager's own thread, with
// its run state (status, canceled flag, progress line and final text, see
// WPQ_RunState), its counters, its process log, its nine-row status table
// and the rules of its final status.
//
// A derived manager prepares each run (PrepareRun: its report and the
// scanner's inputs and sink, between BeginScanner and EndScanner), keeps the
// totals in step with the walk (SyncTotals, on every tick of the run's
// thread) and runs its ThreadFunc with StartWalk, WalkToEnd and the End
// members. Final statuses: 1 done, 22 done with errors in the process log,
// 17 canceled (also a walk that the thread's stop ended early), 24 aborted
// (the scanner could not start, or no input could be read; the status
// string says why), 0 failed.
//
// Threads: the owner calls Start, Pause, Continue, Stop and ResetAll; the
// walk's threads write the counters and the log; any thread reads the
// counters, the status, the status string and the status table. A derived
// destructor calls EndThread before its own members go.
#include "ZRK_ProcessStatus.h"
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadObj.h"
#include "ZRK_ThreadSafety.h"
#include "base/WPQ_ReportHeader.h"
#include "base/WPQ_ReportTotals.h"
#include "base/WPQ_WalkOptions.h"
#include "run/WPQ_PauseClock.h"
#include "run/WPQ_ProcManager.h"
#include "run/WPQ_RunState.h"
#include "run/ZRK_ProcessLog.h"
#include "scan/ZRK_FileScanner.h"

#include <atomic>
#include <cstdint>

class WPQ_Command;
class WPQ_ConfigUser;
class WPQ_ScanSink;
class ZRK_ConfigObj;

class WPQ_ScanManager : public WPQ_ProcManager, public ZRK_ThreadObj
{
  public:
    enum : uint32_t { kStatusRows = 9 };

    // The counters of a run: atomics that the walk's threads add to and any
    // thread reads. Error files, done files and done space are the
    // classification's (what its pipeline and file action finished).
    struct Counters {
        std::atomic<uint32_t> totalDirs{0};
        std::atomic<uint32_t> totalFiles{0};
        std::atomic<uint64_t> totalSpace{0};
        std::atomic<uint32_t> processedDirs{0};
        std::atomic<uint32_t> processedFiles{0};
        std::atomic<uint64_t> processedSpace{0};
        std::atomic<uint32_t> excludedDirs{0};
        std::atomic<uint32_t> excludedFiles{0};
        std::atomic<uint64_t> excludedSpace{0};
        std::atomic<uint64_t> processTime{0}; // milliseconds
        std::atomic<double> filesPerSec{0};
        std::atomic<uint32_t> skippedFiles{0};
        std::atomic<uint32_t> errorFiles{0};
        std::atomic<uint32_t> doneFiles{0};
        std::atomic<uint64_t> doneSpace{0};

        // Every counter back to 0.
        void Reset();
    };

    WPQ_ScanManager(const WPQ_ScanManager&) = delete;
    WPQ_ScanManager& operator=(const WPQ_ScanManager&) = delete;

    // WPQ_ProcManager
    // 0 (reported at level 5) while a run is on or before Init; 0 with status
    // 0 and "Operation Failed" when the run cannot be prepared or its thread
    // cannot start.
    int StartProcess() override;
    // Holds the walk (the scanner's workers); 0 when no run is on.
    int Pause() override;
    int Continue() override;
    // reason 1 cancels a running walk; either way the run's thread is
    // collected (a walk still under way is stopped and counts as canceled).
    int StopProcess(int reason) override;
    int IsProgressReported() override { return 0; }
    uint32_t GetProgress() override { return 0; }
    uint32_t GetProcessStatus() override { return m_run.status.load(); }
    // Returns as soon as the run's thread has ended (the final status is set by then).
    void WaitProcess(uint32_t ms) override { Wait(ms); }
    // The progress line of the last UpdateStatusString while the run is on,
    // then the final text. Each text is read as a whole copy (ZRK_StatusText).
    const char* GetStatusString() override { return m_run.GetText(); }
    ZRK_ProcessLog* GetProcessLog() override { return &m_processLog; }
    uint32_t GetTotalFiles() override { return m_counts.totalFiles.load(); }
    uint64_t GetTotalSpace() override { return m_counts.totalSpace.load(); }
    uint32_t GetStatusCount() override { return kStatusRows; }
    // Rows: processed dirs, files and space, process time, performance,
    // excluded dirs, files and space, errors (the process log's).
    int GetStatusInfo(uint32_t index, char* name, char* value) override;
    int GetStatusValue(uint32_t index, char* value) override;
    const char* GetStatusIcon(uint32_t index) override;
    void Destroy() override { delete this; }

    // Counters and texts of the previous run back to their start (not while
    // a run is on: 0). StartProcess does it first.
    virtual int ResetAll();

    ZRK_FileScanner* GetFileScanner() { return &m_scanner; }
    // The walk's advanced settings (from the user configuration, see
    // WPQ_WalkOptions); the next run takes them.
    void SetWalkOptions(const WPQ_WalkOptions& options) { m_walkOptions = options; }

    // Counters of the run: the totals of the walk (dirs, files and bytes
    // seen, excluded dirs) follow the scanner every 100 ms and at the end;
    // processed counts what went into the report, excluded what the run
    // left out, skipped files what the rules could not read. Setters store
    // their value as it is (a running walk refreshes the totals again).
    int GetCanceled() const { return m_run.canceled.load(); }
    void SetCanceled(int canceled) { m_run.canceled.store(canceled); }
    uint32_t GetTotalDirs() const { return m_counts.totalDirs.load(); }
    void SetTotalDirs(uint32_t n) { m_counts.totalDirs = n; }
    void SetTotalFiles(uint32_t n) { m_counts.totalFiles = n; }
    void SetTotalSpace(uint64_t bytes) { m_counts.totalSpace = bytes; }
    uint32_t GetProcessedDirs() const { return m_counts.processedDirs.load(); }
    void SetProcessedDirs(uint32_t n) { m_counts.processedDirs = n; }
    uint32_t GetProcessedFiles() const { return m_counts.processedFiles.load(); }
    void SetProcessedFiles(uint32_t n) { m_counts.processedFiles = n; }
    uint64_t GetProcessedSpace() const { return m_counts.processedSpace.load(); }
    void SetProcessedSpace(uint64_t bytes) { m_counts.processedSpace = bytes; }
    uint32_t GetExcludedDirs() const { return m_counts.excludedDirs.load(); }
    void SetExcludedDirs(uint32_t n) { m_counts.excludedDirs = n; }
    uint32_t GetExcludedFiles() const { return m_counts.excludedFiles.load(); }
    void SetExcludedFiles(uint32_t n) { m_counts.excludedFiles = n; }
    uint64_t GetExcludedSpace() const { return m_counts.excludedSpace.load(); }
    void SetExcludedSpace(uint64_t bytes) { m_counts.excludedSpace = bytes; }
    uint64_t GetProcessTime() const { return m_counts.processTime.load(); } // milliseconds
    void SetProcessTime(uint64_t ms) { m_counts.processTime = ms; }
    double GetFilesPerSec() const { return m_counts.filesPerSec.load(); }
    void SetFilesPerSec(double rate) { m_counts.filesPerSec = rate; }
    uint32_t GetSkippedFiles() const { return m_counts.skippedFiles.load(); }
    void SetSkippedFiles(uint32_t n) { m_counts.skippedFiles = n; }
    void AddSkippedFile() { m_counts.skippedFiles.fetch_add(1); }
    // The counters as a report keeps them (a snapshot; figures may come from
    // slightly different moments while the run is on).
    WPQ_ReportTotals GetTotals() const;
    // Takes the figures of a report (one loaded, whose run the status table
    // then shows); not while a run is on.
    void SetTotals(const WPQ_ReportTotals& totals);

  protected:
    // owner names the manager in messages ("ZRK_ClsManager"); maxLoggedErrors
    // bounds the process log.
    WPQ_ScanManager(WPQ_ConfigUser* userConfig, const char* owner, uint32_t maxLoggedErrors);

    // Makes the run ready after ResetAll: 0 when no input can be walked.
    virtual int PrepareRun() = 0;
    // Brings the totals up to the walk's (the run's thread, every tick).
    virtual void SyncTotals() = 0;

    // Stops a run's thread that is still on (a derived destructor's first step).
    void EndThread();
    // The scanner's setup for a run: BeginScanner empties its inputs and
    // exclusions; EndScanner adds the command's excluded directories, the
    // scanner count, the scan mode, the walk options, the command (whose
    // delays pace the walk) and the sink. 1 when the scanner has an input.
    void BeginScanner();
    int EndScanner(WPQ_Command* command, uint32_t scanThreads, WPQ_ScanSink* sink);
    // Fills a run's report header: now, this host (hostName when it is not
    // empty), the calling account, the command's name, and its title
    // (defaultTitle when it has none).
    static void FillHeader(WPQ_ReportHeader* header, WPQ_Command* command, const char* hostName,
                           const char* defaultTitle);
    // The run's figures in its results object (the fields the control
    // protocol carries): TotalDirs (totalDirs), TotalFiles, TotalSpace, with
    // processed the Processed ones, ExcludedDirs, with processed the other
    // Excluded ones, ScanErrors, ProcessTime, FilesPerSec.
    void WriteResults(ZRK_ConfigObj* results, uint32_t totalDirs, bool processed);

    // The run's thread: starts the scanner (0 with err when it cannot), then
    // waits for the end of the walk, ticking every 100 ms.
    int StartWalk(uint32_t* err) { return m_scanner.Start(err); }
    void WalkToEnd(uint64_t startMs);
    // SyncTotals, then the process time (from startMs, less the time the
    // run stood paused) and the rate of processed files.
    void Tick(uint64_t startMs);
    // Ends a run whose scanner could not start (24); the thread's exit code 0.
    uint32_t EndAborted(uint32_t err);
    // After the walk: ends a canceled run (17) or one that could read no
    // input (24, the first input's error in the abort code) and answers 0;
    // else 1, and the run goes on to its end (EndDone).
    int EndWalk();
    // 22 with errors in the process log, else 1.
    void EndDone();

    // The process log, written from the walk's threads.
    void LogError(const char* path, uint32_t err, const char* what) ZRK_EXCLUDES(m_logLock);
    uint32_t LoggedErrors() ZRK_EXCLUDES(m_logLock);
    void ClearLog() ZRK_EXCLUDES(m_logLock);

    const char* Owner() const { return m_owner; }

    WPQ_RunState m_run;
    ZRK_FileScanner m_scanner;
    ZRK_ProcessLog m_processLog;
    ZRK_StdMutex m_logLock;
    WPQ_WalkOptions m_walkOptions;
    int m_initialised = 0;
    std::atomic<uint32_t> m_abortStatusCode{0};
    Counters m_counts;
    WPQ_PauseClock m_pauses; // Pause and Continue of the running walk

  private:
    const char* m_owner;
};
