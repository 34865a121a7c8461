// The outputs of the top-files dialog: the list as a report file, the
// selected rows into an SQL table, and the selected rows as text on the
// clipboard.
#include "topfiles/ZRK_ClsFilesDlg.h"

#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "base/WPQ_Prompter.h"
#include "config/WPQ_Config.h"
#include "dialogs/WPQ_SqlTableExport.h"
#include "engine/WPQ_Product.h"
#include "reports/ZRK_ClsFileList.h"
#include "topfiles/ZRK_ClsFilesView.h"

#include <QApplication>
#include <QClipboard>
#include <QTreeWidgetItemIterator>

#include <cinttypes>
#include <cmath>

namespace
{

// The table of the top files; {ID} and {DATETIME} are the SQL manager's
// tokens for the id column and a date-and-time column of each server.
const char* const kColumns = "{ID}, fname VARCHAR(4096), uname VARCHAR(64), cdt {DATETIME}, mdt {DATETIME}, "
                             "adt {DATETIME}, size BIGINT, spercent FLOAT";
// The arguments in ExportToDatabase must follow this order: the table, the file name, the owner,
// the creation, modification and access times, the size, then the share. The id column is not set
// here.
const char* const kInsert = "INSERT INTO %s ( fname, uname, cdt, mdt, adt, size, spercent ) VALUES "
                            "( '%s', '%s', '%s', '%s', '%s', %" PRIu64 ", %.2f );";

} // namespace

void ZRK_ClsFilesDlg::SaveReportPdf()
{
    SaveReportFile(ZRK_REPORT_PDF, "pdf");
}

void ZRK_ClsFilesDlg::SaveReportHtml()
{
    SaveReportFile(ZRK_REPORT_HTML, "html");
}

void ZRK_ClsFilesDlg::SaveReportText()
{
    SaveReportFile(ZRK_REPORT_TEXT, "txt");
}

void ZRK_ClsFilesDlg::SaveReportCsv()
{
    SaveReportFile(ZRK_REPORT_CSV, "csv");
}

void ZRK_ClsFilesDlg::SaveReportXls()
{
    SaveReportFile(ZRK_REPORT_XLSX, "xlsx");
}

// Saves the whole list, whatever is selected. Only format is passed to SaveReport; extension
// merely shapes the proposed name and the filter, so the two must be given as a matching pair.
int ZRK_ClsFilesDlg::SaveReportFile(uint32_t format, const char* extension)
{
    if (!m_list || m_list->Count() == 0) {
        WPQ_Prompter::Information(this, "No data to save report file.");
        return 0;
    }
    char folder[ZRK_PATH_SIZE];
    if (!ZRK_GetUserDir(folder, sizeof folder)) ZRK_GetSystemDisk(folder, sizeof folder);
    char stamp[ZRK_NAME_SIZE] = "";
    ZRK_GetDateTimeStringEx(stamp, sizeof stamp, "-", "");
    // All four texts go in with one arg call, so a "%1" inside the folder's name is not taken for
    // a placeholder.
    const QString proposed =
        QString("%1/%2 Top Files Report %3.%4")
            .arg(QString::fromUtf8(folder), WPQ_GetFamilyName(m_config ? m_config->GetProductType() : 0),
                 QString::fromUtf8(stamp), extension);
    const QString answer = WPQ_Prompter::ChoosePath(this, WPQ_PathKind::SaveFile, "Save Report File", proposed,
                                                    QString("*.%1").arg(extension));
    // An empty answer means that no file was chosen, which needs no message.
    if (answer.isEmpty()) return 0;
    char path[ZRK_PATH_SIZE];
    if (!ZRK_NormalizePath(answer.toUtf8().constData(), path, sizeof path, 1)) {
        WPQ_Prompter::Critical(this, "The report file name is too long.");
        return 0;
    }
    if (!m_list->SaveReport(format, path)) {
        WPQ_Prompter::Critical(this, QString("Cannot save report file - %1").arg(QString::fromUtf8(path)));
        return 0;
    }
    WPQ_Prompter::Information(this, "Operation Successfully Completed");
    return 1;
}

