// The task manager's scheduled work: periodic jobs and batch commands. All of
// it runs on the manager thread under the configuration lock, since the jobs,
// the command list and the batch commands are shared with the agents.
//
// The manager keeps batch tasks by id (pending: batch task id and batch
// command id; active: also the run's task id and the command copy's id) and
// finds the batch task in its batch command each time. A batch command that
// is started again or deleted while its tasks are queued therefore never
// leaves the manager holding a freed task: its entries no longer resolve, and
// their runs and command copies are ended from what the manager kept.
#include "agents/ZRK_ClsTaskManager.h"

#include "ZRK_Error.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "agents/ZRK_VandraCtrl.h"
#include "commands/ZRK_ClsCommand.h"
#include "commands/ZRK_ClsCommandList.h"
#include "config/ZRK_ClsConfigUser.h"
#include "jobs/ZRK_BatchCommand.h"
#include "jobs/ZRK_BatchCommandList.h"
#include "jobs/ZRK_BatchTask.h"
#include "jobs/ZRK_PeriodicJobs.h"

#include <algorithm>

#define REPORT ZRK_GetReportFunction("ZRK_ClsTaskManager", __LINE__)

// ---- periodic jobs ---------------------------------------------------------

void ZRK_ClsTaskManager::CheckPeriodicJobs()
{
    ZRK_MutexLock config(m_controller->GetConfigLock());
    ZRK_PeriodicJobs* jobs = m_userConfig->GetPeriodicJobs();
    for (auto* item = jobs->GetHead(); item; item = item->GetNext()) {
        ZRK_PeriodicJob* job = item->GetValue();
        if (!job->IsEnabled() || job->IsRunning()) continue;
        // A start time that passed while the server was down gives 0 at
        // once: the job runs once now, and Reset schedules the next start.
        uint64_t left = 1;
        if (!job->GetStartNow() && !(job->CalcTimeLeft(&left) && left == 0)) continue;
        job->SetStartNow(0);
        if (job->Reset())
            StartPeriodicJob(job);
        else
            job->SetEnabled(0);
    }
}

int ZRK_ClsTaskManager::StartPeriodicJob(ZRK_PeriodicJob* job)
{
    ZRK_List<uint32_t>* commands = job->GetScheduledCommands();
    if (commands->Count() == 0) {
        REPORT(ZRK_LEVEL_ERROR, "No commands configured for periodic job - %s", job->GetJobName());
        job->SetEnabled(0);
        return 0;
    }
    for (auto* item = commands->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsCommand* command = nullptr;
        if (!m_userConfig->GetCommand(item->GetValue(), &command)) {
            REPORT(ZRK_LEVEL_ERROR, "Periodic Job: %s - invalid command ID - %lu", job->GetJobName(),
                   (unsigned long)item->GetValue());
            job->SetEnabled(0);
            return 0;
        }
    }
    for (auto* item = commands->GetHead(); item; item = item->GetNext()) {
        uint32_t taskId = ZRK_TASK_NO_ID;
        if (!DoStartTask(item->GetValue(), job->GetStartMode() ? 1 : 0, m_jobDebugLevel, &taskId)) {
            // The caller holds the configuration lock, so a command checked
            // above is still there; the text for one that is not is kept all
            // the same, since DoStartTask takes the lock of its own.
            ZRK_ClsCommand* command = nullptr;
            if (!m_userConfig->GetCommand(item->GetValue(), &command))
                REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::StartPeriodicJob: Invalid command ID - %lu",
                       (unsigned long)item->GetValue());
            else
                REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::StartPeriodicJob: cannot start command - %lu",
                       (unsigned long)item->GetValue());
            return 0;
        }
    }
    REPORT(ZRK_LEVEL_INFO, "%s Periodic Job Started", job->GetJobName());
    return 1;
}

// ---- batch commands --------------------------------------------------------

int ZRK_ClsTaskManager::DoStartBatchCommand(uint32_t batchId, ZRK_ConfigObj* batchTasksOutput)
{
    ZRK_MutexLock config(m_controller->GetConfigLock());
    ZRK_BatchCommand* batch = nullptr;
    if (!m_controller->GetBatchCommands()->GetCommand(batchId, &batch)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoStartBatchCommand: invalid batch command id - %lu",
               (unsigned long)batchId);
        return 0;
    }
    // A new start drops what the manager holds of the previous one before
    // the batch command deletes those tasks.
    DropBatchRuns(batchId, nullptr, ZRK_STATUS_CANCELED);
    uint32_t err = 0;
    if (!batch->ExpandTasks(m_userConfig->GetCommandList(), &m_nextBatchTaskId, &err)) {
        if (err == ZRK_ERR_INVALID_ARG)
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoStartBatchCommand: invalid batch command process mode - %lu",
                   (unsigned long)batch->GetProcessMode());
        else
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoStartBatchCommand: cannot add batch task object");
        return 0;
    }
    ZRK_BatchTaskList* tasks = batch->GetTaskList();
    if (batchTasksOutput && !tasks->Serialize(batchTasksOutput, 0)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoStartBatchCommand: cannot serialize batch tasks for - %s",
               batch->GetCommandName());
        return 0;
    }
    ZRK_MutexLock guard(m_lock);
    for (auto* item = tasks->GetHead(); item; item = item->GetNext()) {
        if (!m_pendingBatchTasks.AddItemToTail(batchId, item->GetId())) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoStartBatchCommand: cannot submit batch tasks for - %s",
                   batch->GetCommandName());
            return 0;
        }
    }
    return 1;
}

