/*
 * Sums the finished pauses in m_held and works out the one under way from its start, so nothing
 * has to tick.
 */
#include "run/WPQ_PauseClock.h"

void WPQ_PauseClock::Reset()
{
    ZRK_StdLock lock(m_lock);
    m_paused = false;
    m_since = 0;
    m_held = 0;
}

void WPQ_PauseClock::Pause(uint64_t nowMs)
{
    ZRK_StdLock lock(m_lock);
    if (m_paused) return;
    m_paused = true;
    m_since = nowMs;
}

void WPQ_PauseClock::Continue(uint64_t nowMs)
{
    ZRK_StdLock lock(m_lock);
    if (!m_paused) return;
    m_paused = false;
    // The comparison keeps the unsigned difference from wrapping when nowMs lies before m_since.
    m_held += nowMs > m_since ? nowMs - m_since : 0;
}

uint64_t WPQ_PauseClock::HeldMs(uint64_t nowMs) const
{
    ZRK_StdLock lock(m_lock);
    return m_held + (m_paused && nowMs > m_since ? nowMs - m_since : 0);
}
