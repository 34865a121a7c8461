#pragma once
// A caller's reply record for the task manager: the values of one request
// (start mode, debug level, the objects that receive output) and, once the
// manager has carried the command out, its result and task id.
//
// One exchange at a time: ZRK_ClsTaskManager::GetTaskData hands the record to
// one caller (Reset opens a new exchange), the caller fills the request
// values, queues the command through a wrapper, waits (Wait) and reads the
// result, then gives the record back (ZRK_ClsTaskManager::PutTaskData;
// ZRK_ClsTaskCall does all of it). The manager hands a result only to the
// exchange that queued the command and only while its caller still waits: a
// reply that comes after its caller gave up is dropped, never taken for the
// answer to that caller's next command, and the manager never writes into
// output objects that the caller may already have freed.
//
// Life: counted references. The manager's record list holds one and every
// queued command that names the record holds one; Release deletes the record
// with the last, so a record that its caller released outlives the commands
// that still name it.
//
// Threads: the caller's thread and the manager thread. The exchange state
// (number, waiting, result, task id, outputs) is under the record's own lock;
// the request values are read by the manager only when the command is queued.
#include "ZRK_ConfigObj.h"
#include "ZRK_Event.h"
#include "ZRK_Object.h"
#include "ZRK_StdMutex.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class ZRK_ClsTaskData : public ZRK_Object
{
  public:
    // A record in use for a first exchange, holding one reference.
    explicit ZRK_ClsTaskData(uint32_t callerId);
    ZRK_ClsTaskData(const ZRK_ClsTaskData&) = delete;
    ZRK_ClsTaskData& operator=(const ZRK_ClsTaskData&) = delete;

    void AddRef() { m_refs.fetch_add(1); }
    // Drops a reference; the record is deleted with the last one.
    void Release();

    // Opens a new exchange: in use 1, result -1, request values 0, no output
    // objects, event reset. A reply to an earlier exchange is dropped from now on.
    void Reset();
    // Opens a new exchange keeping the request values (a caller that sends a
    // second command on the same record).
    void NewExchange();

    uint32_t GetCallerId() const { return m_callerId; }
    int GetInUse() const { return m_inUse.load(); }
    void SetInUse(int inUse) { m_inUse.store(inUse); }
    // -1 while no reply came; 1 success, 0 failure.
    int GetResult();
    // The task id the reply carried (code 1).
    uint32_t GetTaskId();
    uint32_t GetDebugLevel() const { return m_debugLevel; }
    void SetDebugLevel(uint32_t level) { m_debugLevel = level; }
    // 1 starts a run at once even beside other running tasks.
    uint32_t GetStartMode() const { return m_startMode; }
    void SetStartMode(uint32_t mode) { m_startMode = mode; }
    // Objects of the caller that receive the output of codes 4, 5 and 8, and
    // the new batch tasks of code 9; they must live until the exchange ends.
    ZRK_ConfigObj* GetOutput() const { return m_output; }
    void SetOutput(ZRK_ConfigObj* output) { m_output = output; }
    ZRK_ConfigObj* GetBatchTasksOutput() const { return m_batchTasksOutput; }
    void SetBatchTasksOutput(ZRK_ConfigObj* output) { m_batchTasksOutput = output; }
    ZRK_Event* GetEvent() { return &m_event; }

    // Waits up to ms for the reply of the current exchange: ZRK_WAIT_OK when
    // it came, ZRK_WAIT_TIMEOUT when not, and then the exchange is given up:
    // the manager will not touch the output objects any more.
    uint32_t Wait(uint32_t ms);

    // Manager side: the number of the current exchange, taken when a command
    // is queued.
    uint64_t GetExchange();
    // Hands the outcome of exchange to its caller: result, task id and copies
    // of the outputs into the caller's objects (null: none). 0, with nothing
    // written, when the caller no longer waits for that exchange.
    // reason: why a failed command failed (the last error the manager
    // reported while it carried the command out; may be empty).
    int Deliver(uint64_t exchange, int result, uint32_t taskId, const ZRK_ConfigObj* output,
                const ZRK_ConfigObj* batchTasks, const std::string& reason = std::string());
    // The reason a failed exchange carried (empty on success).
    std::string GetReason();

    // Held by a caller between GetTaskData and PutTaskData (the manager's lock
    // guards the flag).
    int IsHeld() const { return m_held; }
    void SetHeld(int held) { m_held = held; }

  private:
    ~ZRK_ClsTaskData() override = default;

    const uint32_t m_callerId;
    std::atomic<int> m_inUse{1};
    std::atomic<int> m_refs{1};
    uint32_t m_debugLevel = 0;
    uint32_t m_startMode = 0;
    ZRK_ConfigObj* m_output = nullptr;
    ZRK_ConfigObj* m_batchTasksOutput = nullptr;
    int m_held = 0;
    ZRK_Event m_event{0, 0};

    ZRK_StdMutex m_lock; // the exchange state below
    uint64_t m_exchange ZRK_GUARDED_BY(m_lock) = 0;
    bool m_waiting ZRK_GUARDED_BY(m_lock) = false;
    int m_result ZRK_GUARDED_BY(m_lock) = -1;
    uint32_t m_taskId ZRK_GUARDED_BY(m_lock) = 0;
    std::string m_reason ZRK_GUARDED_BY(m_lock);
};
