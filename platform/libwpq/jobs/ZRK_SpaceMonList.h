#pragma once
// The server's disk space monitors in display order: each item named by its
// monitor's path and carrying the monitor id as item id.
//
// The monitors status id changes whenever monitors are added, replaced,
// deleted, moved or reloaded (not on measurements), so clients know when to
// rebuild their lists. The ready event is the list's lock: wait on it without
// limit, work, then Set it again. The list operations do not take it
// themselves; every thread that shares the list does.
//
// Ownership: the list owns its monitors. Not copyable (the ready event is
// the list's own); monitors themselves copy deeply.
#include "ZRK_ConfigObj.h"
#include "ZRK_Event.h"
#include "ZRK_List.h"
#include "jobs/ZRK_SpaceMon.h"

#include <cstdint>

class ZRK_SpaceMonList : public ZRK_List<ZRK_SpaceMon*>
{
  public:
    ZRK_SpaceMonList();
    ~ZRK_SpaceMonList() override;
    ZRK_SpaceMonList(const ZRK_SpaceMonList&) = delete;
    ZRK_SpaceMonList& operator=(const ZRK_SpaceMonList&) = delete;

    uint32_t GetMonitorsStatus() const { return m_monitorsStatus; }
    void UpdateMonitorsStatus() { ++m_monitorsStatus; }
    ZRK_Event* GetReady() { return &m_ready; }

    int GetMonitor(const char* name, ZRK_SpaceMon** monitor);
    int GetMonitor(uint32_t id, ZRK_SpaceMon** monitor);
    int IsMonitorExists(const char* name);

    // Adds a monitor read from obj (settings only) under the next monitor id,
    // written to id (may be null). Nothing is added when obj cannot be read.
    int AddMonitorA(ZRK_ConfigObj* obj, uint32_t* id = nullptr);
    // Replaces the settings and actions of monitor id with obj, keeping its id
    // and measured figures; on 0 the monitor is unchanged.
    int SetMonitor(uint32_t id, ZRK_ConfigObj* obj);
    int DeleteMonitorA(uint32_t id);
    // Moves monitor id one place toward the head or the tail; 1 also when it
    // is already first or last, 0 when there is no such monitor.
    int MoveMonitorUp(uint32_t id);
    int MoveMonitorDown(uint32_t id);
    int ClearAll();

    // One child per monitor in list order, named by its id in decimal, with
    // Id, Path, Status, RepStatus, StatusString, Total, Free and UpdateTime.
    int BuildStatusList(ZRK_ConfigObj* obj);
    int Serialize(ZRK_ConfigObj* obj);
    // All or nothing: on 0 the list keeps its monitors.
    int Deserialize(ZRK_ConfigObj* obj);

  private:
    void DeleteMonitors();
    int Adopt(ZRK_SpaceMon* monitor);

    uint32_t m_monitorsStatus = 0;
    ZRK_Event m_ready;
};
