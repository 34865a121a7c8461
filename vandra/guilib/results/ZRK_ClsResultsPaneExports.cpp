// Exports of a results pane: the categories to files, the clipboard and SQL
// tables; rows of the results tree to the clipboard and SQL tables; the
// report to a report file, the report database, or one file per category.
//
// SQL: the exports into tables are WPQ_SqlTableExport's (bound values, a
// plain table name, one transaction, the database's reason shown).
#include "dialogs/WPQ_ProgressRun.h"
#include "results/ZRK_ClsResultsPane.h"

#include "ZRK_DateRecord.h"
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "base/WPQ_DateText.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_ReportFormats.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "dialogs/WPQ_SqlTableExport.h"
#include "dialogs/ZRK_SaveReportBatchDlg.h"
#include "dialogs/ZRK_SaveReportDlg.h"
#include "engine/WPQ_Product.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsBatchReporter.h"
#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsView.h"
#include "results/ZRK_FilterView.h"
#include "rules/ZRK_SearchRuleSet.h"
#include "sql/ZRK_SqlManager.h"
#include "widgets/WPQ_PercentBar.h"
#include "writers/WPQ_ReportWriter.h"
#include "writers/ZRK_CatExporter.h"
#include "writers/ZRK_ClsReporter.h"

#include <QApplication>
#include <QClipboard>

#include <cinttypes>
#include <cmath>
#include <cstring>

namespace
{

// The words in braces are placeholders, not SQL types. The column names must agree with those in
// kCategoryInsert, which names its columns one by one and leaves {ID} out.
const char* const kCategoryColumns = "{ID}, category VARCHAR(256), fcount INT, dspace BIGINT, spercent FLOAT";
// WriteRows passes its arguments by position: table, name, files, space, share. Both row inserts
// must keep this order and these widths (32 bits for the files, 64 for the space), or the
// arguments are read wrongly.
const char* const kCategoryInsert =
    "INSERT INTO %s ( category, fcount, dspace, spercent ) VALUES ( '%s', %" PRIu32 ", %" PRIu64 ", %.2f );";
const char* const kLevelColumns = "{ID}, category VARCHAR(256), files INT, space BIGINT, spercent FLOAT";
const char* const kLevelInsert =
    "INSERT INTO %s ( category, files, space, spercent ) VALUES ( '%s', %" PRIu32 ", %" PRIu64 ", %.2f );";
// The three dates stand in the order creation, modification, last access, the same as in
// kFileInsert and in the call of ExportFilesToDatabase. They share one type, so a swap would go
// unnoticed.
const char* const kFileColumns = "{ID}, cdt {DATETIME}, mdt {DATETIME}, adt {DATETIME}, size BIGINT, "
                                 "owner VARCHAR(256), name VARCHAR(4096)";
const char* const kFileInsert = "INSERT INTO %s ( cdt, mdt, adt, size, owner, name ) VALUES "
                                "( '%s', '%s', '%s', %" PRIu64 ", '%s', '%s' );";

// SQL tables keep shares with two decimals.
double TwoDecimals(double percent)
{
    // Scales, rounds to a whole number and scales back: 33.3333 becomes 3333.33, then 3333, then
    // 33.33. A half is rounded away from zero.
    return std::round(percent * 100.0) / 100.0;
}

// Shown when the text built for the clipboard came out empty; the callers then return and leave
// the old clipboard contents alone.
void WarnNothingCopied(QWidget* parent)
{
    WPQ_Prompter::Ask(parent, QMessageBox::Warning, "Message", "No information to copy to the clipboard.",
                      QMessageBox::Ok);
}

} // namespace

// ---- categories ----------------------------------------------------------

int ZRK_ClsResultsPane::CategoriesReady()
{
    // A running classifier is refused because its table is still being filled. Other statuses
    // pass, so it is the file count that refuses an empty table. The answer holds for the moment
    // of the call; a mode change may start another run.
    return m_classifier.GetProcessStatus() != ZRK_STATUS_RUNNING && m_classifier.GetTotalFiles() > 0 ? 1 : 0;
}

