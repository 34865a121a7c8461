// Runs from the window: a folder classified from vandrac becomes a new
// server command over it, its progress dialog follows the run and closes by
// itself once it completed with files, showing the run's file count; a run
// whose command cannot start leaves no command behind; a run that ended
// with files opens its report in the results dialog.
#include "ClnTestKit.h"
#include "admin/ZRK_ClsProcessDlg.h"
#include "admin/ZRK_ClsServerDirView.h"
#include "admin/ZRK_ClsServerDlg.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_WpqUser.h"
#include "dialogs/ZRK_ClsDlg.h"
#include "modules/ZRK_ClsModuleList.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_StatusList.h"
#include "window/ZRK_ClsCmdView.h"

#include <QComboBox>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>

namespace
{

// Answers the next classification dialog with folder, paced (the low speed,
// one scanner) so that the progress dialog sees the run going: check looks at
// the classification dialog first, watch gets the progress dialog as it opens.
void AnswerPacedRun(const std::string& folder, const std::function<void(ZRK_ClsDlg*)>& check,
                    const std::function<void(ZRK_ClsProcessDlg*)>& watch)
{
    clntest::AnswerClassification({{0, QString::fromStdString(folder)}}, [check, watch](ZRK_ClsDlg* dialog) {
        if (check) check(dialog);
        dialog->GetEditedCommand()->SetPerfMode(2);
        dialog->GetEditedCommand()->SetDirScanThreads(1);
        guitest::WhenOpened(
            [watch](QWidget* w) {
                if (auto* progress = clntest::As<ZRK_ClsProcessDlg>(w)) watch(progress);
            },
            60000);
    });
}

// Folders in folders, of which a walk finds most late; gives the entries
// the file system holds then (the root, the folders, the files).
uint64_t MakeNestedTree(const std::string& root)
{
    for (int top = 0; top < 6; ++top)
        vandratest::MakeTree(root + "/t" + std::to_string(top), 500, 100, 50);
    return 1 + 6 + 60 + 3000;
}

class ClnRunsTest : public ::testing::Test
{
  protected:
    clntest::Scratch m_scratch;
    clntest::ResultsCloser m_results;
};

} // namespace

TEST_F(ClnRunsTest, AClassifiedFolderIsFollowedToItsEnd)
{
    auto server = clntest::StartServer();
    const std::string tree = server->Base() + "/tree";
    vandratest::MakeTree(tree, 2000, 10, 20);
    clntest::EnvScope socket("VANDRA_SOCKET", server->LocalSocket());
    auto window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    ASSERT_TRUE(clntest::WaitConnected(window.get()));

    std::set<uint32_t> seen;
    QString files, sentence;
    bool closedItself = false;
    AnswerPacedRun(
        tree,
        [](ZRK_ClsDlg* dialog) {
            EXPECT_EQ(WPQ_Mnemonics::Plain(dialog->GetMainButton()->text()), "Classify");
            EXPECT_EQ(dialog->GetPluginList()->currentText(), ZRK_ClsModuleList::kDefaultPlugin)
                << "a new command runs the default plug-in";
        },
        [&](ZRK_ClsProcessDlg* progress) {
            auto* watch = new QTimer(progress);
            QObject::connect(watch, &QTimer::timeout, [&seen, progress] { seen.insert(progress->GetLastStatus()); });
            watch->start(10);
            // What it shows when it closes itself.
            QObject::connect(progress, &QDialog::finished, [&, progress] {
                seen.insert(progress->GetLastStatus());
                files = progress->GetStatusList()->ValueOf("Processed Files");
                sentence = progress->GetStatusLabel()->GetText();
                closedItself = true;
            });
        });
    window->Classify();
    EXPECT_TRUE(closedItself);
    EXPECT_TRUE(seen.count(11)) << "the dialog saw the run going";
    EXPECT_TRUE(seen.count(1));
    EXPECT_EQ(files, "2000");
    EXPECT_EQ(sentence, "File Classification Successfully Completed");
    // Then the run's report opens in the results dialog.
    EXPECT_EQ(m_results.reportFiles, std::vector<uint32_t>({2000}));

    // The run's command: named after the folder and the time, over it.
    std::vector<std::string> names = clntest::ServerCommands(*server);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].rfind("Classify tree (", 0), 0u) << names[1];
    EXPECT_EQ(clntest::InputsOf(*server, names[1].c_str()), std::vector<std::string>({"0:" + tree}));
    clntest::CommandState state = clntest::StateOf(*server, names[1].c_str());
    EXPECT_EQ(state.status, 1u);
    EXPECT_EQ(state.totalFiles, 2000u);
    EXPECT_NE(state.lastReportId, 0xFFFFFFFFu);
    EXPECT_TRUE(guitest::WaitFor([&] { return clntest::ShownCommands(window.get()) == names; }));
    EXPECT_FALSE(window->GetSession()->IsLent());
}

