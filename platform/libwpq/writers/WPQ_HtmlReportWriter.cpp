/*
 * Builds one HTML page from a report model in a string buffer and passes it to a WPQ_ReportOutput.
 * The page runs from the info table through the groups and classes to the files of each class and
 * the owners. Small helpers append the table cells: Cell escapes its text, while the number, time
 * and bar helpers write generated text directly. During the long file lists StepFile gets the
 * buffer after each row, and the rest is taken just before the commit.
 */
#include "writers/WPQ_HtmlReportWriter.h"

#include "ZRK_Error.h"
#include "base/WPQ_Escape.h"
#include "writers/WPQ_ReportOutput.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace
{
// The class names are shared with the code below: n for right-aligned cells, g for group rows, bar
// for the percentage bars and info for the first table. Rename them in both places.
const char* const kStyle = "body{font-family:Arial,Helvetica,sans-serif;font-size:10pt;margin:16px;color:#222}"
                           "h1{font-size:16pt}h2{font-size:13pt;margin-top:24px}h3{font-size:11pt;margin-top:16px}"
                           "table{border-collapse:collapse;margin-bottom:8px}"
                           "th{background:#3a5f8f;color:#fff;text-align:left;padding:3px 8px}"
                           "td{border-bottom:1px solid #ddd;padding:2px 8px;vertical-align:top}"
                           "td.n{text-align:right;white-space:nowrap}tr.g td{font-weight:bold;background:#f0f4f8}"
                           "div.bar{width:120px;height:10px;background:#e4e4e4;border:1px solid #aaa}"
                           "div.bar div{height:10px;background:#4a7fc1}"
                           "table.info th{background:#f0f4f8;color:#222}";

// Only text is escaped. cls goes into the attribute as it stands, so pass a fixed class name; null
// gives a plain cell.
void Cell(std::string& out, const char* text, const char* cls = nullptr)
{
    if (cls) {
        out += "<td class=\"";
        out += cls;
        out += "\">";
    } else {
        out.append("<td>", 4);
    }
    WPQ_Escape::AppendHtml(out, text);
    out.append("</td>", 5);
}

// A cell of text that needs no escape (numbers, times), right-aligned.
void NumberCell(std::string& out, const char* text, size_t length)
{
    // The byte counts must match the literals: this tag has 14 characters, and a wrong count would
    // cut it or read past it.
    out.append("<td class=\"n\">", 14);
    out.append(text, length);
    out.append("</td>", 5);
}

void NumberCell(std::string& out, uint64_t number)
{
    // The largest 64-bit number has 20 digits, so 24 bytes are enough. to_chars adds no null,
    // hence the length from its end pointer.
    char text[24];
    NumberCell(out, text, size_t(std::to_chars(text, text + sizeof text, number).ptr - text));
}

void TimeCell(std::string& out, uint64_t absTime)
{
    char text[WPQ_ReportModel::kTimeSize];
    // The arguments are evaluated before the call, so text is already filled when NumberCell reads
    // it.
    NumberCell(out, text, WPQ_ReportModel::FormatTime(absTime, text));
}

void Bar(std::string& out, double percent)
{
    // The inner div takes its width as a part of the 120px frame: 37.5 gives "width:37.5%", which
    // is 45px. The doubled %% prints one percent sign.
    char text[96];
    snprintf(text, sizeof text, "<td><div class=\"bar\"><div style=\"width:%.1f%%\"></div></div></td>", percent);
    out += text;
}
} // namespace

