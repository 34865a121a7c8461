#pragma once
// The row tables that process dialogs show for a running operation: one
// place for the "NA" rule beyond a table and for the 260-byte value texts.
#include <cstdint>

struct tagWPQ_STATUS_ROW {
    const char* label;
    const char* icon;
};

enum : uint32_t { WPQ_STATUS_TEXT_SIZE = 260 };

// Writes the row's label and "0" (1), or "NA" into both beyond the table (0).
int WPQ_GetStatusInfo(const tagWPQ_STATUS_ROW* rows, uint32_t count, uint32_t index, char* name, char* value);
// The row's icon, or "ask_16px.png" beyond the table.
const char* WPQ_GetStatusIcon(const tagWPQ_STATUS_ROW* rows, uint32_t count, uint32_t index);
// Writes "NA" and returns 0: the value of a row beyond the table.
int WPQ_SetStatusNA(char* value);

// One row's current value as the tables show it: a count ("%lu"), a size
// (ZRK_FormatSize), a time (ZRK_FormatTime), files per second ("%.0f
// Files/Sec") or megabytes per second ("%.2f MB/Sec", of rate).
enum class WPQ_StatusFormat : uint8_t { kCount, kSize, kTime, kFilesPerSec, kMBPerSec };
struct tagWPQ_STATUS_VALUE {
    WPQ_StatusFormat format;
    uint64_t number; // counts, bytes, milliseconds
    double rate;     // the two rates
};
// Writes the value of row index of a manager's values into value (260
// bytes) and returns 1; "NA" and 0 beyond them (or 0 without a buffer).
int WPQ_GetStatusValue(const tagWPQ_STATUS_VALUE* values, uint32_t count, uint32_t index, char* value);

// The six rows of the copy and delete managers.
extern const tagWPQ_STATUS_ROW WPQ_FILE_OP_ROWS[6];
enum : uint32_t { WPQ_FILE_OP_ROW_COUNT = 6 };

// The nine rows of a scan (classification and disk-space analysis):
// processed dirs, files and space, process time, performance, excluded dirs,
// files and space, errors.
extern const tagWPQ_STATUS_ROW WPQ_SCAN_ROWS[9];
enum : uint32_t { WPQ_SCAN_ROW_COUNT = 9 };

// The measurements of a run in its results object, "ProcessTime" (in
// milliseconds) and "FilesPerSec", as every output shows them: the time text
// of ZRK_FormatTime and the rate of ZRK_FormatFileRate. 1 with the text when
// name is one of them; 0, text untouched, for any other field.
int WPQ_FormatRunMeasure(const char* name, const char* value, char* text, uint32_t size);
