/*
 * Names an action's type from a table indexed by its code and keeps its argument in a fixed
 * buffer.
 */
#include "commands/ZRK_SearchAction.h"

#include <cstring>

const char* ZRK_SearchAction::GetActionTypeName() const
{
    static const char* const names[] = {
        "EMAIL-HTML", "EMAIL-TEXT", "REPORT-HTML", "REPORT-TEXT", "REPORT-CSV", "REPORT-XML", "REPORT-QZR",
        "REPORT-SQL", "COMMAND",    "REPORT-PDF",  "EMAIL-PDF",   "REPORT-XLS", "EMAIL-XLS",
    };
    return m_actionType < sizeof names / sizeof names[0] ? names[m_actionType] : "INV";
}

int ZRK_SearchAction::SetActionValue(const char* value)
{
    size_t length = value ? strlen(value) : 0;
    // The terminator needs a byte, so 4095 is the longest text kept; null stores an empty one.
    if (length >= kValueSize) return 0;
    memcpy(m_actionValue, value ? value : "", length + 1);
    return 1;
}
