/*
 * Applies one command's file action to a list of files, with several workers on one shared list.
 * Init or InitReport fills that list through Prepare; StartProcess then has the manager's thread
 * enter ThreadFunc, which opens the action, starts the workers, waits for them and closes the
 * action. Workers claim items through the atomic m_next and report through atomic counters, which
 * the progress and status methods read meanwhile. The item list and its removal marks keep their
 * size during a run, so they are used without a lock. RunReportAction wraps the whole sequence in
 * one blocking call.
 */
#include "actions/ZRK_ClsProc.h"

#include "ZRK_Error.h"
#include "ZRK_Format.h"
#include "ZRK_OwnedValues.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "actions/ZRK_ClsProcW.h"
#include "commands/ZRK_ClsCommand.h"
#include "report/ZRK_ClsReport.h"
#include "run/WPQ_Pacer.h"
#include "run/WPQ_StatusTable.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <thread>

namespace
{

// Row order is shared with the values in GetStatusValue: the same index picks the name, the icon
// and the value. GetStatusCount in the header returns the literal 5, so a new row has to be added
// in all three places.
const tagWPQ_STATUS_ROW kRows[] = {
    {"Total Files", "file_attr_16px.png"},   {"Total Space", "hard_disk_16px.png"}, {"Process Time", "time_16px.png"},
    {"Performance", "performance_16px.png"}, {"Errors", "file_action_16px.png"},
};
const uint32_t kRowCount = sizeof kRows / sizeof kRows[0];
} // namespace

ZRK_ClsProc::ZRK_ClsProc(WPQ_Config* config, WPQ_ConfigUser* userConfig)
    : m_config(config), m_userConfig(userConfig), m_results("ClsProcResults"), m_processLog(ZRK_FILE_OP_LOG_MAXIMUM)
{
    m_valid = m_run.pauseEvent.IsValidObject() && ZRK_ThreadObj::m_valid == 1 ? 1 : 0;
}

// The thread base is default-constructed, so the copy starts without a thread; the action, the
// workers and m_next are not taken over either. The items still point into the report borrowed by
// the source, which must therefore outlive the copy's use of them too.
ZRK_ClsProc::ZRK_ClsProc(const ZRK_ClsProc& other)
    : WPQ_ProcManager(other), ZRK_ThreadObj(), m_config(other.m_config), m_userConfig(other.m_userConfig),
      m_results(other.m_results), m_processLog(ZRK_FILE_OP_LOG_MAXIMUM)
{
    CopyState(other);
    m_valid = other.m_valid;
}

ZRK_ClsProc& ZRK_ClsProc::operator=(const ZRK_ClsProc& other)
{
    // Assigning to itself or to an object whose thread is running changes nothing, and the caller
    // gets no sign of it: workers may be reading the very members that would be replaced.
    if (this != &other && GetStatus() != ZRK_THREAD_RUNNING) {
        m_config = other.m_config;
        m_userConfig = other.m_userConfig;
        m_results = other.m_results;
        CopyState(other);
    }
    return *this;
}

void ZRK_ClsProc::CopyState(const ZRK_ClsProc& other)
{
    // Atomics cannot be copied as a whole, so each is loaded and stored by itself. If the source
    // is still running, the counters can come from slightly different moments.
    m_run.status.store(other.m_run.status.load());
    m_run.canceled.store(other.m_run.canceled.load());
    m_run.CopyTexts(other.m_run);
    m_abortStatusCode = other.m_abortStatusCode;
    m_totalFiles = other.m_totalFiles;
    m_totalSpace.store(other.m_totalSpace.load());
    m_processTime.store(other.m_processTime.load());
    m_filesPerSec.store(other.m_filesPerSec.load());
    m_doneFiles.store(other.m_doneFiles.load());
    m_errorFiles.store(other.m_errorFiles.load());
    m_skippedFiles.store(other.m_skippedFiles.load());
    m_doneSpace.store(other.m_doneSpace.load());
    m_command = other.m_command;
    m_items = other.m_items;
    m_removed = other.m_removed;
    m_roots = other.m_roots;
    // The log travels through a temporary config object. When Serialize fails, this object's log
    // stays as it was.
    ZRK_ConfigObj log("ProcessLog");
    auto& source = const_cast<ZRK_ProcessLog&>(other.m_processLog);
    if (source.Serialize(&log)) m_processLog.Deserialize(&log);
}

ZRK_ClsProc::~ZRK_ClsProc()
{
    // The stop request comes before Unlock because the run's thread and its workers use this
    // object's members, and have to be told to end while those still exist.
    m_run.RequestStop(0);
    Unlock("ZRK_ClsProc::~ZRK_ClsProc");
}

WPQ_Command* ZRK_ClsProc::GetCommand()
{
    return m_command;
}

