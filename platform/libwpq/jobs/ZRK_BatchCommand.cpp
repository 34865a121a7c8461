/*
 * Turns a list of classification command names and a list of servers into numbered tasks, and
 * follows the run until its tasks have ended. ExpandTasks clears the last run, resolves the names
 * and leaves the building of tasks to MakeTask; EndTask then records the ends and lets
 * UpdateProcessStatus derive the overall status from the three counters. The hosts are held by
 * pointer, so copying, assigning and destroying go through CopyFrom and DeleteHosts. Serialize and
 * Deserialize carry the whole state, an unfinished run included, under the same field names.
 */
#include "jobs/ZRK_BatchCommand.h"

#include "ZRK_Error.h"
#include "ZRK_OwnedValues.h"
#include "ZRK_Report.h"
#include "base/WPQ_ConfigWalk.h"

#include <cstring>

ZRK_BatchCommand::ZRK_BatchCommand() : m_processStatus(ZRK_STATUS_IDLE) {}

ZRK_BatchCommand::ZRK_BatchCommand(const ZRK_BatchCommand& other) : ZRK_Object(other)
{
    // Gives m_processStatus its first value here, as the class has no default for it.
    CopyFrom(other);
}

ZRK_BatchCommand& ZRK_BatchCommand::operator=(const ZRK_BatchCommand& other)
{
    // CopyFrom deletes this object's hosts before it reads the other's, so a self-assignment would
    // lose them.
    if (this != &other) {
        ZRK_Object::operator=(other);
        CopyFrom(other);
    }
    return *this;
}

ZRK_BatchCommand::~ZRK_BatchCommand()
{
    DeleteHosts();
}

void ZRK_BatchCommand::DeleteHosts()
{
    ZRK_DeleteValues(m_hosts);
}

void ZRK_BatchCommand::CopyFrom(const ZRK_BatchCommand& other)
{
    memcpy(m_commandName, other.m_commandName, sizeof m_commandName);
    m_commandId = other.m_commandId;
    m_processMode = other.m_processMode;
    m_commands = other.m_commands;
    DeleteHosts();
    // Neither a constructor nor an assignment can return a failure, so a failed host copy is
    // marked in m_valid; the remaining fields are still copied.
    if (!ZRK_CopyValues(other.m_hosts, m_hosts)) m_valid = 0;
    m_tasks = other.m_tasks;
    m_sessionId = other.m_sessionId;
    m_processStatus = other.m_processStatus;
    m_tasksStatus = other.m_tasksStatus;
    m_submittedTasks = other.m_submittedTasks;
    m_completedTasks = other.m_completedTasks;
    m_errorTasks = other.m_errorTasks;
}

int ZRK_BatchCommand::GetHost(const char* name, ZRK_BatchHost** host)
{
    return name ? m_hosts.GetItem(name, host) : 0;
}

int ZRK_BatchCommand::GetHost(uint32_t id, ZRK_BatchHost** host)
{
    return m_hosts.GetItem(id, host);
}

int ZRK_BatchCommand::IsHostExists(const char* name)
{
    return name && m_hosts.GetListItem(name) ? 1 : 0;
}

int ZRK_BatchCommand::AddCommand(uint32_t commandId, const char* commandName)
{
    if (!commandName || !commandName[0]) return 0;
    // The first id stays: adding a name with id 3 and then again with id 8 leaves one item with id
    // 3 and returns 1.
    if (m_commands.GetListItem(commandName)) return 1;
    return m_commands.AddItemToTail(commandId, commandName, commandId);
}

