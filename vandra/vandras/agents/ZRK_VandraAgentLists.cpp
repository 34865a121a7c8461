// The session agent's requests on the server's other lists: periodic jobs,
// batch commands (the controller's), disk space monitors and server users.
// A change of the jobs, monitors or users is saved with the user
// configuration before the answer (Commit); the batch commands live only as
// long as the server runs. Every list is read and changed under the
// configuration lock, the monitors also under their list's ready event.
#include "agents/ZRK_VandraAgent.h"

#include "ZRK_Report.h"
#include "agents/ZRK_ClsTaskCall.h"
#include "agents/ZRK_ClsTaskManager.h"
#include "agents/ZRK_VandraCtrl.h"
#include "config/ZRK_ClsConfigUser.h"
#include "config/ZRK_WpqUserList.h"
#include "jobs/ZRK_BatchCommandList.h"
#include "jobs/ZRK_PeriodicJobs.h"
#include "jobs/ZRK_SpaceMonList.h"

#include <memory>

// A macro and not a helper function, because __LINE__ has to expand where REPORT is written;
// inside a function it would give the same line for each report. It expands to the report function
// only, so the level, format and values follow at the place of use.
#define REPORT ZRK_GetReportFunction("ZRK_VandraAgent", __LINE__)

// ---- periodic jobs ---------------------------------------------------------------

int ZRK_VandraAgent::IsPeriodicJobExists(const char* jobName, uint32_t* status)
{
    // Guard comes before the lock and before any use of the configuration. It is given __func__
    // here so that it gets the name of the request and not its own.
    if (!Guard(__func__)) return 0;
    // The hold is a local object, so it lasts until the method returns, by whichever path; no
    // return needs an unlock of its own.
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    *status = *jobName && m_userConfig->GetPeriodicJobs()->IsJobExists(jobName) ? 1 : 0;
    // The return value says that the question was answered, and status carries the answer: an
    // unknown job gives status 0 with return 1. A return of 0 leaves status unwritten.
    return 1;
}

// On success the caller owns the answer object. On a failure its pointer is left as it was, so it
// must not be read or freed unless 1 came back.
int ZRK_VandraAgent::GetPeriodicJobsObj(ZRK_ConfigObj** periodicJobs)
{
    if (!Guard(__func__)) return 0;
    // The answer is made before the lock is taken, which keeps the allocation out of the locked
    // time. The unique_ptr frees it on each early return until release() hands it over.
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("PeriodicJobs"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetPeriodicJobsObj cannot be made: not enough memory");
        return 0;
    }
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    if (!m_userConfig->GetPeriodicJobs()->Serialize(object.get())) {
        REPORT(ZRK_LEVEL_ERROR, "The periodic jobs cannot be written into the answer");
        return 0;
    }
    *periodicJobs = object.release();
    return 1;
}

// The object sent is read twice under one hold: first into a trial job outside the list, then by
// AddJobA for the job that stays. The name test and the adding share that hold, so no other
// request under the lock can take the name in between.
int ZRK_VandraAgent::AddPeriodicJobObj(const char* jobName, ZRK_ConfigObj* periodicJob)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_PeriodicJobs* jobs = m_userConfig->GetPeriodicJobs();
    // The empty name is tested first, so the list is not asked about it. An existing job is
    // refused here and not overwritten; changing one is the work of SetPeriodicJobObj.
    if (!*jobName || jobs->IsJobExists(jobName)) {
        REPORT(ZRK_LEVEL_ERROR, "The periodic job cannot be added - %s", jobName);
        return 0;
    }
    // All or nothing: an object that cannot be read leaves no new job
    // behind; neither does one that starts a command beyond the user's rights.
    ZRK_PeriodicJob read(jobName);
    // The order matters: the rights can be checked only on a job that has been read, and || skips
    // CheckJobCommands when Deserialize fails. Both failures give the same report.
    if (!read.Deserialize(periodicJob) || !CheckJobCommands(__func__, &read)) {
        REPORT(ZRK_LEVEL_ERROR, "The periodic job cannot be changed - %s", jobName);
        return 0;
    }
    ZRK_PeriodicJob* job = nullptr;
    if (!jobs->AddJobA(jobName, periodicJob, &job)) {
        REPORT(ZRK_LEVEL_ERROR, "The periodic job cannot be changed - %s", jobName);
        return 0;
    }
    // The job is already in the list when it is saved, and the result of the saving becomes the
    // answer to the request.
    return Commit(__func__);
}