// Writes the whole category table whatever rows are selected, unlike the clipboard and SQL exports
// below, which take the selection. Returns 1 after a written file and 0 otherwise, which includes
// a canceled file dialog.
int ZRK_ClsResultsPane::ExportCategories(uint32_t format)
{
    if (!CategoriesReady()) {
        WPQ_Prompter::Information(Dialogs(), "No file categories to export.");
        return 0;
    }
    char folder[ZRK_PATH_SIZE], stamp[260], proposal[ZRK_PATH_SIZE];
    // The proposal needs some folder to start in, so the system disk stands in when there is no
    // user directory.
    if (!ZRK_GetUserDir(folder, sizeof folder)) ZRK_GetSystemDisk(folder, sizeof folder);
    ZRK_GetDateTimeStringEx(stamp, sizeof stamp, "-", "");
    // The proposed name is made of folder, product family, "File Categories", time stamp and the
    // format's extension. The stamp keeps the proposals of exports made at different times apart.
    ZRK_Format(proposal, sizeof proposal, "%s/%s %s %s.%s", folder,
               WPQ_GetFamilyNameEx(m_config ? m_config->GetProductType() : 0), "File Categories", stamp,
               WPQ_ReportWriter::GetFileExtension(format));
    // A format missing from the table gives null here; the dialog then opens with an empty filter
    // instead of failing.
    const tagWPQ_REPORT_FORMAT* kind = WPQ_ReportFormats::Find(format);
    const QString answer =
        WPQ_Prompter::ChoosePath(Dialogs(), WPQ_PathKind::SaveFile, "Save File Categories", QString::fromUtf8(proposal),
                                 kind ? QString::fromUtf8(kind->filter) : QString());
    // An empty answer means the dialog was canceled, so nothing is reported.
    if (answer.isEmpty()) return 0;
    char path[ZRK_PATH_SIZE];
    if (!ZRK_NormalizePath(answer.toUtf8().constData(), path, sizeof path, 1)) return 0;
    // The totals are those of the classifier that also owns the category table, so the figures in
    // the file and the bars of the pane rest on the same base.
    ZRK_CatExporter exporter(m_config, m_userConfig, 0, 0, m_classifier.GetTotalFiles(), m_classifier.GetTotalSpace());
    exporter.SetModeDescription(m_classifier.GetClsModeDescription());
    if (!exporter.ExportCategories(m_classifier.GetCatHash(), "File Categories", format, path)) return 0;
    WPQ_Prompter::Information(Dialogs(), "Operation Successfully Completed");
    return 1;
}

// This slot and the next five differ only in the format code. ExportCategories uses that one code
// for the extension, the dialog's filter and the writer, so it must be a code of the report
// formats, not a position in the menu.
void ZRK_ClsResultsPane::ClsExportCategoriesPdf()
{
    ExportCategories(6);
}

void ZRK_ClsResultsPane::ClsExportCategoriesCsv()
{
    ExportCategories(2);
}

void ZRK_ClsResultsPane::ClsExportCategoriesText()
{
    ExportCategories(1);
}

void ZRK_ClsResultsPane::ClsExportCategoriesHtml()
{
    ExportCategories(0);
}

void ZRK_ClsResultsPane::ClsExportCategoriesXml()
{
    ExportCategories(5);
}

void ZRK_ClsResultsPane::ClsExportCategoriesExcel()
{
    ExportCategories(15);
}

// Reads the selected rows through the category pointers they carry, so the classifier's table must
// still be there. The name and figures are copied into the result, which stays valid after the
// table is cleared. The share is computed anew from the total space.
std::vector<ZRK_ClsResultsPane::SqlRow> ZRK_ClsResultsPane::SelectedCategoryRows() const
{
    std::vector<SqlRow> rows;
    const uint64_t base = m_classifier.GetTotalSpace();
    for (int i = 0; i < m_filterView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_filterView->topLevelItem(i);
        auto* c = static_cast<tagZRK_CLS_CATEGORY*>(row->data(0, Qt::UserRole).value<void*>());
        if (row->isSelected() && c)
            rows.push_back({c->name ? c->name : "", c->files, c->space, WPQ_Share(c->space, base)});
    }
    return rows;
}

