#include "commands/ZRK_SearchCommand.h"

#include "ZRK_String.h"

ZRK_SearchCommand::ZRK_SearchCommand(WPQ_ConfigUser* userConfig) : WPQ_Command(userConfig) {}

void ZRK_SearchCommand::SetPerfMode(uint32_t mode)
{
    m_perfMode = mode;
    // Searches share the copy and delete commands' medium delay of 5.
    GetPerfDelays(mode, 5, &m_fileDelay, &m_blockDelay);
}

int ZRK_SearchCommand::IsReadyForStart()
{
    return GetSearchRules()->GetRuleCount() > 0 && m_inputs.Count() > 0 ? 1 : 0;
}

void ZRK_SearchCommand::SetLastSearchDate(const char* text)
{
    ZRK_SetText(m_lastSearchDate, text);
}
void ZRK_SearchCommand::SetLastSearchTime(const char* text)
{
    ZRK_SetText(m_lastSearchTime, text);
}
void ZRK_SearchCommand::SetReportTitle(const char* text)
{
    ZRK_SetText(m_reportTitle, text);
}
void ZRK_SearchCommand::SetHostName(const char* text)
{
    ZRK_SetText(m_hostName, text);
}
int ZRK_SearchCommand::SetSaveReportFile(const char* path)
{
    char copy[kPathSize];
    if (!ZRK_StrCpyWhole(copy, path, sizeof copy)) return 0;
    ZRK_SetPath(m_saveReportFile, copy);
    return 1;
}
void ZRK_SearchCommand::SetSendReportAddress(const char* text)
{
    ZRK_SetText(m_sendReportAddress, text);
}