int ZRK_ClsTaskManager::DoStopBatchCommand(uint32_t batchId)
{
    ZRK_MutexLock config(m_controller->GetConfigLock());
    ZRK_BatchCommand* batch = nullptr;
    if (!m_controller->GetBatchCommands()->GetCommand(batchId, &batch)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoStopBatchCommand: invalid batch command id - %lu",
               (unsigned long)batchId);
        return 0;
    }
    if (batch->GetProcessStatus() != ZRK_STATUS_RUNNING) return 1;
    DropBatchRuns(batchId, batch, ZRK_STATUS_CANCELED);
    batch->UpdateTasksStatus();
    batch->SetProcessStatus(ZRK_STATUS_CANCELED);
    return 1;
}

// Takes every entry of the batch command out of the pending and active
// lists: pending batch tasks end with status (counted as completed), active
// runs are stopped (filed, as a stop files them) and removed with their
// command copies. batch null: the batch command's tasks are about to go, so
// only the manager's side is cleaned.
void ZRK_ClsTaskManager::DropBatchRuns(uint32_t batchId, ZRK_BatchCommand* batch, uint32_t status)
{
    std::vector<uint32_t> pending;
    std::vector<BatchRun> active;
    {
        ZRK_MutexLock guard(m_lock);
        for (auto* item = m_pendingBatchTasks.GetHead(); item; item = item->GetNext())
            if (item->GetValue() == batchId) pending.push_back(item->GetId());
        for (uint32_t id : pending)
            m_pendingBatchTasks.DeleteItem(id);
        auto split = std::stable_partition(m_activeBatchRuns.begin(), m_activeBatchRuns.end(),
                                           [batchId](const BatchRun& run) { return run.batchCommandId != batchId; });
        active.assign(split, m_activeBatchRuns.end());
        m_activeBatchRuns.erase(split, m_activeBatchRuns.end());
    }
    for (const BatchRun& run : active) {
        if (run.runTaskId != ZRK_TASK_NO_ID && FindTask(run.runTaskId)) {
            DoStopTask(run.runTaskId, 1);
            RemoveTask(run.runTaskId);
        }
        DeleteCommandCopy(run.copyCommandId);
    }
    if (!batch) return;
    ZRK_BatchTask* task = nullptr;
    for (uint32_t id : pending)
        if (batch->GetTaskList()->GetTask(id, &task)) {
            task->SetProcessStatus(status);
            batch->AddCompletedTask();
        }
    for (const BatchRun& run : active)
        if (batch->GetTaskList()->GetTask(run.batchTaskId, &task)) {
            task->SetProcessStatus(status);
            batch->AddCompletedTask();
        }
}

void ZRK_ClsTaskManager::DeleteCommandCopy(uint32_t copyCommandId)
{
    if (copyCommandId != ZRK_TASK_NO_ID) m_userConfig->GetCommandList()->DeleteCommand(copyCommandId);
}

int ZRK_ClsTaskManager::ManageTasks(const Settings& settings)
{
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_BatchCommandList* batches = m_controller->GetBatchCommands();
    if (ManageActiveTasks(batches)) ManagePendingTasks(settings, batches);
    return 1;
}

int ZRK_ClsTaskManager::ManageActiveTasks(ZRK_BatchCommandList* batches)
{
    std::vector<BatchRun> runs;
    {
        ZRK_MutexLock guard(m_lock);
        runs = m_activeBatchRuns;
    }
    for (const BatchRun& run : runs) {
        ZRK_BatchCommand* batch = nullptr;
        ZRK_BatchTask* batchTask = nullptr;
        if (!batches->GetCommand(run.batchCommandId, &batch) ||
            !batch->GetTaskList()->GetTask(run.batchTaskId, &batchTask)) {
            // The batch command was deleted or started again: end the orphan.
            batch = nullptr;
            batchTask = nullptr;
        }
        ZRK_ClsTask* task = run.runTaskId != ZRK_TASK_NO_ID ? FindTask(run.runTaskId) : nullptr;
        if (run.startFailed || !task) {
            // Failed to start, or its run is gone: an error either way.
            if (!run.startFailed && batchTask)
                REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::ManageActiveTasks: invalid task id - %lu",
                       (unsigned long)run.runTaskId);
            if (task) RemoveTask(run.runTaskId);
            EndBatchRun(run, batch, batchTask, ZRK_STATUS_FAILED, ZRK_TASK_NO_ID, 1);
            continue;
        }
        if (batchTask && ZRK_ClsTask::IsLive(task->GetStatus())) continue;
        uint32_t status = task->GetStatus();
        uint32_t reportId = task->GetReportId();
        if (!batchTask) DoStopTask(run.runTaskId, 1);
        EndBatchRun(run, batch, batchTask, status, reportId, 0);
        RemoveTask(run.runTaskId);
    }
    return 1;
}

