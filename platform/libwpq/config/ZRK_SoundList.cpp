/*
 * Keeps the sounds as owned pointers in a list, so much of the code settles who frees a sound.
 * Init, Deserialize and SetContents hand new sounds to the list, and one that the list refuses is
 * destroyed by the method that offered it. The copy constructor and the assignment run through
 * SetContents and report its failure through the valid flag.
 */
#include "config/ZRK_SoundList.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_OwnedValues.h"

#include <cstring>
#include <new>

ZRK_SoundList::ZRK_SoundList(const ZRK_SoundList& other) : ZRK_List()
{
    if (!SetContents(&other)) m_valid = 0;
}

ZRK_SoundList& ZRK_SoundList::operator=(const ZRK_SoundList& other)
{
    if (this != &other && !SetContents(&other)) m_valid = 0;
    return *this;
}

ZRK_SoundList::~ZRK_SoundList()
{
    ClearAll();
}

int ZRK_SoundList::ClearAll()
{
    ZRK_DeleteValues(*this);
    return 1;
}

ZRK_Sound* ZRK_SoundList::FindByType(uint32_t type) const
{
    for (auto* item = GetHead(); item; item = item->GetNext())
        if (item->GetValue() && item->GetValue()->GetType() == type) return item->GetValue();
    return nullptr;
}

int ZRK_SoundList::AddSound(ZRK_Sound* sound)
{
    // The id the list chose is dropped. On 0 the caller still owns the sound and must destroy it.
    uint32_t id = 0;
    return sound && AddItemToTail(sound, &id);
}

int ZRK_SoundList::Init(WPQ_Config*)
{
    static const struct {
        uint32_t type;
        const char* description;
    } kEvents[] = {
        {ZRK_SOUND_TASK_COMPLETED, "Task Completed"},
        {ZRK_SOUND_TASK_FAILED, "Task Failed"},
        {ZRK_SOUND_SPACE_ALARM, "Space Monitor Alarm"},
    };
    for (const auto& event : kEvents) {
        // Makes a repeated call harmless: with only type 1 listed, types 0 and 2 are added.
        if (FindByType(event.type)) continue;
        auto* sound = new (std::nothrow) ZRK_Sound(event.type, 0, "", event.description);
        if (!sound || !AddSound(sound)) {
            ZRK_Object::DestroyObject(sound);
            return 0;
        }
    }
    return 1;
}

int ZRK_SoundList::SetContents(const ZRK_SoundList* other)
{
    if (!other) return 0;
    // Must come before ClearAll, which would empty the source too.
    if (other == this) return 1;
    ClearAll();
    // The copy takes the source's item id, so GetSound finds it under the same id in both lists.
    auto adopt = [this](ZRK_Sound* copy, const Item& source) {
        if (AddItemToTail(copy, source.GetId())) return 1;
        delete copy;
        return 0;
    };
    if (ZRK_CopyValues(*other, *this, adopt)) return 1;
    ClearAll();
    return 0;
}

ZRK_SoundList* ZRK_SoundList::Clone() const
{
    auto* copy = new (std::nothrow) ZRK_SoundList(*this);
    if (copy && !copy->IsValidObject()) {
        copy->Destroy();
        return nullptr;
    }
    return copy;
}

int ZRK_SoundList::Serialize(ZRK_ConfigObj* object) const
{
    if (!object) return 0;
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* child = object->AddConfigObj("Sound");
        if (!child || !item->GetValue() || !item->GetValue()->Serialize(child)) return 0;
    }
    return 1;
}

int ZRK_SoundList::Deserialize(ZRK_ConfigObj* object)
{
    // Runs before the null check, so a null object also empties the list. Item ids are not stored;
    // loaded sounds get new ones.
    ClearAll();
    if (!object) return 0;
    for (ZRK_Field* field = object->GetFieldList()->GetHead(); field; field = field->GetNext()) {
        ZRK_ConfigObj* child = field->AsConfigObj();
        if (!child || !field->GetName() || strcmp(field->GetName(), "Sound") != 0) continue;
        auto* sound = new (std::nothrow) ZRK_Sound();
        if (!sound || !sound->Deserialize(child) || !AddSound(sound)) {
            ZRK_Object::DestroyObject(sound);
            ClearAll();
            return 0;
        }
    }
    return 1;
}
