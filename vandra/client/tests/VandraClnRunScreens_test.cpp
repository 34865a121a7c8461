// Runs, the server browser and the wizard as a user sees them, with their
// screenshots (at 1x, and at 2x in GuiScreenshots2x.vandrac):
// - the progress dialog of a command in each state (idle, running, paused,
//   canceled, completed with errors and its error log, completed), its
//   Start, Pause, speed and Stop seen by the server (GetCommandStatusFull);
// - the server browser on a server that runs in a mount namespace of its
//   own: its disks and a folder's content are the server's, not this
//   machine's, and two files and a folder chosen there become the inputs
//   of the new command;
// - the wizard's menu, and its presets making their commands (or reusing
//   them) and starting them.
#include "ClnTestKit.h"
#include "admin/ZRK_ClsProcessDlg.h"
#include "admin/ZRK_ClsServerDirView.h"
#include "admin/ZRK_ClsServerDlg.h"
#include "base/WPQ_Style.h"
#include "commands/ZRK_ClsCommand.h"
#include "dialogs/ZRK_ClsDlg.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "dialogs/ZRK_ProcessLogDlg.h"
#include "rules/ZRK_SearchRuleList.h"
#include "volumes/ZRK_DiskVolumeList.h"
#include "widgets/ZRK_InputsWidget.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_StatusList.h"
#include "window/ZRK_ClsCmdView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>

namespace
{

class ClnRunScreensTest : public ::testing::Test
{
  protected:
    // The window of a server on its local socket.
    void Open(vandratest::VandrasServer* server)
    {
        m_socket = std::make_unique<clntest::EnvScope>("VANDRA_SOCKET", server->LocalSocket());
        m_window = clntest::StartWindow({});
        ASSERT_TRUE(m_window);
        ASSERT_TRUE(clntest::WaitConnected(m_window.get()));
    }

    clntest::Scratch m_scratch;
    // Runs that end with a report open it in the results dialog.
    clntest::ResultsCloser m_results;
    std::unique_ptr<clntest::EnvScope> m_socket;
    std::unique_ptr<ZRK_VandraCln> m_window;
};

bool SameIcon(const QIcon& a, const QIcon& b)
{
    return a.pixmap(16).toImage() == b.pixmap(16).toImage();
}

// Waits until the dialog's poll has seen status.
bool Reaches(ZRK_ClsProcessDlg* dialog, uint32_t status)
{
    return guitest::WaitFor([&] { return dialog->GetLastStatus() == status; }, 30000);
}

} // namespace

