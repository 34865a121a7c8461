#pragma once
// The mutex and the counting semaphore of a guarded queue. The semaphore
// counts the values that consumers may take, starting at 0, up to the
// queue's capacity + 1.
//
// Ownership: the guard owns both objects; it is not copyable, as a copy would
// delete them a second time. IsValid() is true only when both were made; a
// failed creation has been reported as "Cannot create a lock" or
// "Cannot create a semaphore" at level 5.
#include "ZRK_Mutex.h"
#include "ZRK_Semaphore.h"
#include "ZRK_Sync.h"
#include "ZRK_ThreadSafety.h"

#include <cstdint>
#include <new>

class ZRK_CAPABILITY("mutex") ZRK_QueueGuard
{
  public:
    explicit ZRK_QueueGuard(uint32_t capacity)
    {
        m_mutex = new (std::nothrow) ZRK_Mutex();
        if (!m_mutex) ZRK_ReportSyncCreateFailure("a lock");
        // A capacity of 0xFFFFFFFF must not wrap the maximum to 0.
        uint32_t maximum = capacity == 0xFFFFFFFF ? capacity : capacity + 1;
        m_semaphore = new (std::nothrow) ZRK_Semaphore(0, maximum);
        if (!m_semaphore) ZRK_ReportSyncCreateFailure("a semaphore");
    }
    ~ZRK_QueueGuard()
    {
        delete m_mutex;
        delete m_semaphore;
    }
    ZRK_QueueGuard(const ZRK_QueueGuard&) = delete;
    ZRK_QueueGuard& operator=(const ZRK_QueueGuard&) = delete;

    bool IsValid() const { return ZRK_IsCreated(m_mutex) && ZRK_IsCreated(m_semaphore); }

    // Requires IsValid(). Lock waits without limit; 1 when held.
    int Lock() ZRK_TRY_ACQUIRE(1) ZRK_NO_THREAD_SAFETY_ANALYSIS { return m_mutex->Lock(ZRK_INFINITE); }
    void Unlock() ZRK_RELEASE() ZRK_NO_THREAD_SAFETY_ANALYSIS { m_mutex->Unlock(); }
    // 1 when a count was returned, 0 when the semaphore is at its maximum.
    int Signal() { return m_semaphore->Release(); }
    // True when a count was taken within ms.
    bool WaitForValue(uint32_t ms) { return m_semaphore->Wait(ms) == ZRK_WAIT_OK; }

    // How both queues take a value: a count waited for up to ms, then take()
    // with the mutex held, its answer the result; a lock that fails gives the
    // count back (0).
    template <class Take> int TakeOne(uint32_t ms, Take&& take)
    {
        if (!WaitForValue(ms)) return 0;
        if (Lock() != 1) {
            Signal();
            return 0;
        }
        int taken = take();
        Unlock();
        return taken;
    }
    // count() with the mutex held; 0 when the lock fails.
    template <class Count> uint32_t CountHeld(Count&& count)
    {
        if (Lock() != 1) return 0;
        uint32_t counted = count();
        Unlock();
        return counted;
    }

  private:
    ZRK_Mutex* m_mutex = nullptr;
    ZRK_Semaphore* m_semaphore = nullptr;
};
