#pragma once
// The only queue of work in the server: a thread that runs classification
// commands as tasks, files their reports in the report store, fires periodic
// jobs, drives batch commands and guards free memory.
//
// Callers (agents, web pages, the space monitor) post short commands through
// a ring of 32 and wait for the reply on a reply record of their own
// (ZRK_ClsTaskData; ZRK_ClsTaskCall does the whole exchange). Each pass of
// the thread, at most 100 ms apart while the ring is empty, serves one
// command, finishes runs that ended (filing their reports), starts pending
// tasks up to the configured maximum, fires due periodic jobs, forgets the
// reply records of disconnected callers, and every tenth pass drives the
// batch commands and checks free memory.
//
// Command codes (value in brackets): 0 stop a task and file its run [task id],
// 1 start a command [command id], 2 pause [task id], 3 resume [task id],
// 4 copy a finished run's results into the record's output [task id],
// 5 serialise a task's report into the output [task id], 6 delete a task
// without filing [task id], 7 stop every task [0xFFFFFFFF], 8 serialise a
// finished run's process log into the output [task id], 9 start a batch
// command [batch command id], 10 stop a batch command [batch command id].
//
// States: 10 idle, 11 running, 1 the thread ended, 0 it did not start.
// Commands are accepted only in state 11; a caller whose command was refused
// (not running, ring full, no memory) gets 0 at once and no reply. Commands
// still queued when the manager stops are dropped without a reply.
//
// Locks (one place decides their order): the controller's configuration
// lock guards the user configuration, its lists and the batch commands; the
// manager's own lock guards the task list, the tasks' state, the reply
// records and the batch runs. The configuration lock is always taken first;
// never take it while holding the manager's lock. Readers on other threads
// hold the manager's lock through a Holder while they use tasks; the counters
// are atomics. Only the manager thread changes tasks, and it deletes a task
// only after taking it out of the list under the lock.
//
// Ownership: the manager owns its tasks and commands; reply records are
// reference-counted (see ZRK_ClsTaskData). The configurations, options and
// controller are borrowed.
#include "ZRK_FastDataQueue.h"
#include "ZRK_List.h"
#include "ZRK_Mutex.h"
#include "ZRK_ThreadObj.h"
#include "agents/ZRK_ClsTask.h"
#include "agents/ZRK_ClsTaskData.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class WPQ_Config;
class ZRK_BatchCommand;
class ZRK_BatchTask;
class ZRK_ClsConfigUser;
class ZRK_ConfigObj;
class ZRK_PeriodicJob;
class ZRK_BatchCommandList;
class ZRK_VandraCtrl;

enum : uint32_t {
    ZRK_TASK_CMD_STOP = 0,
    ZRK_TASK_CMD_START = 1,
    ZRK_TASK_CMD_PAUSE = 2,
    ZRK_TASK_CMD_RESUME = 3,
    ZRK_TASK_CMD_GET_RESULTS = 4,
    ZRK_TASK_CMD_GET_REPORT = 5,
    ZRK_TASK_CMD_DELETE = 6,
    ZRK_TASK_CMD_STOP_ALL = 7,
    ZRK_TASK_CMD_GET_PROCESS_LOG = 8,
    ZRK_TASK_CMD_START_BATCH = 9,
    ZRK_TASK_CMD_STOP_BATCH = 10,
};

enum : uint32_t {
    ZRK_TASK_RING_SIZE = 32,
    ZRK_TASK_NO_ID = 0xFFFFFFFF,
    // How long callers wait for a reply: starts, results, process logs and
    // batch commands; pause, resume, stop, delete and stop-all.
    ZRK_TASK_WAIT_LONG = 60000,
    ZRK_TASK_WAIT_SHORT = 10000,
    ZRK_TASK_MANAGER_IDLE = 10,
    ZRK_TASK_MANAGER_RUNNING = 11,
    ZRK_TASK_MANAGER_ENDED = 1,
    ZRK_TASK_MANAGER_FAILED = 0,
};

// One queued command. It holds a reference to its record; what the manager
// needs of the record's request values is copied here when the command is
// queued, since the record's caller may reuse the record meanwhile.
struct tagZRK_CLS_TASK_CMD {
    uint32_t code = 0;
    uint32_t value = 0;
    ZRK_ClsTaskData* record = nullptr;
    uint64_t exchange = 0;
    uint32_t startMode = 0;
    uint32_t debugLevel = 0;
    int wantsOutput = 0;
    int wantsBatchTasks = 0;
};

class ZRK_ClsTaskManager : public ZRK_ThreadObj
{
  public:
    // Keeps the task list, the tasks and the reply records as they are while
    // it lives (the manager thread waits for it). May be nested.
    class ZRK_SCOPED_CAPABILITY Holder
    {
      public:
        explicit Holder(ZRK_ClsTaskManager* manager) ZRK_ACQUIRE(manager->m_lock) : m_manager(manager)
        {
            m_manager->m_lock.Lock(ZRK_INFINITE);
        }
        ~Holder() ZRK_RELEASE() { m_manager->m_lock.Unlock(); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

      private:
        ZRK_ClsTaskManager* m_manager;
    };

