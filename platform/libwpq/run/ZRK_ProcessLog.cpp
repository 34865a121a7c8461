/*
 * Keeps a bounded list of failed operations, each with its local date and time, and counts those
 * that come after the list is full. The list owns its entries, and m_mutex guards the list, the
 * limit and the dropped count. Append and DeleteAll take no lock themselves, so the public methods
 * lock before calling them. The content can be saved to and restored from a configuration object,
 * or written out as text.
 */
#include "run/ZRK_ProcessLog.h"

#include "ZRK_Error.h"
#include "ZRK_OwnedValues.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "base/WPQ_ConfigWalk.h"
#include "base/WPQ_TextFile.h"

#include <cstdio>

ZRK_ProcessLog::ZRK_ProcessLog(uint32_t maximum) : m_maxOperations(maximum)
{
    m_valid = m_mutex.IsValidObject() ? 1 : 0;
}

ZRK_ProcessLog::~ZRK_ProcessLog()
{
    DeleteAll();
}

void ZRK_ProcessLog::DeleteAll()
{
    ZRK_DeleteValues(m_operations);
}

uint32_t ZRK_ProcessLog::GetMaxOperation()
{
    ZRK_MutexLock guard(m_mutex);
    return m_maxOperations;
}

void ZRK_ProcessLog::SetMaxOperation(uint32_t maximum)
{
    ZRK_MutexLock guard(m_mutex);
    // Lowering the limit removes nothing: with 10 entries and a new limit of 5, all 10 stay and
    // the next AddOperation counts as dropped.
    m_maxOperations = maximum;
}

uint32_t ZRK_ProcessLog::GetErrorCount()
{
    ZRK_MutexLock guard(m_mutex);
    // Counts the entries kept; failures beyond the limit are only in GetDroppedCount.
    return m_operations.Count();
}

uint32_t ZRK_ProcessLog::GetDroppedCount()
{
    ZRK_MutexLock guard(m_mutex);
    return m_dropped;
}

int ZRK_ProcessLog::Append(const char* date, const char* time, const char* name, const char* description, int mask)
{
    auto* op = new ZRK_ProcessOp();
    op->SetDate(date);
    op->SetTime(time);
    op->SetName(name, mask);
    op->SetDescription(description);
    // The list takes ownership only when the add succeeds; otherwise the entry is freed here.
    if (m_operations.AddItemToTail(op)) return 1;
    delete op;
    return 0;
}

int ZRK_ProcessLog::AddOperation(const char* name, const char* description, int mask)
{
    // The time is taken and formatted before the lock, which keeps the locked part short; with
    // several threads, entries may therefore stand slightly out of time order.
    uint64_t now = ZRK_GetAbsTime();
    char date[ZRK_DATE_SIZE], time[ZRK_DATE_SIZE];
    ZRK_FormatLocalDate(now, date, sizeof date);
    ZRK_FormatLocalTime(now, time, sizeof time);
    ZRK_MutexLock guard(m_mutex);
    // With a limit of 2 the third call finds 2 entries, raises m_dropped to 1 and returns 0. A
    // limit of 0 keeps nothing.
    if (m_operations.Count() >= m_maxOperations) {
        ++m_dropped;
        return 0;
    }
    return Append(date, time, name, description, mask);
}

int ZRK_ProcessLog::Clear()
{
    ZRK_MutexLock guard(m_mutex);
    DeleteAll();
    // The dropped count belongs to the removed entries and goes with them; the limit stays.
    m_dropped = 0;
    return 1;
}

int ZRK_ProcessLog::Serialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    ZRK_MutexLock guard(m_mutex);
    // A failure here or in the loop returns 0 but leaves what was already added in obj.
    if (!obj->AddField("MaxOperations", m_maxOperations, 0) || !obj->AddField("Dropped", m_dropped, 0)) return 0;
    for (auto* item = m_operations.GetHead(); item; item = item->GetNext()) {
        const ZRK_ProcessOp* op = item->GetValue();
        ZRK_ConfigObj* child = obj->AddConfigObj("Operation");
        if (!child || !child->AddField("Date", op->GetDate(), 0) || !child->AddField("Time", op->GetTime(), 0) ||
            !child->AddField("Name", op->GetName(), 0) || !child->AddField("Description", op->GetDescription(), 0))
            return 0;
    }
    return 1;
}

int ZRK_ProcessLog::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    uint32_t maximum = 0, dropped = 0;
    // The limit is required, while a missing dropped count is accepted and stays 0. Both go into
    // locals, so an early return changes nothing in the log.
    if (!obj->GetField("MaxOperations", &maximum)) return 0;
    obj->GetField("Dropped", &dropped);
    ZRK_MutexLock guard(m_mutex);
    ZRK_List<ZRK_ProcessOp*> kept;
    // Read into the log itself after parking the current operations, so a
    // failure can put them back untouched.
    while (auto* item = m_operations.GetHead()) {
        m_operations.RemoveListItem(item);
        kept.AppendListItem(item);
    }
    // The walk calls back while this function holds m_mutex.
    int ok = WPQ_ForEachChildObj(obj, "Operation", [&](ZRK_ConfigObj* child) ZRK_NO_THREAD_SAFETY_ANALYSIS {
        char date[ZRK_DATE_SIZE] = "", time[ZRK_DATE_SIZE] = "", name[ZRK_PATH_SIZE] = "",
             description[ZRK_PATH_SIZE] = "";
        child->GetField("Date", date, 12);
        child->GetField("Time", time, 12);
        child->GetField("Name", name, sizeof name);
        child->GetField("Description", description, sizeof description);
        // Calls Append rather than AddOperation, which would lock again, stamp the current time
        // and apply the old limit. The saved entries are thus not held to any limit.
        return Append(date, time, name, description, 0);
    });
    if (!ok) {
        // Entries read before the failure have to go first, or they would mix with the parked ones
        // moved back below.
        DeleteAll();
        while (auto* item = kept.GetHead()) {
            kept.RemoveListItem(item);
            m_operations.AppendListItem(item);
        }
        return 0;
    }
    // The old entries are freed only now that the whole read has succeeded; the limit and dropped
    // count change at the same point.
    ZRK_DeleteValues(kept);
    m_maxOperations = maximum;
    m_dropped = dropped;
    return 1;
}

int ZRK_ProcessLog::SaveTextReport(const char* file, uint32_t* err)
{
    return WPQ_WriteTextFile(file, err, [this](FILE* out) {
        // The lock is taken inside the callback and held for the whole listing, so the entries and
        // the dropped count belong to the same moment.
        ZRK_MutexLock guard(m_mutex);
        for (auto* item = m_operations.GetHead(); item; item = item->GetNext()) {
            const ZRK_ProcessOp* op = item->GetValue();
            fprintf(out, "%s %s %s - %s\n", op->GetDate(), op->GetTime(), op->GetName(), op->GetDescription());
        }
        if (m_dropped) fprintf(out, "... %u more failed operations not kept\n", m_dropped);
    });
}