int ZRK_BatchCommand::AddHost(const char* hostName, ZRK_BatchHost** host)
{
    if (!hostName || !hostName[0]) return 0;
    ZRK_BatchHost* found = nullptr;
    if (m_hosts.GetItem(hostName, &found)) {
        if (host) *host = found;
        return 1;
    }
    // The host needs its id when it is built, so the id is read from the list's counter before the
    // add; the id handed back by the add is not used.
    auto* created = new ZRK_BatchHost(hostName, m_hosts.GetNextItemId());
    uint32_t id = 0;
    if (!m_hosts.AddItemToTail(created, hostName, &id)) {
        // The list did not take the pointer, so the host is still owned here.
        delete created;
        return 0;
    }
    if (host) *host = created;
    return 1;
}

int ZRK_BatchCommand::ClearTasks()
{
    m_tasks.ClearAll();
    m_submittedTasks = 0;
    m_completedTasks = 0;
    m_errorTasks = 0;
    return 1;
}

// Sums server by server, so a share name listed on two servers counts twice.
uint32_t ZRK_BatchCommand::GetShareCount() const
{
    uint32_t count = 0;
    for (auto* item = m_hosts.GetHead(); item; item = item->GetNext())
        count += item->GetValue()->GetShareList()->Count();
    return count;
}

void ZRK_BatchCommand::UpdateProcessStatus()
{
    // With 3 submitted and 2 completed the status stays as it is. At 3 completed, 0 error tasks
    // give COMPLETED, 1 gives COMPLETED_WITH_ERRORS and 3 give FAILED. The test for 0 is needed
    // because 0 completed is not below 0 submitted.
    if (m_submittedTasks == 0 || m_completedTasks < m_submittedTasks) return;
    // Counted against the tasks that ended: more error tasks than ended tasks
    // can only come from outside bookkeeping and still means nothing succeeded.
    if (m_errorTasks == 0)
        m_processStatus = ZRK_STATUS_COMPLETED;
    else if (m_errorTasks < m_completedTasks)
        m_processStatus = ZRK_STATUS_COMPLETED_WITH_ERRORS;
    else
        m_processStatus = ZRK_STATUS_FAILED;
}

// Builds one task for a host: with onlyShare it gets that one share, with null all shares of the
// host. When adding a share fails, the half-built task stays in m_tasks until ExpandTasks removes
// it through ClearTasks.
int ZRK_BatchCommand::MakeTask(uint32_t* nextTaskId, uint32_t commandId, const char* commandName,
                               const ZRK_BatchHost* host, const char* onlyShare)
{
    ZRK_BatchTask* task = nullptr;
    if (!m_tasks.AddTask(*nextTaskId, m_commandId, commandId, commandName, host->GetHostId(), host->GetHostName(),
                         &task))
        return 0;
    // Moves on once the task is in the list; the number stays used even if adding a share fails
    // below.
    ++*nextTaskId;
    if (onlyShare) return task->AddShare(onlyShare, nullptr);
    for (auto* share = host->GetShareList()->GetHead(); share; share = share->GetNext())
        if (!task->AddShare(share->GetName(), nullptr)) return 0;
    return 1;
}

