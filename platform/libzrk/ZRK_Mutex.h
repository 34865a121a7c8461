#pragma once
// The mutex that the system's code holds: a thin owner of one platform mutex.
//
// Contract: valid flag 1 once the platform mutex exists. When it could not be
// made, the constructor reports "Cannot create a lock" at level 5,
// the flag stays 0, and Lock and Unlock return 0. Copying is not offered: a
// copy would share the platform mutex and delete it a second time.
#include "ZRK_Sync.h"
#include "ZRK_ThreadSafety.h"

class ZRK_CAPABILITY("mutex") ZRK_Mutex : public ZRK_VirtualMutex
{
  public:
    ZRK_Mutex();
    ~ZRK_Mutex() override;
    ZRK_Mutex(const ZRK_Mutex&) = delete;
    ZRK_Mutex& operator=(const ZRK_Mutex&) = delete;

    // 1 when acquired within ms (ZRK_INFINITE: no limit), 0 on time-out.
    // Recursive: the holder may lock again and unlocks as often.
    int Lock(uint32_t ms) override ZRK_TRY_ACQUIRE(1);
    // 1 when released; 0 when the calling thread does not hold it.
    int Unlock() override ZRK_RELEASE();

  private:
    ZRK_VirtualMutex* m_inner;
};

// Holds a mutex for the life of a scope: locks it without limit on
// construction and unlocks it on destruction.
class ZRK_SCOPED_CAPABILITY ZRK_MutexLock
{
  public:
    explicit ZRK_MutexLock(ZRK_Mutex& mutex) ZRK_ACQUIRE(mutex) : m_mutex(mutex) { m_mutex.Lock(ZRK_INFINITE); }
    ~ZRK_MutexLock() ZRK_RELEASE() { m_mutex.Unlock(); }
    ZRK_MutexLock(const ZRK_MutexLock&) = delete;
    ZRK_MutexLock& operator=(const ZRK_MutexLock&) = delete;

  private:
    ZRK_Mutex& m_mutex;
};
