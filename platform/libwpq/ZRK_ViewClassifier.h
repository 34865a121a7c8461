#pragma once
// What a progress dialog polls of a classifier or a filter: the process
// status (10 idle, 11 running, 1 completed, 0 failed) and the progress 0..100.
#include <cstdint>

class ZRK_ViewClassifier
{
  public:
    virtual ~ZRK_ViewClassifier() = default;
    virtual uint32_t GetProcessStatus() = 0;
    virtual uint32_t GetProgress() = 0;
    // Deletes the object; does nothing on a null pointer.
    static void Destroy(ZRK_ViewClassifier* object) { delete object; }
};