// The progress dialog's bar is the server's figure of the walk: for a tree
// that is the whole of a file system (a tmpfs the test mounts) it keeps in
// step with the rows that the same poll brings (the entries in the report,
// which follow the walk closely) and is 100 once the run completed.
TEST_F(ClnRunsTest, TheProgressBarFollowsTheServersWalk)
{
    auto server = clntest::StartServer();
    zrktest::TmpfsMount fs(server->Base() + "/fs");
    if (!fs.Mounted()) GTEST_SKIP() << "this machine does not let the test mount a file system";
    const uint64_t inodes = MakeNestedTree(fs.Path());
    clntest::EnvScope socket("VANDRA_SOCKET", server->LocalSocket());
    auto window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    ASSERT_TRUE(clntest::WaitConnected(window.get()));
    std::vector<int> shown;
    int last = -1;
    AnswerPacedRun(fs.Path(), nullptr, [&](ZRK_ClsProcessDlg* progress) {
        QProgressBar* bar = progress->GetProgressBar();
        QObject::connect(bar, &QProgressBar::valueChanged, [&, progress, bar](int value) {
            last = value;
            if (progress->GetLastStatus() != 11 || value <= 0 || value >= 100) return;
            EXPECT_EQ(bar->maximum(), 100) << "a figure, not a busy bar";
            ZRK_StatusList* rows = progress->GetStatusList();
            const uint64_t done =
                rows->ValueOf("Processed Dirs").toULongLong() + rows->ValueOf("Processed Files").toULongLong();
            // The walk runs a little ahead of the report (a folder read is
            // in it a moment later), never far.
            const uint64_t share = done * 100 / inodes;
            EXPECT_GE(uint64_t(value) + 2, share) << "entries in the report " << done;
            EXPECT_LE(uint64_t(value), share + 12) << "entries in the report " << done;
            EXPECT_TRUE(shown.empty() || value >= shown.back()) << "the bar never goes back";
            shown.push_back(value);
        });
    });
    window->Classify();
    EXPECT_GE(shown.size(), 3u) << "the bar moved while the run went on";
    EXPECT_EQ(last, 100) << "the completed run";
}

// A folder within a file system (the server's scratch folder): its first
// run has nothing to measure against (a busy bar, whose tool tip says why);
// the next run of the same folder is measured against the report the
// server filed of the first, and keeps within 10 points of the share of the
// files the run has taken in at every move.
TEST_F(ClnRunsTest, ProgressFromTheLastReportOfTheServersStore)
{
    auto server = clntest::StartServer();
    const std::string tree = server->Base() + "/tree";
    MakeNestedTree(tree);
    const uint64_t files = 3000;
    clntest::EnvScope socket("VANDRA_SOCKET", server->LocalSocket());
    auto window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    ASSERT_TRUE(clntest::WaitConnected(window.get()));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run ? "the next run" : "the first run");
        bool busy = false, figure = false;
        std::set<QString> tips;
        std::vector<std::pair<int, int>> moves;
        AnswerPacedRun(tree, nullptr, [&](ZRK_ClsProcessDlg* progress) {
            QProgressBar* bar = progress->GetProgressBar();
            auto* watch = new QTimer(progress);
            QObject::connect(watch, &QTimer::timeout, [&, progress, bar] {
                // A walk that has ended is whole (100) while the run finishes.
                if (progress->GetLastStatus() != 11 || bar->toolTip().isEmpty() || bar->value() == 100) return;
                (bar->maximum() == 0 ? busy : figure) = true;
                tips.insert(bar->toolTip());
            });
            watch->start(10);
            QObject::connect(bar, &QProgressBar::valueChanged, [&, progress](int value) {
                if (progress->GetLastStatus() != 11 || value <= 0 || value >= 100) return;
                const uint64_t done = progress->GetStatusList()->ValueOf("Processed Files").toULongLong();
                moves.emplace_back(value, int(done * 100 / files));
            });
        });
        window->Classify();
        ASSERT_EQ(tips.size(), 1u);
        if (run == 0) {
            EXPECT_TRUE(busy);
            EXPECT_FALSE(figure) << "no figure of the whole file system";
            EXPECT_TRUE(tips.begin()->startsWith("Nothing to measure against yet")) << tips.begin()->toStdString();
            continue;
        }
        EXPECT_FALSE(busy);
        EXPECT_TRUE(tips.begin()->startsWith("Measured against the last report of the same inputs: "))
            << tips.begin()->toStdString();
        EXPECT_GE(moves.size(), 3u) << "the bar moved while the run went on";
        // The walk runs a little ahead of the files the run has taken in.
        for (const auto& [value, share] : moves) {
            EXPECT_GE(value + 3, share) << "bar " << value;
            EXPECT_LE(value, share + 10) << "bar " << value;
        }
    }
}

