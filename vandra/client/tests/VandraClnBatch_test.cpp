// The batch commands dialog and the batch run dialog against a real server:
// batch commands added and edited in the dialog are the server's read back;
// a delete of several that stops at a failure shows what the server kept; a
// run started from the dialog shows one row per task with its state as it
// changes, Stop ends the tasks as Canceled (the tasks classify folders of
// the Samba test server); a run dialog whose first refresh ended it is not
// run; a server that stops answering ends a run dialog within the poll's
// time-out while the window keeps answering.
#include "ClnAdminTestKit.h"
#include "admin/ZRK_BatchCommandsDlg.h"
#include "admin/ZRK_BatchProcessDlg.h"
#include "admin/ZRK_BatchTasksView.h"
#include "admin/ZRK_CommandsView.h"
#include "base/WPQ_DialogKit.h"
#include "config/ZRK_WpqUser.h"
#include "dialogs/ZRK_BatchCommandDlg.h"
#include "jobs/ZRK_BatchCommand.h"
#include "volumes/ZRK_NetShareList.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_ToolButton.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <csignal>
#include <map>

namespace
{

QStringList Column(QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

QTreeWidgetItem* RowNamed(QTreeWidget* list, const QString& name)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1) == name) return list->topLevelItem(i);
    return nullptr;
}

void Check(QTreeWidget* commands, const QString& name)
{
    for (int i = 0; i < commands->topLevelItemCount(); ++i)
        if (commands->topLevelItem(i)->text(0) == name) commands->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

// A batch command's servers and shares as "host: share, share; ...", its
// commands and mode, as the server keeps them.
std::string Describe(ZRK_BatchCommand& batch)
{
    std::string text = "mode " + std::to_string(batch.GetProcessMode()) + "; commands";
    for (auto* item = batch.GetCommandList()->GetHead(); item; item = item->GetNext())
        text += std::string(" ") + item->GetName();
    for (auto* item = batch.GetHostList()->GetHead(); item; item = item->GetNext()) {
        text += std::string("; ") + item->GetValue()->GetHostName() + ":";
        for (auto* share = item->GetValue()->GetShareList()->GetHead(); share; share = share->GetNext())
            text += std::string(" ") + share->GetName();
    }
    return text;
}

std::string ServerBatch(const vandratest::VandrasServer& server, const char* name)
{
    ZRK_BatchCommand batch;
    auto admin = clntest::Admin(server);
    return admin && admin->GetBatchCommand(name, &batch) ? Describe(batch) : std::string("none");
}

// Adds a batch command of commands (by name) over shares of one host.
void AddBatch(ZRK_VandraInterface* admin, const vandratest::VandrasServer& server, const char* name,
              const std::vector<std::string>& commands, const std::string& host, const std::vector<std::string>& shares,
              uint32_t mode)
{
    ZRK_BatchCommand batch;
    batch.SetCommandName(name);
    batch.SetProcessMode(mode);
    for (const std::string& command : commands) {
        ZRK_ClsCommand found;
        ASSERT_TRUE(admin->GetCommand(command.c_str(), &found)) << server.Output();
        batch.AddCommand(found.GetId(), command.c_str());
    }
    ZRK_BatchHost* entry = nullptr;
    ASSERT_TRUE(batch.AddHost(host.c_str(), &entry));
    for (const std::string& share : shares)
        entry->AddShare(share.c_str());
    ASSERT_TRUE(admin->AddBatchCommand(name, &batch));
}

class ClnBatchTest : public clnadmin::WindowTest
{
};

using ClnBatchScreens = ClnBatchTest;

} // namespace

