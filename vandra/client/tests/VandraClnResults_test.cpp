// Reports of a real vandras opened from the client's window: the last report
// of a command in the results dialog (its counts are the run's, and those of
// an independent count of the tree), the rules sent back after it, a
// command without results, and the reports of the ODBC report database.
#include "ClnTestKit.h"
#include "ZrkTestSupport.h"
#include "dialogs/ZRK_SqlReportsDlg.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsResultsDlg.h"
#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsResultsPane.h"
#include "results/ZRK_ClsView.h"
#include "rules/ZRK_SearchRuleSet.h"
#include "sql/ZRK_SqlManager.h"
#include "window/ZRK_ClsCmdView.h"
#include "writers/ZRK_ClsReporter.h"

#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>

#include <cstdio>
#include <string>

namespace
{

// The fixture starts nothing by itself: each test calls StartAll first, then drives the window as
// its user would. Members are destroyed in reverse order of declaration, so the window goes before
// the socket variable and the server it talks to; keep window last.
class ClnResults : public ::testing::Test
{
  protected:
    // A server with the command "Results" run to its end over a tree of
    // files and "Never Run" that has no report; the window connected.
    void StartAll()
    {
        // Both commands get "/tmp" as a placeholder input here, because the tree's path hangs on
        // Base(), which is read only once the server object exists. "Results" gets its real input
        // below, and "Never Run" is never started.
        m_server = clntest::StartServer([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
            vandratest::AddCommand(&user, "Results", "/tmp");
            vandratest::AddCommand(&user, "Never Run", "/tmp");
        });
        ASSERT_TRUE(m_server);
        m_tree = m_server->Base() + "/results tree";
        vandratest::MakeTree(m_tree, 60, 123, 25);
        auto admin = clntest::Admin(*m_server);
        ZRK_ClsCommand command;
        ASSERT_TRUE(admin->GetCommand("Results", &command));
        // Without this the run would count "/tmp" as well as the tree, and no total could match
        // the independent count.
        command.GetInputs()->Clear();
        command.AddInputDir(m_tree.c_str());
        // The command above is a local object, so its new input counts only once it is sent back,
        // and that has to happen before the start.
        ASSERT_TRUE(admin->SetCommand("Results", &command));
        uint32_t task = 0, status = 0;
        ASSERT_TRUE(admin->StartCommand("Results", 1, 0, &task));
        // Status 1 is taken as the end of the run. The window is opened only after it, so the
        // report is there when a test asks for it.
        ASSERT_TRUE(vandratest::WaitFor(
            [&] { return admin->GetCommandStatus("Results", &status, &task) && status == 1; }, 30000));
        // The variable must be set before the window starts, which gets no arguments that would
        // name the server.
        m_socket = std::make_unique<clntest::EnvScope>("VANDRA_SOCKET", m_server->LocalSocket());
        window = clntest::StartWindow({});
        ASSERT_TRUE(window);
        ASSERT_TRUE(clntest::WaitConnected(window.get()));
        // The server's own default command and the two.
        ASSERT_TRUE(guitest::WaitFor([&] { return clntest::CommandView(&*window)->topLevelItemCount() == 3; }));
    }
    // Finds the row by its text in column 1 and makes it both current and selected. An unknown
    // name fails the test but does not end it.
    void SelectCommand(const char* name)
    {
        for (int i = 0; i < clntest::CommandView(&*window)->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = clntest::CommandView(&*window)->topLevelItem(i);
            if (row->text(1) != name) continue;
            clntest::CommandView(&*window)->setCurrentItem(row);
            row->setSelected(true);
            return;
        }
        ADD_FAILURE() << "no command " << name;
    }
    // Files and bytes of the tree as Python's os.scandir counts them.
    std::pair<uint64_t, uint64_t> Independent()
    {
        // Walks the folders with a stack instead of recursion. Links are not followed: a link
        // counts as one file with its own size, and a linked folder is not entered. A tree with a
        // 3-byte file and a subfolder holding a 4-byte file prints "2 7". The spaces after each \n
        // are Python's indentation, and the single quotes are needed because the tree's name has a
        // space.
        const std::string command =
            std::string(zrktest::Python()) +
            " -c \"import os,sys\nf=b=0\nst=[sys.argv[1]]\nwhile st:\n for e in os.scandir(st.pop()):\n"
            "  if e.is_dir(follow_symlinks=False): st.append(e.path)\n"
            "  else: f+=1; b+=e.stat(follow_symlinks=False).st_size\nprint(f, b)\" '" +
            m_tree + "'";
        FILE* p = popen(command.c_str(), "r");
        unsigned long long files = 0, bytes = 0;
        // A null pipe is caught before fscanf can read from it. On failure the counts not read
        // stay 0, so the caller's check for 60 files stops the test there.
        if (!p || fscanf(p, "%llu %llu", &files, &bytes) != 2) ADD_FAILURE() << command;
        if (p) pclose(p);
        return {files, bytes};
    }

