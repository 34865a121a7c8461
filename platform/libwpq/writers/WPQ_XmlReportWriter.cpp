/*
 * Writes the report as an XML tree built in a string, with element names taken from the model's
 * texts. The rows arrive as a flat list with depths, and the nesting of groups is rebuilt from
 * these by closing groups as the depth falls. Classes carry their files when a report asks for
 * them; each file passes through StepFile, which can cancel the export. Users follow the tree, and
 * the commit at the end gives the result.
 */
#include "writers/WPQ_XmlReportWriter.h"

#include "ZRK_Error.h"
#include "base/WPQ_Escape.h"
#include "report/ZRK_ClsReport.h"
#include "writers/WPQ_ReportOutput.h"

#include <cinttypes>
#include <cstdio>

namespace
{
// Only the value is escaped, so name has to be a valid XML name already.
void Attr(std::string& out, const char* name, const char* value)
{
    out += ' ';
    out += name;
    out += "=\"";
    WPQ_Escape::AppendXml(out, value);
    out += '"';
}

void Counts(std::string& out, uint32_t files, uint64_t space, double percent)
{
    // Apart from the percent text this takes at most 59 characters, with 10 digits for files and
    // 20 for space.
    char text[128];
    snprintf(text, sizeof text, " files=\"%u\" space=\"%" PRIu64 "\" percent=\"%s\"", files, space,
             WPQ_ReportModel::FormatPercent(percent).c_str());
    out += text;
}
// Joins the three parts unescaped. An empty close leaves the start tag open, so that attributes
// can follow.
void Element(std::string& out, const char* open, const char* name, const char* close)
{
    out += open;
    out += name;
    out += close;
}
} // namespace

int WPQ_XmlReportWriter::Write(const WPQ_ReportModel& model, const char* target, uint32_t* err)
{
    WPQ_ReportOutput file;
    if (!file.Open(target, err)) return 0;
    std::string out;
    out.reserve(1 << 20);
    const WPQ_ReportTexts& words = model.GetTexts();
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<";
    out += words.xmlRoot;
    out += " version=\"1\"";
    out += IsSummary() ? " kind=\"summary\">\n" : " kind=\"report\">\n";
    out += "<Info>\n";
    for (const auto& [label, value] : model.GetInfo()) {
        out += "  <Field";
        Attr(out, "name", label.c_str());
        out += '>';
        WPQ_Escape::AppendXml(out, value.c_str());
        out += "</Field>\n";
    }
    for (const std::string& input : model.GetInputs()) {
        out += "  <Input>";
        WPQ_Escape::AppendXml(out, input.c_str());
        out += "</Input>\n";
    }
    char text[160];
    snprintf(text, sizeof text, "  <Totals files=\"%u\" space=\"%" PRIu64 "\"/>\n", model.GetTotalFiles(),
             model.GetTotalSpace());
    out += text;
    out += "</Info>\n<Results>\n";
    const auto& rows = model.GetRows();
    // Depth of the innermost group still open, 0 for none.
    uint32_t depth = 0;
    bool withFiles = !IsSummary() && model.GetFilesPerClass();
    for (size_t i = 0; i < rows.size(); ++i) {
        const WPQ_ReportRow& row = rows[i];
        // A row closes the open groups at its own depth or deeper. After groups at depths 1 and 2,
        // a class at depth 3 closes nothing, a row at depth 2 closes one group and a row at depth
        // 1 closes both. One end tag is written per level, so group depths must start at 1 and not
        // skip a level.
        for (; depth >= row.depth && depth > 0; --depth)
            Element(out, "</", words.groupWord, ">\n");
        Element(out, "<", row.isGroup ? words.groupWord : words.classWord, "");
        Attr(out, "name", row.name);
        Counts(out, row.files, row.space, row.percent);
        if (row.isGroup) {
            out += ">\n";
            depth = row.depth;
            continue;
        }
        // A class without files to list becomes an empty element; otherwise its start tag is
        // closed here and its end tag follows the files.
        if (!withFiles || !model.HasFiles(row)) {
            out += "/>\n";
            continue;
        }
        out += ">\n";
        int ok = model.ForEachFile(row, [&](const tagWPQ_FILE_EX* e, const char* dir, const char* owner) {
            out += "<File";
            Attr(out, "name", e->fileName);
            Attr(out, "directory", dir);
            snprintf(text, sizeof text, " size=\"%" PRIu64 "\" attributes=\"%u\"", e->size, e->attributes);
            out += text;
            Attr(out, "created", WPQ_ReportModel::FormatTime(e->fileDate.creationTime).c_str());
            Attr(out, "modified", WPQ_ReportModel::FormatTime(e->fileDate.modificationTime).c_str());
            Attr(out, "accessed", WPQ_ReportModel::FormatTime(e->fileDate.lastAccessTime).c_str());
            Attr(out, "owner", owner);
            out += "/>\n";
            return StepFile(model, out, file);
        });
        if (!ok) return Canceled(err);
        Element(out, "</", words.classWord, ">\n");
    }
    // No later row closes the groups still open after the last one, so they are ended here, before
    // the results element.
    for (; depth > 0; --depth)
        Element(out, "</", words.groupWord, ">\n");
    out += "</Results>\n<Users>\n";
    for (const WPQ_ReportUser& user : model.GetUsers()) {
        out += "  <User";
        Attr(out, "name", user.name);
        Counts(out, user.files, user.space, user.percent);
        out += "/>\n";
    }
    out += "</Users>\n</";
    out += words.xmlRoot;
    out += ">\n";
    file.Write(out);
    return file.Commit(err);
}
