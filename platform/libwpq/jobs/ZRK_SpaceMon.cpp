/*
 * Measures the free space of the file system behind a path and lets a list of actions judge the
 * figures. The caller asks IsCheckDue whether the interval has passed and then calls Check, which
 * does not test that itself. Check measures first and hands the result to the actions. Failures
 * are counted and can switch the monitor off, while a good measurement sets the count back to 0.
 * The settings can be written with or without the measured state.
 */
#include "jobs/ZRK_SpaceMon.h"

#include "ZRK_Error.h"
#include "ZRK_OwnedValues.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Time.h"
#include "base/WPQ_ConfigWalk.h"

#include <cstring>
#include <sys/statvfs.h>

ZRK_SpaceMon::ZRK_SpaceMon() : m_status(ZRK_STATUS_IDLE) {}

ZRK_SpaceMon::ZRK_SpaceMon(const ZRK_SpaceMon& other) : ZRK_Object(other), m_status(ZRK_STATUS_IDLE)
{
    CopyFrom(other);
}

ZRK_SpaceMon& ZRK_SpaceMon::operator=(const ZRK_SpaceMon& other)
{
    if (this != &other) {
        ZRK_Object::operator=(other);
        CopyFrom(other);
    }
    return *this;
}

ZRK_SpaceMon::~ZRK_SpaceMon()
{
    ClearActions();
}

// Copies settings, measured state and the actions, each action as an object of its own. The source
// must not be this object, because ClearActions would empty the list before it is copied;
// operator= tests for that. If the actions cannot be copied, m_valid becomes 0.
void ZRK_SpaceMon::CopyFrom(const ZRK_SpaceMon& other)
{
    m_monitorId = other.m_monitorId;
    m_enabled = other.m_enabled;
    memcpy(m_path, other.m_path, sizeof m_path);
    m_frequency = other.m_frequency;
    m_autoDisable = other.m_autoDisable;
    m_maxErrorCount = other.m_maxErrorCount;
    m_status = other.m_status;
    m_repStatus = other.m_repStatus;
    memcpy(m_statusString, other.m_statusString, sizeof m_statusString);
    m_updateTime = other.m_updateTime;
    m_totalDiskSpace = other.m_totalDiskSpace;
    m_freeDiskSpace = other.m_freeDiskSpace;
    m_freeSpacePercent = other.m_freeSpacePercent;
    m_errorCount = other.m_errorCount;
    m_readOnly = other.m_readOnly;
    ClearActions();
    if (!ZRK_CopyValues(other.m_actions, m_actions, [this](ZRK_SpaceMonAction* a) { return AdoptAction(a); }))
        m_valid = 0;
}

void ZRK_SpaceMon::ClearActions()
{
    ZRK_DeleteValues(m_actions);
}

// Owns the action from here on: it is either linked or deleted, so the caller must not delete it
// after a 0.
int ZRK_SpaceMon::AdoptAction(ZRK_SpaceMonAction* action)
{
    if (m_actions.AddItemToTail(action, action->GetActionId())) {
        // The action is added under an id of its own, so the counter is moved past it; otherwise
        // AddAction could hand out the same id later. With the counter at 3, an action with id 5
        // sets it to 6. 0xFFFFFFFF is left out because adding 1 would wrap to 0.
        if (action->GetActionId() != 0xFFFFFFFF && action->GetActionId() >= m_actions.GetNextItemId())
            m_actions.SetNextItemId(action->GetActionId() + 1);
        return 1;
    }
    delete action;
    return 0;
}

int ZRK_SpaceMon::GetAction(uint32_t id, ZRK_SpaceMonAction** action)
{
    return m_actions.GetItem(id, action);
}

// Stores a copy under a new id; the id inside the given action is ignored, and the caller keeps
// its own object.
int ZRK_SpaceMon::AddAction(const ZRK_SpaceMonAction& action, uint32_t* id)
{
    auto* copy = new ZRK_SpaceMonAction(action);
    uint32_t newId = m_actions.GetNextItemId();
    copy->SetActionId(newId);
    if (!AdoptAction(copy)) return 0;
    if (id) *id = newId;
    return 1;
}