    clntest::Scratch m_scratch;
    std::unique_ptr<vandratest::VandrasServer> m_server;
    std::unique_ptr<clntest::EnvScope> m_socket;
    std::string m_tree;
    std::unique_ptr<ZRK_VandraCln> window;
};

} // namespace

TEST_F(ClnResults, TheLastReportOfACommandOpensInTheResultsDialogScreens)
{
    // The independent count is taken before the dialog opens, and the check for 60 files makes
    // sure it saw the whole tree before it serves as the yardstick.
    StartAll();
    const auto [files, bytes] = Independent();
    ASSERT_EQ(files, 60u);
    SelectCommand("Results");
    bool shown = false;
    // The handler has to be set before ViewCommandReport, which returns only after the handler has
    // closed the dialog.
    guitest::WhenOpened(
        [&](QWidget* top) {
            auto* dialog = qobject_cast<ZRK_ClsResultsDlg*>(top);
            ASSERT_NE(dialog, nullptr) << "the results dialog opened";
            // Set only after the type check: an ASSERT inside the lambda leaves just the lambda,
            // so this flag tells the test body that the right dialog came.
            shown = true;
            ZRK_ClsResultsPane* pane = dialog->GetPane();
            EXPECT_TRUE(dialog->windowTitle().endsWith(" - Results")) << dialog->windowTitle().toStdString();
            EXPECT_EQ(pane->GetReport()->GetTotalFiles(), files);
            EXPECT_EQ(pane->GetReport()->GetTotalSpace(), bytes);
            // The level's rows add up to the report.
            EXPECT_TRUE(guitest::WaitFor([&] { return pane->GetProgressBar()->value() == 100; }, 20000));
            // Column 2 of the model holds each row's file count. The sum is taken only after the
            // progress bar reached 100, since rows read earlier could be incomplete.
            uint64_t rows = 0;
            for (int i = 0; i < pane->GetClsView()->RowCount(); ++i)
                rows += pane->GetClsView()->GetModel()->index(i, 2).data().toULongLong();
            EXPECT_EQ(rows, files);
            EXPECT_TRUE(pane->GetCountLabel()->text().startsWith(QString("%1 Files, ").arg(files)))
                << pane->GetCountLabel()->text().toStdString();
            guitest::Shoot(dialog, "vandrac_results_dialog");
            dialog->reject();
        },
        30000);
    window->ViewCommandReport();
    EXPECT_TRUE(shown);
    // The window polls again once the dialog has closed.
    EXPECT_FALSE(window->GetSession()->IsLent());
}

// The command exists on the server but has no run behind it, so the only outcome allowed is this
// one message.
TEST_F(ClnResults, ACommandWithoutAReportSaysSo)
{
    StartAll();
    SelectCommand("Never Run");
    guitest::PromptRecorder prompts;
    window->ViewCommandReport();
    EXPECT_EQ(prompts.Texts(), QStringList{"No file classification results to display."});
}

