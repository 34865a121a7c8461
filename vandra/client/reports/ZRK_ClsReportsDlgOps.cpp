// The operations of the reports dialog on the reports it lists: summaries,
// search, top files, export, import and delete (each a loader run), and the
// hosts and users analyses (a view the server builds and hands over).
#include "ZRK_FileSys.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "analysis/ZRK_SearchReport.h"
#include "base/WPQ_Prompter.h"
#include "commands/ZRK_SearchCommand.h"
#include "config/ZRK_ClsConfigUser.h"
#include "dialogs/ZRK_FindDialog.h"
#include "dialogs/ZRK_SearchResultsDlg.h"
#include "dialogs/ZRK_SummaryReportDlg.h"
#include "protocol/ZRK_ClsReportLoader.h"
#include "protocol/ZRK_VandraInterface.h"
#include "reports/ZRK_ClsFileList.h"
#include "reports/ZRK_ClsHostsDlg.h"
#include "reports/ZRK_ClsReportView.h"
#include "reports/ZRK_ClsReportsDlg.h"
#include "reports/ZRK_ClsReportsView.h"
#include "reports/ZRK_ClsUsersDlg.h"
#include "session/ZRK_ClnSession.h"
#include "topfiles/ZRK_ClsFilesDlg.h"
#include "widgets/ZRK_PixmapFactory.h"
#include "window/WPQ_MainWindow.h"

#include <QTreeWidgetItemIterator>

#include <set>
#include <string>

namespace
{

// The summary formats the dialog offers: code, file filter, extension.
struct SummaryFormat {
    // The value SaveSummaryReport is called with and passes on to the loader unchanged.
    uint32_t code;
    const char* filter;
    // Without the dot, which the pattern of the proposed file name supplies.
    const char* extension;
};

// The codes are not positions in the table (PDF is 6 but stands second), so an entry is found by
// comparing codes, not by index.
const SummaryFormat kSummaryFormats[] = {
    {0, "HTML Files (*.html)", "html"}, {6, "PDF Files (*.pdf)", "pdf"}, {15, "Excel Files (*.xlsx)", "xlsx"}};

// The summary options the dialog starts with.
constexpr uint32_t kSummaryFlags = 1;
constexpr uint32_t kSummaryDays = 30;
// The largest files a top-files list keeps.
constexpr uint32_t kTopFiles = 100;

// A chosen path in its normal form; empty (logged for op) when it does not fit.
std::string NormalPath(const QString& chosen, const char* op)
{
    // The result is copied out of this buffer into the returned string, so callers may keep it and
    // pass its c_str() to a loader run.
    char path[ZRK_PATH_SIZE] = "";
    if (ZRK_NormalizePath(chosen.toUtf8().constData(), path, sizeof path, 1)) return path;
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ClsReportsDlg::%s: the path is too long - %s", op,
                                              chosen.toUtf8().constData());
    // Empty is the only sign of failure. Callers test for it and do not log again, since the line
    // above already did.
    return "";
}

// The log line of a failed run: text with the loader's error code.
std::function<void(uint32_t)> LogRunFailure(const char* text)
{
    // The lambda keeps the pointer, not a copy of the text, so text must live until the run has
    // ended; the callers pass string literals. It is also used as the format and must hold exactly
    // one "%lu", which the cast matches.
    return [text](uint32_t err) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, text, static_cast<unsigned long>(err));
    };
}

} // namespace

