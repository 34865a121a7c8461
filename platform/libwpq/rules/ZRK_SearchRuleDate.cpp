/*
 * Turns a date rule into a time window once, then tests file times against it. Compile lets the
 * calendar operators set the window first, and otherwise has ParseDate turn the texts into periods
 * that supply the bounds. Match picks the time by rule type and asks the window, so it depends on
 * a successful Compile.
 */
#include "rules/ZRK_SearchRuleDate.h"

#include "ZRK_Time.h"
#include "base/WPQ_LocalTime.h"

#include <cstdio>
#include <cstring>

int ZRK_SearchRuleDate::SetDate(uint32_t op, const char* date, const char* date2)
{
    SetOperator(op);
    return SetValue(date) && SetValue2(date2);
}

int ZRK_SearchRuleDate::ParseDate(const char* text, uint64_t* start, uint64_t* end)
{
    if (!text) return 0;
    unsigned year = 0, month = 0, day = 0;
    char sep1 = 0, sep2 = 0, extra = 0;
    // The sixth field catches trailing characters: "2019/03/15x" yields 6 conversions and is
    // refused.
    int n = sscanf(text, "%4u%c%2u%c%2u%c", &year, &sep1, &month, &sep2, &day, &extra);
    if (n != 5 || (sep1 != '/' && sep1 != '-') || sep2 != sep1) return 0;
    if (year < 1601 || year > 9999 || month > 12 || day > 31 || (month == 0 && day != 0)) return 0;
    int y = static_cast<int>(year), m = static_cast<int>(month), d = static_cast<int>(day);
    // December passes month 13 and the last day of a month passes day + 1, so this relies on
    // WPQ_LocalDayStart carrying over.
    if (d > 0) {
        // Refuse days that do not exist in the month (2019/02/30).
        if (WPQ_LocalDayStart(y, m, d) >= WPQ_LocalDayStart(y, m + 1, 1)) return 0;
        *start = WPQ_LocalDayStart(y, m, d);
        *end = WPQ_LocalDayStart(y, m, d + 1);
    } else if (m > 0) {
        *start = WPQ_LocalDayStart(y, m, 1);
        *end = WPQ_LocalDayStart(y, m + 1, 1);
    } else {
        *start = WPQ_LocalDayStart(y, 1, 1);
        *end = WPQ_LocalDayStart(y + 1, 1, 1);
    }
    return 1;
}

int ZRK_SearchRuleDate::Compile(char* error, size_t size)
{
    if (m_window.SetCalendar(m_operator, ZRK_GetAbsTime())) return 1;
    if (m_operator > ZRK_RULE_OP_NE) {
        ZRK_Format(error, size, "The operator is not valid for this rule");
        return 0;
    }
    uint64_t start = 0, end = 0;
    if (!ParseDate(m_value, &start, &end)) {
        ZRK_Format(error, size, "Invalid date - %s (use YYYY/MM/DD)", m_value);
        return 0;
    }
    WPQ_TimeWindow& w = m_window;
    // The window outlives a Compile and one-sided operators set a single bound, so old values must
    // go first.
    w.low = 0;
    w.high = UINT64_MAX;
    w.negate = false;
    switch (m_operator) {
    case ZRK_RULE_OP_EQ:
    case ZRK_RULE_OP_NE:
        w.low = start;
        w.high = end;
        w.negate = m_operator == ZRK_RULE_OP_NE;
        break;
    // For 2019/03/00 start is 1 March and end is 1 April: Less Than stops at the former, Greater
    // Than begins at the latter.
    case ZRK_RULE_OP_LT: w.high = start; break;
    case ZRK_RULE_OP_GT: w.low = end; break;
    case ZRK_RULE_OP_LE: w.high = end; break;
    case ZRK_RULE_OP_GE: w.low = start; break;
    case ZRK_RULE_OP_IN:
    case ZRK_RULE_OP_NI: {
        uint64_t start2 = 0, end2 = 0;
        if (!ParseDate(m_value2, &start2, &end2)) {
            ZRK_Format(error, size, "Invalid date - %s (use YYYY/MM/DD)", m_value2);
            return 0;
        }
        // The dates may come in either order: 2019/05/00 with 2019/03/10 spans 10 March up to 1
        // June.
        w.low = start < start2 ? start : start2;
        w.high = end > end2 ? end : end2;
        w.negate = m_operator == ZRK_RULE_OP_NI;
        break;
    }
    }
    return 1;
}

int ZRK_SearchRuleDate::Match(const WPQ_FileView& file, WPQ_MatchState&) const
{
    return m_window.Contains(WPQ_RuleFileTime(m_ruleType, file.accessTime, file.creationTime, file.modificationTime));
}
