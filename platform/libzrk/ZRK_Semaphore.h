#pragma once
// The counting semaphore of the guarded queues: a thin owner of one platform
// semaphore.
//
// Contract: ZRK_Semaphore(initial, maximum) needs 0 < maximum and
// initial <= maximum. Valid flag 1 once the platform semaphore exists; when it
// could not be made, the constructor reports "Cannot create
// ZRK_VirtualSemaphore" at level 5, the flag stays 0, and every operation
// returns 0. Not copyable: a copy would share the platform semaphore and delete
// it a second time.
#include "ZRK_Sync.h"

class ZRK_Semaphore : public ZRK_VirtualSemaphore
{
  public:
    ZRK_Semaphore(uint32_t initial, uint32_t maximum);
    ~ZRK_Semaphore() override;
    ZRK_Semaphore(const ZRK_Semaphore&) = delete;
    ZRK_Semaphore& operator=(const ZRK_Semaphore&) = delete;

    // ZRK_WAIT_OK when a count was taken within ms, ZRK_WAIT_TIMEOUT when not.
    uint32_t Wait(uint32_t ms) override;
    // 1 when a count was returned; 0 when the count already is at its maximum.
    int Release() override;
    uint32_t GetCount() override;

  private:
    ZRK_VirtualSemaphore* m_inner;
};