TEST_F(ClnRunScreensTest, ProgressDialogInEachStateAndItsControls)
{
    std::string slow, broken, done;
    auto server = clntest::StartServer([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        slow = m_scratch.Path() + "/slow";
        broken = m_scratch.Path() + "/broken";
        done = m_scratch.Path() + "/done";
        vandratest::AddCommand(&user, "Slow", slow, 2);
        vandratest::AddCommand(&user, "Done", done);
        uint32_t id = vandratest::AddCommand(&user, "Broken", broken);
        ZRK_ClsCommand* command = nullptr;
        user.GetCommandList()->GetCommand(id, &command);
        command->AddInputDir((broken + "/missing").c_str());
    });
    vandratest::MakeTree(slow, 6000, 10, 20);
    vandratest::MakeTree(broken, 30);
    vandratest::MakeTree(done, 40);
    {
        auto admin = clntest::Admin(*server);
        uint32_t task = 0, status = 0;
        ASSERT_TRUE(admin->StartCommand("Done", 1, 0, &task));
        ASSERT_TRUE(
            vandratest::WaitFor([&] { return admin->GetCommandStatus("Done", &status, &task) && status == 1; }, 30000));
    }
    Open(server.get());
    ASSERT_TRUE(guitest::WaitFor([&] { return clntest::CommandView(&*m_window)->topLevelItemCount() == 4; }));

    // An idle command: its double click opens the dialog, which starts,
    // pauses, changes the speed, resumes and stops it.
    ASSERT_TRUE(clntest::SelectCommands(m_window.get(), {"Slow"}));
    guitest::WhenOpened(
        [&](QWidget* w) {
            auto* dialog = clntest::As<ZRK_ClsProcessDlg>(w);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), "Slow");
            EXPECT_EQ(dialog->size(), QSize(480, 324)) << "the design's size and the progress bar's row";
            EXPECT_EQ(dialog->GetStatusLabel()->GetText(), "Press the 'Start' Button to Begin File Classification");
            EXPECT_TRUE(dialog->GetStartButton()->isEnabled());
            EXPECT_FALSE(dialog->GetPauseButton()->isEnabled());
            EXPECT_FALSE(dialog->GetStopButton()->isEnabled());
            EXPECT_FALSE(dialog->GetSpeedBox()->isEnabled());
            guitest::Shoot(dialog, "vandrac_progress_idle");

            dialog->GetStartButton()->click();
            ASSERT_TRUE(Reaches(dialog, 11));
            EXPECT_EQ(clntest::StateOf(*server, "Slow").status, 11u);
            EXPECT_EQ(dialog->GetSpeedBox()->currentIndex(), 2) << "the run's own speed";
            ASSERT_TRUE(guitest::WaitFor([&] { return dialog->GetStatusList()->ValueOf("Processed Files") != "0"; }));
            guitest::Shoot(dialog, "vandrac_progress_running");

            dialog->GetPauseButton()->click();
            ASSERT_TRUE(Reaches(dialog, 12));
            EXPECT_EQ(clntest::StateOf(*server, "Slow").status, 12u);
            EXPECT_EQ(dialog->GetStatusLabel()->GetText(), "Press the 'Start' Button to Resume File Classification");
            EXPECT_TRUE(dialog->GetStartButton()->isEnabled());
            EXPECT_TRUE(dialog->GetStopButton()->isEnabled());
            guitest::Shoot(dialog, "vandrac_progress_paused");

            // The speed of the paused run, as the server keeps it.
            dialog->GetSpeedBox()->setCurrentIndex(1);
            EXPECT_EQ(clntest::StateOf(*server, "Slow").perfMode, 1u);
            dialog->GetSpeedBox()->setCurrentIndex(2);
            EXPECT_EQ(clntest::StateOf(*server, "Slow").perfMode, 2u);

            dialog->GetStartButton()->click();
            ASSERT_TRUE(Reaches(dialog, 11));
            EXPECT_EQ(clntest::StateOf(*server, "Slow").status, 11u);
            dialog->GetStopButton()->click();
            ASSERT_TRUE(Reaches(dialog, 17));
            EXPECT_EQ(clntest::StateOf(*server, "Slow").status, 17u);
            EXPECT_EQ(dialog->GetStatusLabel()->GetText(), "File Classification Canceled");
            EXPECT_FALSE(dialog->GetErrorsButton()->isEnabled());
            guitest::Shoot(dialog, "vandrac_progress_canceled");
            // Escape does not close it; Close does.
            QTest::keyClick(dialog, Qt::Key_Escape);
            EXPECT_TRUE(dialog->isVisible());
            dialog->GetCloseButton()->click();
        },
        90000);
    m_window->CommandClicked(nullptr, 0);
    EXPECT_FALSE(m_window->GetSession()->IsLent());

    // A run with errors: the dialog stays open and lists them.
    ASSERT_TRUE(clntest::SelectCommands(m_window.get(), {"Broken"}));
    guitest::WhenOpened(
        [&](QWidget* w) {
            auto* dialog = clntest::As<ZRK_ClsProcessDlg>(w);
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(Reaches(dialog, 22));
            EXPECT_EQ(dialog->GetStatusLabel()->GetText(), "File Classification Completed With Errors");
            ASSERT_TRUE(dialog->GetErrorsButton()->isEnabled());
            guitest::Shoot(dialog, "vandrac_progress_errors");
            guitest::WhenOpened([&](QWidget* log) {
                auto* errors = clntest::As<ZRK_ProcessLogDlg>(log);
                ASSERT_TRUE(errors);
                ASSERT_GE(errors->GetList()->topLevelItemCount(), 1);
                bool named = false;
                for (int i = 0; i < errors->GetList()->topLevelItemCount(); ++i)
                    for (int c = 0; c < errors->GetList()->columnCount(); ++c)
                        named = named || errors->GetList()->topLevelItem(i)->text(c).contains("missing");
                EXPECT_TRUE(named);
                guitest::Shoot(errors, "vandrac_progress_error_log");
                errors->accept();
            });
            dialog->GetErrorsButton()->click();
            dialog->GetCloseButton()->click();
        },
        60000);
    m_window->StartCommand();
    // The window's own error view of the command.
    ASSERT_TRUE(clntest::SelectCommands(m_window.get(), {"Broken"}));
    bool listed = false;
    guitest::WhenOpened([&](QWidget* log) {
        auto* errors = clntest::As<ZRK_ProcessLogDlg>(log);
        ASSERT_TRUE(errors);
        listed = errors->GetList()->topLevelItemCount() >= 1;
        errors->accept();
    });
    m_window->ViewCommandErrors();
    EXPECT_TRUE(listed);

    // A completed run, as a dialog that does not close by itself shows it.
    ZRK_ClsProcessDlg completed(m_window.get(), &m_window->productConfig, m_window->GetClientConfig(),
                                &m_window->commandLine, m_window->GetSession(), "Done", 0);
    ASSERT_TRUE(completed.FillDialog());
    EXPECT_EQ(completed.GetStatusLabel()->GetText(), "File Classification Successfully Completed");
    EXPECT_EQ(completed.GetStatusList()->ValueOf("Processed Files"), "40");
    guitest::Shoot(&completed, "vandrac_progress_completed");
    completed.CloseDialog();

    // A running command is stopped before it is deleted.
    {
        auto admin = clntest::Admin(*server);
        uint32_t task = 0;
        ASSERT_TRUE(admin->StartCommand("Slow", 1, 0, &task));
        ASSERT_TRUE(vandratest::WaitFor([&] { return clntest::StateOf(*server, "Slow").status == 11; }, 30000));
    }
    ASSERT_TRUE(clntest::SelectCommands(m_window.get(), {"Slow"}));
    guitest::PromptRecorder prompts(QMessageBox::Ok);
    m_window->DeleteCommand();
    EXPECT_EQ(prompts.Texts(), QStringList({"Are you sure you want to delete 1 selected command?"}));
    EXPECT_EQ(clntest::ServerCommands(*server), std::vector<std::string>({"Default Profile", "Done", "Broken"}));
}

