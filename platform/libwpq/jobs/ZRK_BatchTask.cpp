/*
 * Holds the state of one batch task and converts it to and from a configuration object. The share
 * count is stored apart from the share list, so a summary saved without names still tells how many
 * shares there are. IsCompleted and IsSuccessStatus define which statuses end a task and which of
 * those count as success.
 */
#include "jobs/ZRK_BatchTask.h"

#include "base/WPQ_ConfigWalk.h"

int ZRK_BatchTask::IsCompleted() const
{
    switch (m_processStatus) {
    case ZRK_STATUS_FAILED:
    case ZRK_STATUS_COMPLETED:
    case ZRK_STATUS_CANCELED:
    case ZRK_STATUS_COMPLETED_WITH_ERRORS:
    case ZRK_STATUS_ABORTED: return 1;
    // Statuses not listed above, pending among them, count as still open.
    default: return 0;
    }
}

int ZRK_BatchTask::IsSuccessStatus(uint32_t status)
{
    return status == ZRK_STATUS_COMPLETED || status == ZRK_STATUS_COMPLETED_WITH_ERRORS ? 1 : 0;
}

int ZRK_BatchTask::AddShare(const char* shareName, uint32_t* id)
{
    if (!shareName || !shareName[0]) return 0;
    uint32_t newId = 0;
    // Unlike ZRK_BatchHost::AddShare, this makes no check of its own for a name already listed.
    if (!m_shares.AddItemToTail(m_shares.GetNextItemId(), shareName, &newId)) return 0;
    m_shareCount = m_shares.Count();
    if (id) *id = newId;
    return 1;
}

int ZRK_BatchTask::Serialize(ZRK_ConfigObj* obj, int withShares) const
{
    if (!obj) return 0;
    int ok = obj->AddField("BatchTaskId", m_batchTaskId, 0) && obj->AddField("ProcessTaskId", m_processTaskId, 0) &&
             obj->AddField("ProcessStatus", m_processStatus, 0) &&
             obj->AddField("BatchCommandId", m_batchCommandId, 0) &&
             obj->AddField("ProcessCommandId", m_processCommandId, 0) && obj->AddField("ReportId", m_reportId, 0) &&
             obj->AddField("ParentCommandId", m_parentCommandId, 0) &&
             obj->AddField("ParentCommandName", m_parentCommandName, 0) && obj->AddField("HostId", m_hostId, 0) &&
             obj->AddField("HostName", m_hostName, 0) && obj->AddField("ShareCount", m_shareCount, 0);
    if (!ok) return 0;
    // ShareCount has been written by now, so a summary keeps the number without the names.
    if (!withShares) return 1;
    ZRK_ConfigObj* shares = obj->AddConfigObj("Shares");
    if (!shares) return 0;
    for (auto* item = m_shares.GetHead(); item; item = item->GetNext())
        if (!shares->AddField("Share", item->GetName(), 0)) return 0;
    return 1;
}

int ZRK_BatchTask::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    // A fresh task takes the values, so a refusal leaves this one alone; optional fields absent
    // from obj get the defaults, not the current values.
    ZRK_BatchTask task;
    if (!obj->GetField("BatchTaskId", &task.m_batchTaskId) || !obj->GetField("ProcessStatus", &task.m_processStatus))
        return 0;
    obj->GetField("ProcessTaskId", &task.m_processTaskId);
    obj->GetField("BatchCommandId", &task.m_batchCommandId);
    obj->GetField("ProcessCommandId", &task.m_processCommandId);
    obj->GetField("ReportId", &task.m_reportId);
    obj->GetField("ParentCommandId", &task.m_parentCommandId);
    obj->GetField("ParentCommandName", task.m_parentCommandName, sizeof task.m_parentCommandName);
    obj->GetField("HostId", &task.m_hostId);
    obj->GetField("HostName", task.m_hostName, sizeof task.m_hostName);
    obj->GetField("ShareCount", &task.m_shareCount);
    ZRK_ConfigObj* shares = nullptr;
    if (obj->GetField("Shares", &shares)) {
        int ok = WPQ_ForEachField(shares, "Share", [&](ZRK_Field* field) {
            char name[ZRK_NAME_SIZE];
            // AddShare sets the count from the list, which replaces the ShareCount read above: a
            // saved 5 with two Share fields ends as 2, while a summary without Shares keeps 5.
            return WPQ_ReadText(field, name, sizeof name) && task.AddShare(name, nullptr);
        });
        if (!ok) return 0;
    }
    *this = task;
    return 1;
}
