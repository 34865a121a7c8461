/*
 * Runs one walk of a command's inputs on the manager's own thread and turns its outcome into a
 * final status. StartProcess clears the previous run, lets the derived class prepare the scanner
 * through PrepareRun, and starts the thread. That thread sits in WalkToEnd, where Tick refreshes
 * the totals, the working time and the rate, then passes through EndWalk and EndDone, which choose
 * the final status. The controlling thread and the walk meet in the atomic canceled flag and
 * counters and in the process log, which m_logLock guards here.
 */
#include "engine/WPQ_ScanManager.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "ZRK_Time.h"
#include "commands/WPQ_Command.h"
#include "run/WPQ_StatusTable.h"

#include <string>

// The owner pointer is kept as given, so the text must outlive the manager; a string literal does.
WPQ_ScanManager::WPQ_ScanManager(WPQ_ConfigUser* userConfig, const char* owner, uint32_t maxLoggedErrors)
    : m_scanner(userConfig), m_processLog(maxLoggedErrors), m_owner(owner)
{
    m_valid =
        m_processLog.IsValidObject() && m_run.pauseEvent.IsValidObject() && ZRK_ThreadObj::IsValidObject() ? 1 : 0;
}

// The run's thread calls the derived class's SyncTotals on every tick, so it has to be collected
// while that class is still whole.
void WPQ_ScanManager::EndThread()
{
    if (GetStatus() != ZRK_THREAD_RUNNING) return;
    // The flag goes up before the scanner stops: the stop can wake the run's thread at once, and
    // EndWalk would otherwise read 0 and let a cut-off walk end as completed.
    m_run.canceled.store(1);
    m_scanner.Stop(ZRK_ERR_CANCELED);
    WPQ_RunState::Collect(this, m_owner, "~WPQ_ScanManager");
}

void WPQ_ScanManager::Counters::Reset()
{
    // Grouped by type because each loop needs one pointer type. A new counter must join its list,
    // or its figure carries over into the next run.
    for (std::atomic<uint32_t>* n : {&totalDirs, &totalFiles, &processedDirs, &processedFiles, &excludedDirs,
                                     &excludedFiles, &skippedFiles, &errorFiles, &doneFiles})
        n->store(0);
    for (std::atomic<uint64_t>* n : {&totalSpace, &processedSpace, &excludedSpace, &processTime, &doneSpace})
        n->store(0);
    filesPerSec.store(0);
}

int WPQ_ScanManager::ResetAll()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_run.Reset();
    m_abortStatusCode = 0;
    m_counts.Reset();
    // Otherwise the time an earlier run stood paused would be taken off the new run's process
    // time.
    m_pauses.Reset();
    m_scanner.ForgetWalk();
    return 1;
}

int WPQ_ScanManager::StartProcess()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    // Both are asked because the thread's state and the run's status are kept apart; either one
    // still on rules out a second start.
    if (GetStatus() == ZRK_THREAD_RUNNING || m_run.IsRunning()) {
        report(ZRK_LEVEL_ERROR, "%s::StartProcess: already running.", m_owner);
        return 0;
    }
    if (!m_initialised) {
        report(ZRK_LEVEL_ERROR, "%s::StartProcess: not initialised.", m_owner);
        return 0;
    }
    // The log is emptied before PrepareRun, which may add errors of its own that belong to the new
    // run. ResetAll leaves the log alone.
    ClearLog();
    ResetAll();
    if (!PrepareRun()) {
        // No thread exists yet to end the run, so the final status and text are set here.
        m_run.End(ZRK_STATUS_FAILED, "Operation Failed");
        return 0;
    }
    // Lifts a hold that a pause in an earlier run may have left on the scanner; the new walk would
    // otherwise stand still.
    m_scanner.Continue();
    return m_run.Start(this, m_owner);
}

int WPQ_ScanManager::Pause()
{
    if (!m_run.IsRunning()) return 0;
    // The scanner is held before the clock starts, and Continue stops the clock before it frees
    // the scanner. The time counted as paused thus lies within the real hold, and no working time
    // is lost.
    m_scanner.Pause();
    m_pauses.Pause(ZRK_MonotonicMs());
    return 1;
}