TEST_F(ClnRunsTest, AStoppedRunKeepsItsBarWhereTheWalkWas)
{
    auto server = clntest::StartServer();
    zrktest::TmpfsMount fs(server->Base() + "/fs");
    if (!fs.Mounted()) GTEST_SKIP() << "this machine does not let the test mount a file system";
    MakeNestedTree(fs.Path());
    clntest::EnvScope socket("VANDRA_SOCKET", server->LocalSocket());
    auto window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    ASSERT_TRUE(clntest::WaitConnected(window.get()));
    int stoppedAt = -1;
    QString ended;
    int barAfter = -1;
    AnswerPacedRun(fs.Path(), nullptr, [&](ZRK_ClsProcessDlg* progress) {
        QProgressBar* bar = progress->GetProgressBar();
        ASSERT_TRUE(guitest::WaitFor([&] { return bar->maximum() == 100 && bar->value() >= 5; }, 30000))
            << bar->value();
        stoppedAt = bar->value();
        progress->GetStopButton()->click();
        EXPECT_TRUE(guitest::WaitFor(
            [&] { return progress->GetStatusLabel()->GetText() == "File Classification Canceled"; }, 30000));
        ended = progress->GetStatusLabel()->GetText();
        QTest::qWait(2 * ZRK_ClnSession::kSlowPollMs); // polls after the end change nothing
        barAfter = bar->value();
        progress->GetCloseButton()->click();
    });
    window->Classify();
    EXPECT_EQ(ended, "File Classification Canceled");
    EXPECT_GE(stoppedAt, 5);
    EXPECT_LT(stoppedAt, 100);
    EXPECT_GE(barAfter, stoppedAt) << "the bar does not fall back once the run stopped";
    EXPECT_LT(barAfter, 100) << "a stopped walk is no whole one";
}

TEST_F(ClnRunsTest, ARunThatCannotStartLeavesNoCommand)
{
    // The user may add and set commands but not run them.
    auto server = clntest::StartServer([](WPQ_Config&, ZRK_ClsConfigUser& config) {
        ZRK_WpqUser* user = nullptr;
        config.GetUserList()->AddUser(
            "maker", "maker-Secret-3",
            ZRK_PERMISSION_ADD_COMMANDS | ZRK_PERMISSION_MODIFY_COMMANDS | ZRK_PERMISSION_DELETE_COMMANDS, &user);
    });
    clntest::EnvScope password("VANDRA_PASSWORD", "maker-Secret-3");
    std::vector<std::string> args = clntest::TcpArgs(*server);
    args.back() = "maker";
    auto window = clntest::StartWindow(args);
    ASSERT_TRUE(window);
    ASSERT_TRUE(clntest::WaitConnected(window.get()));
    const std::string tree = server->Base() + "/tree";
    vandratest::MakeTree(tree, 5);
    guitest::PromptRecorder prompts;
    clntest::AnswerClassification({{0, QString::fromStdString(tree)}});
    window->Classify();
    ASSERT_EQ(prompts.Texts().size(), 1);
    const QString told = prompts.Texts()[0];
    EXPECT_TRUE(told.startsWith("The classification \"Classify tree (")) << told.toStdString();
    EXPECT_TRUE(told.contains("The step that failed: starting it.")) << told.toStdString();
    EXPECT_TRUE(told.contains("access denied: this account may not ")) << told.toStdString();
    EXPECT_TRUE(told.contains(" - done.")) << told.toStdString();
    EXPECT_EQ(clntest::ServerCommands(*server), std::vector<std::string>({"Default Profile"}));
}

