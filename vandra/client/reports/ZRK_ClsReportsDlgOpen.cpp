// Opening a report of the list in the results dialog, and the loader run
// that every transfer of the reports dialog goes through.
#include "ZRK_Event.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "base/WPQ_Prompter.h"
#include "dialogs/ZRK_ProgressDlgEx.h"
#include "protocol/ZRK_ClsReportLoader.h"
#include "protocol/ZRK_VandraInterface.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportsDlg.h"
#include "reports/ZRK_ClsReportsView.h"
#include "rules/ZRK_SearchRuleSet.h"
#include "window/ZRK_VandraCln.h"

namespace
{

// Holds the window's status poll while a loader thread uses its connection.
class PollHold
{
  public:
    explicit PollHold(ZRK_VandraCln* window) : m_window(window) { ++m_window->modalBusy; }
    ~PollHold() { --m_window->modalBusy; }
    PollHold(const PollHold&) = delete;
    PollHold& operator=(const PollHold&) = delete;

  private:
    ZRK_VandraCln* m_window;
};

} // namespace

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
    if (!m_window->ServerRequest([&](ZRK_VandraInterface* server) { return server->GetCustomRules(&rules); })) return;
    ShowResults(&loaded, &rules);
}

int ZRK_ClsReportsDlg::ShowResults(ZRK_ClsReport* report, ZRK_SearchRuleSet* rules)
{
    // The window's results dialog; the rules go back only when the
    // connection they came over is still the one in hand.
    if (!m_window->ShowResults(report, rules)) return 0;
    m_window->ServerRequest([&](ZRK_VandraInterface* server) { return server->SetCustomRules(rules); });
    return 1;
}

int ZRK_ClsReportsDlg::LoadReport(uint32_t reportId, uint32_t files, ZRK_ClsReport* report)
{
    auto log = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (files < kLoaderFiles) {
        if (m_window->ServerRequest(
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
    if (!m_window->CheckConnected(1)) return RunEnd::Failed;
    ZRK_VandraInterface* server = m_window->serverInterface;
    // The loader's thread has the connection to itself: the window polls
    // nothing (and makes no connection anew) until the run is over.
    PollHold hold(m_window);
    ZRK_ClsReportLoader loader(m_config, m_userConfig, m_results, server);
    loader.SetStatusString("%s", statusText);
    if (!start(&loader)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s", startFailure);
        return RunEnd::Failed;
    }
    ZRK_ProgressDlgEx progress(this, &loader, 1, 1);
    if (!progress.StartProcess()) return RunEnd::Failed;
    progress.exec();
    switch (loader.GetProcessStatus()) {
    case ZRK_STATUS_RUNNING: {
        // Cancelled: the loader stops between two reports. One that does not
        // stop in time waits on a server that no longer answers; its
        // connection is shut down so that it ends, and the window makes one
        // anew once the dialog is closed.
        loader.GetStopEvent()->Set();
        const bool stuck = loader.Wait(kCancelGraceMs) != ZRK_WAIT_OK;
        if (stuck) server->GetNetTransport()->Shutdown();
        loader.StopAll();
        if (stuck)
            m_window->DropConnection(
                QString("The request to Vandra Server @ %1 was cancelled").arg(m_window->serverPlace));
        WPQ_Prompter::Information(this, "Operation Canceled");
        return RunEnd::Canceled;
    }
    case ZRK_STATUS_COMPLETED: return RunEnd::Completed;
    default: runFailure(loader.GetStatusCode()); return RunEnd::Failed;
    }
}
