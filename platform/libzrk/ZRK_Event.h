#pragma once
// The event that the system's code waits on: a thin owner of one platform event.
//
// Contract: ZRK_Event(manualReset, initialState) as ZRK_CreateEvent takes them
// (the system mostly passes 0, 0: an auto-reset event that starts clear).
// Valid flag 1 once the platform event exists; when it could not be made, the
// constructor reports "Cannot create an event" at level 5, the flag
// stays 0, and every operation returns 0. Not copyable: a copy would share the
// platform event and delete it a second time.
#include "ZRK_Sync.h"

class ZRK_Event : public ZRK_VirtualEvent
{
  public:
    ZRK_Event(int manualReset, int initialState);
    ~ZRK_Event() override;
    ZRK_Event(const ZRK_Event&) = delete;
    ZRK_Event& operator=(const ZRK_Event&) = delete;

    // ZRK_WAIT_OK when signalled within ms, ZRK_WAIT_TIMEOUT when not.
    uint32_t Wait(uint32_t ms) override;
    int Set() override;
    int IsSet() override;
    int Reset() override;

  private:
    ZRK_VirtualEvent* m_inner;
};
