/*
 * Holds the reply record through which a waiting caller and the task manager meet. NewExchange
 * opens an exchange, Deliver fills in the reply and signals the event, and Wait closes the
 * exchange, all under m_lock.
 */
#include "agents/ZRK_ClsTaskData.h"

ZRK_ClsTaskData::ZRK_ClsTaskData(uint32_t callerId) : m_callerId(callerId)
{
    Reset();
    m_valid = m_event.IsValidObject() ? 1 : 0;
}

void ZRK_ClsTaskData::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    if (m_refs.fetch_sub(1) == 1) delete this;
}

void ZRK_ClsTaskData::Reset()
{
    m_inUse.store(1);
    m_debugLevel = 0;
    m_startMode = 0;
    m_output = nullptr;
    m_batchTasksOutput = nullptr;
    NewExchange();
}

void ZRK_ClsTaskData::NewExchange()
{
    ZRK_StdLock guard(m_lock);
    m_reason.clear();
    ++m_exchange;
    m_waiting = true;
    // -1 stands for no reply yet; Wait and Deliver both test for it.
    m_result = -1;
    m_taskId = 0;
    m_event.Reset();
}

int ZRK_ClsTaskData::GetResult()
{
    ZRK_StdLock guard(m_lock);
    return m_result;
}

uint32_t ZRK_ClsTaskData::GetTaskId()
{
    ZRK_StdLock guard(m_lock);
    return m_taskId;
}

uint64_t ZRK_ClsTaskData::GetExchange()
{
    ZRK_StdLock guard(m_lock);
    return m_exchange;
}

uint32_t ZRK_ClsTaskData::Wait(uint32_t ms)
{
    uint32_t waited = m_event.Wait(ms);
    ZRK_StdLock guard(m_lock);
    // A reply that came between the time-out and the lock still counts.
    if (waited == ZRK_WAIT_OK || m_result != -1) {
        m_waiting = false;
        return ZRK_WAIT_OK;
    }
    m_waiting = false;
    return ZRK_WAIT_TIMEOUT;
}

std::string ZRK_ClsTaskData::GetReason()
{
    ZRK_StdLock guard(m_lock);
    return m_reason;
}

int ZRK_ClsTaskData::Deliver(uint64_t exchange, int result, uint32_t taskId, const ZRK_ConfigObj* output,
                             const ZRK_ConfigObj* batchTasks, const std::string& reason)
{
    ZRK_StdLock guard(m_lock);
    // Only the first reply to the current exchange counts, and only while its caller waits: if
    // exchange 7 timed out and 8 has begun, a reply for 7 is dropped.
    if (exchange != m_exchange || !m_waiting || m_result != -1) return 0;
    // A copy that fails turns a success into a failure: the caller must not
    // read a half-written object as the result.
    if (result == 1 && output && m_output && !m_output->CopyFrom(output)) result = 0;
    if (result == 1 && batchTasks && m_batchTasksOutput && !m_batchTasksOutput->CopyFrom(batchTasks)) result = 0;
    m_result = result;
    m_taskId = taskId;
    m_reason = result == 1 ? std::string() : reason;
    // Signaled last, when result, task id and reason are complete.
    m_event.Set();
    return 1;
}
