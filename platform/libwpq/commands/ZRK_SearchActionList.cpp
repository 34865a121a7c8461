/*
 * Counts a command's enabled actions by trigger in one walk of the inherited list, changing
 * nothing.
 */
#include "commands/ZRK_SearchActionList.h"

uint32_t ZRK_SearchActionList::GetTriggeredActionCount(uint32_t count) const
{
    uint32_t triggered = 0;
    for (auto* item = GetHead(); item; item = item->GetNext())
        if (item->GetValue()->GetEnable() && item->GetValue()->GetActionTrigger() >= count) ++triggered;
    return triggered;
}
