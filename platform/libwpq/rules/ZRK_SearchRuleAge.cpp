/*
 * Matches files by the age of one of their timestamps, counted in whole local calendar days.
 * Compile turns the operator, counts and unit into a time window anchored at one moment, and Match
 * only tests the file's timestamp against it. The window does not move with the clock, so a rule
 * kept past midnight needs another Init to count from the new day.
 */
#include "rules/ZRK_SearchRuleAge.h"

#include "ZRK_Time.h"
#include "base/WPQ_LocalTime.h"

#include <cinttypes>

namespace
{
// Months and years are fixed lengths, so 2 months means 60 days whatever the calendar says.
const uint32_t kUnitDays[] = {1, 7, 30, 365};
const char* const kUnitNames[] = {"Days", "Weeks", "Months", "Years"};
constexpr uint64_t kMaxDays = 3650000; // ten thousand years
} // namespace

void ZRK_SearchRuleAge::SetAge(uint32_t op, uint64_t count, uint64_t count2, uint32_t units)
{
    SetOperator(op);
    SetNumber1(count);
    SetNumber2(count2);
    SetUnits(units);
}

int ZRK_SearchRuleAge::InitAt(uint64_t now)
{
    // Zero means "use the clock" in Compile, so it is put back after Init and later plain Init
    // calls follow the current time.
    m_now = now;
    int ok = Init(nullptr, nullptr, nullptr);
    m_now = 0;
    return ok;
}

int ZRK_SearchRuleAge::Compile(char* error, size_t size)
{
    uint64_t now = m_now ? m_now : ZRK_GetAbsTime();
    if (m_window.SetCalendar(m_operator, now)) return 1;
    if (m_operator > ZRK_RULE_OP_NE) {
        ZRK_Format(error, size, "The operator is not valid for this rule");
        return 0;
    }
    if (m_units > ZRK_RULE_UNIT_YEARS) {
        ZRK_Format(error, size, "Invalid time unit - %" PRIu32, m_units);
        return 0;
    }
    uint64_t factor = kUnitDays[m_units];
    // Dividing the limit keeps the products below from overflowing; in years the largest count is
    // 3650000 / 365 = 10000. The second number is checked even for operators that ignore it.
    if (m_number1 > kMaxDays / factor || m_number2 > kMaxDays / factor) {
        ZRK_Format(error, size, "The age is too large");
        return 0;
    }
    int64_t a = static_cast<int64_t>(m_number1 * factor);
    int64_t b = static_cast<int64_t>(m_number2 * factor);
    // Only the local copies are swapped, so the description keeps the order given.
    if (b < a && (m_operator == ZRK_RULE_OP_IN || m_operator == ZRK_RULE_OP_NI)) {
        int64_t t = a;
        a = b;
        b = t;
    }
    // An age of k days is the local day that began k midnights ago.
    WPQ_LocalDate today = WPQ_GetLocalDate(now);
    const auto dayStart = [&](int64_t k) {
        return WPQ_LocalDayStart(today.year, today.month, today.day - static_cast<int>(k));
    };
    WPQ_TimeWindow& w = m_window;
    w.negate = false;
    w.low = 0;
    w.high = UINT64_MAX;
    switch (m_operator) {
    case ZRK_RULE_OP_EQ:
    case ZRK_RULE_OP_NE:
        // For 1 day the window runs from yesterday's midnight to today's; for 0 it ends at
        // tomorrow's.
        w.low = dayStart(a);
        w.high = dayStart(a - 1);
        w.negate = m_operator == ZRK_RULE_OP_NE;
        break;
    case ZRK_RULE_OP_LT: w.low = dayStart(a - 1); break;
    case ZRK_RULE_OP_LE: w.low = dayStart(a); break;
    case ZRK_RULE_OP_GT: w.high = dayStart(a); break;
    case ZRK_RULE_OP_GE: w.high = dayStart(a - 1); break;
    case ZRK_RULE_OP_IN:
    case ZRK_RULE_OP_NI:
        w.low = dayStart(b);
        w.high = dayStart(a - 1);
        w.negate = m_operator == ZRK_RULE_OP_NI;
        break;
    }
    return 1;
}

int ZRK_SearchRuleAge::FormatValue(char* buffer, size_t size) const
{
    if (m_operator >= ZRK_RULE_OP_TODAY) return ZRK_StrnCpy(buffer, "", size);
    const char* unit = m_units <= ZRK_RULE_UNIT_YEARS ? kUnitNames[m_units] : "?";
    if (m_operator == ZRK_RULE_OP_IN || m_operator == ZRK_RULE_OP_NI)
        return ZRK_Format(buffer, size, "%" PRIu64 " - %" PRIu64 " %s Ago", m_number1, m_number2, unit);
    return ZRK_Format(buffer, size, "%" PRIu64 " %s Ago", m_number1, unit);
}

int ZRK_SearchRuleAge::Match(const WPQ_FileView& file, WPQ_MatchState&) const
{
    return m_window.Contains(WPQ_RuleFileTime(m_ruleType, file.accessTime, file.creationTime, file.modificationTime));
}
