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
    void Unlock() ZRK_RELEASE() { m_mutex.unlock(); }

  private:
    friend class ZRK_StdLock;
    std::mutex m_mutex;
};

// Holds a ZRK_StdMutex from construction to destruction; Unlock and Lock
// give it up and take it again in between (the destructor releases it only
// when held).
class ZRK_SCOPED_CAPABILITY ZRK_StdLock
{
  public:
    explicit ZRK_StdLock(ZRK_StdMutex& mutex) ZRK_ACQUIRE(mutex) : m_lock(mutex.m_mutex) {}
    ~ZRK_StdLock() ZRK_RELEASE() {}
    ZRK_StdLock(const ZRK_StdLock&) = delete;
    ZRK_StdLock& operator=(const ZRK_StdLock&) = delete;

    void Unlock() ZRK_RELEASE() { m_lock.unlock(); }
    void Lock() ZRK_ACQUIRE() { m_lock.lock(); }
    // The held lock for std::condition_variable::wait, which gives the mutex
    // up while it waits and holds it again when it returns.
    std::unique_lock<std::mutex>& Native() { return m_lock; }

  private:
    std::unique_lock<std::mutex> m_lock;
};