// Walks the rows of the list and looks each report id up in the index. The list is to be used only
// after a return of 1, and not kept across a refresh, since a refetched index takes the place of
// the one the records were looked up in.
int ZRK_ClsReportsDlg::GatherReports(ZRK_List<ZRK_ClsReportInfo*>* list, const char* op, const char* empty,
                                     int allWhenNone)
{
    QTreeWidgetItem* current = m_list->currentItem();
    // The current row can be unselected while others are selected, for example after a Ctrl+click
    // that takes it out of the selection. That counts as no choice, even with other rows still
    // highlighted.
    const bool chosen = current && current->isSelected();
    if (!chosen && !allWhenNone) {
        if (empty) WPQ_Prompter::Information(this, empty);
        return 0;
    }
    // Rows in list order: every row, or the selected ones.
    for (QTreeWidgetItemIterator it(m_list, chosen ? QTreeWidgetItemIterator::Selected : QTreeWidgetItemIterator::All);
         *it; ++it) {
        const uint32_t id = (*it)->data(0, Qt::UserRole).toUInt();
        ZRK_ClsReportInfo* info = nullptr;
        // One missing record ends the whole gathering, so no operation runs on part of the
        // selection. Records found before it are still in the list, which is why callers go by the
        // return value and not by the count.
        if (!m_index->GetReportInfo(0, id, &info)) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                      "ZRK_ClsReportsDlg::%s: cannot access report info - %lu", op,
                                                      static_cast<unsigned long>(id));
            return -1;
        }
        // Adding at the tail keeps the order of the rows.
        list->AddItemToTail(info);
    }
    // The count can be zero here only when every row was asked for and the list has none: a
    // selected current row yields at least itself.
    if (list->Count()) return 1;
    if (empty) WPQ_Prompter::Information(this, empty);
    return 0;
}

// ---- summary ------------------------------------------------------------------------

void ZRK_ClsReportsDlg::SaveSummaryReportPdf()
{
    SaveSummaryReport(6);
}

void ZRK_ClsReportsDlg::SaveSummaryReportHtml()
{
    SaveSummaryReport(0);
}

void ZRK_ClsReportsDlg::SaveSummaryReportExcel()
{
    SaveSummaryReport(15);
}

// Checks what needs no user input first, then asks for the options and the file, and gathers the
// reports last. Backing out of either dialog returns 0 without a message.
int ZRK_ClsReportsDlg::SaveSummaryReport(uint32_t format)
{
    // Because an empty list is turned away here, the gathering below needs no text of its own for
    // that case and is given nullptr.
    if (m_list->topLevelItemCount() == 0) {
        WPQ_Prompter::Information(this, "No data to save a summary report.");
        return 0;
    }
    const SummaryFormat* chosenFormat = nullptr;
    for (const SummaryFormat& f : kSummaryFormats)
        if (f.code == format) chosenFormat = &f;
    // Checked before any dialog opens, and needed because the file name and the filter below are
    // read through this pointer.
    if (!chosenFormat) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR, "ZRK_ClsReportsDlg::SaveSummaryReport: unsupported report format - %lu",
            static_cast<unsigned long>(format));
        return 0;
    }
    ZRK_SummaryReportDlg options(this);
    options.SetReportData(kSummaryFlags, kSummaryDays);
    options.UpdateDialog(1);
    uint32_t flags = 0, days = 0;
    // 1 is the accepted result of a Qt dialog. The options are read only then, and a refusal to
    // give them ends the operation as well.
    if (options.exec() != 1 || !options.GetReportData(&flags, &days)) return 0;
    char when[ZRK_NAME_SIZE] = "";
    ZRK_GetDateTimeStringEx(when, sizeof when, "-", "");
    // For format 6 this gives the start folder, then "Vandra Summary Report", the time and ".pdf".
    // One arg call fills all three places, so a "%2" within the folder name is not taken for a
    // place to fill.
    const QString proposed = QString("%1/Vandra Summary Report %2.%3")
                                 .arg(WPQ_MainWindow::StartFolder(), QString::fromUtf8(when), chosenFormat->extension);
    const QString chosen = WPQ_Prompter::ChoosePath(this, WPQ_PathKind::SaveFile, "Enter Report File Name", proposed,
                                                    chosenFormat->filter);
    if (chosen.isEmpty()) return 0;
    const std::string file = NormalPath(chosen, "SaveSummaryReport");
    if (file.empty()) return 0;
    ZRK_List<ZRK_ClsReportInfo*> reports;
    // The last argument makes the summary cover every listed row when the current row is not
    // selected.
    if (GatherReports(&reports, "SaveSummaryReport", nullptr, 1) != 1) return 0;
    return RunLoader(
               "Saving Summary Report ...",
               [&](ZRK_ClsReportLoader* loader) {
                   // file must stay alive until RunLoader returns, since the loader is given a
                   // bare pointer into it.
                   return loader->SaveSummaryReport(&reports, format, file.c_str(), flags, days);
               },
               "ZRK_ClsReportsDlg::SaveSummaryReport: Cannot start operation",
               LogRunFailure("ZRK_ClsReportsDlg::SaveSummaryReport: Cannot save summary report (ERR:%lu)")) ==
           RunEnd::Completed;
}