void ZRK_ClsResultsPane::ClsCopyToClipboard()
{
    QTreeWidgetItem* current = m_filterView->currentItem();
    // The current item outlives the selection: Escape may clear the selection and leave the item
    // current. Hence both tests, and an item that is current but not selected counts as no choice.
    if (!current || !current->isSelected()) {
        WPQ_Prompter::Information(Dialogs(), "Select one or more categories to copy to the clipboard.");
        return;
    }
    CopyRows(SelectedCategoryRows(), "Selected categories copied to the clipboard.");
}

// Makes one line per row with tabs between name, files, bytes and share, in plain numbers that a
// spreadsheet can take. A row "pdf" with 3 files, 1024 bytes and a share of 12.5 gives pdf, 3,
// 1024 and 12.5000.
void ZRK_ClsResultsPane::CopyRows(const std::vector<SqlRow>& rows, const char* done)
{
    std::string text;
    for (const SqlRow& row : rows) {
        // Holds the figures alone. The name may be a full path, so it is joined outside this
        // buffer, where its length cannot cut the figures off.
        char line[512];
        ZRK_Format(line, sizeof line, "\t%lu\t%" PRIu64 "\t%.4f\n", (unsigned long)row.files, row.space, row.percent);
        text += row.name + line;
    }
    if (text.empty()) {
        WarnNothingCopied(Dialogs());
        return;
    }
    QApplication::clipboard()->setText(QString::fromUtf8(text.c_str()), QClipboard::Clipboard);
    WPQ_Prompter::Information(Dialogs(), done);
}

void ZRK_ClsResultsPane::ClsExportToDatabase()
{
    QTreeWidgetItem* current = m_filterView->currentItem();
    if (!current || !current->isSelected()) {
        WPQ_Prompter::Information(Dialogs(), "Select one or more categories to copy to the SQL database.");
        return;
    }
    WPQ_SqlTableExport sql(Dialogs(), m_config, m_userConfig, m_options);
    // The connection comes first, then the table name. Giving up at either step ends here, before
    // a table is begun.
    if (!sql.Connect() || !sql.AskTableName()) return;
    if (WriteRows(&sql, kCategoryColumns, kCategoryInsert, SelectedCategoryRows()))
        WPQ_Prompter::Information(Dialogs(), "Selected categories exported to the SQL database.");
}

// ---- SQL -----------------------------------------------------------------

int ZRK_ClsResultsPane::WriteRows(WPQ_SqlTableExport* sql, const char* columns, const char* insert,
                                  const std::vector<SqlRow>& rows)
{
    // Runs the steps an export needs in their order: begin the table, insert the rows, commit. The
    // first insert that fails ends the loop through Fail, so the commit is not reached. With no
    // rows the begun table is committed as it is.
    if (!sql->BeginTable(columns)) return 0;
    // The share is rounded as a number before it is handed over, so the stored value does not
    // depend on how the %.2f of the statement is applied.
    for (const SqlRow& row : rows)
        if (!sql->GetManager()->ExecuteQuery(insert, sql->GetTable(), row.name.c_str(), row.files, row.space,
                                             TwoDecimals(row.percent)))
            return sql->Fail("Error executing SQL statement.");
    return sql->Commit();
}

std::vector<ZRK_ClsResultsPane::SqlRow> ZRK_ClsResultsPane::SelectedLevelRows(WPQ_ClsRowKind kind) const
{
    // The rows as the tree shows them: their figures and bars are the ones
    // the level's fill computed.
    const WPQ_ClsLevelModel* model = m_clsView->GetModel();
    std::vector<SqlRow> rows;
    for (int row : SelectedRows()) {
        // A selection may mix kinds, but the rows of one export must mean the same thing, so the
        // others are passed over without a message.
        if (model->Kind(row) != kind) continue;
        // A file goes by its full path, since files in different directories may share a name; a
        // group or class has its row name.
        const std::string name = kind == WPQ_ClsRowKind::File ? FilePathOf(row) : model->RowName(row);
        rows.push_back({name, model->FilesAt(row), model->SpaceAt(row), model->ShareAt(row)});
    }
    return rows;
}