TEST_F(ClnRunScreensTest, ServerBrowserShowsTheServersOwnFileSystem)
{
    // The server sees a disk (a bind mount) and a folder's content (a tmpfs)
    // in a mount namespace of its own; this process sees neither.
    vandratest::VandrasServer server;
    const std::string disk = server.Base() + "/server-disk", secret = server.Base() + "/server-only";
    std::filesystem::create_directories(disk);
    std::filesystem::create_directories(secret);
    if (vandratest::VandrasServer::Shell("unshare -m --propagation private true 2>/dev/null") != 0)
        GTEST_SKIP() << "no mount namespaces here";
    ASSERT_TRUE(vandratest::WriteServerConfig(server.Home(), {}));
    vandratest::VandrasLaunch launch = clntest::Launch(server);
    launch.prefix = {"unshare",
                     "-m",
                     "--propagation",
                     "private",
                     "sh",
                     "-c",
                     "mount --bind / \"$D\" && mount -t tmpfs -o size=4m tmpfs \"$S\" && mkdir \"$S/folder\" && "
                     "printf abc > \"$S/one.txt\" && printf def > \"$S/two.txt\" && printf ghij > \"$S/folder/in\" && "
                     "exec \"$@\"",
                     "sh"};
    launch.env = {"D=" + disk, "S=" + secret, "VANDRA_SOCKET=" + server.LocalSocket()};
    ASSERT_TRUE(server.StartReady(launch)) << server.Output();
    Open(&server);
    ASSERT_TRUE(std::filesystem::is_empty(secret)) << "this process does not see the server's folder";

    ZRK_DiskVolumeList serverDisks, ownDisks;
    ASSERT_TRUE(clntest::Admin(server)->GetDiskVolumeList(&serverDisks));
    ASSERT_TRUE(ownDisks.Update());
    ZRK_DiskVolume* found = nullptr;
    ASSERT_TRUE(serverDisks.GetDiskVolume(disk.c_str(), &found));
    EXPECT_FALSE(ownDisks.GetDiskVolume(disk.c_str(), &found));
    char host[260] = "";
    gethostname(host, sizeof host - 1);

    std::vector<std::string> made;
    guitest::WhenOpened(
        [&](QWidget* w) {
            auto* browser = clntest::As<ZRK_ClsServerDlg>(w);
            ASSERT_TRUE(browser);
            EXPECT_EQ(browser->windowTitle(), QString(host).toUpper() + " - Server File System");
            QTreeWidget* tree = browser->GetTree();
            EXPECT_EQ(tree->headerItem()->text(1), "Disk");
            // The server's disks, in its order, with the icon of each kind.
            ASSERT_EQ(uint32_t(tree->topLevelItemCount()), serverDisks.Count());
            int row = 0;
            for (auto* item = serverDisks.GetHead(); item; item = item->GetNext(), ++row) {
                QTreeWidgetItem* shown = tree->topLevelItem(row);
                EXPECT_EQ(shown->text(1).toStdString(), item->GetValue()->GetPath());
                EXPECT_EQ(shown->data(0, Qt::UserRole).toUInt(), item->GetValue()->GetType());
                EXPECT_TRUE(
                    SameIcon(shown->icon(0), WPQ_Style::Icon(WPQ_Style::VolumeIcon(item->GetValue()->GetType()))));
            }
            guitest::Shoot(browser, "vandrac_server_disks");

            // A folder of the server, typed into the location.
            browser->GetLocationEdit()->setText(QString::fromStdString(secret));
            QTest::keyClick(browser->GetLocationEdit(), Qt::Key_Return);
            EXPECT_STREQ(browser->GetLocation(), secret.c_str());
            EXPECT_EQ(tree->headerItem()->text(1), "Name");
            ASSERT_EQ(tree->topLevelItemCount(), 3);
            EXPECT_EQ(tree->topLevelItem(0)->text(1), "folder");
            EXPECT_EQ(tree->topLevelItem(0)->text(2), "Directory");
            EXPECT_EQ(tree->topLevelItem(1)->text(1), "one.txt");
            EXPECT_EQ(tree->topLevelItem(1)->text(3), "3 Bytes");
            EXPECT_EQ(browser->GetStatusLabel()->GetText(), "1 Directory, 2 Files, 6 Bytes");
            EXPECT_TRUE(browser->GetButton("Home")->isEnabled());
            guitest::Shoot(browser, "vandrac_server_folder");

            // Up at a disk of the server goes back to the disks; an empty
            // location too.
            browser->GetLocationEdit()->setText(QString::fromStdString(disk));
            QTest::keyClick(browser->GetLocationEdit(), Qt::Key_Return);
            EXPECT_STREQ(browser->GetLocation(), disk.c_str());
            browser->GetButton("Up")->click();
            EXPECT_STREQ(browser->GetLocation(), "");
            EXPECT_EQ(tree->headerItem()->text(1), "Disk");
            EXPECT_FALSE(browser->GetButton("Up")->isEnabled());
            {
                // Disconnect wants a network drive.
                guitest::PromptRecorder prompts;
                tree->setCurrentItem(tree->topLevelItem(0));
                browser->DisconnectNetworkShare();
                EXPECT_EQ(prompts.Texts(), QStringList({"Select a network drive to disconnect and try again."}));
            }
            // Up in a folder opens its parent.
            browser->GetLocationEdit()->setText(QString::fromStdString(secret + "/folder"));
            QTest::keyClick(browser->GetLocationEdit(), Qt::Key_Return);
            EXPECT_EQ(browser->GetStatusLabel()->GetText(), "No Directories, 1 File, 4 Bytes");
            browser->GetButton("Up")->click();
            EXPECT_STREQ(browser->GetLocation(), secret.c_str());
            {
                // A folder the server cannot list: the view stays.
                guitest::PromptRecorder prompts;
                browser->OpenDirectory((secret + "/none").c_str());
                ASSERT_EQ(prompts.Texts().size(), 1);
                EXPECT_TRUE(prompts.Texts()[0].startsWith("Cannot open directory ("))
                    << prompts.Texts()[0].toStdString();
                EXPECT_STREQ(browser->GetLocation(), secret.c_str());
            }

            // Two files and a folder become the inputs of a new command.
            for (int i = 0; i < 3; ++i)
                tree->topLevelItem(i)->setSelected(true);
            tree->setCurrentItem(tree->topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
            clntest::AnswerClassification(
                {}, [&](ZRK_ClsDlg* dialog) { EXPECT_EQ(dialog->GetInputsWidget()->GetInputCount(), 3u); });
            browser->GetButton("Classify ...")->click();
            const std::vector<std::string> after = clntest::ServerCommands(server);
            for (const std::string& name : after)
                if (name != "Default Profile") made.push_back(name);
            browser->GetButton("Close")->click();
        },
        60000);
    m_window->ViewServer();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(
        clntest::InputsOf(server, made[0].c_str()),
        std::vector<std::string>({"0:" + secret + "/folder", "1:" + secret + "/one.txt", "1:" + secret + "/two.txt"}));
    EXPECT_TRUE(vandratest::WaitFor([&] { return clntest::StateOf(server, made[0].c_str()).status == 1; }, 30000));
    EXPECT_EQ(clntest::StateOf(server, made[0].c_str()).totalFiles, 3u);
    EXPECT_FALSE(m_window->GetSession()->IsLent());
}

namespace
{

// The wizard's menu of the toolbar.
QMenu* WizardMenu(ZRK_VandraCln* window)
{
    for (QAction* action : clntest::ToolBar(&*window)->actions())
        if (WPQ_Mnemonics::Plain(action->text()) == "Wizard") return action->menu();
    return nullptr;
}

QAction* Preset(QMenu* menu, uint32_t type)
{
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->data().toUInt() == type) return action;
    return nullptr;
}

// Stops the run the progress dialog follows as soon as it runs, and closes it.
void StopAtOnce(QWidget* w, bool* started)
{
    auto* dialog = clntest::As<ZRK_ClsProcessDlg>(w);
    if (!dialog) return;
    *started = guitest::WaitFor([&] { return dialog->GetLastStatus() == 11 || dialog->GetLastStatus() == 1; }, 30000);
    if (dialog->GetLastStatus() == 11) {
        dialog->GetStopButton()->click();
        EXPECT_TRUE(Reaches(dialog, 17));
    }
    dialog->GetCloseButton()->click();
}

} // namespace

