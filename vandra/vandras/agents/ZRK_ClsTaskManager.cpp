/*
 * Runs classification commands as tasks on one manager thread. SendCommand puts a command in the
 * ring; ThreadFunc takes it out, RunCommand carries it out and delivers the outcome to the reply
 * record. A started task waits as pending until RunTask starts it, and its end goes through
 * FinishTask, which has FileRun store the report before the final status is shown. The thread
 * reads the task list without a lock but changes it under m_lock, because other threads read it
 * too. Where both locks are needed, the configuration lock comes first.
 */
#include "agents/ZRK_ClsTaskManager.h"

#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "ZRK_ReportCapture.h"
#include "ZRK_System.h"
#include "agents/ZRK_ClsMailer.h"
#include "agents/ZRK_ClsRunSaver.h"
#include "agents/ZRK_VandraCtrl.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_ClsConfigUser.h"
#include "engine/ZRK_ClsManager.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportManager.h"

#include <new>

// A macro rather than a function, so that __LINE__ gives the line of the message and not the line
// of a helper.
#define REPORT ZRK_GetReportFunction("ZRK_ClsTaskManager", __LINE__)

namespace
{

// Statuses whose run has a report worth storing. FinishTask uses the same test for its counters,
// so a canceled run that was started counts as completed, not as failed.
int IsFiledStatus(uint32_t status)
{
    return status == ZRK_STATUS_COMPLETED || status == ZRK_STATUS_CANCELED || status == ZRK_STATUS_COMPLETED_WITH_ERRORS
               ? 1
               : 0;
}

} // namespace

ZRK_ClsTaskManager::ZRK_ClsTaskManager(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options,
                                       ZRK_VandraCtrl* controller)
    : m_config(config), m_userConfig(userConfig), m_options(options), m_controller(controller)
{
    // A constructor cannot return a failure, so a ring without memory leaves an object marked
    // invalid; its creator has to test for that before use.
    if (!m_ring.IsValidObject()) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_FastQueue::ZRK_FastQueue: MemAlloc error.");
        m_valid = 0;
    }
}

// The thread must be stopped here, while this class's members still exist: ThreadFunc uses the
// ring, the lists and the lock until it returns.
ZRK_ClsTaskManager::~ZRK_ClsTaskManager()
{
    ClearAll();
}

// ---- the thread ------------------------------------------------------------

int ZRK_ClsTaskManager::StartProcess()
{
    if (m_state.load() == ZRK_TASK_MANAGER_RUNNING) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::Start: already running");
        return 0;
    }
    // Set before the thread exists, because ThreadFunc stores its own end state. Stored
    // afterwards, this value could overwrite ENDED and leave a dead manager that accepts commands.
    // Commands sent before the first pass simply wait in the ring.
    m_state.store(ZRK_TASK_MANAGER_RUNNING);
    uint32_t err = 0;
    // This Lock belongs to the thread base class and starts the thread; it has nothing to do with
    // m_lock. Unlock in StopProcess is its counterpart.
    if (!Lock(&err)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::StartProcess: cannot start process thread (ERR:%lu)",
               (unsigned long)err);
        m_state.store(ZRK_TASK_MANAGER_FAILED);
        return 0;
    }
    return 1;
}

int ZRK_ClsTaskManager::StopProcess()
{
    if (m_state.load() == ZRK_TASK_MANAGER_RUNNING || GetStatus() == ZRK_THREAD_RUNNING) {
        // No command is accepted from here on; the thread finishes its pass.
        uint32_t running = ZRK_TASK_MANAGER_RUNNING;
        // Exchanged only if the state is still RUNNING, so that an ENDED stored by the thread is
        // not overwritten.
        m_state.compare_exchange_strong(running, ZRK_TASK_MANAGER_IDLE);
        Unlock("ZRK_ClsTaskManager");
        running = ZRK_TASK_MANAGER_RUNNING;
        m_state.compare_exchange_strong(running, ZRK_TASK_MANAGER_IDLE);
    }
    // With the thread gone nobody will serve these commands. Dropping them gives back their record
    // references; no result is delivered, so a caller still waiting runs into its timeout.
    tagZRK_CLS_TASK_CMD* command = nullptr;
    while (m_ring.PopItem(&command, 0))
        DropCommand(command);
    return 1;
}