// Groups and classes share one table layout and one message, which counts the rows handed over: 1
// gives "1 Category Exported", 3 gives "3 Categories Exported". The message follows a successful
// commit.
int ZRK_ClsResultsPane::ExportLevelRows(WPQ_SqlTableExport* sql, WPQ_ClsRowKind kind)
{
    const std::vector<SqlRow> rows = SelectedLevelRows(kind);
    if (!WriteRows(sql, kLevelColumns, kLevelInsert, rows)) return 0;
    char text[260];
    ZRK_Format(text, sizeof text, "%lu Categor%s Exported to SQL Database", (unsigned long)rows.size(),
               rows.size() == 1 ? "y" : "ies");
    WPQ_Prompter::Information(Dialogs(), text);
    return 1;
}

int ZRK_ClsResultsPane::ExportGroupsToDatabase(WPQ_SqlTableExport* sql)
{
    return ExportLevelRows(sql, WPQ_ClsRowKind::Group);
}

int ZRK_ClsResultsPane::ExportClassesToDatabase(WPQ_SqlTableExport* sql)
{
    return ExportLevelRows(sql, WPQ_ClsRowKind::Class);
}

int ZRK_ClsResultsPane::ExportFilesToDatabase(WPQ_SqlTableExport* sql)
{
    // File rows belong to an open class within a group. The test stands before BeginTable, so
    // leaving here has no table to undo.
    if (!m_level.Group() || !m_level.Class()) return 0;
    if (!sql->BeginTable(kFileColumns)) return 0;
    unsigned long count = 0;
    for (int row : SelectedRows()) {
        const tagWPQ_FILE_EX* e = FileOf(row);
        // A selected row without a file record is skipped and left out of the count shown at the
        // end.
        if (!e) continue;
        // Stays in place when the report does not show users, the file has no user id, or the
        // lookup fails or yields no user. The column thus has a text in these cases too.
        const char* owner = "---";
        ZRK_UserInfo* user = nullptr;
        if (m_report->GetShowUsers() && e->userId && m_report->GetUserList()->GetUserInfo(e->userId, &user) && user)
            owner = user->GetUserName();
        // The date and path strings are temporaries that live until this whole call has returned,
        // so their pointers are good for the query but must not be kept beyond it.
        if (!sql->GetManager()->ExecuteQuery(kFileInsert, sql->GetTable(),
                                             WPQ_SqlTableExport::DateTime(e->fileDate.creationTime).c_str(),
                                             WPQ_SqlTableExport::DateTime(e->fileDate.modificationTime).c_str(),
                                             WPQ_SqlTableExport::DateTime(e->fileDate.lastAccessTime).c_str(), e->size,
                                             owner, FilePathOf(row).c_str()))
            return sql->Fail("Error executing SQL statement.");
        ++count;
    }
    // The count is announced after the commit, not after the last insert, because the rows are not
    // settled in the database before that.
    if (!sql->Commit()) return 0;
    char text[260];
    ZRK_Format(text, sizeof text, "%lu File%s Exported to SQL Database", count, count == 1 ? "" : "s");
    WPQ_Prompter::Information(Dialogs(), text);
    return 1;
}

void ZRK_ClsResultsPane::ExportToDatabase()
{
    const int current = SelectedCurrent();
    if (current < 0) {
        WPQ_Prompter::Information(Dialogs(), "Select one or more items to export to the database.");
        return;
    }
    WPQ_SqlTableExport sql(Dialogs(), m_config, m_userConfig, m_options);
    if (!sql.Connect() || !sql.AskTableName()) return;
    // The kind of the current row decides what is exported. Selected rows of another kind are then
    // skipped by the export chosen, so a selection with a group as its current row writes groups
    // alone.
    switch (RowKind(current)) {
    case WPQ_ClsRowKind::File: ExportFilesToDatabase(&sql); return;
    case WPQ_ClsRowKind::Group: ExportGroupsToDatabase(&sql); return;
    case WPQ_ClsRowKind::Class: ExportClassesToDatabase(&sql); return;
    case WPQ_ClsRowKind::None: return;
    }
}

