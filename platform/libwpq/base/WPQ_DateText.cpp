/*
 * Hands dates and times on to the platform's formatters and returns their result as it comes; both
 * date builders make the same call, so their texts agree.
 */
#include "base/WPQ_DateText.h"

#include "ZRK_Time.h"

int WPQ_BuildDateStringND(const tagZRK_DATE* date, uint32_t format, const char* separator, char* buffer, uint32_t size)
{
    return ZRK_FormatDateString(date, format, separator, buffer, size);
}

int WPQ_BuildDateString(const tagZRK_DATE* date, uint32_t format, const char* separator, char* buffer, uint32_t size)
{
    return ZRK_FormatDateString(date, format, separator, buffer, size);
}

int WPQ_BuildTimeString(const tagZRK_TIME* time, char* buffer, uint32_t size)
{
    return ZRK_FormatTimeString(time, buffer, size);
}