int WPQ_ScanManager::Continue()
{
    if (!m_run.IsRunning()) return 0;
    m_pauses.Continue(ZRK_MonotonicMs());
    m_scanner.Continue();
    return 1;
}

int WPQ_ScanManager::StopProcess(int reason)
{
    // A stop that comes after the run has ended skips this and leaves its final status as it was.
    if (reason && m_run.IsRunning() && GetStatus() == ZRK_THREAD_RUNNING) {
        m_run.canceled.store(1);
        m_scanner.Stop(ZRK_ERR_CANCELED);
    }
    return WPQ_RunState::Collect(this, m_owner, "StopProcess");
}

WPQ_ReportTotals WPQ_ScanManager::GetTotals() const
{
    WPQ_ReportTotals totals;
    totals.SetTotalDirs(m_counts.totalDirs.load());
    totals.SetTotalFiles(m_counts.totalFiles.load());
    totals.SetTotalSpace(m_counts.totalSpace.load());
    totals.SetProcessedDirs(m_counts.processedDirs.load());
    totals.SetProcessedFiles(m_counts.processedFiles.load());
    totals.SetProcessedSpace(m_counts.processedSpace.load());
    totals.SetExcludedDirs(m_counts.excludedDirs.load());
    totals.SetExcludedFiles(m_counts.excludedFiles.load());
    totals.SetExcludedSpace(m_counts.excludedSpace.load());
    totals.SetProcessTime(m_counts.processTime.load());
    totals.SetFilesPerSec(m_counts.filesPerSec.load());
    return totals;
}

// Mirrors GetTotals field by field. The skipped, error and done counters are in neither and keep
// their values.
void WPQ_ScanManager::SetTotals(const WPQ_ReportTotals& totals)
{
    m_counts.totalDirs = totals.GetTotalDirs();
    m_counts.totalFiles = totals.GetTotalFiles();
    m_counts.totalSpace = totals.GetTotalSpace();
    m_counts.processedDirs = totals.GetProcessedDirs();
    m_counts.processedFiles = totals.GetProcessedFiles();
    m_counts.processedSpace = totals.GetProcessedSpace();
    m_counts.excludedDirs = totals.GetExcludedDirs();
    m_counts.excludedFiles = totals.GetExcludedFiles();
    m_counts.excludedSpace = totals.GetExcludedSpace();
    m_counts.processTime = totals.GetProcessTime();
    m_counts.filesPerSec = totals.GetFilesPerSec();
}

void WPQ_ScanManager::BeginScanner()
{
    // The scanner is reused from run to run; inputs left in it would be walked again. The derived
    // class adds its own after this call.
    m_scanner.ClearInputs();
    m_scanner.GetExcludeDirs()->Clear();
}

int WPQ_ScanManager::EndScanner(WPQ_Command* command, uint32_t scanThreads, WPQ_ScanSink* sink)
{
    for (ZRK_Field* f = command->GetExcludeDirs()->GetFieldList()->GetHead(); f; f = f->GetNext())
        if (f->GetName()) m_scanner.AddExcludeDir(f->GetName());
    m_scanner.SetDirScanThreads(scanThreads);
    m_scanner.SetDirScanMode(command->GetDirScanMode());
    m_scanner.SetWalkOptions(m_walkOptions);
    m_scanner.SetCommand(command); // its delays pace the walk
    m_scanner.SetSink(sink);
    // An overriding PrepareRun can return this directly, and 0 then makes StartProcess end the run
    // as failed.
    return m_scanner.GetInputCount() > 0;
}

