#pragma once
// Time in the system's one unit: 100-ns ticks since 1601-01-01 UTC ("absolute
// time"). Every conversion to and from Unix time goes through this file.
#include <cstddef>
#include <cstdint>
#include <ctime>

constexpr uint64_t ZRK_TICKS_PER_SECOND = 10000000ULL;
constexpr uint64_t ZRK_UNIX_EPOCH_SECONDS = 11644473600ULL; // 1601-01-01 .. 1970-01-01

uint64_t ZRK_GetAbsTime();
uint64_t ZRK_UnixToAbsTime(int64_t seconds, int64_t nanoseconds = 0);
uint64_t ZRK_TimespecToAbsTime(const struct timespec& ts);
// Seconds since 1970 of an absolute time (negative for times before 1970).
int64_t ZRK_AbsTimeToUnix(uint64_t absTime);
struct timespec ZRK_AbsTimeToTimespec(uint64_t absTime);

// Local date "YYYY/MM/DD" and time "HH:MM:SS" of an absolute time.
int ZRK_FormatLocalDate(uint64_t absTime, char* buffer, size_t size);
int ZRK_FormatLocalTime(uint64_t absTime, char* buffer, size_t size);
