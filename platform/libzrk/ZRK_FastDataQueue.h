#pragma once
// ZRK_FastDataQueue<T>: a ZRK_FastQueue<T> ring for producer and consumer
// threads. Every access to the ring happens under the queue's mutex; a
// semaphore counts the values consumers may take, so a consumer waits without
// holding the mutex.
//
// Contracts:
// - Valid (flag 1) only when its ring, mutex and semaphore were made; push and
//   pop on an invalid queue return 0.
// - A push into a full ring returns 0 and stores nothing; what a full ring
//   means is the caller's decision.
// - Any number of producers and consumers may share one queue. The queue is
//   not copyable. Values still queued when it dies are not freed.
#include "ZRK_FastQueue.h"
#include "ZRK_Object.h"
#include "ZRK_QueueGuard.h"

#include <cstdint>

template <class T> class ZRK_FastDataQueue : public ZRK_Object
{
  public:
    explicit ZRK_FastDataQueue(uint32_t capacity) : m_ring(capacity), m_guard(capacity)
    {
        m_valid = m_ring.IsValidObject() && m_guard.IsValid() ? 1 : 0;
    }
    ZRK_FastDataQueue(const ZRK_FastDataQueue&) = delete;
    ZRK_FastDataQueue& operator=(const ZRK_FastDataQueue&) = delete;

    // 1 once the value is queued and signalled; 0 when the ring is full or the
    // queue is invalid.
    int PushItem(T value)
    {
        if (m_valid != 1 || m_guard.Lock() != 1) return 0;
        int pushed = m_ring.PushItem(value);
        m_guard.Unlock();
        // The ring holds at most capacity values, below the semaphore's maximum.
        if (pushed) m_guard.Signal();
        return pushed;
    }

    // The oldest value into out. Waits up to ms for one (ZRK_INFINITE: no
    // limit, 0: no wait); 0 when none came (out not written).
    int PopItem(T* out, uint32_t ms)
    {
        if (m_valid != 1 || !out) return 0;
        return m_guard.TakeOne(ms, [&] { return m_ring.PopItem(out); });
    }

    // Values queued now (a snapshot); 0 on an invalid queue.
    uint32_t Count()
    {
        return m_valid == 1 ? m_guard.CountHeld([&] { return m_ring.Count(); }) : 0;
    }

  private:
    ZRK_FastQueue<T> m_ring;
    ZRK_QueueGuard m_guard;
};
