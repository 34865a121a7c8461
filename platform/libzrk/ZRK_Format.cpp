/*
 * Turns numbers into short display texts, shortens long texts around "...", and packs a version
 * text into a comparable number. The functions keep no state; the text writers finish in
 * ZRK_Format or ZRK_StrnCpy, whose result they return.
 */
#include "ZRK_Format.h"

#include "ZRK_String.h"

#include <cinttypes>
#include <cstring>
#include <string>

int ZRK_FormatSize(uint64_t bytes, char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return 0;
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1024) return ZRK_Format(buffer, size, "%" PRIu64 " Bytes", bytes);
    double value = static_cast<double>(bytes) / 1024.0;
    unsigned unit = 0;
    // The bound stops at the last unit, so the largest 64-bit size shows as "16.00 EB" instead of
    // reading past kUnits.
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
    // Only the hours lack a modulo, so they grow freely: 3723004 ms gives "01:02:03.004".
    return ZRK_Format(buffer, size, "%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%03" PRIu64, seconds / 3600,
                      seconds / 60 % 60, seconds % 60, milliseconds % 1000);
}

int ZRK_FormatFileRate(double filesPerSecond, char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return 0;
    return ZRK_Format(buffer, size, "%.0f Files/Sec", filesPerSecond);
}

int ZRK_FormatPercent(double percent, char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return 0;
    return ZRK_Format(buffer, size, "%.2f %%", percent);
}

int ZRK_FormatCount(uint64_t count, char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return 0;
    char digits[32];
    int n = snprintf(digits, sizeof digits, "%" PRIu64, count);
    std::string grouped;
    for (int i = 0; i < n; ++i) {
        // A comma goes where the digits still to come are a multiple of three: for 1234567 that is
        // before the 2 and the 5.
        if (i > 0 && (n - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return ZRK_StrnCpy(buffer, grouped.c_str(), size);
}

int ZRK_FormatFileCount(uint64_t count, char* buffer, uint32_t size)
{
    // The longest count has 20 digits and 6 commas, so 32 bytes hold it.
    char number[32];
    ZRK_FormatCount(count, number, sizeof number);
    return ZRK_Format(buffer, size, "%s %s", number, count == 1 ? "File" : "Files");
}

namespace
{

// Moves back from index to the start of the UTF-8 character holding it.
size_t CharStart(const char* text, size_t index)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so stepping back over them finds its
    // first byte.
    while (index > 0 && (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80)
        --index;
    return index;
}

} // namespace

int ZRK_BuildShortName(const char* text, uint32_t maxLength, char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return 0;
    const char* src = text ? text : "";
    size_t length = strlen(src);
    if (length <= maxLength) return ZRK_StrnCpy(buffer, src, size);
    static const char kDots[] = "...";
    // sizeof counts the NUL, so this covers limits up to 4.
    if (maxLength <= sizeof kDots) { // no room for both ends: the beginning alone
        std::string head(src, CharStart(src, maxLength));
        return ZRK_StrnCpy(buffer, head.c_str(), size);
    }
    size_t keep = maxLength - (sizeof kDots - 1);
    // The head gets the odd byte: with maxLength 10, keep is 7, the head 4 and the tail 3, so
    // "abcdefghijklmnop" becomes "abcd...nop".
    size_t headEnd = CharStart(src, (keep + 1) / 2);
    size_t tailStart = length - keep / 2;
    // The head moved back to a character start and the tail moves forward to one, so the result
    // can only shrink below maxLength.
    while (tailStart < length && (static_cast<unsigned char>(src[tailStart]) & 0xC0) == 0x80)
        ++tailStart;
    std::string out(src, headEnd);
    out += kDots;
    out.append(src + tailStart);
    return ZRK_StrnCpy(buffer, out.c_str(), size);
}

uint32_t ZRK_GetAbsVersion(const char* version)
{
    if (!version || !*version) return 0;
    uint32_t parts[3] = {0, 0, 0};
    int n = 0;
    const char* p = version;
    while (n < 3) {
        if (*p < '0' || *p > '9') return 0;
        uint32_t v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + static_cast<uint32_t>(*p - '0');
            // Checked after every digit, so v cannot overflow however long the number is.
            if (v >= 1000) return 0;
            ++p;
        }
        parts[n++] = v;
        if (*p == '\0') break;
        if (*p != '.') return 0;
        ++p;
    }
    if (*p != '\0') return 0;
    // Parts below 1000 cannot spill into each other, and the largest value, 999999999, fits 32
    // bits. Absent parts count as 0: "11.9" gives 11009000.
    return parts[0] * 1000000u + parts[1] * 1000u + parts[2];
}