// ---- search and top files -------------------------------------------------------------

void ZRK_ClsReportsDlg::SearchFiles()
{
    // Filled by the loader run and then read by the results dialog, so it is declared here,
    // outside both.
    ZRK_SearchReport results(m_config, m_userConfig, m_results);
    ZRK_SearchCommand command(m_userConfig);
    ZRK_List<ZRK_ClsReportInfo*> reports;
    // Done before the search form opens, so nobody fills in a search that has no reports to work
    // on.
    if (GatherReports(&reports, "SearchFiles", "Select one or more file classification reports.", 0) != 1) return;
    command.SetName("Search File Classification Results");
    ZRK_FindDialog find(this, m_config, m_userConfig, m_results, &command, "Search Files");
    // The form works on command, which the loader is then given, so the run starts only once the
    // form was accepted and its data could be taken.
    if (!find.FillDialog() || find.exec() != 1 || !find.GetSearchData()) return;
    if (RunLoader(
            "Processing File Classification Reports ...",
            [&](ZRK_ClsReportLoader* loader) { return loader->SearchFiles(&reports, &command, &results); },
            "ZRK_ClsReportsDlg::SearchFiles: Cannot start operation",
            LogRunFailure("ZRK_ClsReportsDlg::SearchFiles: Cannot perform search operation (ERR:%lu)")) !=
        RunEnd::Completed)
        return;
    // A cancelled or failed search has returned by now, so partial results are not shown.
    ZRK_SearchResultsDlg found(m_session->GetWindow(), m_config, m_userConfig, m_results, &results,
                               m_userConfig->GetCustomRules());
    if (found.UpdateDialog()) found.exec();
}

void ZRK_ClsReportsDlg::ViewTopFiles()
{
    // One list serves all the selected reports: with three of them chosen the limit is still 100
    // files together, not 100 for each.
    ZRK_ClsFileList files(m_config, kTopFiles);
    ZRK_List<ZRK_ClsReportInfo*> reports;
    if (GatherReports(&reports, "ViewTopFiles", "Select one or more reports.", 0) != 1) return;
    if (RunLoader(
            "Analyzing Selected Reports ...",
            [&](ZRK_ClsReportLoader* loader) { return loader->BuildTopFileList(&reports, &files); },
            "ZRK_ClsReportsDlg::ViewTopFiles: Cannot start operation",
            LogRunFailure("ZRK_ClsReportsDlg::ViewTopFiles: Cannot build top files list (ERR:%lu)")) !=
        RunEnd::Completed)
        return;
    // A completed run can leave the list empty, and the files dialog is then not opened.
    if (files.Count() == 0) {
        WPQ_Prompter::Information(this, "No top files to display.");
        return;
    }
    // Declared before the dialog that borrows it and the file list, so both are destroyed after
    // the dialog.
    ZRK_PixmapFactory pixmaps(m_config);
    ZRK_ClsFilesDlg dialog(this, m_config, m_userConfig, m_results, &pixmaps, &files);
    if (dialog.FillDialog()) dialog.exec();
}

