// The client as a user meets it on a real X server (run by
// vandrac_frozen_xvfb.sh under Xvfb with the xcb platform; skipped on any
// other platform): a run followed in its progress dialog while the real
// vandras stops (SIGSTOP) and goes on (SIGCONT). The main window keeps
// polling while the dialog is open, the dialog and the status bar say that
// the server does not respond, the dialog waits until it answers, and the
// run is followed to its end and its results. And a single click of the
// mouse (xdotool) selects the command row under it through the window's
// polls.
#include "ClnTestKit.h"
#include "admin/ZRK_ClsProcessDlg.h"
#include "commands/ZRK_ClsCommand.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnPollJob.h"
#include "widgets/ZRK_StatusLabel.h"
#include "window/ZRK_ClsCmdView.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <QTreeWidgetItem>

#include <cstdlib>

namespace
{

// The whole screen, as the user sees it, beside the tests' pictures.
void ShootScreen(const char* name)
{
    const char* build = getenv("VANDRA_BINARY_DIR");
    const std::string path = std::string(build ? build : ".") + "/screenshots/" + name + ".png";
    const std::string command = "import -window root '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The status text of the window's row of a command.
QString RowStatus(ZRK_VandraCln* window, const QString& name)
{
    ZRK_ClsCmdView* view = clntest::CommandView(window);
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        if (view->topLevelItem(i)->text(1) == name) return view->topLevelItem(i)->text(4);
    return QString();
}

} // namespace

TEST(ClnRealWindow, AFrozenServerDuringARunIsToldAndWaitedFor)
{
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "a real window only (vandrac_frozen_xvfb.sh)";
    clntest::Scratch scratch;
    const std::string slow = scratch.Path() + "/slow";
    auto server = clntest::StartServer(
        [&](WPQ_Config&, ZRK_ClsConfigUser& user) { vandratest::AddCommand(&user, "Slow", slow, 2); });
    vandratest::MakeTree(slow, 6000, 10, 20);
    clntest::EnvScope socket("VANDRA_SOCKET", server->LocalSocket());
    auto window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    ASSERT_TRUE(clntest::WaitConnected(window.get()));
    ASSERT_TRUE(guitest::WaitFor([&] { return clntest::CommandView(&*window)->topLevelItemCount() == 2; }));
    ASSERT_TRUE(clntest::SelectCommands(window.get(), {"Slow"}));

    guitest::PromptRecorder prompts;
    clntest::ResultsCloser results;
    clntest::FrozenRead read;
    QString rowWhileOpen, runningWhileOpen;
    guitest::WhenOpened(
        [&](QWidget* w) {
            auto* dialog = clntest::As<ZRK_ClsProcessDlg>(w);
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(guitest::WaitFor([&] { return dialog->GetLastStatus() == 11; }, 10000));
            // The window behind the dialog goes on polling: its row and
            // counters show the run.
            guitest::WaitFor([&] { return clntest::Counter(&*window, "Running") == "1"; }, 3000);
            rowWhileOpen = RowStatus(window.get(), "Slow");
            runningWhileOpen = clntest::Counter(&*window, "Running");
            ShootScreen("vandrac_xvfb_run_followed");
            // The screen, and the dialog itself (the message console may
            // open over it with the warning).
            const auto shoot = [dialog](const char* moment) {
                const bool frozen = moment[0] == 'f';
                ShootScreen(frozen ? "vandrac_xvfb_server_frozen" : "vandrac_xvfb_server_back");
                guitest::Shoot(dialog, frozen ? "vandrac_xvfb_dialog_frozen" : "vandrac_xvfb_dialog_back");
            };
            read = clntest::FreezeWhileOpen(server->Pid(), window.get(), dialog, dialog->GetStatusLabel(), shoot);
        },
        30000);
    // The selected command starts and its dialog follows it until it
    // completed (it closes itself), then the results open.
    window->StartCommand();
    EXPECT_EQ(rowWhileOpen, "Running");
    EXPECT_EQ(runningWhileOpen, "1");
    EXPECT_TRUE(read.dialogFrozen.endsWith("is not responding. Waiting for it to answer ..."))
        << read.dialogFrozen.toStdString();
    EXPECT_TRUE(read.barFrozen.contains("is not responding")) << read.barFrozen.toStdString();
    EXPECT_TRUE(read.openWhenThawed) << "the dialog waits until the user closes it";
    EXPECT_FALSE(read.barWhenThawed.startsWith("Connected To: ")) << read.barWhenThawed.toStdString();
    EXPECT_FALSE(read.dialogAfter.contains("not responding")) << read.dialogAfter.toStdString();
    EXPECT_TRUE(read.barAfter.startsWith("Connected To: ")) << read.barAfter.toStdString();
    EXPECT_LT(read.longestGuiWait, 1000) << "the window kept answering";
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.Texts().join("|").toStdString();
    ASSERT_EQ(results.reportFiles.size(), 1u) << "the run was followed to its results";
    EXPECT_EQ(results.reportFiles[0], 6000u);
    EXPECT_EQ(clntest::StateOf(*server, "Slow").status, 1u);
    printf("frozen: said in the dialog after %lld ms; resumed %lld ms after the server went on\n",
           static_cast<long long>(read.frozenShownMs), static_cast<long long>(read.resumedMs));
}

namespace
{

// The names of the selected command rows, and of the current one.
QString Chosen(ZRK_ClsCmdView* view)
{
    QStringList names;
    for (QTreeWidgetItem* item : view->selectedItems())
        names << item->text(1);
    QTreeWidgetItem* current = view->currentItem();
    return names.join(",") + " / current " + (current ? current->text(1) : QString("none"));
}

// A click of the left button at a point of the screen, as a hand makes it:
// the button held down a moment, the window's events going on meanwhile.
bool ClickAt(const QPoint& at)
{
    QProcess xdotool;
    xdotool.start("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.05",
                              "mousedown", "1", "sleep", "0.15", "mouseup", "1"});
    return guitest::WaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10000) &&
           xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

} // namespace

