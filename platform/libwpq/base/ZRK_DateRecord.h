#pragma once
// A calendar date as the engine's date arithmetic and the report database
// read it: year, month, day, then the day of the week (0 Sunday).
#include <cstdint>

struct tagZRK_DATE {
    uint16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t dayOfWeek;
};