int ZRK_BatchCommand::ExpandTasks(const ZRK_CommandResolver& resolve, uint32_t* nextTaskId, uint32_t* err)
{
    uint32_t unused = 0;
    // Lets the code below set the error without testing err each time. It is not written on
    // success.
    uint32_t& error = err ? *err : unused;
    if (!nextTaskId || !resolve) {
        error = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    // Another process mode is the caller's to report (the task manager names it).
    if (m_processMode != ZRK_BATCH_REPORT_PER_SERVER && m_processMode != ZRK_BATCH_REPORT_PER_SHARE) {
        error = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    ClearTasks();
    for (auto* command = m_commands.GetHead(); command; command = command->GetNext()) {
        uint32_t commandId = 0;
        const char* name = command->GetName();
        // The tasks carry the id that resolve gives now, not the one stored with the item in
        // m_commands. An unknown name does not fail the run: if no name resolves, the call returns
        // 1 with no tasks and the status becomes idle.
        if (!name || !resolve(name, &commandId)) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s - invalid command name - %s", m_commandName,
                                                      name ? name : "");
            continue;
        }
        for (auto* item = m_hosts.GetHead(); item; item = item->GetNext()) {
            const ZRK_BatchHost* host = item->GetValue();
            int ok = 1;
            // For 2 commands and 3 servers with 2 shares each, per-server mode makes 2 * 3 = 6
            // tasks and per-share mode 2 * 3 * 2 = 12, so a *nextTaskId of 100 ends at 106 or 112.
            // A server without shares still gets a task with an empty share list in per-server
            // mode, and none in per-share mode.
            if (m_processMode == ZRK_BATCH_REPORT_PER_SERVER) {
                ok = MakeTask(nextTaskId, commandId, name, host, nullptr);
            } else {
                for (auto* share = host->GetShareList()->GetHead(); ok && share; share = share->GetNext())
                    ok = MakeTask(nextTaskId, commandId, name, host, share->GetName());
            }
            if (!ok) {
                ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s - cannot add batch task object",
                                                          m_commandName);
                // Drops the tasks made so far, so no partial run remains. *nextTaskId is not set
                // back, so their numbers are not given out again.
                ClearTasks();
                error = ZRK_ERR_NO_MEMORY;
                return 0;
            }
        }
    }
    m_submittedTasks = m_tasks.Count();
    UpdateSessionId();
    UpdateTasksStatus();
    m_processStatus = m_submittedTasks ? ZRK_STATUS_RUNNING : ZRK_STATUS_IDLE;
    return 1;
}

int ZRK_BatchCommand::ExpandTasks(const ZRK_ClsCommandList* commands, uint32_t* nextTaskId, uint32_t* err)
{
    // The lambda below makes a resolver that is never empty, so the check in the other overload
    // would not catch a null list.
    if (!commands) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    auto resolve = [commands](const char* name, uint32_t* id) {
        ZRK_ClsCommand* command = nullptr;
        if (!commands->GetCommand(name, &command)) return 0;
        *id = command->GetId();
        return 1;
    };
    return ExpandTasks(resolve, nextTaskId, err);
}

int ZRK_BatchCommand::EndTask(uint32_t batchTaskId, uint32_t finalStatus, uint32_t reportId)
{
    ZRK_BatchTask* task = nullptr;
    // The completed test keeps a repeated end from being counted twice. It looks at the task's own
    // status, so finalStatus has to be one that IsCompleted accepts.
    if (!m_tasks.GetTask(batchTaskId, &task) || task->IsCompleted()) return 0;
    task->SetProcessStatus(finalStatus);
    task->SetReportId(reportId);
    AddCompletedTask();
    if (!ZRK_BatchTask::IsSuccessStatus(finalStatus)) AddErrorTask();
    UpdateTasksStatus();
    // Has to follow the counter updates it reads: when the second of 2 tasks fails after a
    // success, completed is 2 and errors 1, which gives COMPLETED_WITH_ERRORS.
    UpdateProcessStatus();
    return 1;
}

// A failure partway leaves obj partly filled, so on 0 its content is not a complete command.
int ZRK_BatchCommand::Serialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    int ok = obj->AddField("CommandName", m_commandName, 0) && obj->AddField("CommandId", m_commandId, 0) &&
             obj->AddField("ProcessMode", m_processMode, 0) && obj->AddField("SessionId", m_sessionId, 0) &&
             obj->AddField("ProcessStatus", m_processStatus, 0) && obj->AddField("TasksStatus", m_tasksStatus, 0) &&
             obj->AddField("SubmittedTasks", m_submittedTasks, 0) &&
             obj->AddField("CompletedTasks", m_completedTasks, 0) && obj->AddField("ErrorTasks", m_errorTasks, 0);
    if (!ok) return 0;
    ZRK_ConfigObj* commands = obj->AddConfigObj("Commands");
    ZRK_ConfigObj* hosts = obj->AddConfigObj("Hosts");
    ZRK_ConfigObj* tasks = obj->AddConfigObj("Tasks");
    if (!commands || !hosts || !tasks) return 0;
    for (auto* item = m_commands.GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* command = commands->AddConfigObj("Command");
        if (!command || !command->AddField("Name", item->GetName(), 0) || !command->AddField("Id", item->GetValue(), 0))
            return 0;
    }
    for (auto* item = m_hosts.GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* host = hosts->AddConfigObj("Host");
        if (!host || !item->GetValue()->Serialize(host)) return 0;
    }
    return m_tasks.Serialize(tasks, 1);
}

