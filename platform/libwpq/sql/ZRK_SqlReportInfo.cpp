/*
 * Turns the report type number into its display name and copies texts into the record's fixed
 * buffers.
 */
#include "sql/ZRK_SqlReportInfo.h"

#include "ZRK_String.h"

// The names are string literals: they outlive the record and must not be freed.
const char* ZRK_SqlReportInfo::GetTypeDescription() const
{
    switch (m_reportType) {
    case 201: return "Duplicate Files";
    case 202: return "Disk Space Analysis";
    case 203: return "File Classification";
    case 204: return "Disk Change Monitor";
    case 208: return "File Search";
    // A record not yet filled has type 0 and ends here too.
    default: return "Invalid Report Type";
    }
}

void ZRK_SqlReportInfo::SetHostName(const char* text)
{
    ZRK_SetText(m_hostName, text);
}
void ZRK_SqlReportInfo::SetUserName(const char* text)
{
    ZRK_SetText(m_userName, text);
}
void ZRK_SqlReportInfo::SetReportTitle(const char* text)
{
    ZRK_SetText(m_reportTitle, text);
}
void ZRK_SqlReportInfo::SetLabel(const char* text)
{
    ZRK_SetText(m_label, text);
}
void ZRK_SqlReportInfo::SetInputSignature(const char* text)
{
    ZRK_SetText(m_inputSignature, text);
}
void ZRK_SqlReportInfo::SetInputDescription(const char* text)
{
    ZRK_SetText(m_inputDescription, text);
}
