/*
 * Stores a list of threshold actions with its mode as configuration fields and child objects, and
 * reads it back. The object overload of Serialize wraps its target in a tree sink and hands over
 * to the sink overload, so one routine decides the layout.
 */
#include "size/ZRK_SizeActionList.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_ConfigTreeSink.h"
#include "base/WPQ_ConfigWalk.h"

#include <cstring>
#include <new>

int ZRK_SizeActionList::Serialize(ZRK_ConfigObj* object) const
{
    if (!object) return 0;
    ZRK_ConfigTreeSink sink(object);
    return Serialize(sink);
}

int ZRK_SizeActionList::Serialize(ZRK_ConfigSink& sink) const
{
    if (!sink.AddField("ActionsMode", m_actionsMode)) return 0;
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        if (!sink.BeginObject("SizeAction") || !item->GetValue()->Serialize(sink) || !sink.EndObject()) return 0;
    }
    return 1;
}

int ZRK_SizeActionList::Deserialize(const ZRK_ConfigObj* object)
{
    if (!object) return 0;
    ZRK_SizeActionList read;
    // The current mode is the default: an object without ActionsMode keeps it, while a field that
    // is present but unreadable fails the call.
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
        // Ids 2, 7 and 5 leave nextId at 8, one past the highest.
        if (action.GetActionId() >= nextId) nextId = action.GetActionId() + 1;
        return 1;
    });
    if (!ok) return 0;
    read.SetNextItemId(nextId);
    *this = read;
    return m_valid == 1;
}
