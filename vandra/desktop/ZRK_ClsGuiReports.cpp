// The desktop window's reports: the report of its classification manager
// comes from a run, a native report file (".qzr") or the report database,
// and a profile that asks for its report after every run has it written
// when the run ends, as the server and the command-line tool do.
//
// The report database is the user's ODBC data source when one is turned on,
// else the embedded SQLite database of the data folder (as vandra's). A
// database report is read on the reporter's thread while a progress dialog
// that can cancel it follows it, whatever its size: the window never waits.
#include "ZRK_ClsGui.h"
#include "dialogs/WPQ_ProgressRun.h"

#include "ZRK_FileSys.h"
#include "ZRK_Report.h"
#include "base/WPQ_Prompter.h"
#include "dialogs/ZRK_SqlReportsDlg.h"
#include "report/ZRK_ClsReport.h"
#include "report/ZRK_ClsResultsModule.h"
#include "reports/ZRK_ClsReportManager.h"
#include "sql/ZRK_ClsReporterSql.h"
#include "sql/ZRK_SqlManager.h"
#include "widgets/ZRK_StatusList.h"
#include "writers/WPQ_RunReportSaver.h"
#include "writers/ZRK_ClsReporter.h"

#include "ZRK_ClsControlPanel.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

namespace
{

constexpr uint32_t kClassificationReport = 203;

} // namespace

int ZRK_ClsGui::SaveRunReport(const ZRK_ClsCommand& command, ZRK_ClsReport* report, std::string* where,
                              std::string* why)
{
    // Runs on the run's thread. The settings it reads (reports folder,
    // report database) change only through the options and an import, and
    // both wait for the run to end first.
    WPQ_RunReportSaver saver(&productConfig, &userConfig, &commandLine);
    saver.SetConnector(ZRK_ClsReportManager::UserDatabaseConnector(&userConfig));
    return saver.Save(command, report, where, why);
}

int ZRK_ClsGui::FindLastReport(const WPQ_ReportHeader& run, WPQ_ReportTotals* last)
{
    // Runs on the run's thread, as the report saver does: the database
    // settings change only while no run is on.
    if (m_lastReports.Find(run, last)) return 1;
    return ZRK_ClsReportManager::FindLastUserReport(&userConfig, run.GetHostName(), run.GetInputSignature(), last);
}

void ZRK_ClsGui::RememberReport()
{
    const ZRK_ClsReport* report = m_manager.GetClsReport();
    m_lastReports.Remember(*report, *report);
}

int ZRK_ClsGui::ConnectReportDatabase(ZRK_SqlManager* manager)
{
    char errText[4096] = "";
    switch (ZRK_ClsReportManager::ConnectUserDatabase(manager, &userConfig, errText, sizeof errText)) {
    case ZRK_ClsReportManager::kUserDatabaseConnected: return 1;
    case ZRK_ClsReportManager::kNoUserDataSource:
        WPQ_Prompter::Information(this, "In order to enable the reports database, open the 'Options' dialog\nand "
                                        "specify a valid ODBC data source, user name and password.");
        return 0;
    default:
        WPQ_Prompter::Critical(this, QString("Unable to connect to the specified ODBC data source.") +
                                         (errText[0] ? QString("\n") + QString::fromUtf8(errText) : QString()));
        return 0;
    }
}