void WPQ_ScanManager::FillHeader(WPQ_ReportHeader* header, WPQ_Command* command, const char* hostName,
                                 const char* defaultTitle)
{
    // One reading serves all three fields, so the date and the time agree even when midnight
    // passes in between.
    uint64_t now = ZRK_GetAbsTime();
    char text[ZRK_NAME_SIZE];
    header->SetAbsTime(now);
    ZRK_FormatLocalDate(now, text, sizeof text);
    header->SetDate(text);
    ZRK_FormatLocalTime(now, text, sizeof text);
    header->SetTime(text);
    if (hostName && hostName[0])
        header->SetHostName(hostName);
    else if (ZRK_GetHostName(text, sizeof text))
        header->SetHostName(text);
    if (ZRK_GetUserName(text, sizeof text)) header->SetUserName(text); // the account the run reads as
    header->SetCommandName(command->GetName());
    // The label groups the runs of one command in the analyses (the history
    // of an input, the totals of hosts and users): a report without one is
    // never counted there. A label given for an export replaces it.
    header->SetLabel(command->GetName());
    header->SetReportTitle(command->GetReportTitle()[0] ? command->GetReportTitle() : defaultTitle);
}

void WPQ_ScanManager::WriteResults(ZRK_ConfigObj* results, uint32_t totalDirs, bool processed)
{
    // Drops the previous run's fields, including Processed ones that this call may not write.
    results->Clear();
    results->AddField("TotalDirs", totalDirs, 0);
    results->AddField("TotalFiles", m_counts.totalFiles.load(), 0);
    results->AddField("TotalSpace", m_counts.totalSpace.load(), 0);
    if (processed) {
        results->AddField("ProcessedDirs", m_counts.processedDirs.load(), 0);
        results->AddField("ProcessedFiles", m_counts.processedFiles.load(), 0);
        results->AddField("ProcessedSpace", m_counts.processedSpace.load(), 0);
    }
    results->AddField("ExcludedDirs", m_counts.excludedDirs.load(), 0);
    if (processed) {
        results->AddField("ExcludedFiles", m_counts.excludedFiles.load(), 0);
        results->AddField("ExcludedSpace", m_counts.excludedSpace.load(), 0);
    }
    results->AddField("ScanErrors", m_scanner.GetScanErrors(), 0);
    results->AddField("ProcessTime", m_counts.processTime.load(), 0);
    results->AddField("FilesPerSec", m_counts.filesPerSec.load(), 0);
}

void WPQ_ScanManager::WalkToEnd(uint64_t startMs)
{
    // A stop request does not leave the loop; it goes on until the scanner reports its end. The
    // IsAborted test keeps the stop from being repeated every 100 ms.
    while (!m_scanner.Wait(100)) {
        // The thread's stop (StopProcess, the destructor) ends the walk early: a canceled run.
        if (GetStopEvent()->Wait(0) == ZRK_WAIT_OK && !m_scanner.IsAborted()) {
            m_run.canceled.store(1);
            m_scanner.Stop(ZRK_ERR_CANCELED);
        }
        Tick(startMs);
    }
}

void WPQ_ScanManager::Tick(uint64_t startMs)
{
    SyncTotals();
    // The time the run worked: a pause (a question box that held the run
    // included) is no part of it.
    const uint64_t now = ZRK_MonotonicMs();
    const uint64_t held = m_pauses.HeldMs(now);
    // The comparison comes first because the unsigned subtraction would wrap if the pauses reached
    // the elapsed time. With 10000 ms elapsed and 4000 held, 6000 remain, and 3000 processed files
    // give 500 per second.
    uint64_t ms = now - startMs > held ? now - startMs - held : 0;
    m_counts.processTime = ms;
    // In the first millisecond there is nothing to divide by, so the rate stays 0.
    m_counts.filesPerSec = ms ? double(m_counts.processedFiles.load()) * 1000.0 / double(ms) : 0.0;
}

uint32_t WPQ_ScanManager::EndAborted(uint32_t err)
{
    // Stored before the status changes, so whoever sees the aborted status finds its code in
    // place.
    m_abortStatusCode = err;
    m_run.EndFormat(ZRK_STATUS_ABORTED, "Cannot start the file scanner: %s", ZRK_GetErrorDescr(err));
    return 0;
}