// Returns the manager to an empty state but keeps the completed and failed counts and the file
// totals. Runs still active are discarded: nothing is filed and no counter is raised for them.
int ZRK_ClsTaskManager::ClearAll()
{
    // First of all, since the manager thread walks m_tasks without the lock and would otherwise
    // meet freed items.
    StopProcess();
    std::vector<ZRK_ClsTask*> tasks;
    {
        ZRK_MutexLock guard(m_lock);
        for (auto* item = m_tasks.GetHead(); item; item = item->GetNext())
            tasks.push_back(item->GetValue());
        m_tasks.Clear();
        // Gives back the list's reference of each record, held or not. Being held is a flag and
        // not a reference, so callers must be done with their records before this runs.
        for (auto* item = m_records.GetHead(); item; item = item->GetNext())
            item->GetValue()->Release();
        m_records.Clear();
        m_pendingBatchTasks.Clear();
        m_activeBatchRuns.clear();
        m_pendingCount = m_activeCount = 0;
    }
    // Deleted after m_lock is released, because ending a run may take time and readers would wait
    // for it. The tasks are already out of the list, so no reader can find them.
    for (ZRK_ClsTask* task : tasks)
        delete task;
    return 1;
}

// The one way a command ends, whether it was carried out, refused by a full ring or left over at a
// stop. It gives back the reference SendCommand took, which may be the record's last.
void ZRK_ClsTaskManager::DropCommand(tagZRK_CLS_TASK_CMD* command)
{
    if (!command) return;
    if (command->record) command->record->Release();
    delete command;
}

ZRK_ClsTaskManager::Settings ZRK_ClsTaskManager::ReadSettings()
{
    // The lock covers the copying alone. The pass then works on its copy without holding up the
    // configuration's users, and a changed setting takes effect with the next pass.
    ZRK_MutexLock config(m_controller->GetConfigLock());
    Settings settings;
    settings.maxActiveTasks = m_userConfig->GetMaxActiveTasks();
    settings.checkFreeMemory = m_userConfig->GetCheckFreeMemory();
    settings.minFreeMemory = m_userConfig->GetMinFreeMemory();
    settings.maxBatchTasks = m_userConfig->GetMaxBatchTasks();
    return settings;
}

// One pass serves at most one command and starts at most one pending task. With a maximum of 2,
// nothing active and 3 tasks pending, two passes fill the two places and the third task waits
// until a run ends.
uint32_t ZRK_ClsTaskManager::ThreadFunc()
{
    uint32_t pass = 0;
    while (GetStopEvent()->Wait(0) != ZRK_WAIT_OK) {
        // While runs are active a pass comes every 10 ms, so that a run's
        // end is filed (and the next pending task started) at once; idle,
        // every 100 ms.
        tagZRK_CLS_TASK_CMD* command = nullptr;
        if (m_ring.PopItem(&command, m_activeCount.load() ? 10 : 100) && command) RunCommand(command);
        Settings settings = ReadSettings();
        if (m_activeCount.load() != 0) {
            // Ended runs are finished before the start test below, so a place that became free is
            // given to a pending task in the same pass.
            CheckActiveTasks();
            CheckFreeMemory(settings, pass);
        }
        if (m_activeCount.load() < settings.maxActiveTasks && m_pendingCount.load() != 0) StartNextPendingTask();
        CheckPeriodicJobs();
        PurgeTaskData();
        // Pass 0 counts as a tenth pass, so batch work begins at once. As the wait depends on
        // active runs, ten passes with an empty ring take about 1 second when idle and about 100
        // ms while tasks run.
        if (pass % 10 == 0) ManageTasks(settings);
        ++pass;
    }
    m_state.store(ZRK_TASK_MANAGER_ENDED);
    return 0;
}