TEST_F(ClnRunScreensTest, WizardPresetsMakeTheirCommandsAndStartThem)
{
    const char* reused = "Classify Files Accessed More Than 3 Years Ago";
    // The command of one preset exists already (paced, with an old input
    // and rule): the wizard reuses it.
    auto server = clntest::StartServer([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        uint32_t id = vandratest::AddCommand(&user, reused, "/old/input", 2);
        ZRK_ClsCommand* command = nullptr;
        user.GetCommandList()->GetCommand(id, &command);
        ZRK_SearchRule* rule = nullptr;
        command->GetSearchRules()->AddRule(nullptr, ZRK_RULE_SIZE, &rule, 0xFFFFFFFF, 0xFFFFFFFF);
    });
    Open(server.get());
    QMenu* menu = WizardMenu(m_window.get());
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QString("|") : action->text());
    EXPECT_EQ(texts.size(), 21);
    EXPECT_EQ(texts[0], "Classify All Files on the Computer ...");
    EXPECT_EQ(texts[18], "Classify Files Owned By a Specific User ...");
    guitest::WhenOpened([](QWidget* popup) {
        guitest::Shoot(popup, "vandrac_wizard_menu");
        popup->close();
    });
    menu->exec(m_window->mapToGlobal(QPoint(120, 40)));

    // The server's own disks are the inputs.
    ZRK_DiskVolumeList disks;
    ASSERT_TRUE(clntest::Admin(*server)->GetDiskVolumeList(&disks));
    std::vector<std::string> diskInputs;
    for (auto* item = disks.GetHead(); item; item = item->GetNext())
        if (item->GetValue()->GetType() == ZRK_VOLUME_FIXED)
            diskInputs.push_back(std::string("0:") + item->GetValue()->GetPath());

    // A preset whose command exists: reused, set up and started; a second
    // choice while it runs leaves it alone.
    bool started = false;
    guitest::WhenOpened(
        [&](QWidget* w) {
            auto* dialog = clntest::As<ZRK_ClsProcessDlg>(w);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), reused);
            ASSERT_TRUE(Reaches(dialog, 11));
            started = true;
            guitest::PromptRecorder prompts;
            m_window->WizardActionTriggered(Preset(menu, 8));
            EXPECT_EQ(prompts.Texts(), QStringList({"The file classification wizard command is already active."}));
            dialog->GetStopButton()->click();
            EXPECT_TRUE(Reaches(dialog, 17));
            dialog->GetCloseButton()->click();
        },
        60000);
    m_window->WizardActionTriggered(Preset(menu, 8));
    EXPECT_TRUE(started);
    ZRK_ClsCommand command;
    ASSERT_TRUE(clntest::Admin(*server)->GetCommand(reused, &command));
    EXPECT_STREQ(command.GetReportTitle(), "Files Last Accessed More Than 3 Years Ago");
    ASSERT_EQ(command.GetSearchRules()->GetRuleCount(), 1u);
    ZRK_SearchRule* rule = command.GetSearchRules()->GetRuleList()->GetHead()->GetValue();
    EXPECT_EQ(rule->GetRuleType(), uint32_t(ZRK_RULE_ACCESS_AGE));
    EXPECT_EQ(rule->GetNumber1(), 3u);
    EXPECT_EQ(clntest::InputsOf(*server, reused), diskInputs);

    // The owner's preset: no name given, nothing is left behind; with a
    // name, its command is made and started.
    const char* owned = "Classify Files Owned By a Specific User";
    guitest::WhenOpened([](QWidget* w) {
        if (auto* entry = clntest::As<ZRK_EntryDlg>(w)) entry->reject();
    });
    m_window->WizardActionTriggered(Preset(menu, 15));
    EXPECT_EQ(clntest::ServerCommands(*server), std::vector<std::string>({"Default Profile", reused}));

    started = false;
    guitest::WhenOpened([&](QWidget* w) {
        auto* entry = clntest::As<ZRK_EntryDlg>(w);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->windowTitle(), "Enter User Name");
        entry->GetEntry(0)->setText("nobody");
        guitest::WhenOpened([&](QWidget* progress) { StopAtOnce(progress, &started); }, 60000);
        entry->accept();
    });
    m_window->WizardActionTriggered(Preset(menu, 15));
    EXPECT_TRUE(started);
    EXPECT_EQ(clntest::ServerCommands(*server), std::vector<std::string>({"Default Profile", reused, owned}));
    ZRK_ClsCommand owner;
    ASSERT_TRUE(clntest::Admin(*server)->GetCommand(owned, &owner));
    EXPECT_STREQ(owner.GetReportTitle(), "Files Owned By - nobody");
    ASSERT_EQ(owner.GetSearchRules()->GetRuleCount(), 1u);
    EXPECT_STREQ(owner.GetSearchRules()->GetRuleList()->GetHead()->GetValue()->GetValue(), "NOBODY");
    EXPECT_EQ(clntest::InputsOf(*server, owned), diskInputs);
    EXPECT_NE(clntest::StateOf(*server, owned).lastTaskId, 0xFFFFFFFFu) << "it ran";
    guitest::Shoot(m_window.get(), "vandrac_main_after_wizard");
}
