#include "ZRK_Sync.h"

#include "ZRK_Report.h"
#include "ZRK_StdMutex.h"
#include "ZRK_Time.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace
{

std::atomic<uint32_t> g_createFaults{0};

bool CreationFails(uint32_t kind)
{
    return (g_createFaults.load(std::memory_order_relaxed) & kind) != 0;
}

// One wait on cv: until a notification (or a spurious wake-up) or, when ms
// is not ZRK_INFINITE, the deadline. false once the deadline has passed. The
// lock is held on entry and on return; callers test their condition again.
bool WaitOnce(std::condition_variable& cv, ZRK_StdLock& lock, uint32_t ms, ZRK_MonotonicTime deadline)
{
    // A wait of 0 ms is a test (a connection asks its stop event before every
    // request): a condition wait would still make a system call and may give
    // the core away.
    if (ms == 0) return false;
    if (ms == ZRK_INFINITE) {
        cv.wait(lock.Native());
        return true;
    }
    return cv.wait_until(lock.Native(), deadline) == std::cv_status::no_timeout;
}

ZRK_MonotonicTime DeadlineAfter(uint32_t ms)
{
    return ZRK_MonotonicAfter(ms == ZRK_INFINITE ? 0 : ms);
}

class StdMutex : public ZRK_VirtualMutex
{
  public:
    int Lock(uint32_t ms) override
    {
        const std::thread::id self = std::this_thread::get_id();
        const auto deadline = DeadlineAfter(ms);
        ZRK_StdLock lock(m_lock);
        if (m_depth > 0 && m_owner == self) {
            ++m_depth;
            return 1;
        }
        while (m_depth != 0 && WaitOnce(m_freed, lock, ms, deadline)) {
        }
        if (m_depth != 0) return 0;
        m_owner = self;
        m_depth = 1;
        return 1;
    }

    // Notifies under the lock, as the event does, so that a woken thread may
    // free the object at once.
    int Unlock() override
    {
        ZRK_StdLock lock(m_lock);
        if (m_depth == 0 || m_owner != std::this_thread::get_id()) return 0;
        if (--m_depth == 0) {
            m_owner = std::thread::id();
            m_freed.notify_one();
        }
        return 1;
    }

  private:
    ZRK_StdMutex m_lock;
    std::condition_variable m_freed;
    std::thread::id m_owner ZRK_GUARDED_BY(m_lock);
    uint32_t m_depth ZRK_GUARDED_BY(m_lock) = 0;
};

class StdEvent : public ZRK_VirtualEvent
{
  public:
    StdEvent(bool manualReset, bool initialState) : m_manual(manualReset), m_set(initialState) {}

    uint32_t Wait(uint32_t ms) override
    {
        const auto deadline = DeadlineAfter(ms);
        ZRK_StdLock lock(m_lock);
        while (!m_set && WaitOnce(m_changed, lock, ms, deadline)) {
        }
        if (!m_set) return ZRK_WAIT_TIMEOUT;
        if (!m_manual) m_set = false;
        return ZRK_WAIT_OK;
    }

    int Set() override
    {
        // Notified under the lock: a waiter that wakes may free the event at
        // once, so nothing here may touch it after the lock is released.
        ZRK_StdLock lock(m_lock);
        m_set = true;
        // An auto-reset event lets one waiter pass; waking all would only
        // send the others back to sleep.
        if (m_manual)
            m_changed.notify_all();
        else
            m_changed.notify_one();
        return 1;
    }

    int IsSet() override
    {
        ZRK_StdLock lock(m_lock);
        return m_set ? 1 : 0;
    }

    int Reset() override
    {
        ZRK_StdLock lock(m_lock);
        m_set = false;
        return 1;
    }

  private:
    ZRK_StdMutex m_lock;
    const bool m_manual;
    bool m_set ZRK_GUARDED_BY(m_lock);
    std::condition_variable m_changed;
};

class StdSemaphore : public ZRK_VirtualSemaphore
{
  public:
    StdSemaphore(uint32_t initial, uint32_t maximum) : m_count(initial), m_maximum(maximum) {}

    uint32_t Wait(uint32_t ms) override
    {
        const auto deadline = DeadlineAfter(ms);
        ZRK_StdLock lock(m_lock);
        while (m_count == 0 && WaitOnce(m_released, lock, ms, deadline)) {
        }
        if (m_count == 0) return ZRK_WAIT_TIMEOUT;
        --m_count;
        return ZRK_WAIT_OK;
    }

    int Release() override
    {
        ZRK_StdLock lock(m_lock);
        if (m_count >= m_maximum) return 0;
        ++m_count;
        m_released.notify_one();
        return 1;
    }

    uint32_t GetCount() override
    {
        ZRK_StdLock lock(m_lock);
        return m_count;
    }

  private:
    ZRK_StdMutex m_lock;
    uint32_t m_count ZRK_GUARDED_BY(m_lock);
    const uint32_t m_maximum;
    std::condition_variable m_released;
};

} // namespace

ZRK_VirtualMutex* ZRK_CreateMutex()
{
    if (CreationFails(ZRK_SYNC_FAULT_MUTEX)) return nullptr;
    return new (std::nothrow) StdMutex();
}

ZRK_VirtualEvent* ZRK_CreateEvent(int manualReset, int initialState)
{
    if (CreationFails(ZRK_SYNC_FAULT_EVENT)) return nullptr;
    return new (std::nothrow) StdEvent(manualReset != 0, initialState != 0);
}

ZRK_VirtualSemaphore* ZRK_CreateSemaphore(uint32_t initial, uint32_t maximum)
{
    if (CreationFails(ZRK_SYNC_FAULT_SEMAPHORE) || maximum == 0 || initial > maximum) return nullptr;
    return new (std::nothrow) StdSemaphore(initial, maximum);
}

void ZRK_SetSyncCreateFaults(uint32_t mask)
{
    g_createFaults.store(mask, std::memory_order_relaxed);
}

void ZRK_ReportSyncCreateFailure(const char* kind)
{
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot create %s", kind);
}
