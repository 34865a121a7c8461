// Bringing classification results to the user: a report of the server's
// store loaded (directly, or by the report loader under a progress dialog
// for a large one), shown in the results dialog with the server's custom
// rules, which go back to the server afterwards; the last report of the
// selected command; the reports of the ODBC report database.
//
// The requests run on the connection's thread while the window stays
// painted (ServerRequest); a large download runs on the loader's thread
// while the session lends it the connection (a Loan: no status poll). The results dialog borrows the
// server's configurations: a connection lost meanwhile is not made again
// until it closes, and the rules then go back only over the same
// connection.
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "base/WPQ_Prompter.h"
#include "dialogs/WPQ_ProgressRun.h"
#include "dialogs/ZRK_SqlReportsDlg.h"
#include "protocol/ZRK_ClsReportLoader.h"
#include "protocol/ZRK_VandraInterface.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsResultsDlg.h"
#include "rules/ZRK_SearchRuleSet.h"
#include "session/ZRK_ClnSession.h"
#include "sql/ZRK_ClsReporterSql.h"
#include "sql/ZRK_SqlManager.h"
#include "sql/ZRK_SqlReportInfo.h"
#include "window/ZRK_ClsCmdView.h"
#include "window/ZRK_VandraCln.h"
#include "writers/ZRK_ClsReporter.h"

#include <QApplication>
#include <QTreeWidget>

#include <cinttypes>
#include <string>
#include <vector>

namespace
{

const char* const kNoResults = "No file classification results to display.";

// A report showable in the results dialog: its results hold a class.
int HasClasses(ZRK_ClsReport* report)
{
    ZRK_ClsResultsModule* module = report->GetResultsModule();
    if (module->GetClassList()->Count()) return 1;
    for (auto* item = module->GetGroupList()->GetHead(); item; item = item->GetNext())
        if (item->GetValue() && item->GetValue()->GetTotalClassCount()) return 1;
    return 0;
}

// The rules as they would be sent, to tell whether the user changed them.
std::string RulesImage(ZRK_SearchRuleSet* rules)
{
    ZRK_ConfigObj object("CustomRules");
    std::vector<uint8_t> bytes;
    uint32_t err = 0;
    if (!rules->Serialize(&object) || !object.SaveToBuffer(bytes, &err)) return "";
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

int ZRK_VandraCln::LoadReport(uint32_t reportId, ZRK_ClsReport* report)
{
    auto log = ZRK_GetReportFunction(__FILE__, __LINE__);
    uint32_t status = 0, totalFiles = 0;
    char date[260] = "", time[260] = "";
    if (!ServerRequest([&](ZRK_VandraInterface* server) {
            return server->GetReportInfo(0, reportId, &status, date, time, &totalFiles);
        })) {
        log(ZRK_LEVEL_ERROR, "ZRK_VandraCln::LoadReport: Cannot get report status for - %lu", (unsigned long)reportId);
        return 0;
    }
    if (status != 1 || totalFiles == 0) {
        WPQ_Prompter::Information(this, kNoResults);
        return 0;
    }
    if (totalFiles < kDirectLoadFiles) {
        if (ServerRequest([&](ZRK_VandraInterface* server) { return server->GetLocalReport(reportId, report); }))
            return 1;
        log(ZRK_LEVEL_ERROR, "ZRK_VandraCln::LoadReport: Cannot download report - %lu", (unsigned long)reportId);
        return 0;
    }
    // A large report comes on the loader's thread, followed by a progress
    // dialog; the connection is lent to it (no status poll meanwhile).
    ZRK_ClnSession::Loan loan(m_session);
    if (!loan.GetServer()) return 0;
    ZRK_ClsReportLoader loader(m_session->GetServerConfig(), m_session->GetServerUserConfig(), &commandLine,
                               loan.GetServer());
    loader.SetStatusString("Loading File Classification Report ...");
    if (!loader.DownloadReport(reportId, report)) {
        log(ZRK_LEVEL_ERROR, "ZRK_VandraCln::LoadReport: Cannot start download operation");
        return 0;
    }
    WPQ_ProgressRun::Look look;
    look.extended = 0;
    look.tellCanceled = 0;
    if (WPQ_ProgressRun::Follow(this, &loader, look) == WPQ_ProgressRun::End::Completed) return 1;
    log(ZRK_LEVEL_ERROR, "ZRK_VandraCln::LoadReport: Cannot download report - %lu (ERR:%lu)", (unsigned long)reportId,
        (unsigned long)loader.GetStatusCode());
    return 0;
}

int ZRK_VandraCln::ShowResults(ZRK_ClsReport* report, ZRK_SearchRuleSet* rules)
{
    ZRK_ClnSession::Borrow borrow(m_session);
    const std::string before = RulesImage(rules);
    ZRK_ClsResultsDlg dialog(this, m_session->GetServerConfig(), m_session->GetServerUserConfig(), &commandLine, report,
                             rules);
    if (!dialog.FillDialog()) return 0;
    dialog.exec();
    // The rules go back over the connection they came from only.
    if (CheckConnected(0) && borrow.IsSameConnection()) return 1;
    if (RulesImage(rules) != before)
        WPQ_Prompter::Warning(this, "The connection to Vandra Server was lost while the results were open: the "
                                    "custom filters edited there were not saved on the server.");
    return 0;
}

int ZRK_VandraCln::ViewResults(uint32_t reportId)
{
    ZRK_ClsReport report(m_session->GetServerConfig(), m_session->GetServerUserConfig());
    ZRK_SearchRuleSet rules(m_session->GetServerUserConfig());
    if (!LoadReport(reportId, &report) || !HasClasses(&report)) return 0;
    if (!ServerRequest([&](ZRK_VandraInterface* server) { return server->GetCustomRules(&rules); })) return 0;
    if (!ShowResults(&report, &rules)) return 0;
    return ServerRequest([&](ZRK_VandraInterface* server) { return server->SetCustomRules(&rules); });
}

void ZRK_VandraCln::ViewCommandReport()
{
    if (!CheckConnected(1)) return;
    QTreeWidgetItem* row = commandView->currentItem();
    if (!row || !row->isSelected()) return;
    const QByteArray name = row->text(1).toUtf8();
    uint32_t status = 0, lastTask = 0, reportId = 0xFFFFFFFF, files = 0, errors = 0;
    if (!ServerRequest([&](ZRK_VandraInterface* server) {
            return server->GetCommandStatusEx(name.constData(), &status, &lastTask, &reportId, &files, &errors);
        })) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot get command status for - %s",
                                                  name.constData());
        return;
    }
    if (reportId != 0xFFFFFFFF && files != 0)
        ViewResults(reportId);
    else
        WPQ_Prompter::Information(this, kNoResults);
}

