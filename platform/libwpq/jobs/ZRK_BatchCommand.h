#pragma once
// A batch command: classification commands (by name) run over the shares of
// several servers, one report per server (process mode 0) or one per share
// (process mode 1), with the tasks and counters of its current run.
//
// Run contract: ExpandTasks makes the tasks of a new run and resets the
// counters; EndTask records each task's end; the process status then follows
// the counters (UpdateProcessStatus): it leaves 11 (running) as soon as every
// submitted task has ended, and reports failure or errors when tasks failed.
//
// Ownership: the command owns its lists, hosts and tasks. Copies are deep.
// Not thread-safe: the task manager and the agents serialise access.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"
#include "commands/ZRK_ClsCommandList.h"
#include "jobs/ZRK_BatchHost.h"
#include "jobs/ZRK_BatchTaskList.h"

#include <cstdint>
#include <functional>

enum : uint32_t {
    ZRK_BATCH_REPORT_PER_SERVER = 0,
    ZRK_BATCH_REPORT_PER_SHARE = 1,
};

// Finds a classification command by its exact name: 1 with its id, else 0.
using ZRK_CommandResolver = std::function<int(const char* name, uint32_t* commandId)>;

class ZRK_BatchCommand : public ZRK_Object
{
  public:
    // A new command: per-server mode, idle (10), no commands, hosts or tasks.
    ZRK_BatchCommand();
    ZRK_BatchCommand(const ZRK_BatchCommand& other);
    ZRK_BatchCommand& operator=(const ZRK_BatchCommand& other);
    ~ZRK_BatchCommand() override;

    const char* GetCommandName() const { return m_commandName; }
    void SetCommandName(const char* name) { ZRK_SetText(m_commandName, name); }
    uint32_t GetCommandId() const { return m_commandId; }
    void SetCommandId(uint32_t id) { m_commandId = id; }
    uint32_t GetProcessMode() const { return m_processMode; }
    void SetProcessMode(uint32_t mode) { m_processMode = mode; }
    // Items named by command name; item id and value are the command id.
    ZRK_List<uint32_t>* GetCommandList() { return &m_commands; }
    // Items named by host name; item id is the host id.
    ZRK_List<ZRK_BatchHost*>* GetHostList() { return &m_hosts; }
    ZRK_BatchTaskList* GetTaskList() { return &m_tasks; }

    uint32_t GetSessionId() const { return m_sessionId; }
    void SetSessionId(uint32_t id) { m_sessionId = id; }
    void UpdateSessionId() { ++m_sessionId; }
    uint32_t GetProcessStatus() const { return m_processStatus; }
    void SetProcessStatus(uint32_t status) { m_processStatus = status; }
    uint32_t GetTasksStatus() const { return m_tasksStatus; }
    void SetTasksStatus(uint32_t status) { m_tasksStatus = status; }
    void UpdateTasksStatus() { ++m_tasksStatus; }
    uint32_t GetSubmittedTasks() const { return m_submittedTasks; }
    void SetSubmittedTasks(uint32_t count) { m_submittedTasks = count; }
    void AddSubmittedTask() { ++m_submittedTasks; }
    uint32_t GetCompletedTasks() const { return m_completedTasks; }
    void SetCompletedTasks(uint32_t count) { m_completedTasks = count; }
    void AddCompletedTask() { ++m_completedTasks; }
    uint32_t GetErrorTasks() const { return m_errorTasks; }
    void SetErrorTasks(uint32_t count) { m_errorTasks = count; }
    void AddErrorTask() { ++m_errorTasks; }

    int GetHost(const char* name, ZRK_BatchHost** host);
    int GetHost(uint32_t id, ZRK_BatchHost** host);
    int IsHostExists(const char* name);

    // Adds a classification command by name; a name already listed is kept
    // once (1). 0 for a null or empty name.
    int AddCommand(uint32_t commandId, const char* commandName);
    // Adds a server with the next host id; a server already listed is handed
    // back as it is (1). 0 for a null or empty name.
    int AddHost(const char* hostName, ZRK_BatchHost** host);
    // Deletes the tasks and sets the run counters (submitted, completed,
    // errors) back to 0, so a new run counts from nothing.
    int ClearTasks();
    // Number of shares over all servers.
    uint32_t GetShareCount() const;

    // Once every submitted task has ended (completed not below submitted):
    // 1 without error tasks, 22 with some, 0 when every ended task failed.
    // Nothing changes while tasks are outstanding or none was submitted.
    void UpdateProcessStatus();

    // Makes the tasks of a new run: for every command name that resolve finds
    // (others are reported and skipped) and every server, one task per server
    // with all its shares (mode 0) or one per share (mode 1), numbered from
    // *nextTaskId on. Then: submitted = task count, session id + 1, tasks
    // status + 1, process status 11, or 10 when no task was made. 0 with err
    // ZRK_ERR_INVALID_ARG for another process mode (unreported: the caller
    // names it); 0 leaves no tasks.
    int ExpandTasks(const ZRK_CommandResolver& resolve, uint32_t* nextTaskId, uint32_t* err);
    // The same with the names looked up in a command list (exact names).
    int ExpandTasks(const ZRK_ClsCommandList* commands, uint32_t* nextTaskId, uint32_t* err);
    // Records the end of a task of this run with its final status and report
    // id: completed + 1, error tasks + 1 unless the status is a success (1,
    // 22), tasks status + 1, then UpdateProcessStatus. 0 when the task is not
    // in this run or has already ended.
    int EndTask(uint32_t batchTaskId, uint32_t finalStatus, uint32_t reportId);

    int Serialize(ZRK_ConfigObj* obj);
    // All or nothing: on 0 (no name, an unreadable host or task) the command
    // is unchanged.
    int Deserialize(ZRK_ConfigObj* obj);

  private:
    void CopyFrom(const ZRK_BatchCommand& other);
    void DeleteHosts();
    int MakeTask(uint32_t* nextTaskId, uint32_t commandId, const char* commandName, const ZRK_BatchHost* host,
                 const char* onlyShare);

    char m_commandName[ZRK_NAME_SIZE] = {};
    uint32_t m_commandId = 0xFFFFFFFF;
    uint32_t m_processMode = ZRK_BATCH_REPORT_PER_SERVER;
    ZRK_List<uint32_t> m_commands;
    ZRK_List<ZRK_BatchHost*> m_hosts;
    ZRK_BatchTaskList m_tasks;
    uint32_t m_sessionId = 0;
    uint32_t m_processStatus;
    uint32_t m_tasksStatus = 0;
    uint32_t m_submittedTasks = 0;
    uint32_t m_completedTasks = 0;
    uint32_t m_errorTasks = 0;
};