// Output goes into local objects first and reaches the caller's own objects only through Deliver,
// which checks that the caller still waits. The command is dropped last, since its reference keeps
// the record alive until then.
void ZRK_ClsTaskManager::RunCommand(tagZRK_CLS_TASK_CMD* command)
{
    if (m_commandHook) m_commandHook(command->code, command->value);
    // Stays 0 for commands that start nothing and for most failed starts. As 0 is also a real task
    // id, the id means something only together with a result of 1.
    uint32_t taskId = 0;
    ZRK_ConfigObj output("Output");
    ZRK_ConfigObj batchTasks("BatchTasks");
    // Null when the caller set no output object; OutputTask then refuses the request and reports
    // it.
    ZRK_ConfigObj* out = command->wantsOutput ? &output : nullptr;
    int ok = 0;
    // The last error of a failed command goes to its caller with the result.
    ZRK_ReportCapture reason;
    switch (command->code) {
    case ZRK_TASK_CMD_STOP: ok = DoStopTask(command->value, 1); break;
    case ZRK_TASK_CMD_START: ok = DoStartTask(command->value, command->startMode, command->debugLevel, &taskId); break;
    case ZRK_TASK_CMD_PAUSE: ok = DoPauseTask(command->value); break;
    case ZRK_TASK_CMD_RESUME: ok = DoResumeTask(command->value); break;
    case ZRK_TASK_CMD_GET_RESULTS: ok = DoGetResults(command->value, out); break;
    case ZRK_TASK_CMD_GET_REPORT: ok = DoGetReport(command->value, out); break;
    case ZRK_TASK_CMD_DELETE: ok = RemoveTask(command->value); break;
    case ZRK_TASK_CMD_STOP_ALL: ok = DoStopAllTasks(); break;
    case ZRK_TASK_CMD_GET_PROCESS_LOG: ok = DoGetProcessLog(command->value, out); break;
    case ZRK_TASK_CMD_START_BATCH:
        ok = DoStartBatchCommand(command->value, command->wantsBatchTasks ? &batchTasks : nullptr);
        break;
    case ZRK_TASK_CMD_STOP_BATCH: ok = DoStopBatchCommand(command->value); break;
    // The result stays 0, so a caller with an unknown code gets a failure reply at once instead of
    // waiting for its timeout.
    default:
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::ThreadFunc: Unsupported command code - %lu",
               (unsigned long)command->code);
        break;
    }
    // A command queued without a record has nobody to answer, so its result is visible in the
    // reports alone.
    if (command->record &&
        !command->record->Deliver(command->exchange, ok ? 1 : 0, taskId, out,
                                  command->wantsBatchTasks ? &batchTasks : nullptr, reason.GetText()))
        REPORT(ZRK_LEVEL_DEBUG, "ZRK_ClsTaskManager: the caller of command %lu no longer waits; its reply is dropped",
               (unsigned long)command->code);
    DropCommand(command);
}

// ---- callers ---------------------------------------------------------------

int ZRK_ClsTaskManager::GetTaskData(uint32_t callerId, ZRK_ClsTaskData** record)
{
    if (!record) return 0;
    ZRK_MutexLock guard(m_lock);
    for (auto* item = m_records.GetHead(); item; item = item->GetNext()) {
        ZRK_ClsTaskData* data = item->GetValue();
        // Passes over records of other callers, records in the middle of an exchange, and released
        // ones that PurgeTaskData is about to remove. A client that reconnects under the same id
        // therefore never gets its released record back.
        if (item->GetId() != callerId || data->IsHeld() || !data->GetInUse()) continue;
        data->Reset();
        data->SetHeld(1);
        *record = data;
        return 1;
    }
    ZRK_ClsTaskData* data = new (std::nothrow) ZRK_ClsTaskData(callerId);
    if (!ZRK_IsCreated(data) || !m_records.AddItemToTail(data, callerId)) {
        // The new record starts with one reference, meant for the list. As the list did not take
        // it, Release deletes the record here.
        if (data) data->Release();
        REPORT(ZRK_LEVEL_ERROR, "Cannot create task data object for agent - %lu", (unsigned long)callerId);
        return 0;
    }
    data->SetHeld(1);
    *record = data;
    return 1;
}

void ZRK_ClsTaskManager::PutTaskData(ZRK_ClsTaskData* record)
{
    if (!record) return;
    ZRK_MutexLock guard(m_lock);
    record->SetHeld(0);
}

// Only marks the records, since a thread of that caller may still be waiting on one. PurgeTaskData
// removes them once they are no longer held.
int ZRK_ClsTaskManager::ReleaseTaskData(uint32_t callerId)
{
    ZRK_MutexLock guard(m_lock);
    for (auto* item = m_records.GetHead(); item; item = item->GetNext())
        if (item->GetId() == callerId) item->GetValue()->SetInUse(0);
    return 1;
}

void ZRK_ClsTaskManager::PurgeTaskData()
{
    ZRK_MutexLock guard(m_lock);
    for (auto* item = m_records.GetHead(); item;) {
        // Taken before the item may be deleted below, as the deleted item can no longer lead to
        // its successor.
        auto* next = item->GetNext();
        ZRK_ClsTaskData* data = item->GetValue();
        if (!data->GetInUse() && !data->IsHeld()) {
            m_records.DeleteListItem(item);
            // Commands still queued keep it alive until they are done.
            data->Release();
        }
        item = next;
    }
}

