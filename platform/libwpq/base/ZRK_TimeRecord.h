#pragma once
// A time of day as the job schedule and the report database read it.
#include <cstdint>

struct tagZRK_TIME {
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
};