TEST_F(ClnBatchScreens, CommandsAddedAndEditedAreTheServers)
{
    StartWith({"Alpha", "Beta"});
    ZRK_BatchCommandsDlg dialog(m_window.get(), m_window->GetSession()->GetServerConfig(),
                                m_window->GetSession()->GetServerUserConfig(), m_window->GetSession());
    ASSERT_EQ(dialog.FillDialog(), 1);
    EXPECT_EQ(dialog.GetList()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "No Batch File Classification Commands Configured");
    EXPECT_EQ(dialog.GetStatusLabel()->GetKind(), 0u);

    clntest::AnswerEntry("Nightly Shares");
    clnadmin::WhenShown<ZRK_BatchCommandDlg>([](ZRK_BatchCommandDlg* editor) {
        Check(editor->GetCommands(), "Alpha");
        editor->AddShare("//fileserver/projects");
        editor->AddShare("//fileserver/home");
        editor->AddShare("smb://nas.local:4455/media");
        WPQ_DialogKit::SelectCode(editor->GetModeBox(), 1);
        guitest::Shoot(editor, "vandrac_batch_command_editor");
        editor->accept();
    });
    dialog.AddCommand();
    EXPECT_EQ(ServerBatch(*m_server, "Nightly Shares"),
              "mode 1; commands Alpha; fileserver: //fileserver/projects //fileserver/home; nas.local:4455: "
              "//nas.local:4455/media");
    QTreeWidgetItem* row = RowNamed(dialog.GetList(), "Nightly Shares");
    ASSERT_TRUE(row);
    EXPECT_EQ(QStringList({row->text(2), row->text(3), row->text(4), row->text(5)}),
              QStringList({"2", "3", "1", "Idle"}));
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "1 Batch Classification Command Configured");
    EXPECT_EQ(dialog.GetStatusLabel()->GetKind(), 3u);

    // Edited: a second command, one share more, one report per server.
    dialog.GetList()->setCurrentItem(row);
    row->setSelected(true);
    clnadmin::WhenShown<ZRK_BatchCommandDlg>([](ZRK_BatchCommandDlg* editor) {
        Check(editor->GetCommands(), "Beta");
        editor->AddShare("//nas.local:4455/backup");
        WPQ_DialogKit::SelectCode(editor->GetModeBox(), 0);
        editor->accept();
    });
    dialog.EditCommand();
    EXPECT_EQ(ServerBatch(*m_server, "Nightly Shares"),
              "mode 0; commands Alpha Beta; fileserver: //fileserver/projects //fileserver/home; nas.local:4455: "
              "//nas.local:4455/media //nas.local:4455/backup");
    row = RowNamed(dialog.GetList(), "Nightly Shares");
    ASSERT_TRUE(row);
    EXPECT_EQ(QStringList({row->text(2), row->text(3), row->text(4)}), QStringList({"2", "4", "2"}));

    // A name in use, and Edit or Delete without a selected row, are refused.
    {
        guitest::PromptRecorder prompts;
        clntest::AnswerEntry("Nightly Shares");
        dialog.AddCommand();
        dialog.GetList()->clearSelection();
        dialog.EditCommand();
        dialog.DeleteCommand();
        EXPECT_EQ(prompts.Texts(),
                  QStringList({"The specified batch command name is already in use.", "Select a batch command to edit.",
                               "Select a batch command to delete."}));
    }
    AddBatch(m_admin.get(), *m_server, "Weekly", {"Beta"}, "nas.local", {"//nas.local/media"}, 0);
    ASSERT_EQ(dialog.UpdateCommandsView(), 1);
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "2 Batch Classification Commands Configured");
    guitest::Shoot(&dialog, "vandrac_batch_commands");

    dialog.DeleteAllCommands();
    EXPECT_EQ(dialog.GetList()->topLevelItemCount(), 0);
    EXPECT_EQ(ServerBatch(*m_server, "Weekly"), "none");

    // The window's action opens the dialog; the window's poll goes on.
    dialog.hide();
    clnadmin::WhenShown<ZRK_BatchCommandsDlg>([this](ZRK_BatchCommandsDlg* opened) {
        EXPECT_FALSE(m_window->GetSession()->IsLent());
        EXPECT_EQ(opened->GetList()->topLevelItemCount(), 0);
        opened->accept();
    });
    m_window->ManageBatchCommands();
    EXPECT_FALSE(m_window->GetSession()->IsLent());
}

