/*
 * Keeps the monitors in order, each list item carrying the monitor's path as its name and the
 * monitor id as its item id. The list owns the monitors behind its pointers. Edits prepare a
 * separate monitor or list first and change the live one only when that has worked, then call
 * UpdateMonitorsStatus. The methods do not wait on the ready event themselves, so a caller that
 * shares the list with the monitor thread holds it around them, and around any use of a monitor
 * pointer it got.
 */
#include "jobs/ZRK_SpaceMonList.h"

#include "ZRK_OwnedValues.h"

#include "base/WPQ_ConfigWalk.h"

#include <cinttypes>
#include <cstdio>

// The ready event starts signalled and resets as a waiter passes: a lock.
ZRK_SpaceMonList::ZRK_SpaceMonList() : m_ready(0, 1)
{
    m_valid = m_ready.IsValidObject() ? 1 : 0;
}

ZRK_SpaceMonList::~ZRK_SpaceMonList()
{
    DeleteMonitors();
}

void ZRK_SpaceMonList::DeleteMonitors()
{
    ZRK_DeleteValues(*this);
}

// Takes ownership in both cases: after a 0 the monitor is already deleted and the caller must not
// touch it.
int ZRK_SpaceMonList::Adopt(ZRK_SpaceMon* monitor)
{
    if (AddItemToTail(monitor, monitor->GetPath(), monitor->GetMonitorId())) return 1;
    delete monitor;
    return 0;
}

int ZRK_SpaceMonList::GetMonitor(const char* name, ZRK_SpaceMon** monitor)
{
    return name ? GetItem(name, monitor) : 0;
}

int ZRK_SpaceMonList::GetMonitor(uint32_t id, ZRK_SpaceMon** monitor)
{
    return GetItem(id, monitor);
}

int ZRK_SpaceMonList::IsMonitorExists(const char* name)
{
    return name && GetListItem(name) ? 1 : 0;
}

int ZRK_SpaceMonList::AddMonitorA(ZRK_ConfigObj* obj, uint32_t* id)
{
    auto* monitor = new ZRK_SpaceMon();
    if (!monitor->Deserialize(obj, 0)) {
        delete monitor;
        return 0;
    }
    // The monitor stores its id before it joins the list, because status and saved data take the
    // id from the monitor, not from the item.
    uint32_t newId = GetNextItemId();
    monitor->SetMonitorId(newId);
    if (!AddItemToTail(monitor, monitor->GetPath(), &newId)) {
        delete monitor;
        return 0;
    }
    UpdateMonitorsStatus();
    if (id) *id = newId;
    return 1;
}

int ZRK_SpaceMonList::SetMonitor(uint32_t id, ZRK_ConfigObj* obj)
{
    Item* item = GetListItem(id);
    if (!item || !obj) return 0;
    // Works on a copy, so settings that cannot be read leave the listed monitor as it was.
    // Renaming the item is the last step that can fail before the copy is written back.
    ZRK_SpaceMon read(*item->GetValue());
    if (!read.Deserialize(obj, 0) || !item->SetName(read.GetPath())) return 0;
    // Restores the list's id in case the read settings carried another one.
    read.SetMonitorId(id);
    *item->GetValue() = read;
    UpdateMonitorsStatus();
    return 1;
}

int ZRK_SpaceMonList::DeleteMonitorA(uint32_t id)
{
    ZRK_SpaceMon* monitor = nullptr;
    // The item goes first and hands its pointer out; the monitor itself is freed here.
    if (!DeleteItem(id, &monitor)) return 0;
    delete monitor;
    UpdateMonitorsStatus();
    return 1;
}

int ZRK_SpaceMonList::MoveMonitorUp(uint32_t id)
{
    if (!MoveItemUp(id)) return 0;
    UpdateMonitorsStatus();
    return 1;
}

int ZRK_SpaceMonList::MoveMonitorDown(uint32_t id)
{
    if (!MoveItemDown(id)) return 0;
    UpdateMonitorsStatus();
    return 1;
}

int ZRK_SpaceMonList::ClearAll()
{
    DeleteMonitors();
    UpdateMonitorsStatus();
    return 1;
}

// Names each child after the monitor id. On 0, children added before the failure remain in obj.
int ZRK_SpaceMonList::BuildStatusList(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    for (Item* item = GetHead(); item; item = item->GetNext()) {
        const ZRK_SpaceMon* monitor = item->GetValue();
        char name[16];
        snprintf(name, sizeof name, "%" PRIu32, monitor->GetMonitorId());
        ZRK_ConfigObj* child = obj->AddConfigObj(name);
        if (!child || !child->AddField("Id", monitor->GetMonitorId(), 0) ||
            !child->AddField("Path", monitor->GetPath(), 0) || !child->AddField("Status", monitor->GetStatus(), 0) ||
            !child->AddField("RepStatus", monitor->GetRepStatus(), 0) ||
            !child->AddField("StatusString", monitor->GetStatusString(), 0) ||
            !child->AddField("Total", monitor->GetTotalDiskSpace(), 0) ||
            !child->AddField("Free", monitor->GetFreeDiskSpace(), 0) ||
            !child->AddField("UpdateTime", monitor->GetUpdateTime(), 0))
            return 0;
    }
    return 1;
}

int ZRK_SpaceMonList::Serialize(ZRK_ConfigObj* obj)
{
    // Saving the next id keeps the id of a deleted last monitor from being given out again after a
    // reload.
    if (!obj || !obj->AddField("NextMonitorId", GetNextItemId(), 0)) return 0;
    for (Item* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* child = obj->AddConfigObj("SpaceMon");
        if (!child || !item->GetValue()->Serialize(child, 1)) return 0;
    }
    return 1;
}

int ZRK_SpaceMonList::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    // Everything is read into this side list first, so one bad or duplicate entry rejects the
    // whole object and the current monitors stay.
    ZRK_List<ZRK_SpaceMon*> read;
    uint32_t nextId = 0;
    auto drop = [&read] { ZRK_DeleteValues(read); };
    int ok = WPQ_ForEachChildObj(obj, "SpaceMon", [&](ZRK_ConfigObj* child) {
        auto* monitor = new ZRK_SpaceMon();
        if (!monitor->Deserialize(child, 1) || monitor->GetMonitorId() == ZRK_NO_ID ||
            read.GetListItem(monitor->GetMonitorId()) ||
            !read.AddItemToTail(monitor, monitor->GetPath(), monitor->GetMonitorId())) {
            // This monitor never got into the side list, so drop would not free it.
            delete monitor;
            return 0;
        }
        if (monitor->GetMonitorId() >= nextId) nextId = monitor->GetMonitorId() + 1;
        return 1;
    });
    if (!ok) {
        drop();
        return 0;
    }
    uint32_t saved = 0;
    // The larger one wins: with ids 2 and 7 read, a saved 5 gives 8 and a saved 12 gives 12.
    if (obj->GetField("NextMonitorId", &saved) && saved > nextId) nextId = saved;
    DeleteMonitors();
    // Whole items move over from head to tail, which keeps their order, names and ids. Each leaves
    // the side list before it joins this one, so no monitor has two owners.
    while (Item* item = read.GetHead()) {
        read.RemoveListItem(item);
        AppendListItem(item);
    }
    SetNextItemId(nextId);
    UpdateMonitorsStatus();
    return 1;
}
