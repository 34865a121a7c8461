#include "commands/ZRK_SearchCommand.h"

#include "ZRK_String.h"

// Searches share the copy and delete commands' medium file delay of 5.
ZRK_SearchCommand::ZRK_SearchCommand(WPQ_ConfigUser* userConfig) : WPQ_Command(userConfig, 5) {}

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
