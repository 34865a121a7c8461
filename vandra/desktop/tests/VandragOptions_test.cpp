// The desktop's settings beyond the profiles: backup and restore of the user
// configuration (a restore during a run is refused and changes nothing; a
// file of another product is refused), the file managers' entry that
// follows the advanced option (and the option set back when the entry cannot
// follow), and the sounds a run plays.
#include "DskTestKit.h"

#include "ZRK_Dck.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_Sound.h"
#include "config/ZRK_SoundList.h"
#include "dialogs/WPQ_OptionsDlg.h"

#include "ZRK_ClsCommandsView.h"
#include "ZRK_ClsControlPanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QToolBar>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{

constexpr const char* kShellBox = "Offer \"Classify Files ...\" on folders in the file managers";

bool HasPrompt(const guitest::PromptRecorder& recorder, const QString& text)
{
    for (const WPQ_Prompt& p : recorder.prompts)
        if (p.text == text) return true;
    return false;
}

// Opens the options with the next action, sets the file-manager entry's box
// and accepts.
void AnswerOptions(bool shellEntry)
{
    guitest::WhenOpened([shellEntry](QWidget* top) {
        auto* dialog = qobject_cast<WPQ_OptionsDlg*>(top);
        ASSERT_NE(dialog, nullptr) << "the options dialog opened";
        auto* box = guitest::Labelled<QCheckBox>(dialog->GetPage(WPQ_OptionsDlg::kAdvanced), kShellBox);
        ASSERT_NE(box, nullptr);
        box->setChecked(shellEntry);
        dialog->accept();
    });
}

// Sets an environment variable for the scope, then removes it.
struct EnvSet {
    EnvSet(const char* name, const std::string& value) : name(name) { setenv(name, value.c_str(), 1); }
    ~EnvSet() { unsetenv(name); }
    const char* name;
};

// An installation folder with the helper the entries start.
std::string FakeInstall(const std::string& root)
{
    fs::create_directories(root + "/bin");
    std::ofstream(root + "/bin/vandra-classify") << "#!/bin/sh\n";
    chmod((root + "/bin/vandra-classify").c_str(), 0755);
    return root;
}

} // namespace

TEST(VandragOptionsConcurrency, RestoreIsRefusedDuringARunAndRestoresAfterIt)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    const std::string backup = home.Path() + "/backup.qzc";
    const std::string before = dsktest::LiveProfiles(window.get());
    {
        guitest::PromptRecorder recorder;
        guitest::PathAnswer path(QString::fromStdString(backup));
        window->ExportConfiguration();
        EXPECT_TRUE(HasPrompt(recorder, "User configuration exported."));
        ASSERT_EQ(path.prompts.size(), 1u);
        EXPECT_TRUE(path.prompts[0].start.endsWith(" Config.qzc")) << path.prompts[0].start.toStdString();
    }
    ASSERT_TRUE(fs::exists(backup));
    uint32_t id = 0;
    ASSERT_TRUE(window->GetClsUserConfig()->GetCommandList()->AddCommand("Added Later", &id));
    const std::string changed = dsktest::LiveProfiles(window.get());
    ASSERT_NE(changed, before);

    // During a run: refused with the message, no file is asked for, nothing
    // changes.
    const std::string tree = dsktest::MakeTree("tree", 400, 8);
    ASSERT_TRUE(dsktest::StartSlowRun(window.get(), tree));
    {
        guitest::PromptRecorder recorder(QMessageBox::Ok);
        guitest::PathAnswer path(QString::fromStdString(backup));
        window->ImportConfiguration();
        EXPECT_TRUE(HasPrompt(
            recorder, "File classification is in progress.\nWait for the operation to complete and try again."));
        ASSERT_EQ(recorder.prompts.size(), 1u);
        EXPECT_EQ(recorder.prompts[0].title, "Message") << "a warning titled Message, with Ok";
        EXPECT_EQ(recorder.prompts[0].icon, QMessageBox::Warning);
        EXPECT_EQ(recorder.prompts[0].buttons, QMessageBox::Ok);
        EXPECT_FALSE(HasPrompt(recorder, "User configuration imported."));
        EXPECT_TRUE(path.prompts.empty());
    }
    EXPECT_TRUE(window->IsRunActive());
    // The run's own changes to the profile's inputs are the test's (SetInputs).
    const std::string during = dsktest::LiveProfiles(window.get());
    {
        // A run stopped early may say it found no files.
        guitest::PromptRecorder recorder(QMessageBox::Ok);
        window->FinishClassification(1, 0);
        ASSERT_TRUE(dsktest::WaitForRunEnd(window.get()));
    }
    EXPECT_EQ(dsktest::LiveProfiles(window.get()), during);

    // Idle: Cancel to the warning opens no chooser; Ok restores the backup,
    // saved at once.
    {
        guitest::PromptRecorder recorder(QMessageBox::Cancel);
        guitest::PathAnswer path(QString::fromStdString(backup));
        window->ImportConfiguration();
        EXPECT_TRUE(path.prompts.empty());
        EXPECT_EQ(dsktest::LiveProfiles(window.get()), during);
    }
    {
        guitest::PromptRecorder recorder(QMessageBox::Ok);
        guitest::PathAnswer path(QString::fromStdString(backup));
        window->ImportConfiguration();
        EXPECT_TRUE(HasPrompt(recorder, "User configuration imported."));
    }
    EXPECT_EQ(dsktest::LiveProfiles(window.get()), before);
    dsktest::SavedConfig saved;
    ASSERT_TRUE(saved.loaded);
    EXPECT_EQ(saved.Profiles(), before);
    // The panel shows the restored profiles.
    EXPECT_EQ(dsktest::ControlPanel(&*window)->GetCommandsView()->topLevelItemCount(),
              int(window->GetClsUserConfig()->GetCommandList()->Count()));
}

