// The desktop program's start: the first start, the configuration files,
// "-execute" by number and by name, "-update", the toolbar option, the
// layouts and the keyboard shortcuts.
#include "DskTestKit.h"

#include "ZRK_Field.h"
#include "ZRK_Sync.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/WPQ_ShellExtension.h"
#include "config/ZRK_KeyCommand.h"
#include "dialogs/ZRK_FirstStartDlg.h"
#include "update/WPQ_UpdatePackage.h"
#include "widgets/ZRK_StatusList.h"

#include "ZRK_ClsControlPanel.h"
#include "ZRK_ClsInputsView.h"
#include "results/ZRK_ClsView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace
{

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string SelectedProfile(ZRK_ClsGui* window)
{
    ZRK_ClsCommand* profile = nullptr;
    return dsktest::ControlPanel(&*window)->GetSelectedCommand(&profile) ? profile->GetName() : "";
}

// Adds profiles named names to the home's configuration, in order.
void AddProfiles(std::initializer_list<const char*> names, const std::string& input)
{
    dsktest::SavedConfig saved;
    ASSERT_TRUE(saved.loaded);
    ZRK_ClsCommand* standard = nullptr;
    ASSERT_TRUE(saved.user.GetCommand(ZRK_DEFAULT_PROFILE, &standard));
    standard->GetInputs()->Clear();
    standard->GetInputs()->AddItemToTail(0, input.c_str());
    for (const char* name : names) {
        uint32_t id = 0;
        ASSERT_TRUE(saved.user.GetCommandList()->AddCommand(name, &id)) << name;
        ZRK_ClsCommand* profile = nullptr;
        ASSERT_TRUE(saved.user.GetCommand(name, &profile));
        profile->GetInputs()->AddItemToTail(0, input.c_str());
    }
    ASSERT_TRUE(saved.user.SaveConfig());
}

} // namespace

TEST(VandragStart, FirstStartSelectsTheDefaultProfileAndWritesTheConfiguration)
{
    dsktest::Home home(true);
    ASSERT_FALSE(fs::exists(home.UserConfigFile()));
    int ran = 0;
    bool welcomed = false;
    auto window = dsktest::Start({}, &ran);
    ASSERT_EQ(ran, 1);
    EXPECT_TRUE(fs::exists(home.UserConfigFile()));
    EXPECT_EQ(SelectedProfile(window.get()), ZRK_DEFAULT_PROFILE);
    EXPECT_TRUE(window->GetToolBar()->isVisible());
    EXPECT_EQ(dsktest::StatusBarLabel(&*window, "statusText")->text(), "Idle");
    EXPECT_EQ(dsktest::StatusBarLabel(&*window, "messageLabel")->text(),
              "Press the 'Classify' button to start file classification");
    EXPECT_FALSE(window->GetPauseAction()->isEnabled());
    EXPECT_FALSE(window->GetStopButton()->isEnabled());
    EXPECT_TRUE(window->GetClassifyButton()->isEnabled());
    // The timer opens the welcome once and the choice is saved at once.
    guitest::WhenOpened([&](QWidget* top) {
        auto* dialog = qobject_cast<ZRK_FirstStartDlg*>(top);
        ASSERT_NE(dialog, nullptr);
        welcomed = true;
        for (QCheckBox* box : dialog->GetBoxes())
            box->setChecked(false);
        dialog->accept();
    });
    ASSERT_TRUE(guitest::WaitFor([&] { return welcomed && !QApplication::activeModalWidget(); }));
    dsktest::SavedConfig saved;
    ASSERT_TRUE(saved.loaded);
    EXPECT_EQ(saved.user.GetFirstStart(), 0);
    EXPECT_EQ(saved.user.GetAdvancedOption("ScanHiddenFiles"), 0);
    EXPECT_EQ(saved.user.GetAdvancedOption("Show Main Toolbar"), 1);
    EXPECT_EQ(saved.user.GetAdvancedOption("Show Confirmation Dialog on Close"), 1);
}

