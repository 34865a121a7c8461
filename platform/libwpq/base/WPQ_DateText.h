#pragma once
// Date and time texts of report records and exports. They are the platform's
// texts (ZRK_FormatDateString, ZRK_FormatTimeString): year first, two-digit
// month and day joined by separator, and "HH:MM:SS".
#include "ZRK_DateRecord.h"

#include <cstdint>

// The date without the name of the day; format names the caller's date kind
// and, as in the platform function, every value gives the same text.
int WPQ_BuildDateStringND(const tagZRK_DATE* date, uint32_t format, const char* separator, char* buffer, uint32_t size);
int WPQ_BuildDateString(const tagZRK_DATE* date, uint32_t format, const char* separator, char* buffer, uint32_t size);
int WPQ_BuildTimeString(const tagZRK_TIME* time, char* buffer, uint32_t size);
