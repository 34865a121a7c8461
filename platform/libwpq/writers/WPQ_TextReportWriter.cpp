/*
 * Builds the plain text report in one string: the info lines, the table of rows, the file lists
 * where wanted, and the owners. Each file listed passes through StepFile, which can end the export
 * early. What is in the string after the last section is written and the file committed, and that
 * commit decides the result.
 */
#include "writers/WPQ_TextReportWriter.h"

#include "ZRK_Error.h"
#include "base/WPQ_Escape.h"
#include "writers/WPQ_ReportOutput.h"

#include <cinttypes>
#include <cstdio>

namespace
{
// One "#" stands for 5 percent, rounded to the nearest: 47 gives int(9.9) = 9 marks, 48 gives
// int(10.1) = 10. The result is 22 characters wide whatever the share, since values above 100 stop
// at 20 marks. percent must not be negative, as the count is turned into a size_t.
std::string Bar(double percent)
{
    int n = int(percent / 5 + 0.5);
    if (n > 20) n = 20;
    return "[" + std::string(size_t(n), '#') + std::string(size_t(20 - n), ' ') + "]";
}
} // namespace

int WPQ_TextReportWriter::Write(const WPQ_ReportModel& model, const char* target, uint32_t* err)
{
    WPQ_ReportOutput file;
    if (!file.Open(target, err)) return 0;
    std::string out;
    out.reserve(1 << 20);
    char line[512];
    for (const auto& [label, value] : model.GetInfo()) {
        snprintf(line, sizeof line, "%-18s: ", label.c_str());
        out += line;
        WPQ_Escape::AppendPrintable(out, value.c_str());
        out += '\n';
    }
    out += "\n";
    out += model.GetTexts().rowsHeading;
    out += "\n";
    // The empty 22-character column stands over the bar, 20 marks and two brackets, so "Name"
    // starts where the names do.
    snprintf(line, sizeof line, "%12s %14s %8s  %-22s %s\n", "Files", "Space", "%", "", "Name");
    out += line;
    for (const WPQ_ReportRow& row : model.GetRows()) {
        snprintf(line, sizeof line, "%12u %14s %8s  %s ", row.files, WPQ_ReportModel::FormatSize(row.space).c_str(),
                 WPQ_ReportModel::FormatPercent(row.percent).c_str(), Bar(row.percent).c_str());
        out += line;
        // Two spaces for each level below the first: depth 1 gives none, depth 3 gives four. Depth
        // has to be at least 1, or the subtraction yields a huge count.
        out += std::string(size_t(row.depth - 1) * 2, ' ');
        WPQ_Escape::AppendPrintable(out, row.name);
        out += row.isGroup ? "/\n" : "\n";
    }
    if (!IsSummary() && model.GetFilesPerClass()) {
        for (const WPQ_ReportRow& row : model.GetRows()) {
            if (!model.HasFiles(row)) continue;
            out += "\nFiles of ";
            WPQ_Escape::AppendPrintable(out, row.path.c_str());
            out += '\n';
            // StepFile gets the buffer and the file too, so code after this loop should only
            // append to out and not count on finding earlier text in it. A 0 from it makes
            // ForEachFile fail, and Write leaves without a commit.
            int ok = model.ForEachFile(row, [&](const tagWPQ_FILE_EX* e, const char* dir, const char* owner) {
                snprintf(line, sizeof line, "%16" PRIu64 "  %s  %s  ", e->size,
                         WPQ_ReportModel::FormatTime(e->fileDate.modificationTime).c_str(), owner);
                WPQ_Escape::AppendPrintable(out, line);
                WPQ_Escape::AppendPrintable(out, dir);
                out += '/';
                WPQ_Escape::AppendPrintable(out, e->fileName);
                out += '\n';
                return StepFile(model, out, file);
            });
            if (!ok) return Canceled(err);
        }
    }
    // A report without owners (a category table) shows no empty list of them.
    if (!model.GetUsers().empty()) out += "\nOwners\n";
    for (const WPQ_ReportUser& user : model.GetUsers()) {
        snprintf(line, sizeof line, "%12u %14s %8s  %s ", user.files, WPQ_ReportModel::FormatSize(user.space).c_str(),
                 WPQ_ReportModel::FormatPercent(user.percent).c_str(), Bar(user.percent).c_str());
        out += line;
        WPQ_Escape::AppendPrintable(out, user.name);
        out += '\n';
    }
    file.Write(out);
    return file.Commit(err);
}