TEST_F(ClnBatchTest, ADeleteThatStopsShowsWhatTheServerKept)
{
    // Three rows deleted at once by a server user who loses the right to
    // (another client deletes the user) after the first delete: the second
    // is refused and the third not sent. The list is then the server's
    // (it used to keep all three rows, the deleted one too).
    StartServerWith({"Alpha"}, [](ZRK_ClsConfigUser& user) {
        ZRK_WpqUser* added = nullptr;
        user.GetUserList()->AddUser("operator", "operator-Secret-4", ZRK_PERMISSION_CONTROL_COMMANDS, &added);
    });
    for (const char* name : {"One", "Two", "Three"})
        AddBatch(m_admin.get(), *m_server, name, {"Alpha"}, "nas", {"//nas/data"}, 0);
    clnadmin::Relay relay(m_server->Port());
    OpenWindow(relay.Port(), "operator", "operator-Secret-4");
    ZRK_BatchCommandsDlg dialog(m_window.get(), m_window->GetSession()->GetServerConfig(),
                                m_window->GetSession()->GetServerUserConfig(), m_window->GetSession());
    ASSERT_EQ(dialog.FillDialog(), 1);
    ASSERT_EQ(Column(dialog.GetList(), 1), QStringList({"One", "Two", "Three"}));
    clntest::PollsHeld hold(m_window.get());
    ASSERT_EQ(m_window->CheckConnected(0), 1);
    auto other = clntest::Admin(*m_server);
    relay.Before(1, [&] { other->DeleteUser("operator"); });
    dialog.GetList()->setCurrentItem(dialog.GetList()->topLevelItem(0));
    dialog.GetList()->selectAll();
    dialog.DeleteCommand();
    EXPECT_EQ(ServerBatch(*m_server, "One"), "none");
    EXPECT_EQ(ServerBatch(*m_server, "Three").substr(0, 6), "mode 0");
    EXPECT_EQ(Column(dialog.GetList(), 1), QStringList({"Two", "Three"}));
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "2 Batch Classification Commands Configured");
}

