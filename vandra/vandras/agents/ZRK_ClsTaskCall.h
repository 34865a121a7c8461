#pragma once
// One exchange of a caller with the task manager, from taking a reply record
// to giving it back: the way agents, web pages and the space monitor post a
// command and wait for its reply.
//
//   ZRK_ClsTaskCall call(manager, callerId);
//   call.GetData()->SetStartMode(1);          // request values, if any
//   if (call.Run(ZRK_TASK_CMD_START, commandId, ZRK_TASK_WAIT_LONG)) ... call.GetTaskId()
//
// Every exchange has a record of its own, also when callers share an id, and
// a reply that arrives after Run gave up is dropped (ZRK_ClsTaskData).
//
// Threads: an object belongs to the thread that made it.
#include "agents/ZRK_ClsTaskManager.h"

#include <cstdint>

class ZRK_ClsTaskCall
{
  public:
    ZRK_ClsTaskCall(ZRK_ClsTaskManager* manager, uint32_t callerId);
    ~ZRK_ClsTaskCall();
    ZRK_ClsTaskCall(const ZRK_ClsTaskCall&) = delete;
    ZRK_ClsTaskCall& operator=(const ZRK_ClsTaskCall&) = delete;

    // The record of this exchange; null when none could be made.
    ZRK_ClsTaskData* GetData() const { return m_data; }
    // Queues the command and waits up to ms for its reply (each Run is an
    // exchange of its own; the request values stay). 1 when the reply
    // came and its result is 1; 0 when no record could be made, the command
    // was refused, the wait timed out (TimedOut) or the command failed.
    int Run(uint32_t code, uint32_t value, uint32_t ms);
    int TimedOut() const { return m_timedOut; }
    // 1 when the last Run's command was queued (then it failed, timed out
    // or succeeded); 0 when no record could be made or the manager refused it.
    int WasQueued() const { return m_queued; }
    uint32_t GetTaskId() const { return m_data ? m_data->GetTaskId() : 0; }

  private:
    ZRK_ClsTaskManager* m_manager;
    ZRK_ClsTaskData* m_data = nullptr;
    int m_timedOut = 0;
    int m_queued = 0;
    int m_used = 0;
};