void ZRK_VandraCln::ViewDatabaseReports()
{
    ZRK_SqlManager manager(m_session->GetServerConfig(), m_session->GetServerUserConfig(), &commandLine);
    ZRK_SearchRuleSet rules(m_session->GetServerUserConfig());
    if (!m_session->GetServerUserConfig()->GetEnableOdbc()) {
        WPQ_Prompter::Information(this, "In order to enable the reports database, open the 'Options' dialog\n"
                                        "and specify a valid ODBC data source, user name and password.");
        return;
    }
    char error[4096] = "";
    if (!manager.Connect(m_session->GetServerUserConfig()->GetOdbcDataSource(),
                         m_session->GetServerUserConfig()->GetOdbcUser(),
                         m_session->GetServerUserConfig()->GetOdbcPassword(), error, sizeof error)) {
        std::string text = "Unable to connect to the specified ODBC data source.";
        if (error[0]) text += std::string("\n") + error;
        WPQ_Prompter::Critical(this, QString::fromUtf8(text.c_str()));
        return;
    }
    ZRK_ClsReporterSql worker(&productConfig, &userConfig, &commandLine, &manager);
    ZRK_SqlReportsDlg list(this, &productConfig, &userConfig, &commandLine, &manager, &worker, ZRK_CLS_REPORT_TYPE);
    if (!list.FillDialog() || list.exec() != 1) return;
    ZRK_SqlReportInfo* chosen = nullptr;
    uint32_t action = 1;
    if (!list.GetData(&chosen, &action) || !chosen || action != 0) return;
    if (chosen->GetReportType() != ZRK_CLS_REPORT_TYPE) {
        WPQ_Prompter::Critical(this, "Unsupported report type.");
        return;
    }
    ZRK_ClsReport report(&productConfig, &userConfig);
    ZRK_ClsReporter reporter(&productConfig, &userConfig, &commandLine);
    if (!reporter.StartProcess(&manager, &report, chosen->GetReportId(), 8)) return;
    if (chosen->GetTotalFiles() > kDatabaseWaitFiles) {
        WPQ_ProgressRun::Look look;
        look.extended = 0;
        look.tellCanceled = 0;
        if (WPQ_ProgressRun::Follow(this, &reporter, look) != WPQ_ProgressRun::End::Completed) return;
    } else {
        // A small report: the window waits, showing that it does.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        while (reporter.GetProcessStatus() == ZRK_STATUS_RUNNING)
            ZRK_Sleep(100);
        QApplication::restoreOverrideCursor();
    }
    if (reporter.GetProcessStatus() != ZRK_STATUS_COMPLETED) return;
    if (!ServerRequest([&](ZRK_VandraInterface* server) { return server->GetCustomRules(&rules); })) return;
    if (ShowResults(&report, &rules))
        ServerRequest([&](ZRK_VandraInterface* server) { return server->SetCustomRules(&rules); });
}
