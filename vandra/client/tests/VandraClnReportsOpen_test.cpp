// Opening a report of the reports dialog: a report of 100,000 files comes
// through the loader under its progress dialog (one file fewer comes at
// once), and a Cancel of that download ends with "Operation Canceled",
// leaving no file behind and the window connected again afterwards; an
// opened report shows in the results dialog and its edited rules go back.
#include "ProcStat.h"
#include "ReportsKit.h"
#include "ZRK_FileSys.h"
#include "dialogs/ZRK_ProgressDlgEx.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportsView.h"
#include "reports/ZRK_ClsResultsDlg.h"
#include "results/ZRK_ClsResultsPane.h"
#include "rules/ZRK_SearchRuleSet.h"

#include <QElapsedTimer>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using reportskit::Sample;

namespace
{

// The big report: the last one of the store.
constexpr uint32_t kBigFiles = 100000;

class ClnReportsOpenTest : public reportskit::ReportsTest
{
  protected:
    void SetUp() override
    {
        std::vector<Sample> samples = reportskit::History();
        samples.push_back({"beta", "Daily Scan", "beta:/srv/big", "/srv/big", 6, kBigFiles, 3});
        Start(samples);
        m_bigId = uint32_t(samples.size() - 1);
    }
    void TearDown() override
    {
        if (m_server && m_server->Pid() > 0) kill(m_server->Pid(), SIGCONT);
    }

    // The files of the private temporary folder that this process left.
    static std::vector<std::string> OwnTemporaryFiles()
    {
        char folder[4096] = "";
        std::vector<std::string> left;
        if (!ZRK_GetTempDir(folder, sizeof folder, 0)) return left;
        const std::string mine = std::to_string(getpid()) + "_";
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().find(mine) != std::string::npos)
                left.push_back(entry.path().filename().string());
        return left;
    }

    uint32_t m_bigId = 0;
};

// Waits until every thread of the process has stopped (a stop signal is
// taken by each thread in turn).
bool WaitStopped(pid_t pid)
{
    return guitest::WaitFor([pid] {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        for (const auto& task : std::filesystem::directory_iterator(tasks)) {
            const auto fields = vandratest::ProcStatFields(task.path() / "stat");
            if (fields.empty() || fields[0] != "T") return false;
        }
        return true;
    });
}

uint64_t FilesOf(ZRK_ClsReport* report)
{
    uint64_t files = 0;
    ZRK_ClsResultsModule* module = report->GetResultsModule();
    for (auto* g = module->GetGroupList()->GetHead(); g; g = g->GetNext())
        for (auto* c = g->GetValue()->GetClassList()->GetHead(); c; c = c->GetNext())
            files += c->GetValue()->GetFilePool() ? c->GetValue()->GetFilePool()->GetFileCount() : 0;
    return files;
}

} // namespace

TEST_F(ClnReportsOpenTest, ABigReportComesThroughTheLoaderUnderItsProgress)
{
    auto dialog = Dialog();
    {
        reportskit::ModalWatch watch;
        ZRK_ClsReport report;
        ASSERT_EQ(dialog->LoadReport(m_bigId, kBigFiles - 1, &report), 1);
        EXPECT_EQ(watch.seen.count("ZRK_ProgressDlgEx"), 0u) << "one file fewer comes at once";
        EXPECT_EQ(report.GetTotalFiles(), kBigFiles);
    }
    reportskit::ModalWatch watch;
    ZRK_ClsReport report;
    ASSERT_EQ(dialog->LoadReport(m_bigId, kBigFiles, &report), 1);
    EXPECT_EQ(watch.seen.count("ZRK_ProgressDlgEx"), 1u) << "100,000 files come through the loader";
    EXPECT_EQ(report.GetTotalFiles(), kBigFiles);
    EXPECT_EQ(FilesOf(&report), kBigFiles);
    EXPECT_STREQ(report.GetInputSignature(), "beta:/srv/big");
    EXPECT_TRUE(OwnTemporaryFiles().empty());
}

