#include "writers/WPQ_HtmlReportWriter.h"

#include "ZRK_Error.h"
#include "base/WPQ_Escape.h"
#include "writers/WPQ_ReportOutput.h"

#include <cinttypes>
#include <cstdio>

namespace
{
const char* const kStyle = "body{font-family:Arial,Helvetica,sans-serif;font-size:10pt;margin:16px;color:#222}"
                           "h1{font-size:16pt}h2{font-size:13pt;margin-top:24px}h3{font-size:11pt;margin-top:16px}"
                           "table{border-collapse:collapse;margin-bottom:8px}"
                           "th{background:#3a5f8f;color:#fff;text-align:left;padding:3px 8px}"
                           "td{border-bottom:1px solid #ddd;padding:2px 8px;vertical-align:top}"
                           "td.n{text-align:right;white-space:nowrap}tr.g td{font-weight:bold;background:#f0f4f8}"
                           "div.bar{width:120px;height:10px;background:#e4e4e4;border:1px solid #aaa}"
                           "div.bar div{height:10px;background:#4a7fc1}"
                           "table.info th{background:#f0f4f8;color:#222}";

void Cell(std::string& out, const char* text, const char* cls = nullptr)
{
    out += cls ? "<td class=\"" : "<td>";
    if (cls) {
        out += cls;
        out += "\">";
    }
    WPQ_Escape::AppendHtml(out, text);
    out += "</td>";
}

void Bar(std::string& out, double percent)
{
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
    out.reserve(1 << 20);
    auto flush = [&]() {
        file.Write(out);
        out.clear();
    };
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
        snprintf(number, sizeof number, "<tr%s><td style=\"padding-left:%uem\">", row.isGroup ? " class=\"g\"" : "",
                 row.depth);
        out += number;
        WPQ_Escape::AppendHtml(out, row.name);
        out += "</td>";
        snprintf(number, sizeof number, "%u", row.files);
        Cell(out, number, "n");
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
            if (!model.HasFiles(row)) continue;
            out += "<h3>";
            WPQ_Escape::AppendHtml(out, row.path.c_str());
            out += "</h3>\n<table>\n<tr><th>Name</th><th>Directory</th><th>Size</th><th>Created</th>"
                   "<th>Modified</th><th>Accessed</th><th>Owner</th></tr>\n";
            int ok = model.ForEachFile(row, [&](const tagWPQ_FILE_EX* e, const char* dir, const char* owner) {
                out += "<tr>";
                Cell(out, e->fileName);
                Cell(out, dir);
                snprintf(number, sizeof number, "%" PRIu64, e->size);
                Cell(out, number, "n");
                Cell(out, WPQ_ReportModel::FormatTime(e->fileDate.creationTime).c_str(), "n");
                Cell(out, WPQ_ReportModel::FormatTime(e->fileDate.modificationTime).c_str(), "n");
                Cell(out, WPQ_ReportModel::FormatTime(e->fileDate.lastAccessTime).c_str(), "n");
                Cell(out, owner);
                out += "</tr>\n";
                if (out.size() > (1 << 20)) flush();
                return StepFile(model);
            });
            if (!ok) {
                if (err) *err = ZRK_ERR_CANCELED;
                return 0;
            }
            out += "</table>\n";
        }
    }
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
    out += "</table>\n</body>\n</html>\n";
    flush();
    return file.Commit(err);
}
