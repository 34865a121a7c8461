/*
 * Looks up the name and file filter of a report format by its numeric code, and fits a path to the
 * extension the report writer gives for a code.
 */
#include "base/WPQ_ReportFormats.h"

#include "writers/WPQ_ReportWriter.h"

#include <QFileInfo>

namespace WPQ_ReportFormats
{

// Each full report is followed by its summary. Codes do not match positions (the entry at index 1
// has code 11), so look entries up with Find.
const tagWPQ_REPORT_FORMAT kFileFormats[12] = {
    {0, "HTML Report", "HTML Files (*.html)"},    {11, "HTML Summary", "HTML Files (*.html)"},
    {6, "PDF Report", "PDF Files (*.pdf)"},       {10, "PDF Summary", "PDF Files (*.pdf)"},
    {15, "Excel Report", "Excel Files (*.xlsx)"}, {16, "Excel Summary", "Excel Files (*.xlsx)"},
    {1, "Text Report", "Text Files (*.txt)"},     {12, "Text Summary", "Text Files (*.txt)"},
    {2, "CSV Report", "CSV Files (*.csv)"},       {13, "CSV Summary", "CSV Files (*.csv)"},
    {5, "XML Report", "XML Files (*.xml)"},       {14, "XML Summary", "XML Files (*.xml)"},
};
const tagWPQ_REPORT_FORMAT kNative = {3, "Vandra Report File", "Vandra Reports (*.qzr)"};
const tagWPQ_REPORT_FORMAT kDatabase = {4, "Report Database (ODBC)", ""};

// The result points into the constant tables, so callers must not free it; an unlisted code such
// as 7 gives null.
const tagWPQ_REPORT_FORMAT* Find(uint32_t code)
{
    for (const tagWPQ_REPORT_FORMAT& f : kFileFormats)
        if (f.code == code) return &f;
    if (code == kNative.code) return &kNative;
    if (code == kDatabase.code) return &kDatabase;
    return nullptr;
}

QString WithExtension(const QString& path, uint32_t code)
{
    const char* ext = WPQ_ReportWriter::GetFileExtension(code);
    if (!*ext || path.isEmpty()) return path;
    QFileInfo info(path);
    // Only the last suffix goes: "may.old.txt" has 11 characters, and taking off 3 and the dot
    // leaves "may.old".
    QString base = info.completeSuffix().isEmpty() ? path : path.left(path.size() - info.suffix().size() - 1);
    return base + "." + ext;
}

} // namespace WPQ_ReportFormats