TEST_F(ClnRunsTest, AFrozenServerKeepsTheProgressDialogWaiting)
{
    auto server = clntest::StartServer(
        [&](WPQ_Config&, ZRK_ClsConfigUser& user) { vandratest::AddCommand(&user, "Idle", m_scratch.Path()); });
    clntest::EnvScope socket("VANDRA_SOCKET", server->LocalSocket());
    auto window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    ASSERT_TRUE(clntest::WaitConnected(window.get()));

    // The server stops answering while the dialog polls: the dialog says
    // so where the user looks and waits, no box, the window answering all
    // the while; once the server goes on, the dialog shows its state again:
    // after the window made the connection anew (a stop past the poll's
    // time-out), or on the same connection (a brief stop).
    struct Case {
        const char* name;
        int frozenMs;
        bool reconnected;
    };
    const Case cases[] = {
        {"past the time-out", int(ZRK_ClnSession::kPollTimeoutMs) + 1500, true},
        {"a brief stop", ZRK_ClnSession::kSlowPollMs + 1500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clntest::WaitConnected(window.get(), 15000));
        ASSERT_TRUE(guitest::WaitFor([&] { return clntest::SelectCommands(window.get(), {"Idle"}); }));
        const uint32_t connection = window->GetSession()->GetSerial();
        guitest::PromptRecorder prompts;
        clntest::FrozenRead read;
        QString idle;
        guitest::WhenOpened(
            [&](QWidget* w) {
                auto* dialog = clntest::As<ZRK_ClsProcessDlg>(w);
                ASSERT_TRUE(dialog);
                ASSERT_TRUE(guitest::WaitFor([&] { return dialog->GetLastStatus() == 10; }));
                idle = dialog->GetStatusLabel()->GetText();
                read = clntest::FreezeWhileOpen(server->Pid(), window.get(), dialog, dialog->GetStatusLabel(), {},
                                                c.frozenMs);
                dialog->GetCloseButton()->click();
            },
            30000);
        window->CommandClicked(nullptr, 0);
        EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.Texts().join("|").toStdString();
        EXPECT_TRUE(read.dialogFrozen.startsWith("Vandra Server @ ")) << read.dialogFrozen.toStdString();
        EXPECT_TRUE(read.dialogFrozen.endsWith("is not responding. Waiting for it to answer ..."))
            << read.dialogFrozen.toStdString();
        EXPECT_TRUE(read.barFrozen.contains("is not responding")) << read.barFrozen.toStdString();
        EXPECT_LT(read.frozenShownMs, ZRK_ClnSession::kSlowPollMs + 1500);
        EXPECT_TRUE(read.openWhenThawed);
        // A stop past the time-out: the connection was dropped and is being
        // made again; a brief one: the poll still waits.
        if (c.reconnected)
            EXPECT_FALSE(read.barWhenThawed.startsWith("Connected To: ")) << read.barWhenThawed.toStdString();
        else
            EXPECT_TRUE(read.barWhenThawed.contains("is not responding")) << read.barWhenThawed.toStdString();
        EXPECT_EQ(read.dialogAfter, idle);
        EXPECT_TRUE(read.barAfter.startsWith("Connected To: ")) << read.barAfter.toStdString();
        EXPECT_GE(read.resumedMs, 0);
        EXPECT_EQ(window->GetSession()->GetSerial() != connection, c.reconnected);
        EXPECT_LT(read.longestGuiWait, 1000) << "the window kept answering";
        printf("%s: said in the dialog after %lld ms; resumed %lld ms after the server went on\n", c.name,
               static_cast<long long>(read.frozenShownMs), static_cast<long long>(read.resumedMs));
    }
}

TEST_F(ClnRunsTest, TheBrowserListsFilesOnlyToWhoMayManageTheServer)
{
    // A user who may choose inputs (change commands) but not act as the
    // server sees the folders only, and is told why there are no files.
    auto server = clntest::StartServer([](WPQ_Config&, ZRK_ClsConfigUser& config) {
        ZRK_WpqUser* user = nullptr;
        config.GetUserList()->AddUser("chooser", "chooser-Secret-5", ZRK_PERMISSION_MODIFY_COMMANDS, &user);
        config.GetUserList()->AddUser("viewer", "viewer-Secret-5", ZRK_PERMISSION_VIEW_REPORTS, &user);
    });
    const std::string tree = server->Base() + "/tree";
    vandratest::MakeTree(tree, 4, 10, 2);
    std::ofstream(tree + "/top.txt") << "top";
    for (const char* who : {"chooser", "viewer"}) {
        clntest::EnvScope password("VANDRA_PASSWORD", std::string(who) + "-Secret-5");
        std::vector<std::string> args = clntest::TcpArgs(*server);
        args.back() = who;
        auto window = clntest::StartWindow(args);
        ASSERT_TRUE(window);
        ASSERT_TRUE(clntest::WaitConnected(window.get()));
        ZRK_ClsServerDlg browser(window.get(), window->GetSession(), window->GetSession()->GetServerConfig(),
                                 window->GetSession()->GetServerUserConfig());
        ASSERT_TRUE(browser.FillDialog());
        guitest::PromptRecorder prompts;
        const int opened = browser.OpenDirectory(tree.c_str());
        if (strcmp(who, "chooser") == 0) {
            ASSERT_TRUE(opened);
            EXPECT_EQ(browser.GetTree()->topLevelItemCount(), 2) << "the two folders, no file";
            EXPECT_EQ(browser.GetStatusLabel()->GetText(),
                      "2 Directories, No Files (the server lists files only to users who may manage it)");
            EXPECT_TRUE(prompts.Texts().isEmpty());
        } else {
            // Without the right to choose inputs the server lists nothing.
            EXPECT_FALSE(opened);
            ASSERT_EQ(prompts.Texts().size(), 1);
            EXPECT_TRUE(prompts.Texts()[0].contains("access denied: this account may not "))
                << prompts.Texts()[0].toStdString();
        }
    }
}
