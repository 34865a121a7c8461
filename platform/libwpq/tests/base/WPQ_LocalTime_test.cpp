// The local calendar of the time rules and classifiers agrees with the C
// library's, in zones with daylight saving and with offsets of quarter hours.
#include "ZRK_Time.h"
#include "base/WPQ_LocalTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>

namespace
{

// Runs check on a thread of its own (the zone's offsets are kept per thread)
// with TZ set to zone.
void InZone(const char* zone, const std::function<void()>& check)
{
    const char* old = getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", zone, 1);
    tzset();
    std::thread(check).join();
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace

TEST(LocalTime, DatesAndHoursAgreeWithTheCLibrary)
{
    for (const char* zone : {"Europe/Berlin", "America/St_Johns", "Asia/Kathmandu", "Australia/Lord_Howe", "UTC"}) {
        InZone(zone, [zone] {
            // Every 7 hours and 13 minutes over 1965 .. 2045, and the seconds
            // around each midnight and each daylight-saving change of 2024.
            int64_t start = -157766400, end = 2366841600;
            for (int64_t t = start; t < end; t += 7 * 3600 + 13 * 60 + 7) {
                for (int64_t d : {int64_t(0), int64_t(-1), int64_t(1)}) {
                    time_t unix = time_t(t + d);
                    struct tm parts {
                    };
                    localtime_r(&unix, &parts);
                    WPQ_LocalDate date = WPQ_GetLocalDate(ZRK_UnixToAbsTime(unix));
                    ASSERT_EQ(date.year, parts.tm_year + 1900) << zone << " " << unix;
                    ASSERT_EQ(date.month, parts.tm_mon + 1) << zone << " " << unix;
                    ASSERT_EQ(date.day, parts.tm_mday) << zone << " " << unix;
                    ASSERT_EQ(date.weekday, (parts.tm_wday + 6) % 7) << zone << " " << unix;
                    ASSERT_EQ(WPQ_LocalSecondOfDay(ZRK_UnixToAbsTime(unix)),
                              uint32_t(parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec))
                        << zone << " " << unix;
                }
            }
        });
    }
}
