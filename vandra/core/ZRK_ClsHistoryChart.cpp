#include "ZRK_ClsHistoryChart.h"

#include "ZRK_Time.h"

#include <cstring>

ZRK_ClsHistoryChart::ZRK_ClsHistoryChart(const char* hostName, const char* inputSignature, const char* inputDescription,
                                         const char* reportLabel)
{
    ZRK_SetText(m_hostName, hostName);
    ZRK_SetText(m_inputSignature, inputSignature);
    ZRK_SetText(m_inputDescription, inputDescription);
    ZRK_SetText(m_reportLabel, reportLabel);
}

int ZRK_ClsHistoryChart::ClearAll()
{
    return m_reports.Clear();
}

int ZRK_ClsHistoryChart::ProcessReport(ZRK_ClsReportInfo* info)
{
    if (!info || strcmp(info->GetHostName(), m_hostName) != 0 ||
        strcmp(info->GetInputSignature(), m_inputSignature) != 0 || strcmp(info->GetLabel(), m_reportLabel) != 0)
        return 0;
    return m_reports.AddItemToTail(info, info->GetReportId());
}

int ZRK_ClsHistoryChart::Init(ZRK_SqlManager*)
{
    ZRK_ClsReportInfo* last = nullptr;
    if (!m_reports.GetTailItem(&last)) return 0;
    ZRK_Format(m_title, sizeof m_title, "%s - History Chart", last->GetReportTitle());
    char date[ZRK_DATE_SIZE] = "", time[ZRK_DATE_SIZE] = "";
    ZRK_GetDateString(date, sizeof date);
    ZRK_GetTimeString(time, sizeof time);
    ZRK_Format(m_footer, sizeof m_footer, "Date: %s | Time: %s | Host: %s | Dirs: %s | Label: %s", date, time,
               last->GetHostName(), last->GetInputDescription(), last->GetLabel());
    return 1;
}
