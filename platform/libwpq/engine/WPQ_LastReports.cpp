/*
 * Keeps the totals of the latest report per host and input signature, in a list ordered by when
 * each was last remembered, under one lock.
 */
#include "engine/WPQ_LastReports.h"

#include "base/WPQ_ReportHeader.h"

void WPQ_LastReports::Remember(const WPQ_ReportHeader& header, const WPQ_ReportTotals& totals)
{
    ZRK_StdLock lock(m_lock);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->host != header.GetHostName() || it->signature != header.GetInputSignature()) continue;
        // An older report changes nothing; one with an equal time replaces the entry.
        if (header.GetAbsTime() < it->absTime) return;
        m_entries.erase(it);
        break;
    }
    // The front is the entry remembered longest ago, since a replaced one moves to the back.
    if (m_entries.size() >= kMaxInputs) m_entries.erase(m_entries.begin());
    m_entries.push_back({header.GetHostName(), header.GetInputSignature(), header.GetAbsTime(), totals});
}

// Needs the same time too, so a late correction cannot overwrite a newer report's totals.
void WPQ_LastReports::Update(const WPQ_ReportHeader& header, const WPQ_ReportTotals& totals)
{
    ZRK_StdLock lock(m_lock);
    for (Entry& e : m_entries)
        if (e.host == header.GetHostName() && e.signature == header.GetInputSignature() &&
            e.absTime == header.GetAbsTime())
            e.totals = totals;
}

int WPQ_LastReports::Find(const WPQ_ReportHeader& run, WPQ_ReportTotals* totals) const
{
    ZRK_StdLock lock(m_lock);
    for (const Entry& e : m_entries)
        if (e.host == run.GetHostName() && e.signature == run.GetInputSignature()) {
            *totals = e.totals;
            return 1;
        }
    // totals stays untouched here.
    return 0;
}
