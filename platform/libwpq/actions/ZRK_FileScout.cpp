/*
 * Drives a ZRK_DirScout walk and turns its callbacks into two running totals. Init copies the
 * folder names into the scout and hooks up Count, StartProcess launches the walk, and Count then
 * runs once per reported entry, adding to atomics that another thread may read meanwhile.
 * StopProcess joins the walk and freezes its outcome for later status calls.
 */
#include "actions/ZRK_FileScout.h"

#include "ZRK_Sync.h"

ZRK_FileScout::~ZRK_FileScout()
{
    // The walk must have ended before the members go, because Count writes into this object
    // through its data pointer.
    StopProcess(1);
}

int ZRK_FileScout::Init(const ZRK_List<uint32_t>* dirs, ZRK_ConfigObj*)
{
    if (m_started || !dirs) return 0;
    m_scout.GetInputDirs()->Clear();
    for (auto* item = dirs->GetHead(); item; item = item->GetNext())
        if (item->GetName() && !m_scout.GetInputDirs()->AddItemToTail(0u, item->GetName())) return 0;
    m_files = 0;
    m_space = 0;
    m_scout.SetProcessCallback(&ZRK_FileScout::Count, this);
    return 1;
}

int ZRK_FileScout::StartProcess()
{
    if (m_started) return 0;
    uint32_t err = 0;
    if (!m_scout.Lock(&err)) return 0;
    m_started = 1;
    return 1;
}

uint32_t ZRK_FileScout::GetProcessStatus()
{
    if (!m_started) return m_endStatus;
    // The walk's own status is set on its thread; until that thread ended
    // the walk runs, whatever it has said yet.
    if (m_scout.Wait(0) != ZRK_WAIT_OK) return ZRK_STATUS_RUNNING;
    return m_scout.GetProcessStatus();
}

int ZRK_FileScout::StopProcess(int cancelled)
{
    if (!m_started) return 1;
    if (!cancelled) m_scout.Wait(ZRK_INFINITE);
    m_scout.Unlock("ZRK_FileScout::StopProcess");
    // The final status is taken after Unlock and before m_started is cleared, since
    // GetProcessStatus answers from m_endStatus from then on.
    m_endStatus = m_scout.GetProcessStatus() == ZRK_STATUS_COMPLETED ? ZRK_STATUS_COMPLETED : ZRK_STATUS_CANCELED;
    m_started = 0;
    return 1;
}

int ZRK_FileScout::Count(uint32_t kind, const char*, void* data)
{
    auto* self = static_cast<ZRK_FileScout*>(data);
    if (kind != ZRK_SCOUT_FILE && kind != ZRK_SCOUT_OTHER) return 1;
    const tagZRK_SCOUT_ENTRY* entry = self->m_scout.GetCurrentEntry();
    self->m_files.fetch_add(1);
    if (entry && entry->st) self->m_space.fetch_add(uint64_t(entry->st->st_size));
    return 1;
}