int ZRK_SpaceMon::DeleteAction(uint32_t id)
{
    ZRK_SpaceMonAction* action = nullptr;
    if (!m_actions.DeleteItem(id, &action)) return 0;
    delete action;
    return 1;
}

int ZRK_SpaceMon::IsCheckDue(uint64_t now) const
{
    if (!m_enabled) return 0;
    // An update time of 0 means no measurement yet, so the first check is due at once.
    if (m_updateTime == 0) return 1;
    // The frequency is in minutes. It is widened to 64 bits before multiplying, because 15 minutes
    // are already 9,000,000,000 ticks, more than 32 bits hold.
    return now >= m_updateTime + static_cast<uint64_t>(m_frequency) * 60 * ZRK_TICKS_PER_SECOND ? 1 : 0;
}

// The figures are zeroed so that old ones do not pass for current. With auto-disable on, the
// monitor turns itself off once the count reaches m_maxErrorCount, and IsCheckDue then returns 0.
// Since a good measurement clears the count, only failures in a row add up.
void ZRK_SpaceMon::RecordFailure(uint32_t err)
{
    m_status = ZRK_STATUS_FAILED;
    m_repStatus = ZRK_REP_STATUS_ERROR;
    m_totalDiskSpace = 0;
    m_freeDiskSpace = 0;
    m_freeSpacePercent = 0;
    AddError();
    if (m_autoDisable && m_errorCount >= m_maxErrorCount) {
        m_enabled = 0;
        ZRK_Format(m_statusString, sizeof m_statusString, "Disabled after %u errors: %s", m_errorCount,
                   ZRK_GetErrorDescr(err));
    } else {
        ZRK_Format(m_statusString, sizeof m_statusString, "Cannot read disk space: %s (ERR:%u)", ZRK_GetErrorDescr(err),
                   err);
    }
}

int ZRK_SpaceMon::Measure(uint64_t now)
{
    // Stamped before anything can fail, so an unreadable path is tried again after the normal
    // interval and not on each call.
    m_updateTime = now;
    if (!m_path[0]) {
        RecordFailure(ZRK_ERR_INVALID_ARG);
        return 0;
    }
    struct statvfs fs;
    if (statvfs(m_path, &fs) != 0) {
        RecordFailure(ZRK_ErrorFromErrno());
        return 0;
    }
    // POSIX counts f_blocks and f_bavail in units of f_frsize; f_bsize stands in when that field
    // is 0.
    uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    m_totalDiskSpace = static_cast<uint64_t>(fs.f_blocks) * unit;
    // f_bavail leaves out blocks reserved for privileged processes, so this is the space an
    // ordinary process can use. With 1,000,000 blocks of 4096 bytes and 250,000 available, the
    // status text reads "25.0% free".
    m_freeDiskSpace = static_cast<uint64_t>(fs.f_bavail) * unit;
    // Some virtual file systems report 0 blocks; the test avoids dividing by zero.
    m_freeSpacePercent = m_totalDiskSpace ? 100.0 * static_cast<double>(m_freeDiskSpace) / m_totalDiskSpace : 0;
    m_status = ZRK_STATUS_COMPLETED;
    m_repStatus = ZRK_REP_STATUS_READY;
    m_errorCount = 0;
    ZRK_Format(m_statusString, sizeof m_statusString, "%.1f%% free", m_freeSpacePercent);
    return 1;
}

// After a failed measurement no action is evaluated, so the zeroed figures cannot set one off. The
// pointers put into due still belong to this monitor: the caller must not delete them or use them
// after the action is gone.
int ZRK_SpaceMon::Check(uint64_t now, ZRK_List<ZRK_SpaceMonAction*>* due)
{
    if (!Measure(now)) return 0;
    for (auto* item = m_actions.GetHead(); item; item = item->GetNext()) {
        ZRK_SpaceMonAction* action = item->GetValue();
        // Evaluate stands before the test of due, so it runs for each action even when the caller
        // passes no list.
        if (action->Evaluate(m_totalDiskSpace, m_freeDiskSpace, now) && due) due->AddItemToTail(action, item->GetId());
        // Tested apart from the result of Evaluate; a single triggered action is enough to turn
        // the ready status into a warning.
        if (action->IsTriggered()) m_repStatus = ZRK_REP_STATUS_WARNING;
    }
    return 1;
}

