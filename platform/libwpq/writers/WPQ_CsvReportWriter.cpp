/*
 * Writes a report model as comma-separated records, gathered in one string buffer and passed on to
 * a WPQ_ReportOutput. The column names come first, then info, groups and classes, files and users.
 * Short records go through Record, while file records are assembled in place and must keep the
 * same columns by hand. StepFile gets the buffer after each file; what remains at the end is taken
 * before the commit.
 */
#include "writers/WPQ_CsvReportWriter.h"

#include "ZRK_Error.h"
#include "base/WPQ_Escape.h"
#include "writers/WPQ_ReportOutput.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace
{
// Record, Path, Name, Directory, Files, Bytes, Percent, Created, Modified, Accessed, Owner
void Record(std::string& out, const char* kind, const char* path, const char* name, const char* dir, const char* files,
            const char* bytes, const char* percent, const char* created, const char* modified, const char* accessed,
            const char* owner)
{
    // The array order is the column order. The heading line passes through here too, so a new
    // column needs a change here, in every call and in the file records below.
    const char* fields[] = {kind, path, name, dir, files, bytes, percent, created, modified, accessed, owner};
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
        if (i) out += ',';
        WPQ_Escape::AppendCsvField(out, fields[i]);
    }
    out += "\r\n";
}
} // namespace

int WPQ_CsvReportWriter::Write(const WPQ_ReportModel& model, const char* target, uint32_t* err)
{
    WPQ_ReportOutput file;
    if (!file.Open(target, err)) return 0;
    std::string out;
    out.reserve(kFlushBytes + 64 * 1024);
    Record(out, "Record", "Path", "Name", "Directory", "Files", "Bytes", "Percent", "Created", "Modified", "Accessed",
           "Owner");
    // Info has no columns of its own: the label goes under Name and the value under Directory.
    for (const auto& [label, value] : model.GetInfo())
        Record(out, "Info", "", label.c_str(), value.c_str(), "", "", "", "", "", "", "");
    char files[32], bytes[32];
    for (const WPQ_ReportRow& row : model.GetRows()) {
        snprintf(files, sizeof files, "%u", row.files);
        snprintf(bytes, sizeof bytes, "%" PRIu64, row.space);
        Record(out, row.isGroup ? model.GetTexts().groupWord : model.GetTexts().classWord, row.path.c_str(), row.name,
               "", files, bytes, WPQ_ReportModel::FormatPercent(row.percent).c_str(), "", "", "", "");
    }
    if (!IsSummary() && model.GetFilesPerClass()) {
        for (const WPQ_ReportRow& row : model.GetRows()) {
            if (!model.HasFiles(row)) continue;
            // A record of a file is most of a report: its fields go into the
            // buffer as they are made (the class's path escaped once).
            std::string head = "File,";
            // The escaped path is the same for every file of the row, so head is made once and
            // copied in front of each record.
            WPQ_Escape::AppendCsvField(head, row.path.c_str());
            head += ',';
            int ok = model.ForEachFile(row, [&](const tagWPQ_FILE_EX* e, const char* dir, const char* owner) {
                out += head;
                WPQ_Escape::AppendCsvField(out, e->fileName);
                out += ',';
                WPQ_Escape::AppendCsvField(out, dir);
                // Two commas end Directory and leave Files empty; the pair after the size does the
                // same for Percent.
                out.append(",,", 2);
                char text[WPQ_ReportModel::kTimeSize];
                // to_chars writes no terminating null, so the length comes from the end pointer it
                // returns.
                out.append(text, size_t(std::to_chars(text, text + sizeof text, e->size).ptr - text));
                out.append(",,", 2);
                for (uint64_t time :
                     {e->fileDate.creationTime, e->fileDate.modificationTime, e->fileDate.lastAccessTime}) {
                    // FormatTime fills text and returns its length before append reads it. Each
                    // time brings its own comma, so the owner follows without another.
                    out.append(text, WPQ_ReportModel::FormatTime(time, text));
                    out += ',';
                }
                WPQ_Escape::AppendCsvField(out, owner);
                out.append("\r\n", 2);
                return StepFile(model, out, file);
            });
            // Returning before Commit keeps an incomplete report from becoming the target.
            if (!ok) return Canceled(err);
        }
    }
    for (const WPQ_ReportUser& user : model.GetUsers()) {
        snprintf(files, sizeof files, "%u", user.files);
        snprintf(bytes, sizeof bytes, "%" PRIu64, user.space);
        Record(out, "User", "", user.name, "", files, bytes, WPQ_ReportModel::FormatPercent(user.percent).c_str(), "",
               "", "", "");
    }
    file.Take(out);
    return file.Commit(err);
}