int ZRK_ClsProc::Prepare(ZRK_ClsCommand* command)
{
    // The running check and the mode check come before the first change, so a refused call leaves
    // the previous run's items and counters readable.
    if (!command || m_run.IsRunning()) return 0;
    uint32_t mode = command->GetProcessMode();
    if (mode < ZRK_PROCESS_LINK || mode > ZRK_PROCESS_ZIP_MOVE) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ClsProc::Init: invalid process mode - %" PRIu32,
                                                  mode);
        return 0;
    }
    m_command = command;
    m_items.clear();
    m_roots.clear();
    m_totalFiles = 0;
    m_totalSpace.store(0);
    m_doneFiles.store(0);
    m_errorFiles.store(0);
    m_skippedFiles.store(0);
    m_doneSpace.store(0);
    m_processTime.store(0);
    m_filesPerSec.store(0);
    m_processLog.Clear();
    return 1;
}

int ZRK_ClsProc::Init(ZRK_ClsCommand* command, WPQ_PathHash* paths, tagZRK_CLS_SELECT* select)
{
    if (!Prepare(command)) return 0;
    if (!WPQ_FileAction::CollectSelection(select, paths, &m_items)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ClsProc::Init: invalid select mode - %d",
                                                  select ? select->selectMode : -1);
        return 0;
    }
    m_totalFiles = static_cast<uint32_t>(m_items.size());
    for (const tagWPQ_ACTION_ITEM& item : m_items)
        AddTotalSpace(item.expect.size);
    // Sized once before the start: workers write single bytes by item index, and a resize during
    // the run would move the bytes under them. Separate bytes also let two workers mark
    // neighbouring items without a data race.
    m_removed.assign(m_items.size(), 0);
    return 1;
}

int ZRK_ClsProc::InitReport(ZRK_ClsCommand* command, ZRK_ClsReport* report)
{
    if (!report || !Prepare(command)) return 0;
    if (!WPQ_FileAction::CollectResults(report->GetResultsModule(), report->GetPathHash(), 0, &m_items)) return 0;
    // Inputs without a name are passed over. The paths are kept here because the action that needs
    // them is only created in ThreadFunc.
    for (auto* item = report->GetInputs()->GetHead(); item; item = item->GetNext())
        if (item->GetName()) m_roots.emplace_back(item->GetName());
    m_totalFiles = static_cast<uint32_t>(m_items.size());
    for (const tagWPQ_ACTION_ITEM& item : m_items)
        AddTotalSpace(item.expect.size);
    m_removed.assign(m_items.size(), 0);
    return 1;
}

int ZRK_ClsProc::RunReportAction(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ClsCommand* command,
                                 ZRK_ClsReport* report, ZRK_ProcessLog* log, ZRK_Event* stopEvent, uint32_t* err,
                                 ActionTotals* done, const ActionProgress& progress)
{
    ZRK_ClsProc proc(config, userConfig);
    // A failed preparation and a failed start both give the invalid-argument error; log and done
    // are left untouched then.
    if (!proc.InitReport(command, report) || !proc.StartProcess()) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    auto totals = [&proc]() {
        ActionTotals now;
        now.doneFiles = proc.GetDoneFiles();
        now.errorFiles = proc.GetErrorFiles();
        now.skippedFiles = proc.GetSkippedFiles();
        now.doneSpace = proc.GetDoneSpace();
        return now;
    };
    // Waiting in 100 ms slices lets this thread notice the stop event and report progress. Even
    // after a stop the loop goes on until the run has really ended, since proc and what it borrows
    // are in use until then. The final totals go to done, not to progress.
    while (proc.Wait(100) != ZRK_WAIT_OK) {
        if (stopEvent && stopEvent->Wait(0) == ZRK_WAIT_OK) proc.StopProcess(1);
        if (progress) progress(totals());
    }
    if (log) {
        ZRK_List<ZRK_ProcessOp*>* ops = proc.GetProcessLog()->GetOperationList();
        for (auto* item = ops->GetHead(); item; item = item->GetNext())
            if (item->GetValue()) log->AddOperation(item->GetValue()->GetName(), item->GetValue()->GetDescription());
    }
    if (done) *done = totals();
    // Files it refused are in the log (and give the run their own status):
    // the run itself went through unless it was stopped or could not work.
    const uint32_t status = proc.GetProcessStatus();
    // A failed status still counts as a run that went through if files were refused and no abort
    // code was set. With 5 error files and abort code 0 the call returns 1, unless it was
    // canceled; with a non-zero abort code it returns 0 and err receives that code.
    const bool refusedFiles = status == ZRK_STATUS_COMPLETED_WITH_ERRORS ||
                              (status == ZRK_STATUS_FAILED && proc.GetErrorFiles() && !proc.GetAbortStatusCode());
    int ok = status == ZRK_STATUS_COMPLETED || (refusedFiles && !proc.IsCanceled()) ? 1 : 0;
    if (!ok && err)
        *err = proc.IsCanceled()           ? uint32_t(ZRK_ERR_CANCELED)
               : proc.GetAbortStatusCode() ? proc.GetAbortStatusCode()
                                           : uint32_t(ZRK_ERR_INTERNAL);
    return ok;
}

