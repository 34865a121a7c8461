/*
 * Sorts the records of one host into inputs by signature and sums the inputs' totals. AddReport
 * makes an input when its signature first appears. UpdateStats has each input choose its latest
 * record, and GetLastReport compares only those choices, so records added since the last update
 * are not considered.
 */
#include "reports/ZRK_ClsStatsHost.h"

#include "ZRK_Report.h"

#include <cstring>
#include <new>

#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

ZRK_ClsStatsHost::ZRK_ClsStatsHost(const char* hostName)
{
    ZRK_SetText(m_hostName, hostName);
}

int ZRK_ClsStatsHost::AddReport(ZRK_ClsReportInfo* info)
{
    if (!info) return 0;
    // Found by the list's exact, case-sensitive name lookup; an empty
    // signature is one input of its own, found by a walk.
    ZRK_ClsStatsInput* input = nullptr;
    for (auto* item = m_inputs.GetHead(); item && !input; item = item->GetNext())
        if (strcmp(item->GetValue()->GetInputSignature(), info->GetInputSignature()) == 0) input = item->GetValue();
    if (!input) {
        // The description is taken from the first record with this signature; later records do not
        // change it.
        input = new (std::nothrow) ZRK_ClsStatsInput(info->GetInputSignature(), info->GetInputDescription());
        if (!ZRK_IsCreated(input) || !m_inputs.AddItemToTail(input, info->GetInputSignature())) {
            delete input;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsStatsHost::AddReport: cannot create input object");
            return 0;
        }
    }
    if (!input->AddReport(info)) return 0;
    ++m_reportCount;
    return 1;
}

int ZRK_ClsStatsHost::UpdateStats()
{
    m_totalFiles = 0;
    m_totalSpace = 0;
    for (auto* item = m_inputs.GetHead(); item; item = item->GetNext()) {
        ZRK_ClsStatsInput* input = item->GetValue();
        // On a failure the sums hold only the inputs before this one.
        if (!input->UpdateStats()) return 0;
        m_totalFiles += input->GetTotalFiles();
        m_totalSpace += input->GetTotalSpace();
    }
    return 1;
}

int ZRK_ClsStatsHost::GetLastReport(ZRK_ClsReportInfo** info) const
{
    ZRK_ClsReportInfo* last = nullptr;
    for (auto* item = m_inputs.GetHead(); item; item = item->GetNext()) {
        ZRK_ClsReportInfo* candidate = item->GetValue()->GetLastReport();
        // Inputs without a latest report are skipped. Times 5, 9, 9 end with the third input, as
        // an equal time replaces the earlier choice.
        if (candidate && (!last || candidate->GetAbsTime() >= last->GetAbsTime())) last = candidate;
    }
    // A caller that only asks whether a report exists may pass null.
    if (info) *info = last;
    return last ? 1 : 0;
}

int ZRK_ClsStatsHost::ClearAll()
{
    for (auto* item = m_inputs.GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    return m_inputs.Clear();
}