// ---- clipboard -----------------------------------------------------------

void ZRK_ClsResultsPane::CopyDetailsToClipboard()
{
    if (SelectedCurrent() < 0) {
        WPQ_Prompter::Information(Dialogs(), "Select one or more categories or files to copy to the clipboard.");
        return;
    }
    // Name, the files (a file's modification time), size and share of each
    // selected row, as the tree shows them.
    const WPQ_ClsLevelModel* model = m_clsView->GetModel();
    std::string text;
    for (int row : SelectedRows()) {
        // These are filled anew for each row. The second column is either a file's modification
        // time or the file count of a group or class.
        char second[260], size[64], share[64];
        std::string name;
        // A file record marks the row as a file; only without one does the model's kind decide.
        if (const tagWPQ_FILE_EX* e = FileOf(row)) {
            ZRK_FormatAbsTime(e->fileDate.modificationTime, second, sizeof second);
            name = FilePathOf(row);
        } else if (model->Kind(row) != WPQ_ClsRowKind::None) {
            ZRK_Format(second, sizeof second, "%lu Files", (unsigned long)model->FilesAt(row));
            name = model->RowName(row);
        } else {
            // Must leave the round here: neither branch has filled the second column or the name
            // for such a row.
            continue;
        }
        // Size and share are written for reading, as in the tree, whereas CopyRows gives bytes and
        // a bare number.
        ZRK_FormatSize(model->SpaceAt(row), size, sizeof size);
        ZRK_FormatPercent(model->ShareAt(row), share, sizeof share);
        text += name + "\t" + second + "\t" + size + "\t" + share + "\n";
    }
    if (text.empty()) {
        WarnNothingCopied(Dialogs());
        return;
    }
    QApplication::clipboard()->setText(QString::fromUtf8(text.c_str()));
    WPQ_Prompter::Information(Dialogs(), "Selected information copied to the clipboard.");
}

void ZRK_ClsResultsPane::CopyToClipboard()
{
    const int current = SelectedCurrent();
    // Without a selected current row this returns without a message, unlike the other copy
    // commands.
    if (current < 0) return;
    // The selected rows of the current row's kind.
    CopyRows(SelectedLevelRows(RowKind(current)), "Selected information copied to the clipboard.");
}

void ZRK_ClsResultsPane::CopyFileNamesToClipboard()
{
    // Files are listed inside a class, so without an open class the selection cannot hold file
    // names and the same hint applies.
    if (SelectedCurrent() < 0 || !m_level.Class()) {
        WPQ_Prompter::Information(Dialogs(), "Select one or more files to copy to the clipboard.");
        return;
    }
    // One full path per line, the last one ended by a line break too. Rows without a file record
    // add nothing, so the text may stay empty in spite of a selection.
    std::string text;
    for (int row : SelectedRows())
        if (FileOf(row)) text += FilePathOf(row) + "\n";
    if (text.empty()) {
        WarnNothingCopied(Dialogs());
        return;
    }
    QApplication::clipboard()->setText(QString::fromUtf8(text.c_str()));
    WPQ_Prompter::Information(Dialogs(), "Selected file names copied to the clipboard.");
}

// ---- report saving -------------------------------------------------------

int ZRK_ClsResultsPane::FollowReporter(ZRK_ProgressObj* worker, const std::function<int()>& stop, const char* failure)
{
    // The caller has already started the worker; this shows its progress until it ends. Only a
    // completed run gives 1. A cancel gives 0 without a log entry, as the user asked for it, while
    // a failure is logged with the caller's text.
    WPQ_ProgressRun::Look look;
    look.closeWhenDone = 0;
    // Holds the caller's function by reference and drops its result. That is right only while this
    // call lasts, so the look must not be stored for later use.
    look.stop = [&stop] { stop(); };
    switch (WPQ_ProgressRun::FollowProgress(Dialogs(), worker, look)) {
    case WPQ_ProgressRun::End::Canceled: return 0;
    case WPQ_ProgressRun::End::Completed: return 1;
    case WPQ_ProgressRun::End::Failed:
        // The text goes in as an argument, not as the format: it can contain a file path, and a
        // percent sign in that would be read as a conversion.
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s", failure);
        return 0;
    }
    // Reached only by an end outside the three named above; it counts as not saved.
    return 0;
}