int ZRK_VandraAgent::GetPeriodicJobObj(uint32_t jobId, ZRK_ConfigObj** periodicJob)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_PeriodicJob* job = nullptr;
    // A lookup that succeeds but leaves no job counts as unknown too, so job can be used below
    // without another test. The id is looked up before the answer is made, so a wrong id costs no
    // allocation.
    if (!m_userConfig->GetPeriodicJobs()->GetJobA(jobId, &job) || !job) {
        // The cast makes the argument fit %lu on platforms where uint32_t is not an unsigned long;
        // without it the format and the value could differ in size.
        REPORT(ZRK_LEVEL_ERROR, "Unknown periodic job ID - %lu", (unsigned long)jobId);
        return 0;
    }
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("PeriodicJob"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetPeriodicJobObj cannot be made: not enough memory");
        return 0;
    }
    // job is the list's and not a copy made here, which is why the hold taken before the lookup
    // has to last until the writing is done.
    if (!job->Serialize(object.get())) {
        REPORT(ZRK_LEVEL_ERROR, "The periodic job cannot be written into the answer - %lu", (unsigned long)jobId);
        return 0;
    }
    *periodicJob = object.release();
    return 1;
}

// Works like AddPeriodicJobObj with the conditions turned round: the job must exist, a trial copy
// takes the object first, and the stored job is changed only after the trial has passed.
int ZRK_VandraAgent::SetPeriodicJobObj(uint32_t jobId, ZRK_ConfigObj* periodicJob)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_PeriodicJobs* jobs = m_userConfig->GetPeriodicJobs();
    ZRK_PeriodicJob* job = nullptr;
    if (!jobs->GetJobA(jobId, &job) || !job) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown periodic job ID - %lu", (unsigned long)jobId);
        return 0;
    }
    // The trial starts as a copy of the stored job and not as an empty one, so whatever
    // Deserialize leaves untouched is checked with the value the job has now.
    ZRK_PeriodicJob read(*job);
    if (!read.Deserialize(periodicJob) || !CheckJobCommands(__func__, &read)) {
        REPORT(ZRK_LEVEL_ERROR, "The periodic job sent cannot be read - %lu", (unsigned long)jobId);
        return 0;
    }
    // The job keeps its id whatever the object carries.
    if (!jobs->SetJob(jobId, periodicJob)) {
        REPORT(ZRK_LEVEL_ERROR, "The periodic job sent cannot be read - %lu", (unsigned long)jobId);
        return 0;
    }
    return Commit(__func__);
}

// Nothing here looks at whether the id was known, so deleting the same job twice takes the same
// path both times, and the answer depends on the saving alone.
int ZRK_VandraAgent::DeletePeriodicJob(uint32_t jobId)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    m_userConfig->GetPeriodicJobs()->DeleteJob(jobId);
    return Commit(__func__);
}

int ZRK_VandraAgent::DeleteAllPeriodicJobs()
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    // The list is emptied in one call and saved once after it, not once for each job.
    m_userConfig->GetPeriodicJobs()->ClearAll();
    return Commit(__func__);
}

// ---- batch commands --------------------------------------------------------------

int ZRK_VandraAgent::GetBatchCommandsIndex(ZRK_ConfigObj** batchCommandsIndex)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("BatchCommandsIndex"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetBatchCommandsIndex cannot be made: not enough memory");
        return 0;
    }
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    // A failure here adds no report of its own. The answer object is still owned by the unique_ptr
    // and goes with the return.
    if (!m_controller->GetBatchCommands()->GetCommandsInfo(object.get())) return 0;
    *batchCommandsIndex = object.release();
    return 1;
}

int ZRK_VandraAgent::IsBatchCommandExists(const char* commandName, uint32_t* status)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    *status = *commandName && m_controller->GetBatchCommands()->IsCommandExists(commandName) ? 1 : 0;
    return 1;
}