    ZRK_ClsTaskManager(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options,
                       ZRK_VandraCtrl* controller);
    // ClearAll, then the ring and the lists.
    ~ZRK_ClsTaskManager() override;
    ZRK_ClsTaskManager(const ZRK_ClsTaskManager&) = delete;
    ZRK_ClsTaskManager& operator=(const ZRK_ClsTaskManager&) = delete;

    // Starts the thread (refused in state 11). 1 on success.
    int StartProcess();
    // Stops the thread and drops the commands left in the ring; the tasks stay.
    int StopProcess();
    // StopProcess, then deletes every task (their runs are stopped, not filed)
    // and every reply record.
    int ClearAll();
    uint32_t GetState() const { return m_state.load(); }
    void SetState(uint32_t state) { m_state.store(state); }

    // Hands the caller a reply record for one exchange: the caller's idle
    // record (reset), or a new one when all of the caller's records are held,
    // so callers that share an id (the web pages and the space monitor use 0)
    // never share a record. 0 (reported) when no record can be made.
    int GetTaskData(uint32_t callerId, ZRK_ClsTaskData** record);
    // Ends the caller's exchange on the record; it may be handed out again.
    void PutTaskData(ZRK_ClsTaskData* record);
    // Marks the caller's records released (a client disconnected); the next
    // pass forgets them. 1.
    int ReleaseTaskData(uint32_t callerId);

    // Queues one command; record may be null (no reply). 1 when queued.
    int SendCommand(uint32_t code, uint32_t value, ZRK_ClsTaskData* record);
    int StartTask(uint32_t commandId, ZRK_ClsTaskData* record) { return SendCommand(1, commandId, record); }
    int PauseTask(uint32_t taskId, ZRK_ClsTaskData* record) { return SendCommand(2, taskId, record); }
    int ResumeTask(uint32_t taskId, ZRK_ClsTaskData* record) { return SendCommand(3, taskId, record); }
    int StopTask(uint32_t taskId, ZRK_ClsTaskData* record) { return SendCommand(0, taskId, record); }
    int GetTaskResults(uint32_t taskId, ZRK_ClsTaskData* record) { return SendCommand(4, taskId, record); }
    int GetTaskProcessLog(uint32_t taskId, ZRK_ClsTaskData* record) { return SendCommand(8, taskId, record); }
    int DeleteTask(uint32_t taskId, ZRK_ClsTaskData* record) { return SendCommand(6, taskId, record); }
    int StopAllTasks(ZRK_ClsTaskData* record) { return SendCommand(7, ZRK_TASK_NO_ID, record); }
    int StartBatchCommand(uint32_t batchId, ZRK_ClsTaskData* record) { return SendCommand(9, batchId, record); }
    int StopBatchCommand(uint32_t batchId, ZRK_ClsTaskData* record) { return SendCommand(10, batchId, record); }

    // Totals of every finished run since the start. 1.
    int GetCounters(uint32_t* totalErrors, uint32_t* totalFiles, uint64_t* totalSpace);
    uint32_t GetPendingCount() const { return m_pendingCount.load(); }
    uint32_t GetActiveCount() const { return m_activeCount.load(); }
    uint32_t GetCompletedCount() const { return m_completedCount.load(); }
    uint32_t GetFailedCount() const { return m_failedCount.load(); }
    uint32_t GetTaskCount();
    uint32_t GetRecordCount();

    // The task of that id, or null. Under a Holder (or on the manager thread).
    ZRK_ClsTask* FindTask(uint32_t taskId);
    ZRK_List<ZRK_ClsTask*>* GetTaskList() { return &m_tasks; }

    // Test hooks, set before StartProcess. The memory probe replaces the
    // system's figures (1 with total and available bytes); the command hook
    // runs on the manager thread before each command is carried out.
    void SetMemoryProbe(std::function<int(uint64_t* total, uint64_t* available)> probe) { m_memoryProbe = probe; }
    void SetCommandHook(std::function<void(uint32_t code, uint32_t value)> hook) { m_commandHook = hook; }

  protected:
    uint32_t ThreadFunc() override;

  private:
    // What the manager keeps of an active batch task: enough to end its run
    // and its command copy even when the batch command is gone.
    struct BatchRun {
        uint32_t batchCommandId;
        uint32_t batchTaskId;
        uint32_t runTaskId;     // ZRK_TASK_NO_ID when the run never started
        uint32_t copyCommandId; // ZRK_TASK_NO_ID when no copy was made
        int startFailed;        // 1: the run failed to start (an error, never taken for a running one)
    };
    // Settings read once per pass.
    struct Settings {
        uint32_t maxActiveTasks = 2;
        int checkFreeMemory = 0;
        uint32_t minFreeMemory = 0;
        uint32_t maxBatchTasks = 4;
    };

