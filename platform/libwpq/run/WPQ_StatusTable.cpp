/*
 * Turns the rows and values of a running operation into display text, looked up by row index.
 * Labels and icons come from constant tables, while current values come from an array the caller
 * passes in. Each lookup checks the index against the given count, which therefore must not exceed
 * the real length of the array.
 */
#include "run/WPQ_StatusTable.h"

#include "ZRK_Format.h"
#include "ZRK_String.h"

#include <cstdlib>
#include <cstring>

int WPQ_SetStatusNA(char* value)
{
    // value must have room for WPQ_STATUS_TEXT_SIZE bytes, since no size is passed in; null is
    // skipped.
    if (value) ZRK_StrnCpy(value, "NA", WPQ_STATUS_TEXT_SIZE);
    return 0;
}

int WPQ_GetStatusInfo(const tagWPQ_STATUS_ROW* rows, uint32_t count, uint32_t index, char* name, char* value)
{
    if (index >= count) {
        WPQ_SetStatusNA(name);
        return WPQ_SetStatusNA(value);
    }
    // Either buffer may be null, so a caller can ask for the label alone.
    if (name) ZRK_StrnCpy(name, rows[index].label, WPQ_STATUS_TEXT_SIZE);
    if (value) ZRK_StrnCpy(value, "0", WPQ_STATUS_TEXT_SIZE);
    return 1;
}

int WPQ_GetStatusValue(const tagWPQ_STATUS_VALUE* values, uint32_t count, uint32_t index, char* value)
{
    if (!value) return 0;
    if (index >= count) return WPQ_SetStatusNA(value);
    const tagWPQ_STATUS_VALUE& v = values[index];
    // The format picks the member that is read: number for counts, sizes and times, rate for the
    // two speeds. A rate of 2.5 as kMBPerSec gives "2.50 MB/Sec".
    switch (v.format) {
    case WPQ_StatusFormat::kCount:
        ZRK_Format(value, WPQ_STATUS_TEXT_SIZE, "%lu", static_cast<unsigned long>(v.number));
        break;
    case WPQ_StatusFormat::kSize: ZRK_FormatSize(v.number, value, WPQ_STATUS_TEXT_SIZE); break;
    case WPQ_StatusFormat::kTime: ZRK_FormatTime(v.number, value, WPQ_STATUS_TEXT_SIZE); break;
    case WPQ_StatusFormat::kFilesPerSec: ZRK_FormatFileRate(v.rate, value, WPQ_STATUS_TEXT_SIZE); break;
    case WPQ_StatusFormat::kMBPerSec: ZRK_Format(value, WPQ_STATUS_TEXT_SIZE, "%.2f MB/Sec", v.rate); break;
    }
    return 1;
}

const char* WPQ_GetStatusIcon(const tagWPQ_STATUS_ROW* rows, uint32_t count, uint32_t index)
{
    return index < count ? rows[index].icon : "ask_16px.png";
}

// The position of a row is its index, so values passed to WPQ_GetStatusValue for this table have
// to be in the same order.
const tagWPQ_STATUS_ROW WPQ_FILE_OP_ROWS[6] = {
    {"Total Dirs", "folder_16px.png"}, {"Total Files", "file_attr_16px.png"},   {"Total Space", "hard_disk_16px.png"},
    {"Process Time", "time_16px.png"}, {"Performance", "performance_16px.png"}, {"Errors", "file_action_16px.png"},
};

const tagWPQ_STATUS_ROW WPQ_SCAN_ROWS[9] = {
    {"Processed Dirs", "folder_16px.png"},     {"Processed Files", "file_attr_16px.png"},
    {"Processed Space", "hard_disk_16px.png"}, {"Process Time", "time_16px.png"},
    {"Performance", "performance_16px.png"},   {"Excluded Dirs", "lock_center_16px.png"},
    {"Excluded Files", "file_attr_16px.png"},  {"Excluded Space", "hard_disk_16px.png"},
    {"Errors", "file_action_16px.png"},
};

int WPQ_FormatRunMeasure(const char* name, const char* value, char* text, uint32_t size)
{
    if (!name || !value) return 0;
    // The value arrives as decimal text: "90000" is read as 90000 ms before it is formatted. Text
    // that does not start with a number reads as 0.
    if (strcmp(name, "ProcessTime") == 0) return ZRK_FormatTime(strtoull(value, nullptr, 10), text, size) ? 1 : 0;
    if (strcmp(name, "FilesPerSec") == 0) return ZRK_FormatFileRate(strtod(value, nullptr), text, size) ? 1 : 0;
    return 0;
}