void ZRK_ClsTaskManager::EndBatchRun(const BatchRun& run, ZRK_BatchCommand* batch, ZRK_BatchTask* batchTask,
                                     uint32_t status, uint32_t reportId, int error)
{
    {
        ZRK_MutexLock guard(m_lock);
        m_activeBatchRuns.erase(std::remove_if(m_activeBatchRuns.begin(), m_activeBatchRuns.end(),
                                               [&run](const BatchRun& r) {
                                                   return r.batchCommandId == run.batchCommandId &&
                                                          r.batchTaskId == run.batchTaskId;
                                               }),
                                m_activeBatchRuns.end());
    }
    DeleteCommandCopy(run.copyCommandId);
    if (!batch || !batchTask) return;
    batchTask->SetProcessStatus(status);
    batchTask->SetReportId(reportId);
    batch->UpdateTasksStatus();
    batch->AddCompletedTask();
    if (error) batch->AddErrorTask();
    // A run that ended 0 or 17 counts as completed without error; only a run
    // that never started or vanished is an error.
    if (batch->GetCompletedTasks() == batch->GetSubmittedTasks()) batch->UpdateProcessStatus();
}

int ZRK_ClsTaskManager::ManagePendingTasks(const Settings& settings, ZRK_BatchCommandList* batches)
{
    uint32_t batchTaskId = 0, batchId = 0;
    {
        ZRK_MutexLock guard(m_lock);
        if (m_pendingBatchTasks.Count() == 0 || m_activeBatchRuns.size() >= settings.maxBatchTasks) return 1;
        auto* head = m_pendingBatchTasks.GetHead();
        if (!head) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::ManagePendingTasks: cannot get next pending task");
            return 0;
        }
        batchTaskId = head->GetId();
        batchId = head->GetValue();
        m_pendingBatchTasks.DeleteHeadItem();
    }
    ZRK_BatchCommand* batch = nullptr;
    ZRK_BatchTask* batchTask = nullptr;
    // A pending entry whose batch command has gone, or was started again, is dropped.
    if (!batches->GetCommand(batchId, &batch) || !batch->GetTaskList()->GetTask(batchTaskId, &batchTask)) return 1;
    BatchRun run{batchId, batchTaskId, ZRK_TASK_NO_ID, ZRK_TASK_NO_ID, 0};
    int started = StartBatchRun(&run, batchTask);
    run.startFailed = started ? 0 : 1;
    ZRK_MutexLock guard(m_lock);
    m_activeBatchRuns.insert(m_activeBatchRuns.begin(), run);
    if (!started) {
        batchTask->SetProcessStatus(ZRK_STATUS_FAILED);
        return 0;
    }
    batchTask->SetProcessStatus(ZRK_STATUS_RUNNING);
    batchTask->SetProcessTaskId(run.runTaskId);
    batch->UpdateTasksStatus();
    return 1;
}

// Makes the batch task's command copy and starts it; run gets the ids of
// what was made, whatever fails later.
int ZRK_ClsTaskManager::StartBatchRun(BatchRun* run, ZRK_BatchTask* batchTask)
{
    ZRK_ClsCommandList* commands = m_userConfig->GetCommandList();
    ZRK_ClsCommand* command = nullptr;
    if (!commands->GetCommand(batchTask->GetParentCommandId(), &command)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::ManagePendingTasks: invalid command id - %lu",
               (unsigned long)batchTask->GetParentCommandId());
        return 0;
    }
    char copyName[ZRK_NAME_SIZE];
    ZRK_Format(copyName, sizeof copyName, "%s - %s (%lu)", command->GetName(), batchTask->GetHostName(),
               (unsigned long)batchTask->GetBatchTaskId());
    if (!commands->CopyCommand(command->GetName(), copyName)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::ManagePendingTasks: cannot copy command - %s", command->GetName());
        return 0;
    }
    ZRK_ClsCommand* copy = nullptr;
    if (!commands->GetCommand(copyName, &copy)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::ManagePendingTasks: cannot get process command - %s", copyName);
        return 0;
    }
    run->copyCommandId = copy->GetId();
    batchTask->SetProcessCommandId(copy->GetId());
    if (!copy->SetInputDirs(batchTask->GetShareList())) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::ManagePendingTasks: cannot set input directories for command - %s",
               copyName);
        return 0;
    }
    uint32_t taskId = ZRK_TASK_NO_ID;
    if (!DoStartTask(copy->GetId(), 1, 0, &taskId)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::ManagePendingTasks: Cannot Start Command: %s", copyName);
        // A task made for the copy that then failed is still its run.
        if (copy->GetLastTaskId() != ZRK_TASK_NO_ID && FindTask(copy->GetLastTaskId()))
            run->runTaskId = copy->GetLastTaskId();
        return 0;
    }
    run->runTaskId = taskId;
    return 1;
}