// ---- export, import, delete --------------------------------------------------------------

void ZRK_ClsReportsDlg::ExportReports()
{
    ZRK_List<ZRK_ClsReportInfo*> reports;
    if (GatherReports(&reports, "ExportReports", "Select one or more reports to export.", 0) != 1) return;
    const QString chosen = WPQ_Prompter::ChoosePath(
        this, WPQ_PathKind::Directory, "Select a Directory To Export Reports To", WPQ_MainWindow::StartFolder());
    if (chosen.isEmpty()) return;
    const std::string folder = NormalPath(chosen, "ExportReports");
    if (folder.empty()) return;
    // The end of the run is not looked at: an export changes nothing in the list, and RunLoader
    // has already logged a failure or shown the cancellation.
    RunLoader(
        "Exporting File Classification Reports ...",
        [&](ZRK_ClsReportLoader* loader) { return loader->ExportReports(&reports, folder.c_str()); },
        "ZRK_ClsReportsDlg::ExportReports: Cannot start export operation",
        LogRunFailure("ZRK_ClsReportsDlg::ExportReports: Cannot export reports (ERR:%lu)"));
}

void ZRK_ClsReportsDlg::ImportReports()
{
    const QStringList chosen =
        WPQ_Prompter::ChoosePaths(this, "Import Reports", WPQ_MainWindow::StartFolder(), "Report Files (*.qzr)");
    if (chosen.isEmpty()) return;
    // Each item carries the position of the file in the user's choice as its value and the path as
    // its text.
    ZRK_List<uint32_t> files;
    uint32_t position = 0;
    for (const QString& name : chosen) {
        // A path that does not fit is left out (logged), never cut.
        const std::string path = NormalPath(name, "ImportReports");
        // The position advances for a path left out too: of three files with the second too long,
        // the list gets positions 0 and 2.
        if (!path.empty()) files.AddItemToTail(position, path.c_str());
        ++position;
    }
    const RunEnd end = RunLoader(
        "Importing File Classification Reports ...",
        [&](ZRK_ClsReportLoader* loader) { return loader->ImportReports(&files); },
        "ZRK_ClsReportsDlg::ImportReports: Cannot start import operation",
        LogRunFailure("ZRK_ClsReportsDlg::ImportReports: Cannot import reports (ERR:%lu)"));
    // A cancelled run may have imported some reports already.
    if (end != RunEnd::Failed) RefreshView();
}