int ZRK_BatchCommand::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    // Everything is read into a fresh command, so a refusal leaves this one as it was. Fields
    // absent from obj therefore take a new command's defaults, not the current values; the command
    // id is the exception and falls back to the current one.
    ZRK_BatchCommand read;
    if (!obj->GetField("CommandName", read.m_commandName, sizeof read.m_commandName) || !read.m_commandName[0])
        return 0;
    read.m_commandId = m_commandId;
    obj->GetField("CommandId", &read.m_commandId);
    obj->GetField("ProcessMode", &read.m_processMode);
    obj->GetField("SessionId", &read.m_sessionId);
    obj->GetField("ProcessStatus", &read.m_processStatus);
    obj->GetField("TasksStatus", &read.m_tasksStatus);
    obj->GetField("SubmittedTasks", &read.m_submittedTasks);
    obj->GetField("CompletedTasks", &read.m_completedTasks);
    obj->GetField("ErrorTasks", &read.m_errorTasks);
    ZRK_ConfigObj* child = nullptr;
    if (obj->GetField("Commands", &child)) {
        int ok = WPQ_ForEachChildObj(child, "Command", [&](ZRK_ConfigObj* command) {
            char name[ZRK_NAME_SIZE];
            // Stays at this value when the saved command has no id; ExpandTasks looks the id up by
            // name anyway.
            uint32_t id = 0xFFFFFFFF;
            command->GetField("Id", &id);
            return command->GetField("Name", name, sizeof name) && read.AddCommand(id, name);
        });
        if (!ok) return 0;
    }
    if (obj->GetField("Hosts", &child)) {
        int ok = WPQ_ForEachChildObj(child, "Host", [&](ZRK_ConfigObj* hostObj) {
            ZRK_BatchHost parsed;
            ZRK_BatchHost* host = nullptr;
            // A repeated name is refused here because AddHost would hand back the host already
            // read, and the assignment below would overwrite it.
            if (!parsed.Deserialize(hostObj) || read.IsHostExists(parsed.GetHostName())) return 0;
            if (parsed.GetHostId() != 0xFFFFFFFF && read.m_hosts.GetListItem(parsed.GetHostId())) return 0;
            if (!read.AddHost(parsed.GetHostName(), &host)) return 0;
            // Remembers the id AddHost took from the counter, since the assignment below replaces
            // it with the parsed one.
            uint32_t id = host->GetHostId();
            *host = parsed;
            // Hosts keep the ids they were saved with; the id counter stays ahead of them.
            if (parsed.GetHostId() == 0xFFFFFFFF) host->SetHostId(id);
            // The new host is the tail item, and its item id must equal the host id for GetHost by
            // id to find it. With a saved id of 7 and the counter at 3, the item gets 7 and the
            // counter moves to 8; a saved id of 1 would leave the counter at 3.
            read.m_hosts.GetTail()->SetId(host->GetHostId());
            if (host->GetHostId() >= read.m_hosts.GetNextItemId()) read.m_hosts.SetNextItemId(host->GetHostId() + 1);
            return 1;
        });
        if (!ok) return 0;
    }
    if (obj->GetField("Tasks", &child) && !read.m_tasks.Deserialize(child)) return 0;
    CopyFrom(read);
    return 1;
}
