#pragma once
// A plain (non-recursive, untimed) mutex that the thread-safety analysis
// knows, and the scoped lock that holds it: std::mutex for the hot paths and
// for condition variables, where ZRK_Mutex (recursive, timed, made by the
// platform layer) costs too much. Lock blocks until the mutex is free; a
// thread that holds it must not lock it again.
#include "ZRK_ThreadSafety.h"

#include <mutex>

class ZRK_CAPABILITY("mutex") ZRK_StdMutex
{
  public:
    ZRK_StdMutex() = default;
    ZRK_StdMutex(const ZRK_StdMutex&) = delete;
    ZRK_StdMutex& operator=(const ZRK_StdMutex&) = delete;

    void Lock() ZRK_ACQUIRE() { m_mutex.lock(); }
    // true when the mutex was free and is now held; never waits.
    bool TryLock() ZRK_TRY_ACQUIRE(true) { return m_mutex.try_lock(); }
    void Unlock() ZRK_RELEASE() { m_mutex.unlock(); }

  private:
    friend class ZRK_StdLock;
    std::mutex m_mutex;
};

// Tells the processor that this thread spins (x86: frees the core's shared
// resources for its sibling and cheapens leaving the loop).
inline void ZRK_CpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Holds a ZRK_StdMutex from construction to destruction; Unlock and Lock
// give it up and take it again in between (the destructor releases it only
// when held).
class ZRK_SCOPED_CAPABILITY ZRK_StdLock
{
  public:
    explicit ZRK_StdLock(ZRK_StdMutex& mutex) ZRK_ACQUIRE(mutex) : m_lock(mutex.m_mutex) {}
    // For a mutex that many threads take for a few microseconds at a time:
    // a waiter first retries for about as long before it sleeps, which
    // spares it the sleep and the holder the system call that wakes it.
    struct SpinFirst {
    };
    ZRK_StdLock(ZRK_StdMutex& mutex, SpinFirst) ZRK_ACQUIRE(mutex) : m_lock(mutex.m_mutex, std::defer_lock)
    {
        for (int i = 0; i < kSpins; ++i) {
            if (m_lock.try_lock()) return;
            ZRK_CpuPause();
        }
        m_lock.lock();
    }
    ~ZRK_StdLock() ZRK_RELEASE() {}
    ZRK_StdLock(const ZRK_StdLock&) = delete;
    ZRK_StdLock& operator=(const ZRK_StdLock&) = delete;

    void Unlock() ZRK_RELEASE() { m_lock.unlock(); }
    void Lock() ZRK_ACQUIRE() { m_lock.lock(); }
    // The held lock for std::condition_variable::wait, which gives the mutex
    // up while it waits and holds it again when it returns.
    std::unique_lock<std::mutex>& Native() { return m_lock; }

  private:
    static constexpr int kSpins = 100;
    std::unique_lock<std::mutex> m_lock;
};
