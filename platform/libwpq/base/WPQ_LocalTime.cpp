#include "base/WPQ_LocalTime.h"

#include "ZRK_Time.h"

#include <ctime>

WPQ_LocalDate WPQ_GetLocalDate(uint64_t absTime)
{
    time_t t = static_cast<time_t>(ZRK_AbsTimeToUnix(absTime));
    struct tm parts {
    };
    localtime_r(&t, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, (parts.tm_wday + 6) % 7};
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
} // namespace

uint32_t WPQ_LocalSecondOfDay(uint64_t absTime)
{
    int64_t unixSeconds = ZRK_AbsTimeToUnix(absTime);
    int64_t block = unixSeconds >= 0 ? unixSeconds / kBlockSeconds : (unixSeconds - kBlockSeconds + 1) / kBlockSeconds;
    if (block != t_offset.block) {
        time_t t = static_cast<time_t>(unixSeconds);
        struct tm parts {
        };
        localtime_r(&t, &parts);
        t_offset.block = block;
        t_offset.offset = parts.tm_gmtoff;
    }
    int64_t local = unixSeconds + t_offset.offset;
    int64_t second = local % 86400;
    if (second < 0) second += 86400;
    return static_cast<uint32_t>(second);
}