// "-execute" takes a profile's number or its name, whole and exact; before,
// a name such as Backup ran the profile of number 0, and a name that begins
// with digits ("3 Weekly") the profile of that number.
TEST(VandragStart, ExecuteChoosesTheProfileByNumberOrName)
{
    struct Case {
        std::vector<const char*> words;
        const char* profile; // null: refused
    };
    // Profiles 1 "Default Profile", 2 "Backup", 3 "Nightly Backup", 4 "7",
    // 5 "3 Weekly".
    const Case cases[] = {
        {{"-execute", "3"}, "Nightly Backup"},
        {{"-execute", "3", "Weekly"}, "3 Weekly"},
        {{"-execute", "Default", "Profile"}, "Default Profile"},
        {{"-execute", "Nightly", "Backup"}, "Nightly Backup"},
        {{"-execute", "Backup"}, "Backup"},
        {{"-execute", "7"}, "7"},
        {{"-execute", "backup"}, nullptr},
        {{"-execute", "9"}, nullptr},
        {{"-execute", "Nope"}, nullptr},
    };
    dsktest::Home home;
    const std::string tree = dsktest::MakeTree("tree", 20, 2);
    AddProfiles({"Backup", "Nightly Backup", "7", "3 Weekly"}, tree);
    {
        dsktest::SavedConfig saved;
        ZRK_ClsCommand* profile = nullptr;
        ASSERT_TRUE(saved.user.GetCommand(uint32_t(3), &profile));
        ASSERT_STREQ(profile->GetName(), "Nightly Backup");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.back());
        const std::string before = ReadFile(home.UserConfigFile());
        guitest::PromptRecorder prompts(QMessageBox::Ok);
        std::vector<std::string> words(c.words.begin(), c.words.end());
        std::unique_ptr<dsktest::Window> window;
        int ran = 0;
        switch (words.size()) {
        case 2: window = dsktest::Start({c.words[0], c.words[1]}, &ran); break;
        case 3: window = dsktest::Start({c.words[0], c.words[1], c.words[2]}, &ran); break;
        default: FAIL();
        }
        if (!c.profile) {
            EXPECT_EQ(ran, 0);
            ASSERT_EQ(prompts.Texts(), QStringList({"Invalid Command Line"}));
            EXPECT_EQ(prompts.prompts[0].title, "Error");
            window.reset();
            EXPECT_EQ(ReadFile(home.UserConfigFile()), before) << "a refused start writes nothing";
            continue;
        }
        ASSERT_EQ(ran, 1);
        EXPECT_STREQ(window->GetSelectedProfileName(), c.profile);
        // The run starts by itself, without the classification dialog.
        ASSERT_TRUE(dsktest::WaitForRunDone(window.get()));
        EXPECT_STREQ(window->GetManager()->GetClsCommand()->GetName(), c.profile);
        EXPECT_EQ(window->GetManager()->GetProcessedFiles(), 20u);
        EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.Texts().join("|").toStdString();
    }
}

TEST(VandragStart, DamagedConfigurationIsResetAndUnreadableOneRefused)
{
    dsktest::Home home;
    {
        std::ofstream(home.UserConfigFile(), std::ios::trunc) << "not a configuration";
        guitest::PromptRecorder prompts(QMessageBox::Ok);
        int ran = 0;
        auto window = dsktest::Start({}, &ran);
        EXPECT_EQ(ran, 1);
        ASSERT_EQ(prompts.prompts.size(), 1u);
        EXPECT_EQ(prompts.prompts[0].title, "Error");
        EXPECT_EQ(prompts.prompts[0].icon, QMessageBox::Warning);
        EXPECT_EQ(prompts.prompts[0].text, "User configuration file is corrupted.\nReseting the current user profile "
                                           "to the default configuration.");
        EXPECT_EQ(SelectedProfile(window.get()), ZRK_DEFAULT_PROFILE);
    }
    // A file that cannot be read is not damaged: nothing is written over it.
    fs::remove(home.UserConfigFile());
    fs::create_directory(home.UserConfigFile());
    guitest::PromptRecorder prompts(QMessageBox::Ok);
    int ran = 1;
    auto window = dsktest::Start({}, &ran);
    EXPECT_EQ(ran, 0);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_TRUE(prompts.prompts[0].text.startsWith("Unable to load user configuration file."));
    window.reset();
    EXPECT_TRUE(fs::is_directory(home.UserConfigFile()));
}

// "-update" removes only a package the program downloaded itself, and says
// so when it will not.
TEST(VandragStart, UpdateRemovesOnlyItsOwnPackage)
{
    dsktest::Home home;
    char folder[4096] = "";
    ASSERT_TRUE(WPQ_UpdatePackage::GetFolder(folder, sizeof folder));
    fs::create_directories(folder);
    const std::string own = std::string(folder) + "/vandra_11.9.17_amd64.deb";
    const std::string precious = home.Path() + "/precious.txt";
    std::ofstream(own) << "package";
    std::ofstream(precious) << "keep";
    {
        guitest::PromptRecorder prompts(QMessageBox::Ok);
        auto window = dsktest::Start({"-update", own.c_str()});
        EXPECT_EQ(prompts.Texts(), QStringList({"Update Package Successfully Installed"}));
        EXPECT_FALSE(fs::exists(own));
    }
    guitest::PromptRecorder prompts(QMessageBox::Ok);
    auto window = dsktest::Start({"-update", precious.c_str()});
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].title, "Error");
    EXPECT_TRUE(prompts.prompts[0].text.contains("was not removed")) << prompts.prompts[0].text.toStdString();
    EXPECT_TRUE(fs::exists(precious));
}

// The toolbar follows its option; a configuration the command-line tool
// wrote first holds none of the window's options, and their defaults stand.
TEST(VandragStart, ToolbarFollowsItsOptionWithItsDefaultWhenMissing)
{
    dsktest::Home home(true);
    std::string output;
    ASSERT_EQ(dsktest::RunProgram({VANDRA_PROGRAM, "-show_input_stats"}, &output), 0) << output;
    {
        auto window = dsktest::Start({});
        EXPECT_TRUE(window->GetToolBar()->isVisible());
        window->GetClsUserConfig()->GetAdvancedOptions()->AddField("Show Main Toolbar", 0, 0);
    }
    auto window = dsktest::Start({});
    EXPECT_FALSE(window->GetToolBar()->isVisible());
}

