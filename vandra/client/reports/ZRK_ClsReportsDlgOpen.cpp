// Opening a report of the list in the results dialog, and the loader run
// that every transfer of the reports dialog goes through.
#include "ZRK_Event.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "base/WPQ_Prompter.h"
#include "dialogs/WPQ_ProgressRun.h"
#include "protocol/ZRK_ClsReportLoader.h"
#include "protocol/ZRK_VandraInterface.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportsDlg.h"
#include "reports/ZRK_ClsReportsView.h"
#include "rules/ZRK_SearchRuleSet.h"
#include "session/ZRK_ClnActions.h"
#include "session/ZRK_ClnSession.h"

void ZRK_ClsReportsDlg::OpenReport()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    QTreeWidgetItem* row = m_list->currentItem();
    if (!row || !row->isSelected()) {
        WPQ_Prompter::Information(this, "Select a report to open");
        return;
    }
    const uint32_t id = row->data(0, Qt::UserRole).toUInt();
    ZRK_ClsReportInfo* info = nullptr;
    if (!m_index->GetReportInfo(0, id, &info)) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsReportsDlg::OpenReport: Cannot access report info - %lu",
               static_cast<unsigned long>(id));
        return;
    }
    ZRK_SearchRuleSet rules(m_userConfig);
    ZRK_ClsReport loaded(m_config, m_userConfig);
    if (!LoadReport(id, info->GetTotalFiles(), &loaded)) return;
    if (!m_session->ServerRequest([&](ZRK_VandraInterface* server) { return server->GetCustomRules(&rules); })) return;
    ShowResults(&loaded, &rules);
}

int ZRK_ClsReportsDlg::ShowResults(ZRK_ClsReport* report, ZRK_SearchRuleSet* rules)
{
    // The window's results dialog; the rules go back only when the
    // connection they came over is still the one in hand.
    ZRK_ClnActions* actions = m_session->GetActions();
    if (!actions || !actions->ShowResults(report, rules)) return 0;
    m_session->ServerRequest([&](ZRK_VandraInterface* server) { return server->SetCustomRules(rules); });
    return 1;
}

int ZRK_ClsReportsDlg::LoadReport(uint32_t reportId, uint32_t files, ZRK_ClsReport* report)
{
    auto log = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (files < kLoaderFiles) {
        if (m_session->ServerRequest(
                [&](ZRK_VandraInterface* server) { return server->GetLocalReport(reportId, report); }))
            return 1;
        log(ZRK_LEVEL_ERROR, "ZRK_ClsReportsDlg::LoadReport: Cannot download report - %lu",
            static_cast<unsigned long>(reportId));
        return 0;
    }
    return RunLoader(
               "Loading File Classification Report ...",
               [&](ZRK_ClsReportLoader* loader) { return loader->DownloadReport(reportId, report); },
               "ZRK_ClsReportsDlg::LoadReport: Cannot start download operation",
               [&](uint32_t err) {
                   log(ZRK_LEVEL_ERROR, "ZRK_ClsReportsDlg::LoadReport: Cannot download report - %lu (ERR:%lu)",
                       static_cast<unsigned long>(reportId), static_cast<unsigned long>(err));
               }) == RunEnd::Completed;
}

ZRK_ClsReportsDlg::RunEnd ZRK_ClsReportsDlg::RunLoader(const char* statusText,
                                                       const std::function<int(ZRK_ClsReportLoader*)>& start,
                                                       const char* startFailure,
                                                       const std::function<void(uint32_t err)>& runFailure)
{
    if (!m_session->CheckConnected(1)) return RunEnd::Failed;
    // The loader's thread has the connection to itself: the session polls
    // nothing (and makes no connection anew) until the run is over.
    ZRK_ClnSession::Loan loan(m_session);
    if (!loan.GetServer()) return RunEnd::Failed;
    ZRK_ClsReportLoader loader(m_config, m_userConfig, m_results, loan.GetServer());
    loader.SetStatusString("%s", statusText);
    if (!start(&loader)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s", startFailure);
        return RunEnd::Failed;
    }
    // Cancelled: the loader stops between two reports. One that does not
    // stop in time waits on a server that no longer answers: the session
    // drops the connection, whose transport it shuts down at once so that
    // the loader ends (the connection goes with the loan), and the window
    // makes one anew once the dialog is closed.
    WPQ_ProgressRun::Look look;
    look.stop = [&] {
        loader.GetStopEvent()->Set();
        if (loader.Wait(kCancelGraceMs) != ZRK_WAIT_OK)
            m_session->Drop(QString("The request to Vandra Server @ %1 was cancelled").arg(m_session->GetPlace()));
        loader.StopAll();
    };
    const RunEnd end = WPQ_ProgressRun::Follow(this, &loader, look);
    if (end == RunEnd::Failed) runFailure(loader.GetStatusCode());
    return end;
}