// Runs on the caller's thread. A return of 1 means queued, not carried out; a refused command
// leaves the record with the references it had before.
int ZRK_ClsTaskManager::SendCommand(uint32_t code, uint32_t value, ZRK_ClsTaskData* record)
{
    if (m_state.load() != ZRK_TASK_MANAGER_RUNNING) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::SendCommand: Task manager is not running.");
        return 0;
    }
    tagZRK_CLS_TASK_CMD* command = new (std::nothrow) tagZRK_CLS_TASK_CMD;
    if (!command) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::SendCommand: Cannot alloc command object");
        return 0;
    }
    command->code = code;
    command->value = value;
    if (record) {
        record->AddRef();
        command->record = record;
        // The exchange number ties the reply to this request. If the caller gives up and opens a
        // new exchange on the record, Deliver finds a different number and drops the late reply.
        command->exchange = record->GetExchange();
        command->startMode = record->GetStartMode();
        command->debugLevel = record->GetDebugLevel();
        // Records only that an output object was set, not its address, so the manager holds no
        // pointer to memory the caller may free after a timeout.
        command->wantsOutput = record->GetOutput() ? 1 : 0;
        command->wantsBatchTasks = record->GetBatchTasksOutput() ? 1 : 0;
    }
    if (!m_ring.PushItem(command)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::SendCommand: command queue overflow");
        DropCommand(command);
        return 0;
    }
    return 1;
}

// Null pointers are skipped. The values are read one after another without a lock, so a run that
// ends in between may show in one total and not yet in another.
int ZRK_ClsTaskManager::GetCounters(uint32_t* totalErrors, uint32_t* totalFiles, uint64_t* totalSpace)
{
    if (totalErrors) *totalErrors = m_totalErrors.load();
    if (totalFiles) *totalFiles = m_totalFiles.load();
    if (totalSpace) *totalSpace = m_totalSpace.load();
    return 1;
}

uint32_t ZRK_ClsTaskManager::GetTaskCount()
{
    ZRK_MutexLock guard(m_lock);
    return m_tasks.Count();
}

uint32_t ZRK_ClsTaskManager::GetRecordCount()
{
    ZRK_MutexLock guard(m_lock);
    return m_records.Count();
}

// May be called while m_lock is already held, as the lock is recursive. The lock ends with the
// return, so it does not keep the task alive for the caller.
ZRK_ClsTask* ZRK_ClsTaskManager::FindTask(uint32_t taskId)
{
    ZRK_MutexLock guard(m_lock);
    ZRK_ClsTask* task = nullptr;
    return m_tasks.GetItem(taskId, &task) ? task : nullptr;
}

// ---- tasks -----------------------------------------------------------------

void ZRK_ClsTaskManager::Decrement(std::atomic<uint32_t>& counter)
{
    // Stops at 0 instead of wrapping to 4294967295, which would look like a huge number of tasks.
    // A failed exchange reloads value, so the test for 0 is made again on the current count.
    uint32_t value = counter.load();
    while (value > 0 && !counter.compare_exchange_weak(value, value - 1)) {
    }
}

void ZRK_ClsTaskManager::SetTaskStatus(ZRK_ClsTask* task, uint32_t status)
{
    // The manager thread may read a status without the lock, but it changes one under it, so that
    // a reader with a Holder sees tasks that stand still.
    ZRK_MutexLock guard(m_lock);
    task->SetStatus(status);
}

