#include "ZRK_Time.h"

#include "ZRK_String.h"

#include <chrono>

uint64_t ZRK_UnixToAbsTime(int64_t seconds, int64_t nanoseconds)
{
    int64_t ticks = (seconds + static_cast<int64_t>(ZRK_UNIX_EPOCH_SECONDS)) * static_cast<int64_t>(ZRK_TICKS_PER_SECOND) +
                    nanoseconds / 100;
    return ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
}

uint64_t ZRK_TimespecToAbsTime(const struct timespec& ts)
{
    return ZRK_UnixToAbsTime(ts.tv_sec, ts.tv_nsec);
}

uint64_t ZRK_GetAbsTime()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ZRK_TimespecToAbsTime(ts);
}

int64_t ZRK_AbsTimeToUnix(uint64_t absTime)
{
    return static_cast<int64_t>(absTime / ZRK_TICKS_PER_SECOND) - static_cast<int64_t>(ZRK_UNIX_EPOCH_SECONDS);
}

struct timespec ZRK_AbsTimeToTimespec(uint64_t absTime)
{
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(ZRK_AbsTimeToUnix(absTime));
    ts.tv_nsec = static_cast<long>((absTime % ZRK_TICKS_PER_SECOND) * 100);
    return ts;
}

static int LocalParts(uint64_t absTime, struct tm* parts)
{
    time_t seconds = static_cast<time_t>(ZRK_AbsTimeToUnix(absTime));
    return localtime_r(&seconds, parts) != nullptr;
}

int ZRK_FormatLocalDate(uint64_t absTime, char* buffer, size_t size)
{
    struct tm t;
    if (!LocalParts(absTime, &t)) {
        ZRK_StrnCpy(buffer, "", size);
        return 0;
    }
    return ZRK_Format(buffer, size, "%.4d/%.2d/%.2d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

int ZRK_FormatLocalTime(uint64_t absTime, char* buffer, size_t size)
{
    struct tm t;
    if (!LocalParts(absTime, &t)) {
        ZRK_StrnCpy(buffer, "", size);
        return 0;
    }
    return ZRK_Format(buffer, size, "%.2d:%.2d:%.2d", t.tm_hour, t.tm_min, t.tm_sec);
}