int ZRK_ClsProc::StartProcess()
{
    return m_command ? m_run.Start(this, "ZRK_ClsProc") : 0;
}

int ZRK_ClsProc::Pause()
{
    return m_run.Pause();
}

int ZRK_ClsProc::Continue()
{
    return m_run.Continue();
}

int ZRK_ClsProc::StopProcess(int canceled)
{
    m_run.Stop(this, canceled, "ZRK_ClsProc");
    return 1;
}

uint32_t ZRK_ClsProc::GetProgress()
{
    // Without files there is nothing to divide by, so the status alone decides between 0 and 100.
    if (m_totalFiles == 0) return m_run.status.load() == ZRK_STATUS_COMPLETED ? 100 : 0;
    // Refused and skipped files count as handled, or the bar would stop short of 100. With 200
    // files, 50 done, 3 refused and 1 skipped, 54 * 100 / 200 gives 27. The sum is 64 bits wide so
    // that the multiplication cannot overflow.
    uint64_t done = uint64_t(m_doneFiles.load()) + m_errorFiles.load() + m_skippedFiles.load();
    return static_cast<uint32_t>(std::min<uint64_t>(100, done * 100 / m_totalFiles));
}

int ZRK_ClsProc::UpdateStatusString()
{
    m_run.line.Format("Total Files: %ld, Processed: %ld, Perf: %.2f Files/sec", static_cast<long>(m_totalFiles),
                      static_cast<long>(m_doneFiles.load()), m_filesPerSec.load());
    return 1;
}

int ZRK_ClsProc::GetStatusInfo(uint32_t index, char* name, char* value)
{
    return WPQ_GetStatusInfo(kRows, kRowCount, index, name, value);
}

const char* ZRK_ClsProc::GetStatusIcon(uint32_t index)
{
    return WPQ_GetStatusIcon(kRows, kRowCount, index);
}

int ZRK_ClsProc::GetStatusValue(uint32_t index, char* value)
{
    using F = WPQ_StatusFormat;
    // Integer values use the second slot, the rate the third. The error row shows the log's error
    // count, not m_errorFiles.
    const tagWPQ_STATUS_VALUE values[kRowCount] = {
        {F::kCount, m_totalFiles, 0},
        {F::kSize, m_totalSpace.load(), 0},
        {F::kTime, m_processTime.load(), 0},
        {F::kFilesPerSec, 0, m_filesPerSec.load()},
        {F::kCount, m_processLog.GetErrorCount(), 0},
    };
    return WPQ_GetStatusValue(values, kRowCount, index, value);
}

// Returns 1 when the worker may take another file and 0 when it has to end. The event is set while
// the run may proceed; during a pause the stop signs are looked at about every 100 ms, so a paused
// run can still be stopped.
int ZRK_ClsProc::WaitWhilePaused(ZRK_ThreadObj* worker)
{
    while (m_run.pauseEvent.Wait(100) != ZRK_WAIT_OK) {
        if (m_run.stop.load() || worker->GetStopEvent()->Wait(0) == ZRK_WAIT_OK) return 0;
    }
    // Without a pause the first wait succeeds and the loop body never runs, so the stop signs need
    // this second check.
    return m_run.stop.load() || worker->GetStopEvent()->Wait(0) == ZRK_WAIT_OK ? 0 : 1;
}

void ZRK_ClsProc::WorkerRun(ZRK_ThreadObj* worker)
{
    // The performance mode's delays, per 100 files and per 10 folders.
    WPQ_Pacer pacer(m_command->GetFileDelay(), m_command->GetBlockDelay());
    while (WaitWhilePaused(worker)) {
        // The atomic add gives each index to one worker only. Pause and stop are checked before
        // the claim, so no claimed item is left unhandled. The counter runs past the end: 4
        // workers on 10 items leave it at 14.
        size_t index = m_next.fetch_add(1);
        if (index >= m_items.size()) break;
        uint64_t bytes = 0;
        uint32_t err = 0;
        int skipped = 0;
        if (m_action->Apply(m_items[index], &bytes, &err, &skipped)) {
            // A skipped file is a success that did nothing: it adds no done file and no bytes, and
            // gets no removal mark.
            if (skipped) {
                m_skippedFiles.fetch_add(1);
            } else {
                AddDoneFile();
                m_doneSpace.fetch_add(bytes);
                // Each worker writes the marks of its own items only.
                if (WPQ_FileAction::RemovesSource(m_action->GetProcessMode())) m_removed[index] = 1;
            }
        } else {
            AddErrorFile();
        }
        // Refused and skipped files are paced like completed ones.
        pacer.AfterFile(m_items[index].dirPath, &m_run.stop);
    }
}

