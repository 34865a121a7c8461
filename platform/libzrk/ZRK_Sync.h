#pragma once
// Platform synchronisation objects: the interfaces that the wrappers
// ZRK_Mutex, ZRK_Event and ZRK_Semaphore forward to, and their creators.
//
// Time-outs are milliseconds; ZRK_INFINITE waits without limit. Waits answer
// ZRK_WAIT_OK when signalled (or acquired) and ZRK_WAIT_TIMEOUT when the time
// passed; callers test for exactly these values. Every object here may be used
// from any thread; none may be destroyed while another thread still uses it.
#include "ZRK_Object.h"

#include <cstdint>

enum : uint32_t {
    ZRK_INFINITE = 0xFFFFFFFF,
    ZRK_WAIT_OK = 1,
    ZRK_WAIT_TIMEOUT = 15,
};

// Common base of the synchronisation interfaces.
class ZRK_SyncObject
{
  public:
    virtual ~ZRK_SyncObject() = default;
};

// A recursive mutex with an owner: the thread that holds it may lock it again
// and must unlock it as often.
class ZRK_VirtualMutex : public ZRK_SyncObject, public ZRK_Object
{
  public:
    // 1 when the mutex was acquired within ms, 0 on time-out.
    virtual int Lock(uint32_t ms) = 0;
    // 1 when one level of the caller's hold was released; 0 when the calling
    // thread does not hold the mutex (nothing changes then).
    virtual int Unlock() = 0;
};

// An event that is either auto-reset (a successful Wait clears it, so one
// waiter passes per Set) or manual-reset (it stays set until Reset).
class ZRK_VirtualEvent : public ZRK_SyncObject, public ZRK_Object
{
  public:
    virtual uint32_t Wait(uint32_t ms) = 0;
    virtual int Set() = 0;
    // 1 while the event is set; reading it never clears it.
    virtual int IsSet() = 0;
    virtual int Reset() = 0;
};

// A counting semaphore bounded by its maximum count.
class ZRK_VirtualSemaphore : public ZRK_SyncObject, public ZRK_Object
{
  public:
    // ZRK_WAIT_OK when a count was taken, ZRK_WAIT_TIMEOUT when none came within ms.
    virtual uint32_t Wait(uint32_t ms) = 0;
    // Returns one count: 1, or 0 when the count already is at its maximum
    // (the count is then left unchanged).
    virtual int Release() = 0;
    // The counts available now (a snapshot: other threads may change it at once).
    virtual uint32_t GetCount() = 0;
};

// Creators. The caller owns the result and deletes it (Destroy or delete).
// They return null when the object cannot be made.
ZRK_VirtualMutex* ZRK_CreateMutex();
// manualReset != 0 makes a manual-reset event; initialState != 0 starts it set.
ZRK_VirtualEvent* ZRK_CreateEvent(int manualReset, int initialState);
// Null when initial > maximum or maximum is 0.
ZRK_VirtualSemaphore* ZRK_CreateSemaphore(uint32_t initial, uint32_t maximum);

// Test hook: while a bit is set in mask, every creation of that kind returns
// null. ZRK_SetSyncCreateFaults(0) restores normal creation. Process-wide.
enum : uint32_t {
    ZRK_SYNC_FAULT_MUTEX = 1,
    ZRK_SYNC_FAULT_EVENT = 2,
    ZRK_SYNC_FAULT_SEMAPHORE = 4,
};
void ZRK_SetSyncCreateFaults(uint32_t mask);

// Reports the level 5 message "Cannot create <kind>" ("a lock", "an event",
// "a semaphore") of a wrapper whose inner object could not be made; the
// wrappers share this one place.
void ZRK_ReportSyncCreateFailure(const char* kind);
