/*
 * Turns a calendar operator into the absolute bounds of a time window and maps a rule kind to the
 * file time it reads. The bounds are fixed at the given now, so a window kept past midnight still
 * describes the old day.
 */
#include "rules/WPQ_TimeWindow.h"

#include "base/WPQ_LocalTime.h"
#include "rules/WPQ_FileView.h"
#include "rules/ZRK_SearchRule.h"

int WPQ_TimeWindow::SetCalendar(uint32_t op, uint64_t now)
{
    WPQ_LocalDate today = WPQ_GetLocalDate(now);
    negate = false;
    switch (op) {
    case ZRK_RULE_OP_TODAY:
        low = WPQ_LocalDayStart(today.year, today.month, today.day);
        high = WPQ_LocalDayStart(today.year, today.month, today.day + 1);
        return 1;
    case ZRK_RULE_OP_WEEK: // weeks begin on Monday
        low = WPQ_LocalDayStart(today.year, today.month, today.day - today.weekday);
        // For Wednesday the 10th, weekday is 2 and the window runs from the 8th up to, but not
        // including, the 15th. Near a month's edge the day may fall outside the month, which
        // WPQ_LocalDayStart has to carry over.
        high = WPQ_LocalDayStart(today.year, today.month, today.day - today.weekday + 7);
        return 1;
    case ZRK_RULE_OP_MONTH:
        low = WPQ_LocalDayStart(today.year, today.month, 1);
        high = WPQ_LocalDayStart(today.year, today.month + 1, 1);
        return 1;
    case ZRK_RULE_OP_YEAR:
        low = WPQ_LocalDayStart(today.year, 1, 1);
        high = WPQ_LocalDayStart(today.year + 1, 1, 1);
        return 1;
    case ZRK_RULE_OP_FUTURE:
        // The low bound is inclusive, so a time equal to now is not in the future.
        low = now + 1;
        high = UINT64_MAX;
        return 1;
    default: return 0;
    }
}

uint64_t WPQ_RuleFileTime(uint32_t ruleType, uint64_t accessTime, uint64_t creationTime, uint64_t modificationTime)
{
    switch (ruleType) {
    case ZRK_RULE_ACCESS_AGE:
    case ZRK_RULE_ACCESS_DATE:
    case ZRK_RULE_ACCESS_HOUR: return accessTime;
    case ZRK_RULE_CREATION_AGE:
    case ZRK_RULE_CREATION_DATE:
    case ZRK_RULE_CREATION_HOUR: return creationTime;
    default: return modificationTime;
    }
}

uint32_t WPQ_RuleFileTimeFlag(uint32_t ruleType)
{
    // Must split the kinds exactly as WPQ_RuleFileTime does; otherwise a rule would read a time
    // that the scanner was not asked to fill.
    switch (ruleType) {
    case ZRK_RULE_ACCESS_AGE:
    case ZRK_RULE_ACCESS_DATE:
    case ZRK_RULE_ACCESS_HOUR: return WPQ_FILE_INFO_ACCESS_TIME;
    case ZRK_RULE_CREATION_AGE:
    case ZRK_RULE_CREATION_DATE:
    case ZRK_RULE_CREATION_HOUR: return WPQ_FILE_INFO_CREATION_TIME;
    default: return WPQ_FILE_INFO_MODIFICATION_TIME;
    }
}