// Follows the pattern of AddPeriodicJobObj, with a trial object before the list is touched, but
// ends without Commit because this list is not part of the saved configuration.
int ZRK_VandraAgent::AddBatchCommandObj(const char* commandName, ZRK_ConfigObj* batchCommand)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_BatchCommandList* list = m_controller->GetBatchCommands();
    if (!*commandName || list->IsCommandExists(commandName)) {
        REPORT(ZRK_LEVEL_ERROR, "The batch command cannot be added - %s", commandName);
        return 0;
    }
    // All or nothing: an object that cannot be read leaves no new command;
    // neither does one that runs a command beyond the user's rights.
    ZRK_BatchCommand read;
    // The trial has no name yet; the command gets its name from commandName when AddCommand reads
    // the same object again.
    if (!read.Deserialize(batchCommand) || !CheckBatchCommands(__func__, &read)) {
        REPORT(ZRK_LEVEL_ERROR, "The batch command cannot be changed - %s", commandName);
        return 0;
    }
    ZRK_BatchCommand* command = nullptr;
    if (!list->AddCommand(commandName, batchCommand, &command)) {
        REPORT(ZRK_LEVEL_ERROR, "The batch command cannot be changed - %s", commandName);
        return 0;
    }
    return 1;
}

int ZRK_VandraAgent::GetBatchCommandObj(const char* commandName, ZRK_ConfigObj** batchCommand)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_BatchCommand* command = nullptr;
    // Three cases end in the same report: an empty name, a name not found, and a lookup that
    // leaves no command. The && and || order keeps the empty name away from the list.
    if (!*commandName || !m_controller->GetBatchCommands()->GetCommand(commandName, &command) || !command) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown batch command name - %s", commandName);
        return 0;
    }
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("BatchCommand"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetBatchCommandObj cannot be made: not enough memory");
        return 0;
    }
    if (!command->Serialize(object.get())) {
        REPORT(ZRK_LEVEL_ERROR, "The batch command cannot be written into the answer - %s", commandName);
        return 0;
    }
    *batchCommand = object.release();
    return 1;
}

int ZRK_VandraAgent::SetBatchCommandObj(const char* commandName, ZRK_ConfigObj* batchCommand)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_BatchCommandList* list = m_controller->GetBatchCommands();
    // Without this test a wrong name would only show up at SetCommand. The same hold covers the
    // test and the change, so the command cannot be deleted between them by a request that takes
    // the lock.
    if (!*commandName || !list->IsCommandExists(commandName)) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown batch command name - %s", commandName);
        return 0;
    }
    ZRK_BatchCommand read;
    if (!read.Deserialize(batchCommand) || !CheckBatchCommands(__func__, &read)) {
        REPORT(ZRK_LEVEL_ERROR, "The batch command sent cannot be read - %s", commandName);
        return 0;
    }
    // Name and id stay the command's whatever the object carries.
    if (!list->SetCommand(commandName, batchCommand)) {
        REPORT(ZRK_LEVEL_ERROR, "The batch command sent cannot be read - %s", commandName);
        return 0;
    }
    return 1;
}

// A helper for starting and stopping: it neither calls Guard nor reports, since its callers do
// both. It hands out the id and not the command, because its hold ends on return and a pointer
// into the list could then be outdated by another request.
int ZRK_VandraAgent::FindBatchCommand(const char* commandName, uint32_t* id)
{
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_BatchCommand* command = nullptr;
    if (!*commandName || !m_controller->GetBatchCommands()->GetCommand(commandName, &command) || !command) return 0;
    *id = command->GetCommandId();
    return 1;
}

// Runs in three steps: the name is turned into an id, the stored command is checked against the
// user's rights, and the task manager is asked to start the id. The first two take the lock one
// after the other; the last runs without it.
int ZRK_VandraAgent::StartBatchCommand(const char* commandName, ZRK_ConfigObj** taskListObj)
{
    if (!Guard(__func__)) return 0;
    uint32_t id = 0;
    if (!FindBatchCommand(commandName, &id)) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown batch command name - %s", commandName);
        return 0;
    }
    {
        // The list is the controller's and not this session's, so the check made when the command
        // was added may have been for another user; it is made again for the one who starts it.
        // The braces end the hold before Run, which may wait long and would otherwise keep other
        // requests off the configuration.
        ZRK_VandraCtrl::ConfigHold hold(m_controller);
        ZRK_BatchCommand* batch = nullptr;
        if (m_controller->GetBatchCommands()->GetCommand(commandName, &batch) && batch &&
            !CheckBatchCommands(__func__, batch))
            return 0;
    }
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("TaskListObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to StartBatchCommand cannot be made: not enough memory");
        return 0;
    }
    ZRK_ClsTaskCall call(m_controller->GetTaskManager(), m_sessionId);
    // GetData may give nothing, so it is tested before the output is set through it.
    if (!call.GetData()) return 0;
    // Only a plain pointer is lent here; the unique_ptr stays the owner until release(). It has to
    // be set before Run, which starts the command that fills it. The object is declared before
    // call, so on an early return call is destroyed first.
    call.GetData()->SetBatchTasksOutput(object.get());
    if (!call.Run(ZRK_TASK_CMD_START_BATCH, id, ZRK_TASK_WAIT_LONG)) {
        REPORT(ZRK_LEVEL_ERROR, "The batch command cannot be started - %s", commandName);
        return 0;
    }
    *taskListObj = object.release();
    return 1;
}

