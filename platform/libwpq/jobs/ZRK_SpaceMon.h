#pragma once
// A disk space monitor: the free space of the volume that holds one path,
// measured every so many minutes, and the actions to take when a condition on
// it is met.
//
// Measuring: statvfs on the path (a mount point or any path inside one);
// total = blocks x fragment size, free = blocks available to unprivileged
// users x fragment size. Status 10 before the first measurement, 1 after a
// good one, 0 after a failed one. Reported status 1 ready, 4 when an action
// is triggered, 5 after a failed measurement, 7 before the first. The error
// count holds the failed measurements in a row; with auto disable set the
// monitor disables itself when it reaches the maximum error count.
//
// Ownership: the monitor owns its actions. Copies are deep. Not thread-safe:
// the monitor list's ready event guards it.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"
#include "jobs/ZRK_SpaceMonAction.h"

#include <cstdint>

class ZRK_SpaceMon : public ZRK_Object
{
  public:
    // A new monitor: enabled, no path, every 60 minutes, auto disable after 10
    // errors in a row, not measured yet, no actions.
    ZRK_SpaceMon();
    ZRK_SpaceMon(const ZRK_SpaceMon& other);
    ZRK_SpaceMon& operator=(const ZRK_SpaceMon& other);
    ~ZRK_SpaceMon() override;

    uint32_t GetMonitorId() const { return m_monitorId; }
    void SetMonitorId(uint32_t id) { m_monitorId = id; }
    int IsEnabled() const { return m_enabled; }
    void SetEnabled(int enabled) { m_enabled = enabled; }
    const char* GetPath() const { return m_path; }
    // A path that does not fit is refused (0) and the path becomes empty.
    int SetPath(const char* path) { return ZRK_SetPath(m_path, path); }
    // Minutes between two measurements.
    uint32_t GetFrequency() const { return m_frequency; }
    void SetFrequency(uint32_t minutes) { m_frequency = minutes; }
    int GetAutoDisable() const { return m_autoDisable; }
    void SetAutoDisable(int autoDisable) { m_autoDisable = autoDisable; }
    uint32_t GetMaxErrorCount() const { return m_maxErrorCount; }
    void SetMaxErrorCount(uint32_t count) { m_maxErrorCount = count; }
    uint32_t GetStatus() const { return m_status; }
    void SetStatus(uint32_t status) { m_status = status; }
    uint32_t GetRepStatus() const { return m_repStatus; }
    void SetRepStatus(uint32_t status) { m_repStatus = status; }
    const char* GetStatusString() const { return m_statusString; }
    void SetStatusString(const char* text) { ZRK_SetText(m_statusString, text); }
    uint64_t GetUpdateTime() const { return m_updateTime; }
    void SetUpdateTime(uint64_t time) { m_updateTime = time; }
    uint64_t GetTotalDiskSpace() const { return m_totalDiskSpace; }
    void SetTotalDiskSpace(uint64_t bytes) { m_totalDiskSpace = bytes; }
    uint64_t GetFreeDiskSpace() const { return m_freeDiskSpace; }
    void SetFreeDiskSpace(uint64_t bytes) { m_freeDiskSpace = bytes; }
    double GetFreeSpacePercent() const { return m_freeSpacePercent; }
    void SetFreeSpacePercent(double percent) { m_freeSpacePercent = percent; }
    uint32_t GetErrorCount() const { return m_errorCount; }
    void SetErrorCount(uint32_t count) { m_errorCount = count; }
    void AddError() { ++m_errorCount; }
    int GetReadOnly() const { return m_readOnly; }
    void SetReadOnly(int readOnly) { m_readOnly = readOnly; }

    // Item ids are the action ids.
    ZRK_List<ZRK_SpaceMonAction*>* GetActionList() { return &m_actions; }
    uint32_t GetActionCount() const { return m_actions.Count(); }
    int GetAction(uint32_t id, ZRK_SpaceMonAction** action);
    // Adds a copy of the action under the next action id (written to id, may be null).
    int AddAction(const ZRK_SpaceMonAction& action, uint32_t* id);
    int DeleteAction(uint32_t id);
    void ClearActions();

    // 1 when an enabled monitor is due for a measurement at now.
    int IsCheckDue(uint64_t now) const;
    // Measures the volume and updates the status, the figures and the error
    // count; 1 when the measurement succeeded.
    int Measure(uint64_t now);
    // Measures, then evaluates every action; the actions to carry out now are
    // appended to due (may be null): they are the monitor's own, valid while
    // it lives unchanged. 1 when the measurement succeeded.
    int Check(uint64_t now, ZRK_List<ZRK_SpaceMonAction*>* due);

    // withState 0 writes the settings and actions only; 1 also the measured
    // figures, the status and the actions' trigger state.
    int Serialize(ZRK_ConfigObj* obj, int withState);
    // All or nothing: on 0 (no path, an unreadable action) the monitor is unchanged.
    int Deserialize(ZRK_ConfigObj* obj, int withState);

  private:
    void CopyFrom(const ZRK_SpaceMon& other);
    int AdoptAction(ZRK_SpaceMonAction* action);
    void RecordFailure(uint32_t err);

    uint32_t m_monitorId = 0xFFFFFFFF;
    int m_enabled = 1;
    char m_path[ZRK_NAME_SIZE] = {};
    uint32_t m_frequency = 60;
    int m_autoDisable = 1;
    uint32_t m_maxErrorCount = 10;
    uint32_t m_status;
    uint32_t m_repStatus = ZRK_REP_STATUS_IDLE;
    char m_statusString[ZRK_NAME_SIZE] = {};
    uint64_t m_updateTime = 0;
    uint64_t m_totalDiskSpace = 0;
    uint64_t m_freeDiskSpace = 0;
    double m_freeSpacePercent = 0;
    uint32_t m_errorCount = 0;
    int m_readOnly = 0;
    ZRK_List<ZRK_SpaceMonAction*> m_actions;
};
