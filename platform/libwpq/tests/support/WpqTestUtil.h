#pragma once
// Helpers shared by the libwpq tests.
#include "ZRK_ConfigObj.h"
#include "ZRK_Time.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

// Sets TZ for one test and restores the previous zone afterwards.
class ScopedTimeZone
{
  public:
    explicit ScopedTimeZone(const char* zone)
    {
        const char* old = getenv("TZ");
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    bool m_had = false;
    std::string m_old;
};

// Absolute time of a UTC calendar time.
inline uint64_t UtcAbs(int year, int month, int day, int hour, int minute, int second = 0)
{
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return ZRK_UnixToAbsTime(timegm(&t));
}

// Sends obj through the binary image the files and messages use and returns
// what comes back, so a round trip covers the typed fields too.
inline bool ThroughImage(const ZRK_ConfigObj& obj, ZRK_ConfigObj* back)
{
    std::vector<uint8_t> image;
    uint32_t err = 0;
    if (!obj.SaveToBuffer(image, &err)) return false;
    return back->LoadFromBuffer(image.data(), image.size(), &err) == 1;
}

// The scratch folder of the tests (VANDRA_HOME, else /tmp), made when missing.
inline std::string TestHome()
{
    const char* home = getenv("VANDRA_HOME");
    std::string dir = home && home[0] ? home : "/tmp";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}
