#include "ZRK_Format.h"

#include "ZRK_String.h"

#include <cinttypes>

int ZRK_FormatSize(uint64_t bytes, char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return 0;
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1024) return ZRK_Format(buffer, size, "%" PRIu64 " Bytes", bytes);
    double value = static_cast<double>(bytes) / 1024.0;
    unsigned unit = 0;
    while (value >= 1024.0 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
        value /= 1024.0;
        ++unit;
    }
    return ZRK_Format(buffer, size, "%.2f %s", value, kUnits[unit]);
}

int ZRK_FormatTime(uint64_t milliseconds, char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return 0;
    uint64_t seconds = milliseconds / 1000;
    return ZRK_Format(buffer, size, "%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64, seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
}
