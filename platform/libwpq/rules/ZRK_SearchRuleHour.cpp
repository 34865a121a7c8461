/*
 * Tests the local time of day of one of a file's timestamps against a time or a range of times.
 * SetTimes stores the operator and texts, Compile parses them into m_from and m_to, and Match
 * compares plain seconds, so Compile has to succeed after a change before Match gives a meaningful
 * answer.
 */
#include "rules/ZRK_SearchRuleHour.h"

#include "base/WPQ_LocalTime.h"
#include "rules/WPQ_TimeWindow.h"

#include <cstdio>

int ZRK_SearchRuleHour::SetTimes(uint32_t op, const char* from, const char* to)
{
    SetOperator(op);
    return SetValue(from) && SetValue2(to);
}

int ZRK_SearchRuleHour::ParseTimeOfDay(const char* text)
{
    if (!text) return -1;
    unsigned h = 0, m = 0, s = 0;
    char extra = 0;
    int n = sscanf(text, "%2u:%2u:%2u%c", &h, &m, &s, &extra);
    // One to three numbers are accepted, missing parts staying 0, so "7:30" gives 7 * 3600 + 30 *
    // 60 = 27000. A fourth conversion means a character followed the seconds.
    if (n < 1 || n > 3 || h > 23 || m > 59 || s > 59) return -1;
    return static_cast<int>(h * 3600 + m * 60 + s);
}

uint32_t ZRK_SearchRuleHour::GetInfoFlags() const
{
    return WPQ_RuleFileTimeFlag(m_ruleType);
}

int ZRK_SearchRuleHour::Compile(char* error, size_t size)
{
    if (m_operator > ZRK_RULE_OP_NE) {
        ZRK_Format(error, size, "The operator is not valid for this rule");
        return 0;
    }
    int from = ParseTimeOfDay(m_value);
    // Operators without a range copy the first time, so a bad Value2 cannot make them fail.
    int to = (m_operator == ZRK_RULE_OP_IN || m_operator == ZRK_RULE_OP_NI) ? ParseTimeOfDay(m_value2) : from;
    if (from < 0 || to < 0) {
        ZRK_Format(error, size, "Invalid time of day (use HH:MM:SS)");
        return 0;
    }
    m_from = static_cast<uint32_t>(from);
    m_to = static_cast<uint32_t>(to);
    return 1;
}

int ZRK_SearchRuleHour::Match(const WPQ_FileView& file, WPQ_MatchState&) const
{
    uint32_t s =
        WPQ_LocalSecondOfDay(WPQ_RuleFileTime(m_ruleType, file.accessTime, file.creationTime, file.modificationTime));
    switch (m_operator) {
    case ZRK_RULE_OP_EQ: return s == m_from;
    case ZRK_RULE_OP_NE: return s != m_from;
    case ZRK_RULE_OP_LT: return s < m_from;
    case ZRK_RULE_OP_GT: return s > m_from;
    case ZRK_RULE_OP_LE: return s <= m_from;
    case ZRK_RULE_OP_GE: return s >= m_from;
    case ZRK_RULE_OP_IN:
    case ZRK_RULE_OP_NI: {
        // For 22:00:00 - 02:00:00 the bounds are 79200 and 7200: 23:30 (84600) passes the first
        // test, and noon (43200) fails both.
        int inside = m_from <= m_to ? (s >= m_from && s <= m_to) : (s >= m_from || s <= m_to);
        return m_operator == ZRK_RULE_OP_IN ? inside : !inside;
    }
    default: return 0;
    }
}