int ZRK_ClsResultsPane::DoSaveToDatabase(uint32_t exportLevels, uint32_t filesPerClass)
{
    // Owns the connection that the manager below refers to. It is declared before the reporter and
    // therefore destroyed after it, so the reporter does not outlive the manager it writes
    // through.
    WPQ_SqlTableExport sql(Dialogs(), m_config, m_userConfig, m_options);
    if (!sql.Connect(m_program.databaseSaveConnectFailure)) return 0;
    ZRK_SqlManager& manager = *sql.GetManager();
    uint32_t id = 0;
    // The report's identity, as the store's own index has it: two runs of one
    // host in the same second (other inputs or another label) are two
    // reports, and only a report saved again is refused.
    if (manager.IsReportExists(ZRK_CLS_REPORT_TYPE, m_report->GetAbsTime(), m_report->GetHostName(),
                               m_report->GetLabel(), m_report->GetInputSignature(), &id)) {
        WPQ_Prompter::Information(Dialogs(), "This report is already in the database.");
        return 0;
    }
    ZRK_ClsReporter reporter(m_config, m_userConfig, m_options);
    // The levels and the files per class are set before StartProcess, since the run begins with
    // that call.
    reporter.SetExportLevels(exportLevels);
    reporter.SetFilesPerClass(filesPerClass);
    if (!reporter.StartProcess(&manager, m_report, 0xFFFFFFFF, 16)) return 0;
    // The reporter is a local object, so the run must be over when FollowReporter returns. The
    // lambda's reference to it holds for the same reason.
    return FollowReporter(
        &reporter, [&reporter] { return reporter.StopAll(); }, "Cannot save database report");
}

int ZRK_ClsResultsPane::DoSaveReport(const char* path, uint32_t format, uint32_t exportLevels, uint32_t filesPerClass,
                                     int compress)
{
    ZRK_ClsReporter reporter(m_config, m_userConfig, m_options);
    reporter.SetCompress(compress);
    reporter.SetFilterActive(m_level.IsFilterActive());
    reporter.SetExportLevels(exportLevels);
    reporter.SetFilesPerClass(filesPerClass);
    // The report carries the categories of the pane.
    if (CategoriesReady() && m_classifier.GetCatCount() > 0) {
        // The table, its total space and its mode belong together and come from the one
        // classifier; set them as a group. When the pane has no categories ready, the report is
        // exported without them.
        reporter.SetCategories(m_classifier.GetCatHash());
        reporter.SetCatSpace(m_classifier.GetTotalSpace());
        reporter.SetCatMode(m_classifier.GetClsMode());
    }
    if (!reporter.StartExport(m_report, format, path)) return 0;
    // The 64 characters beyond the path hold the 26 of the fixed text and the terminator, so a
    // path that fits its own buffer is logged whole.
    char failure[ZRK_PATH_SIZE + 64];
    ZRK_Format(failure, sizeof failure, "Cannot save report file - %s", path);
    return FollowReporter(
        &reporter, [&reporter] { return reporter.StopAll(); }, failure);
}

