/*
 * Converts between Unix time, 100-ns ticks since 1601, local calendar records and text, and reads
 * the wall and steady clocks. Conversions from ticks pass through ZRK_AbsTimeToUnix; the local
 * ones then go through LocalParts, which applies the time zone. The formatters write into the
 * caller's buffer and leave an empty text when there is no time to show.
 */
#include "ZRK_Time.h"

#include "ZRK_String.h"

#include <chrono>

// Shifts the seconds to the 1601 epoch before scaling them to ticks; nanoseconds below a whole
// tick are dropped. Example: 1 s and 250 ns give 11644473601 * 10000000 + 2 = 116444736010000002.
uint64_t ZRK_UnixToAbsTime(int64_t seconds, int64_t nanoseconds)
{
    int64_t ticks =
        (seconds + static_cast<int64_t>(ZRK_UNIX_EPOCH_SECONDS)) * static_cast<int64_t>(ZRK_TICKS_PER_SECOND) +
        nanoseconds / 100;
    // A time before 1601 becomes 0, the value ZRK_FormatAbsTime shows as an empty text.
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

uint64_t ZRK_MonotonicMs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A wait loop computes this once and reuses it after each wake-up; calling it again would start
// the full ms anew.
ZRK_MonotonicTime ZRK_MonotonicAfter(uint32_t ms)
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

int64_t ZRK_AbsTimeToUnix(uint64_t absTime)
{
    // Both operands are made signed before the subtraction, so ticks before 1970 give negative
    // seconds: 0 gives -11644473600. The division drops the part of a second.
    return static_cast<int64_t>(absTime / ZRK_TICKS_PER_SECOND) - static_cast<int64_t>(ZRK_UNIX_EPOCH_SECONDS);
}

struct timespec ZRK_AbsTimeToTimespec(uint64_t absTime)
{
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(ZRK_AbsTimeToUnix(absTime));
    // The remainder counts forward from the whole second even before 1970, so tv_nsec stays within
    // 0 to 999999900. For 116444736010000002 ticks the result is 1 s and 200 ns.
    ts.tv_nsec = static_cast<long>((absTime % ZRK_TICKS_PER_SECOND) * 100);
    return ts;
}

// Uses localtime_r, which fills the caller's struct, so threads formatting at once share no static
// result. Gives 0 when the year does not fit struct tm.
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
    // tm_year counts from 1900 and tm_mon from 0: 124 and 4 print as 2024/05.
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

int ZRK_ConvertAbsTime(uint64_t absTime, tagZRK_DATE* date, tagZRK_TIME* time)
{
    struct tm t;
    if (!LocalParts(absTime, &t)) return 0;
    if (date) {
        date->year = static_cast<uint16_t>(t.tm_year + 1900);
        date->month = static_cast<uint16_t>(t.tm_mon + 1);
        date->day = static_cast<uint16_t>(t.tm_mday);
        // Counted from Sunday as 0 to Saturday as 6.
        date->dayOfWeek = static_cast<uint16_t>(t.tm_wday);
    }
    if (time) {
        time->hour = static_cast<uint16_t>(t.tm_hour);
        time->minute = static_cast<uint16_t>(t.tm_min);
        time->second = static_cast<uint16_t>(t.tm_sec);
    }
    return 1;
}

int ZRK_GetCurrentDate(tagZRK_DATE* date)
{
    return ZRK_ConvertAbsTime(ZRK_GetAbsTime(), date, nullptr);
}

int ZRK_GetCurrentTime(tagZRK_TIME* time)
{
    return ZRK_ConvertAbsTime(ZRK_GetAbsTime(), nullptr, time);
}

int ZRK_FormatDateString(const tagZRK_DATE* date, uint32_t format, const char* separator, char* buffer, uint32_t size)
{
    (void)format;
    // The comma operator discards ZRK_StrnCpy's result: the buffer is emptied, and the caller gets
    // 0.
    if (!date) return ZRK_StrnCpy(buffer, "", size), 0;
    // A null separator counts as an empty one, so the digits run together: 20240507.
    const char* sep = separator ? separator : "";
    return ZRK_Format(buffer, size, "%.4u%s%.2u%s%.2u", unsigned(date->year), sep, unsigned(date->month), sep,
                      unsigned(date->day));
}

int ZRK_FormatTimeString(const tagZRK_TIME* time, char* buffer, uint32_t size)
{
    if (!time) return ZRK_StrnCpy(buffer, "", size), 0;
    return ZRK_Format(buffer, size, "%.2u:%.2u:%.2u", unsigned(time->hour), unsigned(time->minute),
                      unsigned(time->second));
}

int ZRK_GetDateString(char* buffer, uint32_t size)
{
    return ZRK_FormatLocalDate(ZRK_GetAbsTime(), buffer, size);
}

int ZRK_GetTimeString(char* buffer, uint32_t size)
{
    return ZRK_FormatLocalTime(ZRK_GetAbsTime(), buffer, size);
}

int ZRK_GetDateStringEx(char* buffer, uint32_t size, const char* separator)
{
    tagZRK_DATE date;
    if (!ZRK_GetCurrentDate(&date)) return ZRK_StrnCpy(buffer, "", size), 0;
    return ZRK_FormatDateString(&date, 0, separator, buffer, size);
}

int ZRK_GetDateTimeStringEx(char* buffer, uint32_t size, const char* dateSeparator, const char* timeSeparator)
{
    tagZRK_DATE date;
    tagZRK_TIME time;
    // Date and time come from one clock reading; two readings around midnight could pair the old
    // day with the new day's time.
    if (!ZRK_ConvertAbsTime(ZRK_GetAbsTime(), &date, &time)) return ZRK_StrnCpy(buffer, "", size), 0;
    const char* ts = timeSeparator ? timeSeparator : "";
    char day[ZRK_DATE_SIZE];
    ZRK_FormatDateString(&date, 0, dateSeparator, day, sizeof day);
    return ZRK_Format(buffer, size, "%s %.2u%s%.2u%s%.2u", day, unsigned(time.hour), ts, unsigned(time.minute), ts,
                      unsigned(time.second));
}

int ZRK_FormatAbsTime(uint64_t absTime, char* buffer, uint32_t size)
{
    // An unknown time is not treated as a failure: ZRK_StrnCpy's own result is returned here,
    // whereas a failed conversion below returns 0.
    if (absTime == 0) return ZRK_StrnCpy(buffer, "", size);
    char day[ZRK_DATE_SIZE];
    char clock[ZRK_DATE_SIZE];
    if (!ZRK_FormatLocalDate(absTime, day, sizeof day) || !ZRK_FormatLocalTime(absTime, clock, sizeof clock))
        return ZRK_StrnCpy(buffer, "", size), 0;
    return ZRK_Format(buffer, size, "%s %s", day, clock);
}
