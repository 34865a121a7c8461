/*
 * Wraps one request to the task manager and its reply, with the reply record held from constructor
 * to destructor.
 */
#include "agents/ZRK_ClsTaskCall.h"

ZRK_ClsTaskCall::ZRK_ClsTaskCall(ZRK_ClsTaskManager* manager, uint32_t callerId) : m_manager(manager)
{
    if (!manager->GetTaskData(callerId, &m_data)) m_data = nullptr;
}

ZRK_ClsTaskCall::~ZRK_ClsTaskCall()
{
    m_manager->PutTaskData(m_data);
}

int ZRK_ClsTaskCall::Run(uint32_t code, uint32_t value, uint32_t ms)
{
    m_timedOut = 0;
    m_queued = 0;
    // A repeated Run needs a new exchange, so that a late reply to the previous command is not
    // taken for this one's.
    if (m_data && m_used) m_data->NewExchange();
    m_used = 1;
    if (!m_data || !m_manager->SendCommand(code, value, m_data)) return 0;
    m_queued = 1;
    if (m_data->Wait(ms) != ZRK_WAIT_OK) {
        m_timedOut = 1;
        return 0;
    }
    return m_data->GetResult() == 1 ? 1 : 0;
}
