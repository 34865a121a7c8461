#pragma once
// The time a run stood paused, so that its process time counts only the
// time it worked (a question box that pauses a run while it waits for the
// user holds no time of the run). Pause and Continue mark the ends of a
// pause (a Pause while paused, or a Continue while not, changes nothing);
// HeldMs is the paused time in all, the pause under way included. Times are
// milliseconds of the monotonic clock (ZRK_MonotonicMs).
//
// Threads: any; each call takes the clock's lock for a few instructions.
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadSafety.h"

#include <cstdint>

class WPQ_PauseClock
{
  public:
    // No pause yet (a new run).
    void Reset() ZRK_EXCLUDES(m_lock);
    void Pause(uint64_t nowMs) ZRK_EXCLUDES(m_lock);
    void Continue(uint64_t nowMs) ZRK_EXCLUDES(m_lock);
    uint64_t HeldMs(uint64_t nowMs) const ZRK_EXCLUDES(m_lock);

  private:
    mutable ZRK_StdMutex m_lock;
    bool m_paused ZRK_GUARDED_BY(m_lock) = false;
    uint64_t m_since ZRK_GUARDED_BY(m_lock) = 0; // the start of the pause under way
    uint64_t m_held ZRK_GUARDED_BY(m_lock) = 0;  // the pauses that ended
};