// Takes the same route as StartBatchCommand, by id through the task manager, but has no output to
// hand over. FindBatchCommand has let go of the lock by the time Run waits.
int ZRK_VandraAgent::StopBatchCommand(const char* commandName)
{
    if (!Guard(__func__)) return 0;
    uint32_t id = 0;
    if (!FindBatchCommand(commandName, &id)) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown batch command name - %s", commandName);
        return 0;
    }
    ZRK_ClsTaskCall call(m_controller->GetTaskManager(), m_sessionId);
    if (!call.GetData()) {
        REPORT(ZRK_LEVEL_ERROR, "The batch command cannot be stopped: the task manager does not answer");
        return 0;
    }
    if (!call.Run(ZRK_TASK_CMD_STOP_BATCH, id, ZRK_TASK_WAIT_LONG)) {
        REPORT(ZRK_LEVEL_ERROR, "The batch command cannot be stopped - %s", commandName);
        return 0;
    }
    return 1;
}

// The tasks come from the list kept in the command itself, not from a call to the task manager, so
// this request does not wait for an answer from it.
int ZRK_VandraAgent::GetBatchCommandTasks(const char* commandName, ZRK_ConfigObj** taskListObj)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_BatchCommand* command = nullptr;
    if (!*commandName || !m_controller->GetBatchCommands()->GetCommand(commandName, &command) || !command) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown batch command name - %s", commandName);
        return 0;
    }
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("TaskListObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetBatchCommandTasks cannot be made: not enough memory");
        return 0;
    }
    if (!command->GetTaskList()->Serialize(object.get(), 0)) {
        REPORT(ZRK_LEVEL_ERROR, "The tasks of the batch command cannot be written into the answer - %s", commandName);
        return 0;
    }
    *taskListObj = object.release();
    return 1;
}

// The six values are read under one hold, so a change made under the configuration lock cannot
// fall between them and leave counters that do not belong together. With an unknown name none of
// the six is written.
int ZRK_VandraAgent::GetBatchCommandStatus(const char* commandName, uint32_t* sessionId, uint32_t* processStatus,
                                           uint32_t* tasksStatus, uint32_t* submittedTasks, uint32_t* completedTasks,
                                           uint32_t* errorTasks)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_BatchCommand* command = nullptr;
    if (!*commandName || !m_controller->GetBatchCommands()->GetCommand(commandName, &command) || !command) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown batch command name - %s", commandName);
        return 0;
    }
    *sessionId = command->GetSessionId();
    *processStatus = command->GetProcessStatus();
    *tasksStatus = command->GetTasksStatus();
    *submittedTasks = command->GetSubmittedTasks();
    *completedTasks = command->GetCompletedTasks();
    *errorTasks = command->GetErrorTasks();
    return 1;
}

int ZRK_VandraAgent::DeleteBatchCommand(const char* commandName)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    // An empty or unknown name is not an error: the request still answers 1, so a caller cannot
    // tell from the answer whether a command was there.
    if (*commandName) m_controller->GetBatchCommands()->DeleteCommand(commandName);
    return 1;
}

int ZRK_VandraAgent::DeleteAllBatchCommands()
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    m_controller->GetBatchCommands()->ClearAll();
    return 1;
}

// ---- space monitors --------------------------------------------------------------

