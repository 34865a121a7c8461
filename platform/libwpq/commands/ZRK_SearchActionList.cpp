#include "commands/ZRK_SearchActionList.h"

#include "ZRK_OwnedValues.h"

#include <new>

ZRK_SearchActionList::ZRK_SearchActionList(const ZRK_SearchActionList& other) : ZRK_List<ZRK_SearchAction*>()
{
    if (!CopyFrom(other)) m_valid = 0;
}

ZRK_SearchActionList& ZRK_SearchActionList::operator=(const ZRK_SearchActionList& other)
{
    if (this != &other && !CopyFrom(other)) m_valid = 0;
    return *this;
}

int ZRK_SearchActionList::CopyFrom(const ZRK_SearchActionList& other)
{
    ClearAll();
    return ZRK_CopyValues(other, *this);
}

int ZRK_SearchActionList::AddAction(const ZRK_SearchAction& action, ZRK_SearchAction** added)
{
    ZRK_SearchAction* copy = new (std::nothrow) ZRK_SearchAction(action);
    uint32_t id = 0;
    if (!copy || !AddItemToTail(copy, &id)) {
        delete copy;
        return 0;
    }
    copy->SetActionId(id);
    if (added) *added = copy;
    return 1;
}

uint32_t ZRK_SearchActionList::GetTriggeredActionCount(uint32_t count) const
{
    uint32_t triggered = 0;
    for (auto* item = GetHead(); item; item = item->GetNext())
        if (item->GetValue()->GetEnable() && item->GetValue()->GetActionTrigger() >= count) ++triggered;
    return triggered;
}

void ZRK_SearchActionList::ClearAll()
{
    ZRK_DeleteValues(*this);
}
