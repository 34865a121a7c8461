#pragma once
// ZRK_DataQueue<T>: a ZRK_Queue<T> for producer and consumer threads. Every
// access to the list happens under the queue's mutex; a semaphore counts the
// values consumers may take, so a consumer waits without holding the mutex.
//
// Contracts:
// - Valid (flag 1) only when its mutex and semaphore were made; push and pop
//   on an invalid queue return 0.
// - A push never fails because the queue is long. The semaphore stops at
//   capacity + 1; values pushed beyond that are tallied and signalled as
//   consumers free counts, so no value is ever stranded in the list.
// - Any number of producers and consumers may share one queue. The queue is
//   not copyable. Values still queued when it dies are not freed: owners that
//   queue heap records drain the queue first.
#include "ZRK_Object.h"
#include "ZRK_Queue.h"
#include "ZRK_QueueGuard.h"

#include <cstdint>

template <class T> class ZRK_DataQueue : public ZRK_Object
{
  public:
    explicit ZRK_DataQueue(uint32_t capacity) : m_guard(capacity) { m_valid = m_guard.IsValid() ? 1 : 0; }
    ZRK_DataQueue(const ZRK_DataQueue&) = delete;
    ZRK_DataQueue& operator=(const ZRK_DataQueue&) = delete;

    // 1 once the value is queued and signalled; 0 when the queue is invalid
    // or no list item can be allocated.
    int PushItem(T value)
    {
        if (m_valid != 1 || m_guard.Lock() != 1) return 0;
        int pushed = m_queue.PushItem(value);
        // Signalled under the mutex so that the tally of unsignalled values
        // and the semaphore count always add up to the values in the list.
        if (pushed && !m_guard.Signal()) ++m_unsignalled;
        m_guard.Unlock();
        return pushed;
    }

    // The oldest value into out. Waits up to ms for one (ZRK_INFINITE: no
    // limit, 0: no wait); 0 when none came (out not written).
    int PopItem(T* out, uint32_t ms)
    {
        if (m_valid != 1 || !out) return 0;
        return m_guard.TakeOne(ms, [&] {
            int popped = m_queue.PopItem(out);
            // The count just taken frees room: signal one value that had none.
            if (m_unsignalled > 0 && m_guard.Signal()) --m_unsignalled;
            return popped;
        });
    }

    // Values queued now (a snapshot); 0 on an invalid queue.
    uint32_t Count()
    {
        return m_valid == 1 ? m_guard.CountHeld([&] { return m_queue.Count(); }) : 0;
    }

  private:
    ZRK_QueueGuard m_guard;
    ZRK_Queue<T> m_queue;
    uint32_t m_unsignalled = 0; // values in the list that the semaphore could not count
};