int ZRK_VandraAgent::GetSpaceMonitorListObj(ZRK_ConfigObj** spaceMonListObj)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("SpaceMonListObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetSpaceMonListObj cannot be made: not enough memory");
        return 0;
    }
    // The 1 stands on the holds of the monitor requests and is left out for the other lists; it
    // goes with the ready event that the monitors need besides the lock. A new monitor request has
    // to pass it as well.
    ZRK_VandraCtrl::ConfigHold hold(m_controller, 1);
    if (!m_userConfig->GetSpaceMonitors()->Serialize(object.get())) {
        REPORT(ZRK_LEVEL_ERROR, "The space monitor list cannot be written into the answer");
        return 0;
    }
    *spaceMonListObj = object.release();
    return 1;
}

int ZRK_VandraAgent::AddSpaceMonitorObj(ZRK_ConfigObj* spaceMonObj)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller, 1);
    // The && saves only after a successful add; when AddMonitorA fails, Commit is not called and
    // the answer is 0. Unlike the jobs there is no trial object here, so judging the object is
    // left to the list. Commit gets the same 1 as the hold.
    return m_userConfig->GetSpaceMonitors()->AddMonitorA(spaceMonObj) && Commit(__func__, 1);
}

int ZRK_VandraAgent::SetSpaceMonitorObj(uint32_t monitorId, ZRK_ConfigObj* spaceMonObj)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller, 1);
    // An unknown id or an unreadable object has to come back as a failure from SetMonitor; this
    // method neither looks the monitor up first nor reports on its own.
    return m_userConfig->GetSpaceMonitors()->SetMonitor(monitorId, spaceMonObj) && Commit(__func__, 1);
}

int ZRK_VandraAgent::GetSpaceMonitorObj(uint32_t monitorId, ZRK_ConfigObj** spaceMonObj)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller, 1);
    ZRK_SpaceMon* monitor = nullptr;
    // The monitor is looked up and written under the same hold, since the pointer leads to an
    // entry that another request could delete once the lock is free.
    if (!m_userConfig->GetSpaceMonitors()->GetMonitor(monitorId, &monitor) || !monitor) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown monitor id - %lu", (unsigned long)monitorId);
        return 0;
    }
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("SpaceMonObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetSpaceMonitorObj cannot be made: not enough memory");
        return 0;
    }
    if (!monitor->Serialize(object.get(), 0)) {
        REPORT(ZRK_LEVEL_ERROR, "The space monitor cannot be written into the answer - %lu", (unsigned long)monitorId);
        return 0;
    }
    *spaceMonObj = object.release();
    return 1;
}

int ZRK_VandraAgent::MoveSpaceMonitorUp(uint32_t monitorId)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller, 1);
    // The outcome of the move is not looked at, so an id that cannot be moved is not told apart
    // from one that was; the configuration is saved in both cases.
    m_userConfig->GetSpaceMonitors()->MoveMonitorUp(monitorId);
    return Commit(__func__, 1);
}

int ZRK_VandraAgent::MoveSpaceMonitorDown(uint32_t monitorId)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller, 1);
    m_userConfig->GetSpaceMonitors()->MoveMonitorDown(monitorId);
    return Commit(__func__, 1);
}

int ZRK_VandraAgent::DeleteSpaceMonitor(uint32_t monitorId)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller, 1);
    // As with the jobs, an unknown id is not reported here, and the result of the saving is the
    // answer.
    m_userConfig->GetSpaceMonitors()->DeleteMonitorA(monitorId);
    return Commit(__func__, 1);
}

int ZRK_VandraAgent::DeleteAllSpaceMonitors()
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller, 1);
    m_userConfig->GetSpaceMonitors()->ClearAll();
    return Commit(__func__, 1);
}

// ---- users -----------------------------------------------------------------------

int ZRK_VandraAgent::GetUserListObj(ZRK_ConfigObj** userListObj)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("UserListObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetUserListObj cannot be made: not enough memory");
        return 0;
    }
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    // Names, ids and permissions; of a password only whether one is set.
    if (!m_userConfig->GetUserList()->SerializePublic(object.get())) {
        REPORT(ZRK_LEVEL_ERROR, "The user list cannot be written into the answer");
        return 0;
    }
    *userListObj = object.release();
    return 1;
}

