/*
 * Forwards every operation to a platform event that the object creates and deletes itself.
 */
#include "ZRK_Event.h"

ZRK_Event::ZRK_Event(int manualReset, int initialState) : m_inner(nullptr)
{
    // Cleared before the creation attempt, so the early return leaves the object marked invalid.
    m_valid = 0;
    m_inner = ZRK_CreateEvent(manualReset, initialState);
    if (!m_inner) {
        ZRK_ReportSyncCreateFailure("an event");
        return;
    }
    m_valid = 1;
}

ZRK_Event::~ZRK_Event()
{
    delete m_inner;
}

uint32_t ZRK_Event::Wait(uint32_t ms)
{
    return m_inner ? m_inner->Wait(ms) : 0;
}

int ZRK_Event::Set()
{
    return m_inner ? m_inner->Set() : 0;
}

int ZRK_Event::IsSet()
{
    return m_inner ? m_inner->IsSet() : 0;
}

int ZRK_Event::Reset()
{
    return m_inner ? m_inner->Reset() : 0;
}