TEST_F(ClnBatchScreens, StartFollowsTheTasksAndStopCancelsThem)
{
    WPQ_NEED_SMB_SERVER(smb);
    clnadmin::ShareFolder folder(*smb);
    const std::string& local = folder.Local();
    const std::string& network = folder.Network();
    vandratest::MakeTree(local + "/a", 30);
    vandratest::MakeTree(local + "/b", 20);
    // Paced walks of these take seconds: a task is still at work when Stop comes.
    vandratest::MakeTree(local + "/big1", 4000, 10, 200);
    vandratest::MakeTree(local + "/big2", 4000, 10, 200);
    StartWith({"Quick", "Slow"}, [&](ZRK_ClsConfigUser& user) {
        user.SetMaxActiveTasks(1);
        ZRK_NetShareInfo login;
        login.SetShareName(("//" + smb->host).c_str());
        login.SetUseCustomLogin(1);
        login.SetUserName(smb->user.c_str());
        login.SetPassword(smb->password.c_str());
        user.GetNetShares()->AddShare(login, nullptr);
    });
    AddBatch(m_admin.get(), *m_server, "Quick Run", {"Quick"}, smb->host, {network + "/a", network + "/b"}, 1);
    AddBatch(m_admin.get(), *m_server, "Slow Run", {"Slow"}, smb->host, {network + "/big1", network + "/big2"}, 1);
    ZRK_BatchCommandsDlg dialog(m_window.get(), m_window->GetSession()->GetServerConfig(),
                                m_window->GetSession()->GetServerUserConfig(), m_window->GetSession());
    ASSERT_EQ(dialog.FillDialog(), 1);

    // A double click opens the run; it runs to its end, each task a row.
    clnadmin::WhenShown<ZRK_BatchProcessDlg>(
        [&](ZRK_BatchProcessDlg* run) {
            EXPECT_EQ(run->windowTitle(), "Quick Run");
            EXPECT_EQ(run->GetStatusLabel()->GetText(), "Press the 'Start' Button to Start Batch Command");
            EXPECT_EQ(run->GetStatusLabel()->GetKind(), 7u);
            EXPECT_TRUE(run->GetStartButton()->isEnabled());
            EXPECT_FALSE(run->GetStopButton()->isEnabled());
            EXPECT_EQ(run->GetList()->topLevelItemCount(), 0);
            run->GetStartButton()->click();
            EXPECT_FALSE(run->GetStartButton()->isEnabled());
            EXPECT_TRUE(guitest::WaitFor(
                [&] { return run->GetStatusLabel()->GetText() == "Batch Command Successfully Completed"; }, 60000))
                << run->GetStatusLabel()->GetText().toStdString() << m_server->Output();
            EXPECT_EQ(run->GetStatusLabel()->GetKind(), 1u);
            EXPECT_EQ(Column(run->GetList(), 1),
                      QStringList({QString::fromStdString(smb->host), QString::fromStdString(smb->host)}));
            EXPECT_EQ(Column(run->GetList(), 2), QStringList({"Quick", "Quick"}));
            EXPECT_EQ(Column(run->GetList(), 3), QStringList({"1", "1"}));
            EXPECT_EQ(Column(run->GetList(), 4), QStringList({"Completed", "Completed"}));
            EXPECT_EQ(run->GetTasksLabel()->text(), "Tasks: 2");
            EXPECT_EQ(run->GetReadyLabel()->text(), "Ready: 2");
            EXPECT_EQ(run->GetErrorsLabel()->text(), "Errors: 0");
            EXPECT_TRUE(run->GetStartButton()->isEnabled());
            guitest::Shoot(run, "vandrac_batch_run_completed");
            run->accept();
        },
        90000);
    QTreeWidgetItem* quick = RowNamed(dialog.GetList(), "Quick Run");
    ASSERT_TRUE(quick);
    dialog.GetList()->setCurrentItem(quick);
    quick->setSelected(true);
    dialog.ItemClicked(quick, 1);
    ASSERT_TRUE(RowNamed(dialog.GetList(), "Quick Run"));
    EXPECT_EQ(RowNamed(dialog.GetList(), "Quick Run")->text(5), "Completed");

    // The slow run: its rows change as the tasks do, and Stop cancels them.
    QStringList seen;
    clnadmin::WhenShown<ZRK_BatchProcessDlg>(
        [&](ZRK_BatchProcessDlg* run) {
            run->GetStartButton()->click();
            EXPECT_TRUE(guitest::WaitFor(
                [&] {
                    QStringList now = Column(run->GetList(), 4);
                    if (!now.isEmpty() && (seen.isEmpty() || seen.last() != now.join(","))) seen << now.join(",");
                    return now.contains("Running");
                },
                30000))
                << seen.join(" | ").toStdString();
            EXPECT_EQ(run->GetStatusLabel()->GetText(), "Please Wait, Batch Command is Running ...");
            EXPECT_TRUE(run->GetStopButton()->isEnabled());
            guitest::Shoot(run, "vandrac_batch_run_running");
            run->GetStopButton()->click();
            EXPECT_FALSE(run->GetStopButton()->isEnabled());
            EXPECT_TRUE(guitest::WaitFor(
                [&] {
                    return Column(run->GetList(), 4) == QStringList({"Canceled", "Canceled"});
                },
                20000))
                << Column(run->GetList(), 4).join(",").toStdString();
            EXPECT_TRUE(guitest::WaitFor([&] { return run->GetStatusLabel()->GetText() == "Batch Command Canceled"; }));
            guitest::Shoot(run, "vandrac_batch_run_canceled");
            run->accept();
        },
        60000);
    QTreeWidgetItem* slow = RowNamed(dialog.GetList(), "Slow Run");
    ASSERT_TRUE(slow);
    dialog.GetList()->setCurrentItem(slow);
    slow->setSelected(true);
    dialog.ItemClicked(slow, 1);
    // Rows appeared as pending or running before one ran.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(seen.first().contains("Pending") || seen.first().contains("Running")) << seen.join(" | ").toStdString();
    ZRK_BatchTaskList tasks;
    ASSERT_TRUE(m_admin->GetBatchCommandTasks("Slow Run", &tasks));
    for (auto* item = tasks.GetHead(); item; item = item->GetNext())
        EXPECT_EQ(item->GetValue()->GetProcessStatus(), 17u);
}