TEST(VandragStart, LayoutsCycleAndShortcutsRunTheirActions)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    QToolBar* bar = window->GetToolBar();
    ASSERT_EQ(window->GetLayout(), 0u);
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(bar->iconSize(), QSize(32, 32));
    // Ctrl+L is the user's "Switch Layout"; the trees pass it on too.
    const Qt::ToolButtonStyle styles[] = {Qt::ToolButtonTextBesideIcon, Qt::ToolButtonIconOnly,
                                          Qt::ToolButtonTextUnderIcon};
    for (Qt::ToolButtonStyle style : styles) {
        QTest::keyClick(dsktest::ResultsPane(&*window)->GetClsView(), Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(bar->toolButtonStyle(), style);
    }
    EXPECT_EQ(window->GetLayout(), 0u);
    // The keypad modifier makes no other key.
    QKeyEvent keypad(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(window->ProcessShortcut(&keypad), 1);
    EXPECT_EQ(window->GetLayout(), 1u);
    // A key without a shortcut is not the window's; an action without a
    // command of its own (7) still takes its key.
    QKeyEvent unbound(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(window->ProcessShortcut(&unbound), 0);
    window->GetClsUserConfig()->GetKeyboardShortcuts()->AddItemToTail(new ZRK_KeyCommand(7, "Ctrl+J"), "Ctrl+J");
    EXPECT_EQ(window->ProcessShortcut(&unbound), 1);
    // An unknown layout leaves the toolbar as it is; the next switch takes 0.
    EXPECT_EQ(window->InitLayout(7), 0);
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QTest::keyClick(dsktest::ResultsPane(&*window)->GetClsView(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(window->GetLayout(), 0u);
    // Ctrl+Q closes the window; the layout is kept for the next start.
    QTest::keyClick(dsktest::ControlPanel(&*window)->GetInputsView(), Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
    window.reset();
    dsktest::SavedConfig saved;
    EXPECT_EQ(saved.user.GetLayoutId(), 1u);
}

// Without its category lock the window would let the engine threads and
// itself change the live categories at once: it refuses to start a run.
TEST(VandragStart, RunIsRefusedWithoutTheCategoryLock)
{
    dsktest::Home home;
    const std::string tree = dsktest::MakeTree("tree", 10, 1);
    ZRK_SetSyncCreateFaults(ZRK_SYNC_FAULT_EVENT);
    auto window = std::make_unique<dsktest::Window>();
    ZRK_SetSyncCreateFaults(0);
    ASSERT_EQ(window->Run(qApp, 1, nullptr), 1);
    dsktest::SetInputs(window.get(), ZRK_DEFAULT_PROFILE, {tree});
    guitest::PromptRecorder prompts(QMessageBox::Ok);
    window->GetClassifyAction()->trigger();
    ASSERT_TRUE(guitest::WaitFor([&] { return !prompts.prompts.empty(); }));
    EXPECT_EQ(prompts.prompts[0].text,
              "Cannot start file classification.\nThe lock of the live categories could not be created.");
    EXPECT_EQ(window->IsRunActive(), 0);
}

// "-shell": the file the file managers' helper writes replaces the default
// profile's inputs; once the classification dialog is accepted the run
// starts by itself. A declined dialog ends the program and saves nothing.
TEST(VandragStart, ShellFileClassifiesItsFolders)
{
    dsktest::Home home;
    const std::string first = dsktest::MakeTree("first", 30, 3);
    const std::string second = dsktest::MakeTree("second", 12, 1);
    const std::string file = home.Path() + "/shell.qzc";
    uint32_t err = 0;
    ASSERT_TRUE(WPQ_WriteShellCommand({first, second}, file.c_str(), &err)) << err;
    {
        const std::string before = ReadFile(home.UserConfigFile());
        guitest::WhenOpened([](QWidget* top) { static_cast<QDialog*>(top)->reject(); });
        int ran = 1;
        auto window = dsktest::Start({"-shell", file.c_str()}, &ran);
        EXPECT_EQ(ran, 0);
        window.reset();
        EXPECT_EQ(ReadFile(home.UserConfigFile()), before);
    }
    dsktest::AcceptClassifyDialog();
    int ran = 0;
    auto window = dsktest::Start({"-shell", file.c_str()}, &ran);
    ASSERT_EQ(ran, 1);
    ASSERT_TRUE(dsktest::WaitForRunDone(window.get()));
    EXPECT_EQ(window->GetManager()->GetProcessedFiles(), 42u);
    ZRK_ClsCommand* profile = nullptr;
    ASSERT_TRUE(window->GetClsUserConfig()->GetCommand(ZRK_DEFAULT_PROFILE, &profile));
    ASSERT_EQ(profile->GetInputs()->Count(), 2u);
    EXPECT_STREQ(profile->GetInputs()->GetHead()->GetName(), first.c_str());
    EXPECT_STREQ(profile->GetInputs()->GetTail()->GetName(), second.c_str());
}