void ZRK_ClsReportsDlg::DeleteReports()
{
    // The reports are those of the rows selected now: the question that
    // follows changes nothing of them, whatever the filter text says.
    ZRK_List<ZRK_ClsReportInfo*> reports;
    if (GatherReports(&reports, "DeleteReports", "Select one or more reports to delete.", 0) != 1) return;
    // Counted from the gathered records, so the number in the question is the number of reports
    // handed to the loader.
    const uint32_t count = reports.Count();
    // One report reads "delete 1 selected report?", three read "delete 3 selected reports?".
    const QString question =
        QString("Are you sure you want to delete %1 selected report%2?").arg(count).arg(count == 1 ? "" : "s");
    // Any answer but Yes, closing the box included, leaves the reports alone.
    if (WPQ_Prompter::Ask(this, QMessageBox::Warning, "Warning", question, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    const RunEnd end = RunLoader(
        "Deleting File Classification Reports ...",
        [&](ZRK_ClsReportLoader* loader) { return loader->DeleteReports(&reports); },
        "ZRK_ClsReportsDlg::DeleteReports: Cannot start delete operation",
        LogRunFailure("ZRK_ClsReportsDlg::DeleteReports: Cannot delete reports (ERR:%lu)"));
    // A cancelled run may have deleted some reports already.
    if (end != RunEnd::Failed) RefreshView();
}

// ---- hosts and users analyses ---------------------------------------------------------------

void ZRK_ClsReportsDlg::AnalyzeHosts()
{
    Analyze(ZRK_ANALYSIS_HOSTS);
}

void ZRK_ClsReportsDlg::AnalyzeUsers()
{
    Analyze(ZRK_ANALYSIS_USERS);
}

// Unlike the other operations this needs no loader: the server builds a view from the list's
// filter, analyses it and hands it back within one session request. The dialogs then work on that
// local copy, after the server's own view has been deleted.
void ZRK_ClsReportsDlg::Analyze(uint32_t mode)
{
    // Any other mode is handled as the users analysis; the two slots above pass only the two known
    // values.
    const bool hosts = mode == ZRK_ANALYSIS_HOSTS;
    if (!m_session->CheckConnected(1)) return;
    // The filter the list was made with: a text typed since, without Enter,
    // does not count.
    const Filter filter = m_shown;
    ZRK_ClsReportView view(nullptr, 0);
    // Records how far the request came, for the log line below. It starts at the first step, so a
    // request that fails before its function runs is reported as a view that could not be added.
    enum { kAdd, kAnalyze, kResults } stage = kAdd;
    // The four requests in one go: once the server made its view, it is
    // deleted on every path before anything is shown.
    const int done = m_session->ServerRequest([&](ZRK_VandraInterface* server) {
        uint32_t viewId = 0;
        // The one early return: no view was made, so there is none to delete.
        if (!server->AddReportView(0, filter.active, filter.field, filter.op, filter.text, &viewId)) return 0;
        stage = kAnalyze;
        // The result is kept rather than returned at once, so that a failed analysis still reaches
        // the deletion below.
        int ok = server->AnalyzeReports(viewId, mode);
        if (ok) {
            stage = kResults;
            ok = server->GetReportView(viewId, &view);
        }
        // What the deletion returns is not considered: results already fetched stay good without
        // it.
        server->DeleteReportView(viewId);
        return ok;
    });
    if (!done) {
        // If the hosts analysis itself fails, stage is kAnalyze and the line reads
        // "ZRK_ClsReportsDlg::AnalyzeHosts: Cannot perform hosts analysis operation."
        const char* what =
            stage == kAdd ? "cannot add report view"
            : stage == kAnalyze
                ? (hosts ? "Cannot perform hosts analysis operation." : "Cannot perform users analysis operation.")
                : (hosts ? "Cannot get hosts analysis results." : "Cannot get users analysis results.");
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ClsReportsDlg::%s: %s",
                                                  hosts ? "AnalyzeHosts" : "AnalyzeUsers", what);
        return;
    }
    // Must come before the dialogs: their exec returns only when they are closed, and the list
    // behind them would differ from the analysis until then.
    FollowAnalysedReports(view.GetReports());
    if (hosts) {
        ZRK_ClsHostsDlg dialog(this, m_config, m_userConfig, &view);
        dialog.FillDialog();
        dialog.exec();
    } else {
        ZRK_ClsUsersDlg dialog(this, m_config, m_userConfig, &view);
        dialog.FillDialog();
        dialog.exec();
    }
}

// Compares report ids as sets, so a different order alone causes no refresh. Rows 4, 7, 9 against
// analysed reports 9, 4, 7 leave the list as it is; a further report 12, or a missing 7, refreshes
// it.
void ZRK_ClsReportsDlg::FollowAnalysedReports(ZRK_List<ZRK_ClsReportInfo*>* analysed)
{
    std::set<uint32_t> listed, covered;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        listed.insert(m_list->topLevelItem(i)->data(0, Qt::UserRole).toUInt());
    for (auto* item = analysed->GetHead(); item; item = item->GetNext())
        covered.insert(item->GetValue()->GetReportId());
    // The store changed since the list was filled: the list shows it as the
    // analysis found it.
    if (listed != covered) RefreshView();
}
