/*
 * Forwards locking to one platform mutex, made in the constructor and deleted in the destructor,
 * and answers 0 without it.
 */
#include "ZRK_Mutex.h"

ZRK_Mutex::ZRK_Mutex() : m_inner(nullptr)
{
    m_valid = 0;
    m_inner = ZRK_CreateMutex();
    if (!m_inner) {
        ZRK_ReportSyncCreateFailure("a lock");
        return;
    }
    m_valid = 1;
}

ZRK_Mutex::~ZRK_Mutex()
{
    delete m_inner;
}

int ZRK_Mutex::Lock(uint32_t ms)
{
    return m_inner ? m_inner->Lock(ms) : 0;
}

int ZRK_Mutex::Unlock()
{
    return m_inner ? m_inner->Unlock() : 0;
}