int ZRK_VandraAgent::IsUserExists(const char* userName, uint32_t* status)
{
    if (!Guard(__func__)) return 0;
    // The name goes to the list as it is, without the test for an empty one that the job and batch
    // requests make.
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    *status = m_userConfig->GetUserList()->IsUserExists(userName) ? 1 : 0;
    return 1;
}

// Checks of the name, the password and a name already taken are left to the list's AddUser; any
// failure there gives the one report below. The id is written before the saving, so it may be set
// although the request answers 0.
int ZRK_VandraAgent::AddUser(const char* userName, const char* password, uint32_t permissions, uint32_t* userId)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_WpqUser* user = nullptr;
    if (!m_userConfig->GetUserList()->AddUser(userName, password, permissions, &user) || !user) {
        REPORT(ZRK_LEVEL_ERROR, "The user cannot be added - %s", userName);
        return 0;
    }
    *userId = user->GetUserId();
    return Commit(__func__);
}

int ZRK_VandraAgent::GetUserObj(const char* userName, ZRK_ConfigObj** userObj)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_WpqUser* user = nullptr;
    // user points into the list, so it is used only while the hold lasts; what leaves the method
    // is the separate answer object.
    if (!m_userConfig->GetUserList()->GetUser(userName, &user) || !user) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown user name - %s", userName);
        return 0;
    }
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("UserObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetUserObj cannot be made: not enough memory");
        return 0;
    }
    if (!user->SerializePublic(object.get())) {
        REPORT(ZRK_LEVEL_ERROR, "The user cannot be written into the answer - %s", userName);
        return 0;
    }
    *userObj = object.release();
    return 1;
}

// Changes an account in four steps: find it, read the object into a copy, put the old id back,
// then overwrite the account and tell the list its name. Until the copy has passed the tests the
// stored account is untouched.
int ZRK_VandraAgent::SetUserObj(const char* userName, ZRK_ConfigObj* userObj)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_WpqUserList* users = m_userConfig->GetUserList();
    ZRK_WpqUser* user = nullptr;
    if (!users->GetUser(userName, &user) || !user) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown user name - %s", userName);
        return 0;
    }
    // Read into a copy: an object without a password keeps the stored one,
    // and the account keeps its id (sessions and the list know it by it); a
    // new name must be free.
    ZRK_WpqUser read(*user);
    ZRK_WpqUser* other = nullptr;
    // Comparing the pointers lets an account keep its own name. If op1 is sent with the name op1,
    // the lookup finds the same user and it passes; with op2, held by another account, other
    // differs and it is refused; with a name nobody has, the lookup fails and it passes. An empty
    // name is refused before the lookup.
    if (!read.Deserialize(userObj) || !read.GetUserName()[0] ||
        (users->GetUser(read.GetUserName(), &other) && other != user)) {
        REPORT(ZRK_LEVEL_ERROR, "The user sent cannot be read - %s", userName);
        return 0;
    }
    // Has to stand after Deserialize, which may have taken an id from the object, and before the
    // copy is written back. If account 4 is sent an object with id 9, the copy is set back to 4
    // here.
    read.SetUserId(user->GetUserId());
    *user = read;
    // The list is given the name separately from the user object, by id, so a renaming has to
    // reach both. It comes after the assignment because the new name is read from user.
    users->SetItemName(user->GetUserId(), user->GetUserName());
    return Commit(__func__);
}

int ZRK_VandraAgent::MoveUserUp(const char* userName)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    // An empty name skips the move but not the saving, so the request then answers with the result
    // of Commit and not with an error.
    if (*userName) m_userConfig->GetUserList()->MoveItemUp(userName);
    return Commit(__func__);
}

int ZRK_VandraAgent::MoveUserDown(const char* userName)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    if (*userName) m_userConfig->GetUserList()->MoveItemDown(userName);
    return Commit(__func__);
}

int ZRK_VandraAgent::DeleteUser(const char* userName)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    // The list is not asked to delete an empty name. Whether a user was deleted is not reported;
    // the configuration is saved either way.
    if (*userName) m_userConfig->GetUserList()->DeleteUser(userName);
    return Commit(__func__);
}

int ZRK_VandraAgent::DeleteAllUsers()
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    // The accounts go in one call with a single save after it, and both happen under the same
    // hold, so no request that takes the lock sees the emptied list before Commit has run.
    m_userConfig->GetUserList()->ClearAll();
    return Commit(__func__);
}
