#pragma once
// Time in the system's one unit: 100-ns ticks since 1601-01-01 UTC ("absolute
// time"). Every conversion to and from Unix time goes through this file.
#include "ZRK_DateRecord.h"

#include <chrono>

#include <cstddef>
#include <cstdint>
#include <ctime>

constexpr uint64_t ZRK_TICKS_PER_SECOND = 10000000ULL;
constexpr uint64_t ZRK_UNIX_EPOCH_SECONDS = 11644473600ULL; // 1601-01-01 .. 1970-01-01

uint64_t ZRK_GetAbsTime();

// Milliseconds on the clock that only moves forward, from an unspecified
// start: the one clock of every time-out, deadline, pace and rate, which a
// change of the wall clock (NTP, an administrator) never stretches or cuts.
// Absolute times (ZRK_GetAbsTime) are for what is shown or stored.
uint64_t ZRK_MonotonicMs();
// The moment ms milliseconds from now on that clock, for the wait_until of a
// condition variable.
using ZRK_MonotonicTime = std::chrono::steady_clock::time_point;
ZRK_MonotonicTime ZRK_MonotonicAfter(uint32_t ms);
uint64_t ZRK_UnixToAbsTime(int64_t seconds, int64_t nanoseconds = 0);
uint64_t ZRK_TimespecToAbsTime(const struct timespec& ts);
// Seconds since 1970 of an absolute time (negative for times before 1970).
int64_t ZRK_AbsTimeToUnix(uint64_t absTime);
struct timespec ZRK_AbsTimeToTimespec(uint64_t absTime);

// Local date "YYYY/MM/DD" and time "HH:MM:SS" of an absolute time.
int ZRK_FormatLocalDate(uint64_t absTime, char* buffer, size_t size);
int ZRK_FormatLocalTime(uint64_t absTime, char* buffer, size_t size);

// The local calendar date and time of day of an absolute time (either out
// pointer may be null). 0 when the time cannot be converted.
int ZRK_ConvertAbsTime(uint64_t absTime, tagZRK_DATE* date, tagZRK_TIME* time);
// Today's local date and the local time now. 0 when the clock cannot be read.
int ZRK_GetCurrentDate(tagZRK_DATE* date);
int ZRK_GetCurrentTime(tagZRK_TIME* time);

// Date texts are written year first, month and day with two digits, joined by
// separator ("2024/05/07" with "/"): that order sorts as text and reads the
// same in every locale. format names the callers' date kinds (0 and 3 today);
// every value gives the same year-first text. Returns 1 when it fit.
int ZRK_FormatDateString(const tagZRK_DATE* date, uint32_t format, const char* separator, char* buffer, uint32_t size);
// "HH:MM:SS".
int ZRK_FormatTimeString(const tagZRK_TIME* time, char* buffer, uint32_t size);
// Today's local date "YYYY/MM/DD" and the local time now "HH:MM:SS".
int ZRK_GetDateString(char* buffer, uint32_t size);
int ZRK_GetTimeString(char* buffer, uint32_t size);
// Today's local date joined by separator: "2024-05-07" with "-".
int ZRK_GetDateStringEx(char* buffer, uint32_t size, const char* separator);
// Now as the date joined by dateSeparator, a blank, and the time joined by
// timeSeparator: "2024-05-07 10:30:00" with "-" and ":", "2024-05-07 103000"
// with "-" and "" (the form proposed file names use).
int ZRK_GetDateTimeStringEx(char* buffer, uint32_t size, const char* dateSeparator, const char* timeSeparator);
// An absolute time as local "YYYY/MM/DD HH:MM:SS"; 0 (the time unknown) gives
// an empty text.
int ZRK_FormatAbsTime(uint64_t absTime, char* buffer, uint32_t size);
