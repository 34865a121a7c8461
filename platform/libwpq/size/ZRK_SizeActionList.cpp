#include "size/ZRK_SizeActionList.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_OwnedValues.h"
#include "base/WPQ_ConfigWalk.h"

#include <cstring>
#include <new>

ZRK_SizeActionList::ZRK_SizeActionList(const ZRK_SizeActionList& other)
    : ZRK_List<ZRK_SizeAction*>(), m_actionsMode(other.m_actionsMode)
{
    if (!CopyFrom(other)) m_valid = 0;
}

ZRK_SizeActionList& ZRK_SizeActionList::operator=(const ZRK_SizeActionList& other)
{
    if (this == &other) return *this;
    m_actionsMode = other.m_actionsMode;
    if (!CopyFrom(other)) m_valid = 0;
    return *this;
}

int ZRK_SizeActionList::CopyFrom(const ZRK_SizeActionList& other)
{
    ClearAll();
    return ZRK_CopyValues(other, *this);
}

int ZRK_SizeActionList::AddAction(const ZRK_SizeAction& action, ZRK_SizeAction** added)
{
    ZRK_SizeAction* copy = new (std::nothrow) ZRK_SizeAction(action);
    uint32_t id = 0;
    if (!copy || !AddItemToTail(copy, &id)) {
        delete copy;
        return 0;
    }
    copy->SetActionId(id);
    if (added) *added = copy;
    return 1;
}

void ZRK_SizeActionList::ClearAll()
{
    ZRK_DeleteValues(*this);
}

int ZRK_SizeActionList::Serialize(ZRK_ConfigObj* object) const
{
    if (!object || !object->AddField("ActionsMode", m_actionsMode, 0)) return 0;
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* child = object->AddConfigObj("SizeAction");
        if (!child || !item->GetValue()->Serialize(child)) return 0;
    }
    return 1;
}

int ZRK_SizeActionList::Deserialize(const ZRK_ConfigObj* object)
{
    if (!object) return 0;
    ZRK_SizeActionList read;
    read.m_actionsMode = m_actionsMode;
    if (object->IsFieldExists("ActionsMode") && !object->GetField("ActionsMode", &read.m_actionsMode)) return 0;
    uint32_t nextId = 0;
    int ok = WPQ_ForEachChildObj(object, "SizeAction", [&](ZRK_ConfigObj* child) {
        ZRK_SizeAction action;
        if (!action.Deserialize(child)) return 0;
        ZRK_SizeAction* copy = new (std::nothrow) ZRK_SizeAction(action);
        if (!copy || !read.AddItemToTail(copy, action.GetActionId())) {
            delete copy;
            return 0;
        }
        if (action.GetActionId() >= nextId) nextId = action.GetActionId() + 1;
        return 1;
    });
    if (!ok) return 0;
    read.SetNextItemId(nextId);
    *this = read;
    return m_valid == 1;
}
