#pragma once
// One notification sound: the event it belongs to (type), whether it plays,
// the sound file and a description.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_ConfigObj;

// Sound types: the events that can play a sound.
enum : uint32_t {
    ZRK_SOUND_TASK_COMPLETED = 0,
    ZRK_SOUND_TASK_FAILED = 1,
    ZRK_SOUND_SPACE_ALARM = 2,
};

class ZRK_Sound : public ZRK_Object
{
  public:
    ZRK_Sound(uint32_t type = 0, int enabled = 0, const char* fileName = nullptr, const char* description = nullptr);
    ZRK_Sound(const ZRK_Sound&) = default;
    ZRK_Sound& operator=(const ZRK_Sound&) = default;
    ~ZRK_Sound() override = default;

    uint32_t GetType() const { return m_type; }
    void SetType(uint32_t type) { m_type = type; }
    int IsEnabled() const { return m_enabled; }
    void SetEnabled(int enabled) { m_enabled = enabled; }
    const char* GetFileName() const { return m_fileName; }
    // A path: refused (0, unchanged) when it does not fit, never cut.
    int SetFileName(const char* fileName);
    const char* GetDescription() const { return m_description; }
    int SetDescription(const char* description);

    int Serialize(ZRK_ConfigObj* object) const;
    int Deserialize(ZRK_ConfigObj* object);

  private:
    uint32_t m_type;
    int m_enabled;
    char m_fileName[ZRK_PATH_SIZE] = {};
    char m_description[ZRK_NAME_SIZE] = {};
};
