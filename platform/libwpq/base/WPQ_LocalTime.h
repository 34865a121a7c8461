#pragma once
// Calendar arithmetic in local time for the time rules: the start of a local
// day, week, month or year as an absolute time (100-ns ticks since 1601 UTC),
// and the local time of day of an absolute time. Daylight-saving changes are
// taken from the system's time zone. The local date and the time of day are
// cheap on runs of nearby times (the offset is kept per thread for each
// quarter hour of UTC), so many threads may ask for every file of a report.
#include <cstdint>

struct WPQ_LocalDate {
    int year;
    int month;   // 1 .. 12
    int day;     // 1 .. 31
    int weekday; // 0 Monday .. 6 Sunday
};

// The local calendar date of an absolute time.
WPQ_LocalDate WPQ_GetLocalDate(uint64_t absTime);
// The absolute time of local midnight at the start of year/month/day; month
// and day outside their ranges roll over (day 0 is the last day of the
// previous month, month 13 January of the next year).
uint64_t WPQ_LocalDayStart(int year, int month, int day);
// Seconds since local midnight (0 .. 86399) of an absolute time.
uint32_t WPQ_LocalSecondOfDay(uint64_t absTime);