TEST_F(ClnResults, TheReportDatabaseIsAskedForAndItsReportsOpen)
{
    StartAll();
    {
        guitest::PromptRecorder prompts;
        // Turned off explicitly, so the first half does not depend on the configuration's default.
        window->GetSession()->GetServerUserConfig()->SetEnableOdbc(0);
        window->ViewDatabaseReports();
        EXPECT_EQ(prompts.Texts(), QStringList{"In order to enable the reports database, open the 'Options' dialog\n"
                                               "and specify a valid ODBC data source, user name and password."});
    }
    // A report of the server stored into an SQLite database.
    char source[4096];
    ASSERT_TRUE(ZRK_SqlManager::BuildDefaultDataSource(m_scratch.Path().c_str(), source, sizeof source));
    {
        ZRK_ClsReport report;
        auto admin = clntest::Admin(*m_server);
        uint32_t status = 0, task = 0, reportId = 0, files = 0, errors = 0;
        // Only the report id is used further; it leads to the report that StartAll's run left on
        // the server.
        ASSERT_TRUE(admin->GetCommandStatusEx("Results", &status, &task, &reportId, &files, &errors));
        ASSERT_TRUE(admin->GetLocalReport(reportId, &report));
        ZRK_SqlManager db(nullptr, nullptr, nullptr);
        char err[4096];
        ASSERT_TRUE(db.Connect(source, nullptr, nullptr, err, sizeof err)) << err;
        ZRK_ClsReporter reporter(nullptr, nullptr, nullptr);
        // The reporter works on while this thread waits, and it was handed the addresses of db and
        // report. Both are locals of this block, so the wait below must end before the block does.
        ASSERT_TRUE(reporter.StartProcess(&db, &report, 0xFFFFFFFF, 16));
        ASSERT_TRUE(guitest::WaitFor([&] { return reporter.GetProcessStatus() != ZRK_STATUS_RUNNING; }, 20000));
        // Leaving the running state can also mean failure, so the final status is checked
        // separately.
        ASSERT_EQ(reporter.GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED));
    }
    // The same window now gets the source just filled, without reconnecting.
    window->GetSession()->GetServerUserConfig()->SetEnableOdbc(1);
    window->GetSession()->GetServerUserConfig()->SetOdbcDataSource(source);
    bool opened = false;
    guitest::WhenOpened([&](QWidget* top) {
        auto* list = qobject_cast<ZRK_SqlReportsDlg*>(top);
        ASSERT_NE(list, nullptr) << "the database's reports are listed";
        ASSERT_EQ(list->GetList()->topLevelItemCount(), 1);
        list->GetList()->setCurrentItem(list->GetList()->topLevelItem(0));
        list->GetList()->topLevelItem(0)->setSelected(true);
        // Set before accept(), because the results dialog opens from the same ViewDatabaseReports
        // call once the list is accepted.
        guitest::WhenOpened(
            [&](QWidget* next) {
                auto* dialog = qobject_cast<ZRK_ClsResultsDlg*>(next);
                ASSERT_NE(dialog, nullptr) << "the stored report opened";
                opened = true;
                EXPECT_EQ(dialog->GetPane()->GetReport()->GetTotalFiles(), 60u);
                dialog->reject();
            },
            30000);
        list->accept();
    });
    window->ViewDatabaseReports();
    // Set only in the inner handler, so it proves that both dialogs came, one after the other.
    EXPECT_TRUE(opened);
}

// The dialog borrows nothing of the connection while it is open: the
// server's end leaves it working, and the custom filters edited meanwhile
// are not sent elsewhere but said to be lost.
TEST_F(ClnResults, TheDialogOutlivesItsServer)
{
    StartAll();
    SelectCommand("Results");
    guitest::PromptRecorder prompts;
    guitest::WhenOpened(
        [&](QWidget* top) {
            auto* dialog = qobject_cast<ZRK_ClsResultsDlg*>(top);
            ASSERT_NE(dialog, nullptr);
            ZRK_ClsResultsPane* pane = dialog->GetPane();
            ZRK_SearchRuleList docs(nullptr);
            // This edit is what makes the closing dialog have something to lose; the message
            // checked at the end speaks of it.
            ASSERT_TRUE(pane->GetCustomRules()->AddRuleList("Edited", &docs));
            EXPECT_EQ(m_server->Stop(), 0);
            // The dialog may close only after the session has noticed the loss, otherwise the
            // closing could still find it marked as connected.
            EXPECT_TRUE(guitest::WaitFor([&] { return window->GetSession()->IsConnected() == 0; }, 20000))
                << "the window saw the server go";
            // The results still answer.
            ASSERT_EQ(pane->OpenGroupByName(pane->GetClsView()->RowName(0).c_str()), 1);
            pane->GoUp();
            dialog->reject();
        },
        30000);
    window->ViewCommandReport();
    // Looks for the message among all prompts, so others shown when the server went do not fail
    // the test.
    EXPECT_TRUE(prompts.Texts().contains("The connection to Vandra Server was lost while the results were open: the "
                                         "custom filters edited there were not saved on the server."))
        << prompts.Texts().join("|").toStdString();
}