int ZRK_ClsTaskManager::DoStartTask(uint32_t commandId, uint32_t startMode, uint32_t debugLevel, uint32_t* taskId)
{
    // Held until the return, so the command cannot be taken out of the configuration while the
    // task is built from it. m_lock is taken inside it, which keeps the lock order.
    ZRK_MutexLock config(m_controller->GetConfigLock());
    ZRK_ClsCommand* command = nullptr;
    if (!m_userConfig->GetCommand(commandId, &command)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoStartTask: Invalid command ID - %lu", (unsigned long)commandId);
        return 0;
    }
    // A command keeps one task: a live one is started, resumed or left
    // running, and the caller learns its id.
    uint32_t lastId = command->GetLastTaskId();
    ZRK_ClsTask* last = lastId != ZRK_TASK_NO_ID ? FindTask(lastId) : nullptr;
    if (last) {
        switch (last->GetStatus()) {
        case ZRK_STATUS_PENDING:
        // The id is set before the start is tried, so the caller learns which task was meant even
        // when RunTask fails.
        case ZRK_STATUS_IDLE: *taskId = lastId; return RunTask(last);
        case ZRK_STATUS_PAUSED: *taskId = lastId; return ContinueTask(last);
        case ZRK_STATUS_RUNNING: *taskId = lastId; return 1;
        default: break;
        }
    }
    ZRK_ClsTask* task = new (std::nothrow) ZRK_ClsTask(m_config, m_userConfig, m_options);
    if (!ZRK_IsCreated(task)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoStartTask: Cannot create task object");
        delete task;
        return 0;
    }
    uint32_t newId = ZRK_TASK_NO_ID;
    {
        ZRK_MutexLock guard(m_lock);
        if (!m_tasks.AddItemToTail(task, &newId)) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoStartTask: Cannot create task object");
            delete task;
            return 0;
        }
        // Id, name and status are set under the same lock as the insertion, so a reader never
        // finds a listed task without them.
        task->SetTaskId(newId);
        task->SetCommandName(command->GetName());
        task->SetStatus(ZRK_STATUS_PENDING);
    }
    // The finished task goes only after its successor is in the list. If no new task can be made,
    // the earlier one stays, and its results can still be asked for.
    if (last) RemoveTask(lastId);
    command->UpdateTaskData(newId);
    ZRK_ClsManager* manager = task->GetManager();
    manager->SetDebugLevel(debugLevel);
    manager->SetReportSaver(ZRK_ClsRunSaver::For(m_controller));
    // The run's progress is measured against the store's last report of its
    // inputs (every run the server filed is there).
    ZRK_ClsReportManager* store = m_controller->GetReportManager();
    // The finder keeps the plain store pointer and may be called during the run, so the report
    // store has to outlive the runs.
    manager->SetLastReportFinder([store](const WPQ_ReportHeader& run, WPQ_ReportTotals* last) {
        return store->FindLastReport(run.GetHostName(), run.GetInputSignature(), last);
    });
    // A task that fails here stays listed as failed and was not yet counted as pending, so no
    // counter needs correcting. The next start of the command replaces it.
    if (!manager->Init(command)) {
        SetTaskStatus(task, ZRK_STATUS_FAILED);
        return 0;
    }
    // Raised before RunTask, which takes one off whether the start succeeds or not.
    m_pendingCount.fetch_add(1);
    // Mode 1 goes past the configured maximum. In another mode, with one task active and a maximum
    // of 2, the task stays pending here and ThreadFunc starts it through StartNextPendingTask.
    if ((m_activeCount.load() == 0 || startMode == 1) && !RunTask(task)) return 0;
    REPORT(ZRK_LEVEL_INFO, "%s - start command", command->GetName());
    *taskId = newId;
    return 1;
}

int ZRK_ClsTaskManager::RunTask(ZRK_ClsTask* task)
{
    // Started outside m_lock so that readers are not held up. A run that ends before its status is
    // set below is not missed: CheckActiveTasks runs on this same thread and sees it later.
    int started = task->GetManager()->StartProcess();
    ZRK_MutexLock guard(m_lock);
    Decrement(m_pendingCount);
    if (!started) {
        task->SetStatus(ZRK_STATUS_FAILED);
        return 0;
    }
    task->SetStatus(ZRK_STATUS_RUNNING);
    m_activeCount.fetch_add(1);
    return 1;
}

// The active count is left alone, because DoPauseTask did not lower it. A paused task keeps its
// place: with a maximum of 2, one running and one paused task keep pending ones waiting.
int ZRK_ClsTaskManager::ContinueTask(ZRK_ClsTask* task)
{
    task->GetManager()->Continue();
    SetTaskStatus(task, ZRK_STATUS_RUNNING);
    return 1;
}

// New tasks are added at the tail, so the search from the head starts the one that has waited
// longest. Nothing to start counts as success.
int ZRK_ClsTaskManager::StartNextPendingTask()
{
    ZRK_ClsTask* next = nullptr;
    for (auto* item = m_tasks.GetHead(); item && !next; item = item->GetNext()) {
        uint32_t status = item->GetValue()->GetStatus();
        if (status == ZRK_STATUS_PENDING || status == ZRK_STATUS_IDLE) next = item->GetValue();
    }
    return next ? RunTask(next) : 1;
}

// The task of a pause or resume: running or paused; null (reported) otherwise.
ZRK_ClsTask* ZRK_ClsTaskManager::ActiveTask(uint32_t taskId)
{
    ZRK_ClsTask* task = FindTask(taskId);
    if (!task) {
        REPORT(ZRK_LEVEL_ERROR, "Invalid task id - %lu", (unsigned long)taskId);
        return nullptr;
    }
    if (task->GetStatus() != ZRK_STATUS_RUNNING && task->GetStatus() != ZRK_STATUS_PAUSED) {
        REPORT(ZRK_LEVEL_ERROR, "%lu - Task is not active.", (unsigned long)taskId);
        return nullptr;
    }
    return task;
}

