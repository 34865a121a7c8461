#pragma once
// Progress interface of long operations, polled by their callers.
//
// The process status is a command status code of the system-wide table
// (ZRK_ProcessStatus.h); GetRepStatus turns it into the reported status 1,
// 3, 4 or 5.
#include "ZRK_ProcessStatus.h"

#include <cstdint>

class ZRK_ProgressObj
{
  public:
    ZRK_ProgressObj() = default;
    virtual ~ZRK_ProgressObj() = default;

    // 0 to 100.
    virtual uint32_t GetProgress() = 0;
    virtual void SetProgress(uint32_t progress) = 0;
    virtual uint32_t GetProcessStatus() = 0;
    virtual const char* GetStatusString() = 0;
    // Deletes the object; callers that may hold null use DestroyObject.
    virtual void Destroy() { delete this; }
    static void DestroyObject(ZRK_ProgressObj* object)
    {
        if (object) object->Destroy();
    }
    virtual uint32_t GetAuxValueA() { return 0; }
    virtual uint32_t GetAuxValueB() { return 0; }
    // 1 only for status 1 (completed); 22 (completed with errors) gives 0.
    virtual int IsProcessCompleted();
    // 1 completed, 3 idle, 4 running / canceled / completed with errors, 5 anything else.
    virtual uint32_t GetRepStatus();

    static uint32_t RepStatusOf(uint32_t processStatus);
    // The narrower table of the batch reporter and the report loader: 1 gives
    // 1, 10 gives 3, 11 gives 4, anything else 5.
    static uint32_t NarrowRepStatusOf(uint32_t processStatus);
};
