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

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (month
// 1 .. 12), and back, after Howard Hinnant's days_from_civil: date arithmetic
// that no clock change can disturb. Inline: report writers convert the
// times of every file.
inline int64_t WPQ_DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}
inline void WPQ_CivilFromDays(int64_t days, int64_t* year, int64_t* month, int64_t* day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    *day = dayOfYear - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = yearOfEra + era * 400 + (*month <= 2);
}
