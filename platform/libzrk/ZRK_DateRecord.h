#pragma once
// A calendar date and a time of day as the date arithmetic, the report
// database, the periodic jobs and the display texts read them: year, month
// (1..12), day (1..31), then the day of the week (0 Sunday); hour, minute,
// second. ZRK_ConvertAbsTime (ZRK_Time.h) fills both from an absolute time.
#include <cstdint>

struct tagZRK_DATE {
    uint16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t dayOfWeek;
};

struct tagZRK_TIME {
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
};