int WPQ_HtmlReportWriter::Write(const WPQ_ReportModel& model, const char* target, uint32_t* err)
{
    WPQ_ReportOutput file;
    if (!file.Open(target, err)) return 0;
    std::string out;
    out.reserve(kFlushBytes + 64 * 1024);
    // front() requires at least one info value, and the first one is used as the title. If it is
    // empty, the model's fixed title stands in, both in the head and in the h1.
    const std::string& title = model.GetInfo().front().second;
    out += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n"
           "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>";
    WPQ_Escape::AppendHtml(out, title.empty() ? model.GetTexts().title : title.c_str());
    out += "</title>\n<style type=\"text/css\">";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<h1>";
    WPQ_Escape::AppendHtml(out, title.empty() ? model.GetTexts().title : title.c_str());
    out += "</h1>\n<table class=\"info\">\n";
    for (const auto& [label, value] : model.GetInfo()) {
        out += "<tr><th>";
        WPQ_Escape::AppendHtml(out, label.c_str());
        out += "</th>";
        Cell(out, value.c_str());
        out += "</tr>\n";
    }
    out += "</table>\n<h2>";
    WPQ_Escape::AppendHtml(out, model.GetTexts().rowsHeading);
    out += "</h2>\n<table>\n"
           "<tr><th>Name</th><th>Files</th><th>Space</th><th>Bytes</th><th>%</th><th></th></tr>\n";
    char number[64];
    for (const WPQ_ReportRow& row : model.GetRows()) {
        // Depth becomes the indent, so a class at depth 2 gets "padding-left:2em". Even a group
        // row with a ten-digit depth takes 52 characters, which fits in number.
        snprintf(number, sizeof number, "<tr%s><td style=\"padding-left:%uem\">", row.isGroup ? " class=\"g\"" : "",
                 row.depth);
        out += number;
        WPQ_Escape::AppendHtml(out, row.name);
        out += "</td>";
        snprintf(number, sizeof number, "%u", row.files);
        Cell(out, number, "n");
        // The size appears twice: rounded for reading under Space, and exact under Bytes.
        Cell(out, WPQ_ReportModel::FormatSize(row.space).c_str(), "n");
        snprintf(number, sizeof number, "%" PRIu64, row.space);
        Cell(out, number, "n");
        Cell(out, WPQ_ReportModel::FormatPercent(row.percent).c_str(), "n");
        Bar(out, row.percent);
        out += "</tr>\n";
    }
    out += "</table>\n";
    if (!IsSummary() && model.GetFilesPerClass()) {
        out += "<h2>Files</h2>\n";
        for (const WPQ_ReportRow& row : model.GetRows()) {
            // A class without listed files is skipped before its heading, so no empty table
            // appears.
            if (!model.HasFiles(row)) continue;
            out += "<h3>";
            WPQ_Escape::AppendHtml(out, row.path.c_str());
            out += "</h3>\n<table>\n<tr><th>Name</th><th>Directory</th><th>Size</th><th>Created</th>"
                   "<th>Modified</th><th>Accessed</th><th>Owner</th></tr>\n";
            // A row of a file is most of a report: written into the buffer
            // piece by piece, without a text made on the way.
            int ok = model.ForEachFile(row, [&](const tagWPQ_FILE_EX* e, const char* dir, const char* owner) {
                out.append("<tr>", 4);
                Cell(out, e->fileName);
                Cell(out, dir);
                NumberCell(out, e->size);
                TimeCell(out, e->fileDate.creationTime);
                TimeCell(out, e->fileDate.modificationTime);
                TimeCell(out, e->fileDate.lastAccessTime);
                Cell(out, owner);
                out.append("</tr>\n", 6);
                // The step comes after the closing tag, so the buffer holds whole rows whenever
                // StepFile sees it.
                return StepFile(model, out, file);
            });
            // The table is still open here, which does no harm because Commit is not reached and
            // the page never becomes the target.
            if (!ok) return Canceled(err);
            out += "</table>\n";
        }
    }
    // A report without owners (a category table) shows no empty table of them.
    if (!model.GetUsers().empty()) {
        out += "<h2>Owners</h2>\n<table>\n<tr><th>Owner</th><th>Files</th><th>Space</th><th>%</th><th></th></tr>\n";
        for (const WPQ_ReportUser& user : model.GetUsers()) {
            out += "<tr>";
            Cell(out, user.name);
            snprintf(number, sizeof number, "%u", user.files);
            Cell(out, number, "n");
            Cell(out, WPQ_ReportModel::FormatSize(user.space).c_str(), "n");
            Cell(out, WPQ_ReportModel::FormatPercent(user.percent).c_str(), "n");
            Bar(out, user.percent);
            out += "</tr>\n";
        }
        out += "</table>\n";
    }
    out += "</body>\n</html>\n";
    // Passes on what is still in the buffer, including the closing tags; Commit must come after
    // it.
    file.Take(out);
    return file.Commit(err);
}
