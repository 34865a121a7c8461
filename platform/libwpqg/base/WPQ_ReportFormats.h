#pragma once
// The report formats the save dialogs offer, in the order shown: the one
// table of their names, codes and file filters for the GUI.
#include <QString>

#include <cstdint>

struct tagWPQ_REPORT_FORMAT {
    uint32_t code;      // report format code (0 HTML report ... 16 Excel summary)
    const char* name;   // "HTML Report"
    const char* filter; // "HTML Files (*.html)"
};

namespace WPQ_ReportFormats
{
// The writers' formats: reports and summaries in HTML, PDF, Excel, text,
// CSV and XML.
extern const tagWPQ_REPORT_FORMAT kFileFormats[12];
extern const tagWPQ_REPORT_FORMAT kNative;   // 3, the native report file
extern const tagWPQ_REPORT_FORMAT kDatabase; // 4, the report database
// The entry of a code, or null.
const tagWPQ_REPORT_FORMAT* Find(uint32_t code);
// path with its extension made that of the format (added or replaced).
QString WithExtension(const QString& path, uint32_t code);
} // namespace WPQ_ReportFormats