TEST_F(ClnBatchTest, ARunDialogEndedByItsFirstRefreshIsNotRun)
{
    // The connection goes (the relay cuts it) after the state was read and
    // before the tasks were: the dialog closed itself, and FillDialog says
    // so (it used to answer 1, and the caller ran a closed dialog).
    StartServerWith({"Alpha"});
    AddBatch(m_admin.get(), *m_server, "Nightly", {"Alpha"}, "nas", {"//nas/data"}, 0);
    clnadmin::Relay relay(m_server->Port());
    OpenWindow(relay.Port(), vandratest::kAdmin, vandratest::kAdminPassword);
    // No poll of the window's own between the dialog's requests.
    auto hold = std::make_unique<clntest::PollsHeld>(m_window.get());
    ASSERT_EQ(m_window->CheckConnected(0), 1);

    for (int passed : {1, 0}) {
        SCOPED_TRACE(passed);
        if (passed == 0) {
            // The next connection: the first state request fails itself.
            hold.reset();
            ASSERT_TRUE(clntest::WaitDisconnected(m_window.get()));
            ASSERT_TRUE(clntest::WaitConnected(m_window.get(), 15000));
            hold = std::make_unique<clntest::PollsHeld>(m_window.get());
            ASSERT_EQ(m_window->CheckConnected(0), 1);
        }
        relay.CutAfter(passed);
        ZRK_BatchProcessDlg run(m_window.get(), m_window->GetSession()->GetServerConfig(),
                                m_window->GetSession()->GetServerUserConfig(), m_window->GetSession(), "Nightly");
        EXPECT_EQ(run.FillDialog(), 0);
        EXPECT_TRUE(relay.HasCut());
        EXPECT_FALSE(run.IsPolling());
        EXPECT_EQ(run.result(), int(QDialog::Rejected));
    }
}

TEST_F(ClnBatchTest, AServerThatStopsAnsweringKeepsTheRunDialogWaiting)
{
    StartWith({"Alpha"});
    AddBatch(m_admin.get(), *m_server, "Nightly", {"Alpha"}, "nas", {"//nas/data"}, 0);
    // The dialog's poll meets the frozen server: the dialog says so and
    // waits until it answers again.
    {
        ZRK_BatchProcessDlg run(m_window.get(), m_window->GetSession()->GetServerConfig(),
                                m_window->GetSession()->GetServerUserConfig(), m_window->GetSession(), "Nightly");
        ASSERT_EQ(run.FillDialog(), 1);
        const QString state = run.GetStatusLabel()->GetText();
        clntest::FrozenRead read;
        QTimer::singleShot(0, &run, [&] {
            read = clntest::FreezeWhileOpen(m_server->Pid(), m_window.get(), &run, run.GetStatusLabel());
            run.accept();
        });
        EXPECT_EQ(run.exec(), int(QDialog::Accepted)) << "the user closed it";
        EXPECT_TRUE(read.dialogFrozen.endsWith("is not responding. Waiting for it to answer ..."))
            << read.dialogFrozen.toStdString();
        EXPECT_TRUE(read.openWhenThawed);
        EXPECT_EQ(read.dialogAfter, state);
        EXPECT_LT(read.longestGuiWait, 1000) << "the window kept answering";
    }
    // The window's poll met it first: the dialog's first request waits for
    // that poll's end (the connection is dropped) with the window answering.
    ASSERT_TRUE(clntest::WaitConnected(m_window.get(), 15000));
    ASSERT_EQ(kill(m_server->Pid(), SIGSTOP), 0);
    QElapsedTimer frozen;
    frozen.start();
    ASSERT_TRUE(guitest::WaitFor([&] { return clntest::StatusText(m_window.get()).contains("is not responding"); },
                                 ZRK_VandraCln::kSlowPollMs + 3000));
    clntest::GuiProbe probe;
    ZRK_BatchProcessDlg run(m_window.get(), m_window->GetSession()->GetServerConfig(),
                            m_window->GetSession()->GetServerUserConfig(), m_window->GetSession(), "Nightly");
    EXPECT_EQ(run.FillDialog(), 0);
    kill(m_server->Pid(), SIGCONT);
    // The probe's next tick measures the time since its last one.
    QTest::qWait(100);
    EXPECT_FALSE(m_window->GetSession()->IsConnected());
    EXPECT_LT(frozen.elapsed(), qint64(ZRK_VandraCln::kPollTimeoutMs + 4000));
    EXPECT_LT(probe.Longest(), 1000) << "the window kept answering";
}