int ZRK_ClsTaskManager::DoPauseTask(uint32_t taskId)
{
    ZRK_ClsTask* task = ActiveTask(taskId);
    if (!task) return 0;
    task->GetManager()->Pause();
    SetTaskStatus(task, ZRK_STATUS_PAUSED);
    return 1;
}

int ZRK_ClsTaskManager::DoResumeTask(uint32_t taskId)
{
    ZRK_ClsTask* task = ActiveTask(taskId);
    return task ? ContinueTask(task) : 0;
}

// Stopping a task that has already ended succeeds without doing anything, so a stop that arrives
// just after the run's own end is no error, and the run is not filed twice.
int ZRK_ClsTaskManager::DoStopTask(uint32_t taskId, int stopFlag)
{
    ZRK_ClsTask* task = FindTask(taskId);
    if (!task) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoStopTask: Invalid task id - %lu", (unsigned long)taskId);
        return 0;
    }
    return ZRK_ClsTask::IsLive(task->GetStatus()) ? FinishTask(task, stopFlag) : 1;
}

int ZRK_ClsTaskManager::DoStopAllTasks()
{
    // Finishing can remove the task (delete after finish): successor first.
    for (auto* item = m_tasks.GetHead(); item;) {
        auto* next = item->GetNext();
        if (ZRK_ClsTask::IsLive(item->GetValue()->GetStatus())) FinishTask(item->GetValue(), 1);
        item = next;
    }
    return 1;
}

// Ends a live task: stopFlag is 1 for a requested stop and 0 when the run ended by itself. The
// task may be deleted before the return, so callers must not use it afterwards and must fetch the
// next list item first.
int ZRK_ClsTaskManager::FinishTask(ZRK_ClsTask* task, int stopFlag)
{
    ZRK_ClsManager* manager = task->GetManager();
    // A pending task never ran, so nothing is filed, the totals stay as they are, and neither the
    // completed nor the failed count is raised.
    if (task->GetStatus() == ZRK_STATUS_PENDING) {
        ZRK_MutexLock guard(m_lock);
        task->SetStatus(ZRK_STATUS_CANCELED);
        Decrement(m_pendingCount);
        manager->GetClsReport()->ClearAll();
        REPORT(ZRK_LEVEL_INFO, "%s - cancel command", task->GetCommandName());
        return 1;
    }
    manager->StopProcess(stopFlag);
    m_totalFiles.fetch_add(manager->GetTotalFiles());
    m_totalSpace.fetch_add(manager->GetTotalSpace());
    // Filed while the task still shows its old status, so whoever sees the final status also finds
    // the report id set. The status can change here: a completed run whose report the store
    // refuses comes back as failed.
    const uint32_t finalStatus = FileRun(task, manager->GetProcessStatus());
    // The log says what happened, once the run is filed: a stop asked for,
    // or the run's own end, with the status its task ends in and why a run
    // whose walk was done failed all the same.
    const char* name = manager->GetClsCommand()->GetName();
    const char* statusName = ZRK_ClsTask::GetCodeName(finalStatus);
    if (task->GetFailure()[0])
        REPORT(ZRK_LEVEL_ERROR, "%s - %s (%s): %s", name, stopFlag ? "stop command" : "command finished", statusName,
               task->GetFailure());
    else if (stopFlag)
        REPORT(ZRK_LEVEL_INFO, "%s - stop command (%s)", name, statusName);
    else
        REPORT(ZRK_LEVEL_INFO, "%s - command finished (%s)", name, statusName);
    {
        ZRK_MutexLock guard(m_lock);
        task->SetStatus(finalStatus);
        Decrement(m_activeCount);
        (IsFiledStatus(finalStatus) ? m_completedCount : m_failedCount).fetch_add(1);
    }
    // The id comes from the run's own command object. The configuration is asked again below
    // because the command may have been deleted while the run was going on.
    uint32_t commandId = manager->GetClsCommand()->GetId();
    ZRK_MutexLock config(m_controller->GetConfigLock());
    ZRK_ClsCommand* command = nullptr;
    if (m_userConfig->GetCommand(commandId, &command) && command->GetDeleteCommandAfterFinish()) {
        m_userConfig->GetCommandList()->DeleteCommand(commandId);
        // The status is already final, so RemoveTask does not lower the active count a second
        // time. It deletes the task together with its manager, so neither may be touched after
        // this.
        RemoveTask(task->GetTaskId());
    }
    return 1;
}