int ZRK_ClsGui::ConfirmResultsLoss()
{
    ZRK_ClsReport* report = m_manager.GetClsReport();
    if (m_manager.GetTotalFiles() == 0 || report->IsSaved() || report->IsLoaded()) return 1;
    return WPQ_Prompter::Ask(this, QMessageBox::Warning, "Warning",
                             "The current file classification results will be lost.\nAre you sure you want to "
                             "continue?",
                             QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

int ZRK_ClsGui::ClearForLoad()
{
    // The report goes; what file actions left of it is what the next run of
    // its inputs is measured against.
    const ZRK_ClsReport* held = m_manager.GetClsReport();
    m_lastReports.Update(*held, *held);
    // The pane that read the report goes first (its categories run stops).
    CreateResultsPane(0);
    m_manager.ClearAll();
    m_manager.ResetAll();
    ResetCategories();
    m_clsDisplay.Reset();
    m_filterDisplay.Reset();
    m_currentModule = nullptr;
    m_level.Reset();
    m_controlPanel->GetStatusList()->clear();
    return 1;
}

int ZRK_ClsGui::TakeOverReport()
{
    ZRK_ClsReport* report = m_manager.GetClsReport();
    // The status table shows the figures of the run the report is of.
    m_manager.SetTotals(*report);
    // Results count as present from now on.
    m_manager.SetTotalFiles(report->GetTotalFiles());
    m_manager.SetTotalSpace(report->GetTotalSpace());
    m_controlPanel->GetStatusList()->FillStatusList(&m_manager);
    RememberReport();
    // The pane opens the only group of a one-group report; the window takes
    // its level from the pane.
    CreateResultsPane(1);
    return 1;
}

void ZRK_ClsGui::LoadResults()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (!ConfirmStopClassification() || !ConfirmResultsLoss()) return;
    const QString chosen =
        WPQ_Prompter::ChoosePath(this, WPQ_PathKind::OpenFile, "Load Results", StartFolder(), "(*.qzr)");
    if (chosen.isEmpty()) return;
    char path[4096] = "";
    if (!ZRK_NormalizePath(chosen.toUtf8().constData(), path, sizeof path, 1)) {
        report(ZRK_LEVEL_ERROR, "Cannot load results file - %s", chosen.toUtf8().constData());
        return;
    }
    ClearForLoad();
    ShowResultsStatus();
    m_statusText->setText("Loading File Classification Results, Please Wait ...");
    uint32_t err = 0;
    if (!m_manager.GetClsReport()->Load(path, 1, &err)) {
        report(ZRK_LEVEL_ERROR, "Cannot load results file - %s", path);
        m_statusText->setText("Ready");
        return;
    }
    m_statusText->setText("Ready");
    TakeOverReport();
}

void ZRK_ClsGui::OpenReportDatabase()
{
    if (!ConfirmStopClassification()) return;
    ZRK_SqlManager manager(&productConfig, &userConfig, &commandLine);
    if (!ConnectReportDatabase(&manager)) return;
    ZRK_ClsReporterSql worker(&productConfig, &userConfig, &commandLine, &manager);
    ZRK_SqlReportsDlg dialog(this, &productConfig, &userConfig, &commandLine, &manager, &worker, kClassificationReport);
    if (!dialog.FillDialog() || dialog.exec() != QDialog::Accepted) return;
    ZRK_SqlReportInfo* chosen = nullptr;
    uint32_t action = 0;
    if (!dialog.GetData(&chosen, &action) || !chosen || action != 0) return;
    if (chosen->GetReportType() != kClassificationReport) {
        WPQ_Prompter::Critical(this, "Unsupported report type.");
        return;
    }
    if (!ConfirmResultsLoss()) return;
    const uint32_t id = chosen->GetReportId();
    ClearForLoad();
    ShowResultsStatus();
    ZRK_ClsReporter reporter(&productConfig, &userConfig, &commandLine);
    if (!reporter.StartProcess(&manager, m_manager.GetClsReport(), id, ZRK_REPORTER_SQL_LOAD)) return;
    // Read on the reporter's thread, followed by a dialog that can cancel it.
    // A Cancel counts even when the last rows came in meanwhile.
    WPQ_ProgressRun::Look look;
    look.extended = 0;
    look.tellCanceled = 0;
    const WPQ_ProgressRun::End end = WPQ_ProgressRun::Follow(this, &reporter, look);
    if (end == WPQ_ProgressRun::End::Completed) {
        TakeOverReport();
        return;
    }
    const int canceled = end == WPQ_ProgressRun::End::Canceled;
    reporter.StopAll();
    // A cancelled or failed load leaves the window cleared.
    ClearForLoad();
    ShowResultsStatus();
    if (canceled)
        WPQ_Prompter::Information(this, "Operation Canceled");
    else
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_ClsGui::OpenReportDatabase: Cannot load database report");
}
