#pragma once
// Display texts of sizes and durations for status lines and tables. Each
// writes into a caller buffer (usually 260 bytes), always NUL-terminated, and
// returns 1 when the whole text fit, 0 when it was cut or the buffer is null.
#include <cstdint>

// Bytes below 1024 as "%llu Bytes"; above, with two decimals in the largest
// binary unit that keeps the value at or above 1: "1.50 KB", "12.00 MB", up to "EB".
int ZRK_FormatSize(uint64_t bytes, char* buffer, uint32_t size);

// A duration in milliseconds as "HH:MM:SS" (hours grow past 99 as needed).
int ZRK_FormatTime(uint64_t milliseconds, char* buffer, uint32_t size);