// The report store, the command's last run, the totals and the mail of one
// finished run; the run's report memory is given back, its results kept.
uint32_t ZRK_ClsTaskManager::FileRun(ZRK_ClsTask* task, uint32_t finalStatus)
{
    ZRK_ClsManager* manager = task->GetManager();
    ZRK_ClsCommand* run = manager->GetClsCommand();
    ZRK_ClsReport* report = manager->GetClsReport();
    // This value means that nothing was filed: the run had no files, ended in a status that is not
    // stored, or was refused by the store. The mailer receives it in that case.
    uint32_t reportId = ZRK_TASK_NO_ID;
    // The report is saved outside the configuration lock: a large one takes time.
    const bool toFile = report->GetTotalFiles() != 0 && IsFiledStatus(finalStatus);
    // Must exist before AddReport is called, since it collects the error the store reports during
    // that call.
    ZRK_ReportCapture reason;
    if (toFile && m_controller->GetReportManager()->AddReport(run, report, &reportId)) {
        task->SetReportId(reportId);
    } else {
        reportId = ZRK_TASK_NO_ID;
        if (toFile) {
            // The run's result is lost: its status, its error count, its log
            // and whoever asks for its results say so and why, never
            // "Completed" beside the report of an earlier run.
            const std::string cause = reason.GetText().empty() ? "the store refused it" : reason.GetText();
            task->SetFailure(("the report of the run cannot be filed: " + cause).c_str());
            manager->GetProcessLog()->AddOperation(run->GetName(),
                                                   ("Cannot file the report in the report store: " + cause).c_str());
            finalStatus = ZRK_STATUS_FAILED;
        }
    }
    {
        ZRK_MutexLock config(m_controller->GetConfigLock());
        ZRK_ClsCommand* command = nullptr;
        // Without a new report the command keeps its earlier report id and figures, which still
        // belong together. The user's totals below grow for unfiled runs as well.
        if (reportId != ZRK_TASK_NO_ID && m_userConfig->GetCommand(run->GetId(), &command)) {
            command->SetLastReportId(reportId);
            command->SetTotalFiles(report->GetTotalFiles());
            command->SetTotalSpace(report->GetTotalSpace());
        }
        m_userConfig->AddTotalTasks();
        m_userConfig->AddTotalFiles(manager->GetTotalFiles());
        m_userConfig->AddTotalSpace(manager->GetTotalSpace());
        m_userConfig->GetInputStats()->Update(run->GetInputs(), manager->GetTotalFiles(), manager->GetTotalSpace());
    }
    if (run->GetSendReport()) m_controller->GetMailer()->QueueReport(run, reportId, finalStatus);
    // The results stay readable (GetTaskResults) after the report is freed.
    // The report's memory (a million entries take a while to give back) goes
    // without the manager's lock: the pages and agents that hold it read the
    // run's counters only, and whoever reads the report of a run takes
    // LockResults, as during the run.
    ZRK_ConfigObj results(*report->GetResults());
    // Clearing and putting back the results happen under one lock, so a reader that takes
    // LockResults never finds the results empty in between.
    manager->LockResults();
    report->ClearAll();
    report->GetResults()->CopyFrom(&results);
    manager->UnlockResults();
    return finalStatus;
}

// Finishes the running tasks whose run has ended by itself. A paused run still counts as going on.
int ZRK_ClsTaskManager::CheckActiveTasks()
{
    for (auto* item = m_tasks.GetHead(); item;) {
        auto* next = item->GetNext();
        ZRK_ClsTask* task = item->GetValue();
        uint32_t runStatus = task->GetManager()->GetProcessStatus();
        if (task->GetStatus() == ZRK_STATUS_RUNNING && runStatus != ZRK_STATUS_RUNNING &&
            runStatus != ZRK_STATUS_PAUSED)
            FinishTask(task, 0);
        item = next;
    }
    return 1;
}

