#pragma once
// What a progress dialog watches of a running classifier or filter: its
// process status (a command status code) and its progress (0 to 100).
#include <cstdint>

class ZRK_ViewClassifier
{
  public:
    virtual ~ZRK_ViewClassifier() = default;
    virtual uint32_t GetProcessStatus() = 0;
    virtual uint32_t GetProgress() = 0;
    // Deletes the object; nothing on null.
    static void Destroy(ZRK_ViewClassifier* object) { delete object; }
};
