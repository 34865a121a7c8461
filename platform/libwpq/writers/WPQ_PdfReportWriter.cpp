/*
 * Lays out a report model as a PDF document: an info table, a pie chart, the table of groups and
 * classes, then one table of files per class and the owners. ZRK_PdfDocument holds the pages, and
 * each table or chart draws on it and is closed before the next begins. The finished document is
 * saved to a reserved temporary path and then committed to the target. Names and other free text
 * from the model mostly pass through WPQ_Escape::Printable on the way.
 */
#include "writers/WPQ_PdfReportWriter.h"

#include "ZRK_Error.h"
#include "ZRK_PdfCanvas.h"
#include "base/WPQ_Escape.h"
#include "writers/WPQ_ReportOutput.h"
#include "writers/ZRK_PdfDocument.h"
#include "writers/ZRK_PdfPieChart.h"
#include "writers/ZRK_PdfTable.h"

#include <cinttypes>
#include <cstdio>

int WPQ_PdfReportWriter::Write(const WPQ_ReportModel& model, const char* target, uint32_t* err)
{
    WPQ_ReportOutput file;
    // Reserve is used where the text writers call Open, because the document saves itself by path
    // and no buffer is passed to file.
    if (!file.Reserve(target, err)) return 0;
    std::string title = WPQ_Escape::Printable(model.GetInfo().front().second.c_str());
    // The test follows Printable, so a title that comes out empty there also falls back to the
    // model's fixed title.
    if (title.empty()) title = model.GetTexts().title;
    ZRK_PdfDocument doc;
    doc.ShowHeaderBackground(1);
    // The same blue as the table headings of the HTML report: 0x3a is 58, and 58 / 255 is about
    // 0.23.
    doc.SetHeaderBackground(0.23f, 0.37f, 0.56f);
    // Always returns 0, so a failing step can set the code and leave in one statement; err may be
    // null.
    auto fail = [&](uint32_t code) {
        if (err) *err = code;
        return 0;
    };
    if (!doc.Init(1, title.c_str(), "Vandra", IsSummary() ? model.GetTexts().summaryTitle : model.GetTexts().title))
        return fail(ZRK_ERR_INTERNAL);
    doc.SetHeaderLeft(title.c_str());
    std::string right = WPQ_Escape::Printable(model.GetHostName().c_str()) + "  " + model.GetDateTime();
    doc.SetHeaderRight(right.c_str());
    doc.SetFooterLeft(IsSummary() ? model.GetTexts().summaryTitle : model.GetTexts().title);
    if (!doc.AddPage(nullptr)) return fail(ZRK_ERR_INTERNAL);

    ZRK_PdfTable info(&doc, "Report", 1);
    info.OpenHeader(16);
    info.AddColumn(120, "Item");
    info.AddColumn(0, "Value");
    info.CloseHeader();
    for (const auto& [label, value] : model.GetInfo()) {
        // Cells are added in the order of the columns opened above. A new column needs a cell at
        // the same position in each row.
        info.OpenRow();
        info.AddDataText(label.c_str());
        info.AddDataText(WPQ_Escape::Printable(value.c_str()).c_str());
        info.CloseRow();
    }
    info.Close();

    ZRK_PdfPieChart pie(&doc, model.GetTexts().pieTitle, ZRK_PdfPieChart::kValueBytes, 170, 10);
    // Only the top level gets slices, so a class inside a group does not appear beside its own
    // group.
    for (const WPQ_ReportRow& row : model.GetRows())
        if (row.depth == 1) pie.AddValue(WPQ_Escape::Printable(row.name).c_str(), double(row.space), row.percent);
    pie.Close();

    char number[64];
    ZRK_PdfTable classes(&doc, model.GetTexts().rowsHeading, 1);
    classes.OpenHeader(16);
    classes.AddColumn(0, "Name");
    classes.AddColumn(60, "Files");
    classes.AddColumn(70, "Space");
    classes.AddColumn(110, "Share");
    classes.CloseHeader();
    for (const WPQ_ReportRow& row : model.GetRows()) {
        classes.OpenRow();
        // Leading spaces show the level: depth 1 gets none and depth 3 gets six. The depth must be
        // at least 1, since the unsigned subtraction would wrap at 0.
        std::string name = std::string(size_t(row.depth - 1) * 3, ' ') + WPQ_Escape::Printable(row.name);
        classes.AddDataText(name.c_str());
        snprintf(number, sizeof number, "%u", row.files);
        classes.AddDataString(number);
        classes.AddDataString(WPQ_ReportModel::FormatSize(row.space).c_str());
        // Groups and classes pass different first arguments, and owners use a third value, which
        // keeps the three kinds of share cell apart.
        classes.AddDataProgress(row.isGroup ? 0 : 2, row.percent);
        classes.CloseRow();
    }
    classes.Close();

    if (!IsSummary() && model.GetFilesPerClass()) {
        for (const WPQ_ReportRow& row : model.GetRows()) {
            if (!model.HasFiles(row)) continue;
            // Each class gets its own table, headed by its path so that equal names in different
            // groups can be told apart.
            ZRK_PdfTable files(&doc, WPQ_Escape::Printable(row.path.c_str()).c_str(), 1);
            files.OpenHeader(14);
            files.AddColumn(0, "Name");
            files.AddColumn(150, "Directory");
            files.AddColumn(60, "Size");
            // Only the modification time is shown; the HTML and CSV reports also list creation and
            // access.
            files.AddColumn(85, "Modified");
            files.AddColumn(55, "Owner");
            files.CloseHeader();
            int ok = model.ForEachFile(row, [&](const tagWPQ_FILE_EX* e, const char* dir, const char* owner) {
                files.OpenRow();
                files.AddDataText(WPQ_Escape::Printable(e->fileName).c_str());
                files.AddDataText(WPQ_Escape::Printable(dir).c_str());
                files.AddDataString(WPQ_ReportModel::FormatSize(e->size).c_str());
                files.AddDataString(WPQ_ReportModel::FormatTime(e->fileDate.modificationTime).c_str());
                files.AddDataText(WPQ_Escape::Printable(owner).c_str());
                files.CloseRow();
                // No buffer is passed, as the rows go straight into the document; the step only
                // decides whether to go on.
                return StepFile(model);
            });
            // Leaves before Save and Commit, so a stopped report never reaches the target.
            if (!ok) return fail(ZRK_ERR_CANCELED);
            files.Close();
        }
    }

    // A report without owners (a category table) shows no empty table of them.
    if (!model.GetUsers().empty()) {
        ZRK_PdfTable users(&doc, "Owners", 1);
        users.OpenHeader(16);
        users.AddColumn(0, "Owner");
        users.AddColumn(60, "Files");
        users.AddColumn(70, "Space");
        users.AddColumn(110, "Share");
        users.CloseHeader();
        for (const WPQ_ReportUser& user : model.GetUsers()) {
            users.OpenRow();
            users.AddDataText(WPQ_Escape::Printable(user.name).c_str());
            snprintf(number, sizeof number, "%u", user.files);
            users.AddDataString(number);
            users.AddDataString(WPQ_ReportModel::FormatSize(user.space).c_str());
            users.AddDataProgress(1, user.percent);
            users.CloseRow();
        }
        users.Close();
    }
    // Preset so that a failure reports an error even if Save leaves the code untouched.
    uint32_t saveErr = ZRK_ERR_INTERNAL;
    if (!doc.Save(file.GetTempPath(), &saveErr)) return fail(saveErr);
    return file.Commit(err);
}