// Deletes a task in whatever state it is, without filing or adding to the totals. An unknown id
// returns 0 without a report, so the caller's reason may be empty.
int ZRK_ClsTaskManager::RemoveTask(uint32_t taskId)
{
    ZRK_ClsTask* task = nullptr;
    {
        ZRK_MutexLock guard(m_lock);
        if (!m_tasks.GetItem(taskId, &task)) return 0;
        uint32_t status = task->GetStatus();
        if (status == ZRK_STATUS_RUNNING || status == ZRK_STATUS_PAUSED) {
            Decrement(m_activeCount);
            REPORT(ZRK_LEVEL_INFO, "%s - Stop Command (TaskId=%lu)", task->GetCommandName(), (unsigned long)taskId);
        } else if (status == ZRK_STATUS_PENDING) {
            Decrement(m_pendingCount);
        }
        // Readers that hold m_lock find the counters, the status and the list in agreement,
        // because all three change before it is released.
        task->SetStatus(ZRK_STATUS_CANCELED);
        m_tasks.DeleteItem(taskId);
    }
    // Out of the list, no reader can reach it: stopping its run may take a moment.
    delete task;
    return 1;
}

// The task of a request for output: listed, finished (completed only when
// completed is set) and given an output object; null (reported) otherwise.
ZRK_ClsTask* ZRK_ClsTaskManager::OutputTask(uint32_t taskId, ZRK_ConfigObj* output, const char* operation,
                                            int completed)
{
    ZRK_ClsTask* task = FindTask(taskId);
    if (!task) {
        REPORT(ZRK_LEVEL_ERROR, "Invalid task id - %lu", (unsigned long)taskId);
        return nullptr;
    }
    uint32_t status = task->GetStatus();
    // With completed set, a run that completed with errors is refused too. Without it, failed and
    // canceled tasks pass, which lets a caller read the process log of a run that went wrong.
    if (completed ? status != ZRK_STATUS_COMPLETED : ZRK_ClsTask::IsLive(status)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::%s: task %lu is not ready", operation, (unsigned long)taskId);
        return nullptr;
    }
    if (!output) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::%s: Invalid task output config object - %lu", operation,
               (unsigned long)taskId);
        return nullptr;
    }
    return task;
}

int ZRK_ClsTaskManager::DoGetResults(uint32_t taskId, ZRK_ConfigObj* output)
{
    // Only a run completed without errors (1) has results to give.
    ZRK_ClsTask* task = OutputTask(taskId, output, "DoGetReport", 1);
    if (!task) return 0;
    if (!output->CopyFrom(task->GetManager()->GetResults())) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoGetReport: Cannot serialize task results object - %lu",
               (unsigned long)taskId);
        return 0;
    }
    return 1;
}

int ZRK_ClsTaskManager::DoGetReport(uint32_t taskId, ZRK_ConfigObj* output)
{
    ZRK_ClsTask* task = OutputTask(taskId, output, "DoGetReport", 1);
    if (!task) return 0;
    if (!task->GetManager()->GetClsReport()->Save(output, nullptr)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoGetReport: Cannot serialize task report object - %lu",
               (unsigned long)taskId);
        return 0;
    }
    return 1;
}

int ZRK_ClsTaskManager::DoGetProcessLog(uint32_t taskId, ZRK_ConfigObj* output)
{
    ZRK_ClsTask* task = OutputTask(taskId, output, "DoGetProcessLog", 0);
    if (!task) return 0;
    if (!task->GetManager()->GetProcessLog()->Serialize(output)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoGetProcessLog: Cannot serialize process log object - %lu",
               (unsigned long)taskId);
        return 0;
    }
    return 1;
}

void ZRK_ClsTaskManager::CheckFreeMemory(const Settings& settings, uint32_t pass)
{
    // Uses the same tenth-pass rhythm as the batch work, but is reached only in passes that began
    // with active tasks, so an idle server does not measure memory.
    if (!settings.checkFreeMemory || pass % 10 != 0) return;
    uint64_t total = 0, available = 0;
    uint32_t err = 0;
    // Unknown figures count as enough memory, so a failed query never cancels work. For a minimum
    // of 4096 MB the limit is 4294967296 bytes, one more than 32 bits can hold.
    int known = m_memoryProbe ? m_memoryProbe(&total, &available) : ZRK_GetMemoryStatus(&total, &available, &err);
    // Megabytes times 2^20 in 64 bits: no overflow for any 32-bit setting.
    if (!known || available >= uint64_t(settings.minFreeMemory) * 1048576u) return;
    REPORT(ZRK_LEVEL_ERROR, "Not enough system memory (less than %lu MB)", (unsigned long)settings.minFreeMemory);
    REPORT(ZRK_LEVEL_ERROR, "Canceling all running tasks ...");
    // Goes through FinishTask like a requested stop, so runs that end as canceled still have their
    // reports filed.
    DoStopAllTasks();
}