// A single click selects the row under it, whichever row, and it stays
// selected through the window's polls, also while the server's command list
// changes under it (another administrator edits a command): each poll after
// such a change shows the list anew.
TEST(ClnRealWindow, AClickSelectsAnyRowThroughThePolls)
{
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "a real window only (vandrac_frozen_xvfb.sh)";
    clntest::Scratch scratch;
    auto server = clntest::StartServer([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            vandratest::AddCommand(&user, name, scratch.Path());
    });
    clntest::EnvScope socket("VANDRA_SOCKET", server->LocalSocket());
    auto window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    ASSERT_TRUE(clntest::WaitConnected(window.get()));
    ZRK_ClsCmdView* view = clntest::CommandView(window.get());
    const std::vector<std::string> rows = clntest::ServerCommands(*server);
    ASSERT_EQ(rows.size(), 4u) << "the default profile and three";
    ASSERT_TRUE(guitest::WaitFor([&] { return clntest::ShownCommands(window.get()) == rows; }));
    window->activateWindow();
    ASSERT_TRUE(guitest::WaitFor([&] { return window->isActiveWindow(); }));

    // The other administrator saves the first command again and again.
    auto admin = clntest::Admin(*server);
    ZRK_ClsCommand edited(nullptr);
    ASSERT_TRUE(admin->GetCommand(rows[0].c_str(), &edited));
    QTimer editor;
    int edits = 0;
    QObject::connect(&editor, &QTimer::timeout, [&] { edits += admin->SetCommand(rows[0].c_str(), &edited); });
    editor.start(300);
    int polls = 0;
    QObject::connect(window->GetSession(), &ZRK_ClnSession::Polled, &editor, [&] { ++polls; });

    // Not twice in a row on one row: that would be a double click.
    const int order[] = {1, 2, 3, 0, 2, 1, 3};
    for (size_t i = 0; i < sizeof order / sizeof order[0]; ++i) {
        const int row = order[i];
        SCOPED_TRACE(testing::Message() << "click " << i << " on " << rows[size_t(row)]);
        const QPoint at = view->viewport()->mapToGlobal(view->visualItemRect(view->topLevelItem(row)).center());
        ASSERT_TRUE(ClickAt(at));
        // Two polls later, with the list changed meanwhile.
        const int after = polls, editsBefore = edits;
        ASSERT_TRUE(guitest::WaitFor([&] { return polls >= after + 2 && edits > editsBefore; }));
        const QString name = QString::fromStdString(rows[size_t(row)]);
        EXPECT_EQ(Chosen(view).toStdString(), (name + " / current " + name).toStdString());
    }
    EXPECT_EQ(clntest::ShownCommands(window.get()), rows);
    ShootScreen("vandrac_xvfb_command_clicked");
}