TEST(VandragOptionsConcurrency, RestoreRefusesOtherFiles)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    const std::string before = dsktest::LiveProfiles(window.get());
    struct Case {
        const char* what;
        uint32_t fileType;
        uint32_t productType; // 0: the program's own
    };
    const Case cases[] = {{"another product", 1011, 0xBAD}, {"another file type", 1012, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZRK_ConfigObj tree("UserConfig");
        ASSERT_TRUE(window->GetClsUserConfig()->Serialize(&tree));
        ZRK_ConfigObj other("UserConfig");
        ASSERT_TRUE(other.AddField("FileType", c.fileType, 0));
        ASSERT_TRUE(
            other.AddField("ProductType", c.productType ? c.productType : window->productConfig.GetProductType(), 0));
        const std::string file = home.Path() + "/other.qzc";
        ASSERT_TRUE(other.Save(file.c_str(), ZRK_GetDck()));
        guitest::PromptRecorder recorder(QMessageBox::Ok);
        guitest::PathAnswer path(QString::fromStdString(file));
        window->ImportConfiguration();
        EXPECT_FALSE(HasPrompt(recorder, "User configuration imported."));
        EXPECT_EQ(dsktest::LiveProfiles(window.get()), before);
    }
    // A file that is no configuration at all.
    const std::string junk = home.Path() + "/junk.qzc";
    std::ofstream(junk) << "not a configuration";
    guitest::PromptRecorder recorder(QMessageBox::Ok);
    guitest::PathAnswer path(QString::fromStdString(junk));
    window->ImportConfiguration();
    EXPECT_FALSE(HasPrompt(recorder, "User configuration imported."));
    EXPECT_EQ(dsktest::LiveProfiles(window.get()), before);
}