void ZRK_ClsFilesDlg::ExportToDatabase()
{
    if (!CurrentRecord()) {
        WPQ_Prompter::Information(this, "Select one or more files to export.");
        return;
    }
    WPQ_SqlTableExport table(this, m_config, m_userConfig, m_results);
    // Each step needs the one before it, and the first that fails ends the export. BeginTable gets
    // the column list whose names kInsert uses.
    if (!table.Connect() || !table.AskTableName() || !table.BeginTable(kColumns)) return;
    unsigned long count = 0;
    for (QTreeWidgetItemIterator it(m_view, QTreeWidgetItemIterator::Selected); *it; ++it) {
        const tagZRK_CLS_FILE* file = RecordOf(*it);
        if (!file) continue;
        // The share as the table keeps it: two decimals.
        const double share = std::round(m_list->GetPercent(file->size) * 100.0) / 100.0;
        // The text made by each DateTime call lives until the whole call expression ends, so its
        // c_str pointer holds while the query runs. A share of 12.3456 arrives as 12.35: times 100
        // it is 1234.56, rounded 1235.
        if (!table.GetManager()->ExecuteQuery(
                kInsert, table.GetTable(), file->fileName, file->userName ? file->userName : "NA",
                WPQ_SqlTableExport::DateTime(file->fileDate.creationTime).c_str(),
                WPQ_SqlTableExport::DateTime(file->fileDate.modificationTime).c_str(),
                WPQ_SqlTableExport::DateTime(file->fileDate.lastAccessTime).c_str(), file->size, share)) {
            // Leaves before Commit, so the rows inserted so far are not kept.
            table.Fail("Error executing SQL statement.");
            return;
        }
        ++count;
    }
    if (!table.Commit()) return;
    // Reported only after the commit; a count of 1 gives "1 File Exported", a count of 2 "2 Files
    // Exported".
    WPQ_Prompter::Information(this,
                              QString("%1 File%2 Exported to the SQL Database").arg(count).arg(count == 1 ? "" : "s"));
}

// Writes one line per selected row: modification time, owner or "NA", file name, size and share,
// split by tabs. A size of 2048 with a share of 12.5 ends the line with 2048, a tab and 12.5000.
void ZRK_ClsFilesDlg::CopyToClipboard()
{
    if (!CurrentRecord()) {
        WPQ_Prompter::Information(this, "Select one or more files to copy to the clipboard.");
        return;
    }
    QString text;
    for (QTreeWidgetItemIterator it(m_view, QTreeWidgetItemIterator::Selected); *it; ++it) {
        const tagZRK_CLS_FILE* file = RecordOf(*it);
        if (!file) continue;
        char time[ZRK_NAME_SIZE], numbers[128];
        ZRK_FormatAbsTime(file->fileDate.modificationTime, time, sizeof time);
        ZRK_Format(numbers, sizeof numbers, "\t%" PRIu64 "\t%.4f\n", file->size, m_list->GetPercent(file->size));
        text += QString::fromUtf8(time) + "\t" + QString::fromUtf8(file->userName ? file->userName : "NA") + "\t" +
                QString::fromUtf8(file->fileName) + QString::fromUtf8(numbers);
    }
    // Each row with a record adds at least its tabs, so an empty text means that no selected row
    // had one.
    if (text.isEmpty()) {
        WPQ_Prompter::Ask(this, QMessageBox::Warning, "Message", "No information to copy to the clipboard.",
                          QMessageBox::Ok);
        return;
    }
    // Clipboard mode is the one used by the paste command; the X11 mouse selection is not set.
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
    WPQ_Prompter::Information(this, "Selected information copied to the clipboard.");
}
