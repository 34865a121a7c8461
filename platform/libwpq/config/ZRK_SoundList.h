#pragma once
// The notification sounds of a user configuration. The list owns its sounds;
// copies are deep.
#include "ZRK_List.h"
#include "config/ZRK_Sound.h"

class WPQ_Config;

class ZRK_SoundList : public ZRK_List<ZRK_Sound*>
{
  public:
    ZRK_SoundList() = default;
    ZRK_SoundList(const ZRK_SoundList& other);
    ZRK_SoundList& operator=(const ZRK_SoundList& other);
    ~ZRK_SoundList() override;

    int GetSound(uint32_t id, ZRK_Sound** sound) const { return GetItem(id, sound); }
    // The first sound of a type, or null.
    ZRK_Sound* FindByType(uint32_t type) const;

    // Makes the list hold one sound per event (task completed, task failed,
    // space monitor alarm), each disabled and without a file; keeps the
    // sounds of events already listed. 1 on success.
    virtual int Init(WPQ_Config* config);
    int AddSound(ZRK_Sound* sound);
    int ClearAll();
    int SetContents(const ZRK_SoundList* other);
    ZRK_SoundList* Clone() const;

    int Serialize(ZRK_ConfigObj* object) const;
    int Deserialize(ZRK_ConfigObj* object);
};
