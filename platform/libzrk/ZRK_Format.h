#pragma once
// Display texts of sizes and durations for status lines and tables. Each
// writes into a caller buffer (usually 260 bytes), always NUL-terminated, and
// returns 1 when the whole text fit, 0 when it was cut or the buffer is null.
#include <cstdint>

// Bytes below 1024 as "%llu Bytes"; above, with two decimals in the largest
// binary unit that keeps the value at or above 1: "1.50 KB", "12.00 MB", up to "EB".
int ZRK_FormatSize(uint64_t bytes, char* buffer, uint32_t size);

// A duration in milliseconds as "HH:MM:SS.mmm" (hours grow past 99 as
// needed): the milliseconds stay, since most runs take less than a second.
int ZRK_FormatTime(uint64_t milliseconds, char* buffer, uint32_t size);
// A processing rate as "%.0f Files/Sec": "130316 Files/Sec".
int ZRK_FormatFileRate(double filesPerSecond, char* buffer, uint32_t size);

// A percentage with two decimals: "12.34 %".
int ZRK_FormatPercent(double percent, char* buffer, uint32_t size);
// A count with thousands grouped by commas: "1,234,567".
int ZRK_FormatCount(uint64_t count, char* buffer, uint32_t size);
// A file count with its unit word: "1 File", "0 Files", "1,234 Files".
int ZRK_FormatFileCount(uint64_t count, char* buffer, uint32_t size);

// Shortens text to at most maxLength bytes for titles and table cells by
// keeping its beginning and end around "...": "/home/ann/Pro...ts/report.pdf".
// A UTF-8 character is never split. A text that fits is copied as it is.
// Returns 1 when the result fit buffer.
int ZRK_BuildShortName(const char* text, uint32_t maxLength, char* buffer, uint32_t size);

// A version text "major.minor.patch" (one to three numbers below 1000) as one
// comparable number: major * 1000000 + minor * 1000 + patch ("11.9.16" ->
// 11009016). 0 for any other text.
uint32_t ZRK_GetAbsVersion(const char* version);
