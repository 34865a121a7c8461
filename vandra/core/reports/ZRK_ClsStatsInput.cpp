/*
 * Collects the borrowed records of one input and takes its totals from the latest. AddReport only
 * appends, so a new record counts from the next UpdateStats.
 */
#include "reports/ZRK_ClsStatsInput.h"

ZRK_ClsStatsInput::ZRK_ClsStatsInput(const char* signature, const char* description)
{
    ZRK_SetText(m_signature, signature);
    ZRK_SetText(m_description, description);
}

int ZRK_ClsStatsInput::AddReport(ZRK_ClsReportInfo* info)
{
    return info && m_reports.AddItemToTail(info, info->GetReportId());
}

int ZRK_ClsStatsInput::UpdateStats()
{
    m_totalFiles = 0;
    m_totalSpace = 0;
    m_last = nullptr;
    uint64_t latest = 0;
    // Times 0, 7, 7, 3 choose the second record: an equal time does not replace it.
    for (auto* item = m_reports.GetHead(); item; item = item->GetNext())
        if (item->GetValue()->GetAbsTime() > latest) {
            latest = item->GetValue()->GetAbsTime();
            m_last = item->GetValue();
        }
    if (!m_last) m_reports.GetTailItem(&m_last);
    if (m_last) {
        m_totalFiles = m_last->GetTotalFiles();
        m_totalSpace = m_last->GetTotalSpace();
    }
    return 1;
}

int ZRK_ClsStatsInput::ClearAll()
{
    // The totals keep their values until the next UpdateStats.
    m_last = nullptr;
    return m_reports.Clear();
}