TEST(VandragOptionsConcurrency, FileManagerEntryFollowsTheOption)
{
    dsktest::Home home;
    const std::string data = home.Path() + "/xdg-data";
    EnvSet xdg("XDG_DATA_HOME", data);
    auto window = dsktest::Start({});
    const std::string install = FakeInstall(home.Path() + "/install");
    window->productConfig.SetRootDir(install.c_str());
    const std::string entry = data + "/applications/vandra-classify.desktop";
    const std::string serviceMenu = data + "/kio/servicemenus/vandra-classify.desktop";

    AnswerOptions(true);
    window->AdvancedOptions();
    EXPECT_TRUE(fs::exists(entry));
    EXPECT_TRUE(fs::exists(serviceMenu));
    EXPECT_TRUE(fs::is_symlink(data + "/nautilus/scripts/Classify Files ..."));
    EXPECT_EQ(window->GetClsUserConfig()->GetAdvancedOption("Enable Windows Shell Extension"), 1);
    {
        dsktest::SavedConfig saved;
        EXPECT_EQ(saved.user.GetAdvancedOption("Enable Windows Shell Extension"), 1) << "saved at once";
    }

    AnswerOptions(false);
    window->AdvancedOptions();
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(fs::exists(serviceMenu));
    EXPECT_FALSE(fs::exists(data + "/nautilus/scripts/Classify Files ..."));
    EXPECT_EQ(window->GetClsUserConfig()->GetAdvancedOption("Enable Windows Shell Extension"), 0);

    // An entry that cannot be written (its folder is a file): the option
    // reads off again, and is saved so.
    fs::remove_all(data);
    std::ofstream(data) << "in the way";
    AnswerOptions(true);
    window->AdvancedOptions();
    EXPECT_EQ(window->GetClsUserConfig()->GetAdvancedOption("Enable Windows Shell Extension"), 0);
    dsktest::SavedConfig saved;
    EXPECT_EQ(saved.user.GetAdvancedOption("Enable Windows Shell Extension"), 0);
}

TEST(VandragOptions, SoundsPlayOnlyWhenEnabledAndThere)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    ZRK_SoundList* sounds = window->GetClsUserConfig()->GetSoundList();
    ASSERT_GT(sounds->Count(), 0u);
    // No sound, an unknown id, and sounds whose files are missing or that
    // are turned off: nothing to play, which is no failure.
    EXPECT_EQ(window->PlayNotificationSound(0xFFFFFFFF), 1);
    EXPECT_EQ(window->PlayNotificationSound(12345), 1);
    for (auto* item = sounds->GetHead(); item; item = item->GetNext()) {
        item->GetValue()->SetFileName((home.Path() + "/missing.wav").c_str());
        EXPECT_EQ(window->PlayNotificationSound(item->GetId()), 1);
    }
}

// The desktop's options (its Advanced page with the file managers' entry),
// the wizard's menu, the network search's first question and the sounds,
// plug-ins and network drive dialogs, as a user sees them.
TEST(Screens, DesktopOptionsWizardAndNetwork)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    guitest::WhenOpened([](QWidget* top) {
        auto* dialog = qobject_cast<WPQ_OptionsDlg*>(top);
        ASSERT_NE(dialog, nullptr);
        dialog->ShowPage(WPQ_OptionsDlg::kAdvanced);
        guitest::Shoot(dialog, "vandrag_options_advanced");
        dialog->reject();
    });
    window->AdvancedOptions();
    guitest::WhenOpened([](QWidget* top) {
        guitest::Shoot(top, "vandrag_network_mode");
        qobject_cast<QDialog*>(top)->reject();
    });
    window->ClassifyNetwork();
    // The sounds, the plug-ins and the network drive dialogs as they open.
    const std::pair<void (ZRK_ClsGui::*)(), const char*> dialogs[] = {
        {&ZRK_ClsGui::NotificationSounds, "vandrag_sounds"},
        {&ZRK_ClsGui::ManagePlugins, "vandrag_plugins"},
        {&ZRK_ClsGui::ConnectNetworkDrive, "vandrag_network_drive"},
    };
    for (const auto& [open, name] : dialogs) {
        guitest::WhenOpened([name](QWidget* top) {
            guitest::Shoot(top, name);
            qobject_cast<QDialog*>(top)->reject();
        });
        (window.get()->*open)();
    }
    for (QAction* action : window->GetToolBar()->actions())
        if (WPQ_Mnemonics::Plain(action->text()) == "Wizard") {
            QMenu* menu = action->menu();
            menu->popup(window->mapToGlobal(QPoint(40, 60)));
            ASSERT_TRUE(guitest::WaitFor([menu] { return menu->isVisible(); }));
            guitest::Shoot(menu, "vandrag_wizard_menu");
            menu->hide();
        }
}
