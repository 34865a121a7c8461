#include "base/WPQ_LocalTime.h"

#include "ZRK_Time.h"

#include <ctime>

namespace
{
// Zones change their offset only on quarter-hour boundaries, so one offset
// holds for a whole quarter hour of UTC.
constexpr int64_t kBlockSeconds = 900;
struct OffsetCache {
    int64_t block = INT64_MIN;
    int64_t offset = 0;
};
thread_local OffsetCache t_offset;

int64_t FloorDiv(int64_t value, int64_t divisor)
{
    return value >= 0 ? value / divisor : (value - divisor + 1) / divisor;
}

// Seconds since 1970 in local time. localtime_r is asked once per quarter
// hour of a thread: it takes the time zone's lock, which many classifying
// threads would otherwise wait on for every file.
int64_t LocalSeconds(uint64_t absTime)
{
    int64_t unixSeconds = ZRK_AbsTimeToUnix(absTime);
    int64_t block = FloorDiv(unixSeconds, kBlockSeconds);
    if (block != t_offset.block) {
        time_t t = static_cast<time_t>(unixSeconds);
        struct tm parts {
        };
        localtime_r(&t, &parts);
        t_offset.block = block;
        t_offset.offset = parts.tm_gmtoff;
    }
    return unixSeconds + t_offset.offset;
}

// The civil date of a day number since 1970-01-01 (proleptic Gregorian).
WPQ_LocalDate CivilDate(int64_t days)
{
    int64_t year = 0, month = 0, day = 0;
    WPQ_CivilFromDays(days, &year, &month, &day);
    // 1970-01-01 was a Thursday (3 with Monday as 0).
    int weekday = int((days + 3) % 7);
    if (weekday < 0) weekday += 7;
    return {int(year), int(month), int(day), weekday};
}
} // namespace

WPQ_LocalDate WPQ_GetLocalDate(uint64_t absTime)
{
    return CivilDate(FloorDiv(LocalSeconds(absTime), 86400));
}

uint64_t WPQ_LocalDayStart(int year, int month, int day)
{
    struct tm parts {
    };
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_isdst = -1;
    time_t t = mktime(&parts);
    return ZRK_UnixToAbsTime(static_cast<int64_t>(t));
}

uint32_t WPQ_LocalSecondOfDay(uint64_t absTime)
{
    int64_t second = LocalSeconds(absTime) % 86400;
    if (second < 0) second += 86400;
    return static_cast<uint32_t>(second);
}