    void RunCommand(tagZRK_CLS_TASK_CMD* command);
    void DropCommand(tagZRK_CLS_TASK_CMD* command);
    Settings ReadSettings();

    // Tasks (ZRK_ClsTaskManager.cpp).
    int DoStartTask(uint32_t commandId, uint32_t startMode, uint32_t debugLevel, uint32_t* taskId);
    int RunTask(ZRK_ClsTask* task);
    int ContinueTask(ZRK_ClsTask* task);
    int StartNextPendingTask();
    ZRK_ClsTask* ActiveTask(uint32_t taskId);
    ZRK_ClsTask* OutputTask(uint32_t taskId, ZRK_ConfigObj* output, const char* operation, int completed);
    int DoPauseTask(uint32_t taskId);
    int DoResumeTask(uint32_t taskId);
    int DoStopTask(uint32_t taskId, int stopFlag);
    int DoStopAllTasks();
    int FinishTask(ZRK_ClsTask* task, int stopFlag);
    // Files a finished run (see the .cpp); the run's final status, which is
    // a failure (with an error in the run's log) when its report should have
    // been filed and could not be.
    uint32_t FileRun(ZRK_ClsTask* task, uint32_t finalStatus);
    int CheckActiveTasks();
    int RemoveTask(uint32_t taskId);
    int DoGetResults(uint32_t taskId, ZRK_ConfigObj* output);
    int DoGetReport(uint32_t taskId, ZRK_ConfigObj* output);
    int DoGetProcessLog(uint32_t taskId, ZRK_ConfigObj* output);
    void CheckFreeMemory(const Settings& settings, uint32_t pass);
    void PurgeTaskData();
    void SetTaskStatus(ZRK_ClsTask* task, uint32_t status);
    static void Decrement(std::atomic<uint32_t>& counter);

    // Periodic jobs and batch commands (ZRK_ClsTaskManagerJobs.cpp).
    void CheckPeriodicJobs();
    int StartPeriodicJob(ZRK_PeriodicJob* job);
    int DoStartBatchCommand(uint32_t batchId, ZRK_ConfigObj* batchTasksOutput);
    int DoStopBatchCommand(uint32_t batchId);
    int ManageTasks(const Settings& settings);
    // The batch runs' rounds; the caller holds the configuration lock, under
    // which it took batches (the controller's batch commands).
    int ManageActiveTasks(ZRK_BatchCommandList* batches);
    int ManagePendingTasks(const Settings& settings, ZRK_BatchCommandList* batches);
    int StartBatchRun(BatchRun* run, ZRK_BatchTask* batchTask);
    void EndBatchRun(const BatchRun& run, ZRK_BatchCommand* batch, ZRK_BatchTask* batchTask, uint32_t status,
                     uint32_t reportId, int error);
    void DropBatchRuns(uint32_t batchId, ZRK_BatchCommand* batch, uint32_t status);
    void DeleteCommandCopy(uint32_t copyCommandId);
    static void ApplyBatchStatusRule(ZRK_BatchCommand* batch);

    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_userConfig;
    ZRK_ConfigObj* m_options;
    ZRK_VandraCtrl* m_controller;
    std::atomic<uint32_t> m_state{ZRK_TASK_MANAGER_IDLE};

    std::atomic<uint32_t> m_pendingCount{0};
    std::atomic<uint32_t> m_activeCount{0};
    std::atomic<uint32_t> m_completedCount{0};
    std::atomic<uint32_t> m_failedCount{0};
    uint32_t m_jobDebugLevel = 0;
    std::atomic<uint32_t> m_totalErrors{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};

    ZRK_FastDataQueue<tagZRK_CLS_TASK_CMD*> m_ring{ZRK_TASK_RING_SIZE};
    // The task list is changed only by the manager thread, under m_lock;
    // that thread reads it without the lock, every other thread under it
    // (Holder), so it carries no guard of the analysis.
    // The controller orders its configuration lock before this one.
    friend class ZRK_VandraCtrl;
    ZRK_Mutex m_lock;                                               // recursive
    ZRK_List<ZRK_ClsTask*> m_tasks{0};                              // item id = task id, from 0
    ZRK_List<ZRK_ClsTaskData*> m_records ZRK_GUARDED_BY(m_lock){0}; // item id = caller id
    ZRK_List<uint32_t> m_pendingBatchTasks ZRK_GUARDED_BY(m_lock){
        0};                                                         // item id = batch task id, value = batch command id
    std::vector<BatchRun> m_activeBatchRuns ZRK_GUARDED_BY(m_lock); // newest first
    uint32_t m_nextBatchTaskId = 0;

    std::function<int(uint64_t*, uint64_t*)> m_memoryProbe;
    std::function<void(uint32_t, uint32_t)> m_commandHook;
};