TEST_F(ClnReportsOpenTest, CancelEndsWithOperationCanceledAndLeavesNothing)
{
    auto dialog = Dialog();
    Select(dialog.get(), {m_bigId});
    // The server stops answering once no poll is in hand: the download
    // waits for it until the user cancels.
    auto hold = std::make_unique<clntest::PollsHeld>(m_window.get());
    ASSERT_TRUE(m_window->CheckConnected(0));
    ASSERT_EQ(kill(m_server->Pid(), SIGSTOP), 0);
    ASSERT_TRUE(WaitStopped(m_server->Pid()));
    guitest::PromptRecorder prompts;
    QElapsedTimer clock;
    reportskit::WhenShown<ZRK_ProgressDlgEx>([&](ZRK_ProgressDlgEx* progress) {
        clock.start();
        static_cast<QDialog*>(progress)->reject();
    });
    dialog->OpenReport();
    const qint64 cancelMs = clock.elapsed();
    hold.reset();
    EXPECT_EQ(prompts.Texts(), QStringList{"Operation Canceled"});
    EXPECT_LT(cancelMs, 4000) << "a server that does not answer holds the window a moment only";
    EXPECT_TRUE(OwnTemporaryFiles().empty());
    EXPECT_FALSE(m_window->GetSession()->IsConnected()) << "the cut connection is dropped";
    ASSERT_EQ(kill(m_server->Pid(), SIGCONT), 0);
    ASSERT_TRUE(clntest::WaitConnected(m_window.get(), 15000));
    // The dialog goes on over the connection made anew.
    dialog->RefreshView();
    EXPECT_EQ(dialog->GetList()->topLevelItemCount(), int(m_samples.size()));
}

TEST_F(ClnReportsOpenTest, OnlyTheCurrentSelectedRowOpens)
{
    auto dialog = Dialog();
    QTreeWidget* list = dialog->GetList();
    guitest::PromptRecorder prompts;
    list->clearSelection();
    dialog->OpenReport();
    // Other rows selected, the current one not (a Ctrl-click took it out).
    Select(dialog.get(), {0, 1});
    list->topLevelItem(0)->setSelected(false);
    ASSERT_EQ(list->currentItem(), list->topLevelItem(0));
    dialog->ItemClicked(list->topLevelItem(1), 3);
    EXPECT_EQ(prompts.Texts(), QStringList({"Select a report to open", "Select a report to open"}));
}

// An opened report shows in the window's results dialog, with the server's
// custom rules; what was edited there goes back to the server.
TEST_F(ClnReportsOpenTest, AnOpenedReportShowsInTheResultsDialogAndItsRulesGoBack)
{
    auto dialog = Dialog();
    Select(dialog.get(), {0});
    bool shown = false;
    guitest::WhenOpened(
        [&](QWidget* top) {
            auto* results = qobject_cast<ZRK_ClsResultsDlg*>(top);
            ASSERT_NE(results, nullptr) << "the results dialog opened";
            shown = true;
            ZRK_ClsResultsPane* pane = results->GetPane();
            EXPECT_EQ(pane->GetReport()->GetTotalFiles(), m_samples[0].files);
            EXPECT_EQ(FilesOf(pane->GetReport()), m_samples[0].files);
            ZRK_SearchRuleList edited(nullptr);
            EXPECT_TRUE(pane->GetCustomRules()->AddRuleList("Opened Here", &edited));
            results->reject();
        },
        30000);
    dialog->OpenReport();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(m_window->GetSession()->IsLent());
    ZRK_SearchRuleSet rules(nullptr);
    auto admin = clntest::Admin(*m_server);
    ASSERT_TRUE(admin->GetCustomRules(&rules));
    ZRK_SearchRuleList* back = nullptr;
    EXPECT_TRUE(rules.GetRuleList("Opened Here", &back)) << "the edited rules went back";
}