void ZRK_ClsProc::UpdateRates(uint64_t startMs)
{
    uint64_t elapsed = ZRK_MonotonicMs() - startMs;
    m_processTime.store(elapsed);
    // Completed files only, scaled from milliseconds: 50 files in 2000 ms give 25.0. The zero
    // check avoids a division by zero right after the start.
    m_filesPerSec.store(elapsed ? m_doneFiles.load() * 1000.0 / static_cast<double>(elapsed) : 0.0);
}

std::vector<const tagWPQ_FILE_EX*> ZRK_ClsProc::GetRemovedEntries() const
{
    std::vector<const tagWPQ_FILE_EX*> out;
    // Items that carry no report entry are left out, even if their source was removed.
    for (size_t i = 0; i < m_items.size() && i < m_removed.size(); ++i)
        if (m_removed[i] && m_items[i].entry) out.push_back(m_items[i].entry);
    return out;
}

uint32_t ZRK_ClsProc::ThreadFunc()
{
    m_next.store(0);
    const uint64_t start = ZRK_MonotonicMs();
    m_action = std::make_unique<WPQ_FileAction>(m_command, &m_processLog);
    for (const std::string& root : m_roots)
        m_action->AddTrustedRoot(root.c_str());
    m_action->SetStopFlag(&m_run.stop);
    uint32_t err = 0;
    m_abortStatusCode = 0;
    // Begin has to succeed before a worker exists, because the workers call Apply on this shared
    // action. If it fails, no file is touched, and the reason goes to the abort code and the log.
    int ok = m_action->Begin(&err);
    if (!ok) {
        m_abortStatusCode = err;
        m_processLog.AddOperation(m_command->GetActionValue(), ZRK_GetErrorDescr(err));
    } else {
        // At least one worker, and no more than there are files: 8 streams for 3 files give 3
        // workers, 0 streams give 1.
        uint32_t count = std::max<uint32_t>(1, m_command->GetStreamCount());
        count = std::min<uint32_t>(count, std::max<uint32_t>(1, m_totalFiles));
        for (uint32_t i = 0; i < count; ++i) {
            auto* worker = new ZRK_ClsProcW(this);
            uint32_t startErr = 0;
            // The first worker that cannot start ends the attempts. Those already running share
            // the whole list, so no file is lost.
            if (!worker->Lock(&startErr)) {
                delete worker;
                break;
            }
            m_workers.AddItemToTail(worker);
        }
        // With no worker at all, this thread does the work itself, and its own stop event takes
        // the worker's place in the checks.
        if (m_workers.Count() == 0) WorkerRun(this);
        for (auto* item = m_workers.GetHead(); item; item = item->GetNext()) {
            while (item->GetValue()->Wait(100) != ZRK_WAIT_OK) {
                // Passes a stop of the manager's thread on to the flag that all workers check.
                if (GetStopEvent()->Wait(0) == ZRK_WAIT_OK) m_run.stop.store(1);
                UpdateRates(start);
            }
        }
        ZRK_DeleteValues(m_workers);
        // Needed again here: the wait loop may not have run since the stop came, or not at all if
        // this thread did the work. End must learn of the stop to know whether the run was
        // complete.
        if (GetStopEvent()->Wait(0) == ZRK_WAIT_OK) m_run.stop.store(1);
        ok = m_action->End(!m_run.stop.load(), &err);
        // Sources reported as removed once End has run get their marks here. The index comes from
        // the item's distance to the start of m_items, which holds only while that vector is not
        // reallocated. The workers are gone by now, so writing any mark is fine.
        for (const tagWPQ_ACTION_ITEM* item : m_action->TakeRemovedItems())
            m_removed[size_t(item - m_items.data())] = 1;
        // Why the archive could not be finished (a full disk, ...).
        if (!ok) m_abortStatusCode = err;
    }
    // Taken after End, so the process time includes finishing the archive.
    UpdateRates(start);
    UpdateStatusString();
    m_results.Clear();
    m_results.AddField("TotalFiles", m_totalFiles, 0);
    m_results.AddField("DoneFiles", m_doneFiles.load(), 0);
    m_results.AddField("ErrorFiles", m_errorFiles.load(), 0);
    m_results.AddField("SkippedFiles", m_skippedFiles.load(), 0);
    m_results.AddField("TotalSpace", m_totalSpace.load(), 0);
    m_results.AddField("DoneSpace", m_doneSpace.load(), 0);
    m_results.AddField("ProcessTime", m_processTime.load(), 0);
    // Files the action refused are no success, whatever else went well.
    return m_run.Finish(ok, m_doneFiles.load(), m_errorFiles.load());
}