// The free percentage is not written, because Deserialize works it out again from the two sizes.
int ZRK_SpaceMon::Serialize(ZRK_ConfigObj* obj, int withState)
{
    if (!obj) return 0;
    int ok = obj->AddField("MonitorId", m_monitorId, 0) && obj->AddField("Enabled", m_enabled, 0) &&
             obj->AddField("Path", m_path, 0) && obj->AddField("Frequency", m_frequency, 0) &&
             obj->AddField("AutoDisable", m_autoDisable, 0) && obj->AddField("MaxErrorCount", m_maxErrorCount, 0) &&
             obj->AddField("ReadOnly", m_readOnly, 0);
    if (ok && withState)
        ok = obj->AddField("Status", m_status, 0) && obj->AddField("RepStatus", m_repStatus, 0) &&
             obj->AddField("StatusString", m_statusString, 0) && obj->AddField("UpdateTime", m_updateTime, 0) &&
             obj->AddField("TotalDiskSpace", m_totalDiskSpace, 0) &&
             obj->AddField("FreeDiskSpace", m_freeDiskSpace, 0) && obj->AddField("ErrorCount", m_errorCount, 0);
    // Null both when a field above failed and when the child could not be added, so one test
    // covers both.
    ZRK_ConfigObj* actions = ok ? obj->AddConfigObj("Actions") : nullptr;
    if (!actions) return 0;
    for (auto* item = m_actions.GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* child = actions->AddConfigObj("Action");
        if (!child || !item->GetValue()->Serialize(child, withState)) return 0;
    }
    return 1;
}

int ZRK_SpaceMon::Deserialize(ZRK_ConfigObj* obj, int withState)
{
    if (!obj) return 0;
    // Works on a copy, so a failure leaves this monitor unchanged. The path is the one required
    // field; the results of the other reads are ignored.
    ZRK_SpaceMon read(*this);
    char path[ZRK_NAME_SIZE] = {};
    if (!WPQ_GetWholeText(obj, "Path", path, sizeof path) || !path[0] || !read.SetPath(path)) return 0;
    obj->GetField("MonitorId", &read.m_monitorId);
    obj->GetField("Enabled", &read.m_enabled);
    obj->GetField("Frequency", &read.m_frequency);
    obj->GetField("AutoDisable", &read.m_autoDisable);
    obj->GetField("MaxErrorCount", &read.m_maxErrorCount);
    obj->GetField("ReadOnly", &read.m_readOnly);
    if (withState) {
        obj->GetField("Status", &read.m_status);
        obj->GetField("RepStatus", &read.m_repStatus);
        obj->GetField("StatusString", read.m_statusString, sizeof read.m_statusString);
        obj->GetField("UpdateTime", &read.m_updateTime);
        obj->GetField("TotalDiskSpace", &read.m_totalDiskSpace);
        obj->GetField("FreeDiskSpace", &read.m_freeDiskSpace);
        obj->GetField("ErrorCount", &read.m_errorCount);
        read.m_freeSpacePercent =
            read.m_totalDiskSpace ? 100.0 * static_cast<double>(read.m_freeDiskSpace) / read.m_totalDiskSpace : 0;
    }
    ZRK_ConfigObj* actions = nullptr;
    if (obj->GetField("Actions", &actions)) {
        // Reached only when obj has an "Actions" child; without one the monitor keeps its present
        // actions.
        read.ClearActions();
        int ok = WPQ_ForEachChildObj(actions, "Action", [&](ZRK_ConfigObj* child) {
            auto* action = new ZRK_SpaceMonAction();
            // The action is not yet in the list here, so it must be deleted by hand. AdoptAction
            // below does its own deleting when it fails.
            if (!action->Deserialize(child) || read.m_actions.GetListItem(action->GetActionId())) {
                delete action;
                return 0;
            }
            // An action without an id gets the next number, which AdoptAction has kept above the
            // ids read before it.
            if (action->GetActionId() == 0xFFFFFFFF) action->SetActionId(read.m_actions.GetNextItemId());
            return read.AdoptAction(action);
        });
        if (!ok) return 0;
    }
    CopyFrom(read);
    return 1;
}
