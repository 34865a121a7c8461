/*
 * Forwards each operation to the platform semaphore made in the constructor; m_valid becomes 1
 * only once m_inner is set, and a null m_inner makes the operations return 0.
 */
#include "ZRK_Semaphore.h"

ZRK_Semaphore::ZRK_Semaphore(uint32_t initial, uint32_t maximum) : m_inner(nullptr)
{
    m_valid = 0;
    m_inner = ZRK_CreateSemaphore(initial, maximum);
    if (!m_inner) {
        ZRK_ReportSyncCreateFailure("a semaphore");
        return;
    }
    m_valid = 1;
}

ZRK_Semaphore::~ZRK_Semaphore()
{
    delete m_inner;
}

uint32_t ZRK_Semaphore::Wait(uint32_t ms)
{
    return m_inner ? m_inner->Wait(ms) : 0;
}

int ZRK_Semaphore::Release()
{
    return m_inner ? m_inner->Release() : 0;
}

uint32_t ZRK_Semaphore::GetCount()
{
    return m_inner ? m_inner->GetCount() : 0;
}