int WPQ_ScanManager::EndWalk()
{
    // Cancellation is tested first, so it wins over failed inputs.
    if (m_run.canceled.load()) {
        m_run.End(ZRK_STATUS_CANCELED, "Operation Canceled");
        return 0;
    }
    uint32_t inputsFailed = 0;
    uint32_t firstError = 0;
    // Each input that failed, named with its reason: "/a: No such file or directory".
    std::string failed;
    for (uint32_t i = 0; i < m_scanner.GetInputCount(); ++i) {
        ZRK_FileScanTask* task = m_scanner.GetScanTask(i);
        if (task->GetStatus() == ZRK_STATUS_FAILED) {
            ++inputsFailed;
            if (!firstError) firstError = task->GetErrorCode();
            if (!failed.empty()) failed += "; ";
            failed += std::string(task->GetPath()) + ": " + ZRK_GetErrorDescr(task->GetErrorCode());
        }
    }
    // Only a failure of every input aborts: with one of two unreadable the run goes on, with both
    // it ends here. The first test keeps an empty input list, where 0 equals 0, from counting as
    // failure.
    if (inputsFailed && inputsFailed == m_scanner.GetInputCount()) {
        m_abortStatusCode = firstError;
        m_run.EndFormat(ZRK_STATUS_ABORTED, "Cannot access the input directories: %s", failed.c_str());
        return 0;
    }
    return 1;
}

void WPQ_ScanManager::EndDone()
{
    // A single logged error is enough, including one logged while the run was prepared.
    if (LoggedErrors())
        m_run.End(ZRK_STATUS_COMPLETED_WITH_ERRORS, "Operation Completed With Errors");
    else
        m_run.End(ZRK_STATUS_COMPLETED, "Operation Successfully Completed");
}

void WPQ_ScanManager::LogError(const char* path, uint32_t err, const char* what)
{
    char text[ZRK_NAME_SIZE];
    // The text is built before the lock is taken, so the walk's threads hold each other up only
    // for the insertion.
    ZRK_Format(text, sizeof text, "%s: %s (ERR:%lu)", what, ZRK_GetErrorDescr(err), (unsigned long)err);
    ZRK_StdLock lock(m_logLock);
    m_processLog.AddOperation(path, text);
}

uint32_t WPQ_ScanManager::LoggedErrors()
{
    ZRK_StdLock lock(m_logLock);
    return m_processLog.GetErrorCount();
}

void WPQ_ScanManager::ClearLog()
{
    ZRK_StdLock lock(m_logLock);
    m_processLog.Clear();
}

int WPQ_ScanManager::GetStatusInfo(uint32_t index, char* name, char* value)
{
    return WPQ_GetStatusInfo(WPQ_SCAN_ROWS, WPQ_SCAN_ROW_COUNT, index, name, value);
}

// The entries stand in the order of the status rows, and the index picks one. The rate is the only
// fractional figure and goes in the third member, the others in the second.
int WPQ_ScanManager::GetStatusValue(uint32_t index, char* value)
{
    using F = WPQ_StatusFormat;
    // The log's count takes its lock: only for its own row.
    const tagWPQ_STATUS_VALUE values[kStatusRows] = {
        {F::kCount, GetProcessedDirs(), 0},
        {F::kCount, GetProcessedFiles(), 0},
        {F::kSize, GetProcessedSpace(), 0},
        {F::kTime, GetProcessTime(), 0},
        {F::kFilesPerSec, 0, GetFilesPerSec()},
        {F::kCount, GetExcludedDirs(), 0},
        {F::kCount, GetExcludedFiles(), 0},
        {F::kSize, GetExcludedSpace(), 0},
        {F::kCount, index == 8 ? LoggedErrors() : 0, 0},
    };
    return WPQ_GetStatusValue(values, kStatusRows, index, value);
}

const char* WPQ_ScanManager::GetStatusIcon(uint32_t index)
{
    return WPQ_GetStatusIcon(WPQ_SCAN_ROWS, WPQ_SCAN_ROW_COUNT, index);
}
