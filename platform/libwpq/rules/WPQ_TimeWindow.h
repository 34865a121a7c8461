#pragma once
// A compiled time condition of the age and date rules: a half-open interval
// [low, high) of absolute times, optionally negated. Building it does the
// calendar work once; testing a file time is two comparisons.
#include <cstdint>

struct WPQ_TimeWindow {
    uint64_t low = 0;
    uint64_t high = UINT64_MAX;
    bool negate = false;

    bool Contains(uint64_t t) const { return (t >= low && t < high) != negate; }

    // The calendar operators (Today, This Week, This Month, This Year, In
    // Future) relative to now; 0 for any other operator.
    int SetCalendar(uint32_t op, uint64_t now);
};

// Which time of the file a time rule reads, by rule kind.
uint64_t WPQ_RuleFileTime(uint32_t ruleType, uint64_t accessTime, uint64_t creationTime, uint64_t modificationTime);
uint32_t WPQ_RuleFileTimeFlag(uint32_t ruleType);
