/*
 * Keeps a server's name, id and list of distinct share names, and saves and restores them through
 * a configuration object.
 */
#include "jobs/ZRK_BatchHost.h"

#include "base/WPQ_ConfigWalk.h"

ZRK_BatchHost::ZRK_BatchHost(const char* hostName, uint32_t hostId) : m_hostId(hostId)
{
    ZRK_SetText(m_hostName, hostName);
}

int ZRK_BatchHost::AddShare(const char* shareName)
{
    if (!shareName || !shareName[0]) return 0;
    if (m_shares.GetListItem(shareName)) return 1;
    uint32_t id = 0;
    // The item's value is the counter's next id, read before the add.
    uint32_t value = m_shares.GetNextItemId();
    return m_shares.AddItemToTail(value, shareName, &id);
}

int ZRK_BatchHost::Serialize(ZRK_ConfigObj* obj) const
{
    if (!obj || !obj->AddField("HostId", m_hostId, 0) || !obj->AddField("HostName", m_hostName, 0)) return 0;
    ZRK_ConfigObj* shares = obj->AddConfigObj("Shares");
    if (!shares) return 0;
    // Only the names are saved; Deserialize numbers the shares anew through AddShare.
    for (auto* item = m_shares.GetHead(); item; item = item->GetNext())
        if (!shares->AddField("Share", item->GetName(), 0)) return 0;
    return 1;
}

int ZRK_BatchHost::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    ZRK_BatchHost host;
    if (!obj->GetField("HostName", host.m_hostName, sizeof host.m_hostName) || !host.m_hostName[0]) return 0;
    // Without a saved HostId the current id stays. Without Shares, however, the list ends up empty
    // and the old shares go.
    host.m_hostId = m_hostId;
    obj->GetField("HostId", &host.m_hostId);
    ZRK_ConfigObj* shares = nullptr;
    if (obj->GetField("Shares", &shares)) {
        int ok = WPQ_ForEachField(shares, "Share", [&](ZRK_Field* field) {
            char name[ZRK_NAME_SIZE];
            // A share name that occurs twice is accepted and kept once, as AddShare returns 1 for
            // it.
            return WPQ_ReadText(field, name, sizeof name) && host.AddShare(name);
        });
        if (!ok) return 0;
    }
    *this = host;
    return 1;
}