void ZRK_ClsResultsPane::SaveReport()
{
    if (m_report->GetTotalFiles() == 0) {
        WPQ_Prompter::Information(Dialogs(), "No data to save a file classification report.\n"
                                             "Classify one or more directories and try again.");
        return;
    }
    ZRK_SaveReportDlg dialog(Dialogs(), m_config, m_userConfig, ZRK_CLS_REPORT_TYPE, 1);
    uint32_t format = 0;
    char path[ZRK_PATH_SIZE];
    // The order matters: the dialog is set up, shown, and read only after it was accepted. Format
    // and path may be used below because a failure at any of the three steps returns.
    if (!dialog.InitDialog(m_report) || dialog.exec() != QDialog::Accepted ||
        !dialog.GetData(&format, path, sizeof path))
        return;
    char title[260] = "";
    dialog.GetReportTitle(title, sizeof title);
    // An empty title is replaced by the standard one. The title stays set on the report after the
    // save, unlike the export group.
    m_report->SetReportTitle(title[0] ? title : "File Classification Report");
    // With a group open, any scope but 3 limits the save to that group. At the top level there is
    // no group, so the scope is not asked and the whole report is taken.
    m_report->SetExportGroup(m_level.Group() && dialog.GetExportScope() != 3 ? m_level.Group() : nullptr);
    int compress = dialog.GetCompress();
    // Format 4 goes to the database and leaves no file to compress; format 3 is written
    // uncompressed too, whatever the dialog says.
    if (format == 3 || format == 4) compress = 0;
    if (compress) {
        const char* extension = ZRK_GetExtension(path);
        char upper[260] = "";
        if (extension) ZRK_StrCopyToUpper(extension, upper, sizeof upper);
        // The missing extension is tested first, so the comparison is skipped for it. Upper case
        // lets any spelling match: "r.Zip" stays as it is, while "r.html" becomes "r.html.zip".
        if (!extension || strcmp(upper, "ZIP") != 0) {
            char zipped[ZRK_PATH_SIZE];
            // The path is replaced only when the name fits with its four added characters and the
            // terminator; a name cut short could point to another file.
            if (ZRK_Format(zipped, sizeof zipped, "%s.zip", path) && strlen(path) + 4 < sizeof zipped)
                ZRK_StrnCpy(path, zipped, sizeof path);
        }
    }
    if (format == 4)
        DoSaveToDatabase(dialog.GetExportLevels(), dialog.GetFilesPerClass());
    else
        DoSaveReport(path, format, dialog.GetExportLevels(), dialog.GetFilesPerClass(), compress);
    // The export group is this save's choice only.
    m_report->SetExportGroup(nullptr);
}

void ZRK_ClsResultsPane::BatchExportReports()
{
    // Read before the dialog opens, so the rules are built for the mode whose categories the user
    // selected.
    const uint32_t mode = ComboMode();
    ZRK_SearchRuleSet set(m_userConfig);
    if (m_report->GetTotalFiles() == 0) return;
    QTreeWidgetItem* current = m_filterView->currentItem();
    if (!current || !current->isSelected()) {
        WPQ_Prompter::Information(Dialogs(), "Please, select one or more file categories.\n");
        return;
    }
    ZRK_SaveReportBatchDlg dialog(Dialogs(), m_config, m_userConfig, "Export Reports", 1);
    uint32_t format = 0, exportMode = 0;
    char folder[ZRK_PATH_SIZE];
    // Canceling returns before the filter rules are touched, so a filter active in the pane stays
    // on.
    if (dialog.exec() != QDialog::Accepted || !dialog.GetData(&format, &exportMode, folder, sizeof folder)) return;
    // From here on the pane's own rule list is changed, so each way out below goes through
    // ClsClearFilters. A return added later must do the same, or the pane keeps rules that do not
    // match what it shows.
    m_filterRules.ClearAll();
    if (!BuildFilterRules(mode, &set)) {
        ClsClearFilters();
        return;
    }
    // Works with the rule set by pointer. The set is declared earlier and so destroyed later, and
    // both must last until Follow has returned.
    ZRK_ClsBatchReporter reporter(m_config, dynamic_cast<ZRK_ClsConfigUser*>(m_userConfig), m_options);
    reporter.SetStatusString("Please Wait, Exporting Reports ...");
    if (!reporter.SaveReports(m_report, format, exportMode, &set, folder)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot start export operation");
        ClsClearFilters();
        return;
    }
    // Only a failure is reported. A completed and a canceled run both go straight on to the
    // clean-up, which the failed one reaches as well.
    if (WPQ_ProgressRun::Follow(Dialogs(), &reporter) == WPQ_ProgressRun::End::Failed) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot export reports (ERR:%lu)",
                                                  (unsigned long)reporter.GetStatusCode());
    }
    // The builders changed the rule list and the batch the files' marks.
    ClsClearFilters();
}
