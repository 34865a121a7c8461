#include "ZRK_Sync.h"

#include "ZRK_Report.h"

#include <atomic>
#include <chrono>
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

// Waits on cv until ready() holds or ms passed; ZRK_INFINITE waits without limit.
// Returns ready()'s last answer. The lock is held on entry and on return.
template <class Ready>
bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t ms, Ready ready)
{
    if (ms == ZRK_INFINITE) {
        cv.wait(lock, ready);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
}

class StdMutex : public ZRK_VirtualMutex
{
  public:
    int Lock(uint32_t ms) override
    {
        const std::thread::id self = std::this_thread::get_id();
        std::unique_lock lock(m_lock);
        if (m_depth > 0 && m_owner == self) {
            ++m_depth;
            return 1;
        }
        if (!WaitUntil(m_freed, lock, ms, [this] { return m_depth == 0; })) return 0;
        m_owner = self;
        m_depth = 1;
        return 1;
    }

    // Notifies under the lock, as the event does, so that a woken thread may
    // free the object at once.
    int Unlock() override
    {
        std::unique_lock lock(m_lock);
        if (m_depth == 0 || m_owner != std::this_thread::get_id()) return 0;
        if (--m_depth == 0) {
            m_owner = std::thread::id();
            m_freed.notify_one();
        }
        return 1;
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_freed;
    std::thread::id m_owner;
    uint32_t m_depth = 0;
};

class StdEvent : public ZRK_VirtualEvent
{
  public:
    StdEvent(bool manualReset, bool initialState) : m_manual(manualReset), m_set(initialState) {}

    uint32_t Wait(uint32_t ms) override
    {
        std::unique_lock lock(m_lock);
        if (!WaitUntil(m_changed, lock, ms, [this] { return m_set; })) return ZRK_WAIT_TIMEOUT;
        if (!m_manual) m_set = false;
        return ZRK_WAIT_OK;
    }

    int Set() override
    {
        // Notified under the lock: a waiter that wakes may free the event at
        // once, so nothing here may touch it after the lock is released.
        std::lock_guard lock(m_lock);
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
        std::lock_guard lock(m_lock);
        return m_set ? 1 : 0;
    }

    int Reset() override
    {
        std::lock_guard lock(m_lock);
        m_set = false;
        return 1;
    }

  private:
    const bool m_manual;
    bool m_set;
    std::mutex m_lock;
    std::condition_variable m_changed;
};

class StdSemaphore : public ZRK_VirtualSemaphore
{
  public:
    StdSemaphore(uint32_t initial, uint32_t maximum) : m_count(initial), m_maximum(maximum) {}

    uint32_t Wait(uint32_t ms) override
    {
        std::unique_lock lock(m_lock);
        if (!WaitUntil(m_released, lock, ms, [this] { return m_count > 0; })) return ZRK_WAIT_TIMEOUT;
        --m_count;
        return ZRK_WAIT_OK;
    }

    int Release() override
    {
        std::lock_guard lock(m_lock);
        if (m_count >= m_maximum) return 0;
        ++m_count;
        m_released.notify_one();
        return 1;
    }

    uint32_t GetCount() override
    {
        std::lock_guard lock(m_lock);
        return m_count;
    }

  private:
    uint32_t m_count;
    const uint32_t m_maximum;
    std::mutex m_lock;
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
