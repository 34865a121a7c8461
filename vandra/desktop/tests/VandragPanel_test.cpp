// The profiles and inputs panel: profiles and inputs added, edited, copied,
// renamed, moved and deleted survive a restart; the checks of a profile's
// name; export, and an import that takes all files or none; the panel
// beside a running classification.
#include "DskTestKit.h"

#include "commands/ZRK_ClsCommand.h"
#include "dialogs/ZRK_ClsDlg.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "dialogs/ZRK_InputDlg.h"
#include "modules/ZRK_ClsModuleList.h"
#include "widgets/ZRK_InputsWidget.h"

#include "ZRK_ClsCommandsView.h"
#include "ZRK_ClsControlPanel.h"
#include "ZRK_ClsInputsView.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace
{

// Answers the entry dialog each time it shows, with texts in turn (an
// empty optional cancels). The panel shows the same dialog again after a
// refused name: a dialog shows again once exec has cleared its result.
void AnswerEntries(std::vector<std::optional<QString>> texts)
{
    struct State {
        std::vector<std::optional<QString>> texts;
        size_t next = 0;
        bool answered = false; // waits for exec to begin again
        QElapsedTimer clock;
    };
    auto state = std::make_shared<State>();
    state->texts = std::move(texts);
    state->clock.start();
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, state] {
        auto* entry = qobject_cast<ZRK_EntryDlg*>(QApplication::activeModalWidget());
        const bool shown = entry && entry->isVisible();
        if (state->answered) {
            if (!shown || entry->result() != 0) return;
            state->answered = false;
        }
        if (state->next == state->texts.size() || state->clock.elapsed() > 10000) {
            if (state->next < state->texts.size()) ADD_FAILURE() << "the entry dialog did not show again";
            poll->stop();
            poll->deleteLater();
            return;
        }
        if (!shown) return;
        const std::optional<QString> text = state->texts[state->next++];
        state->answered = true;
        if (!text) {
            entry->reject();
            return;
        }
        entry->GetEntry(0)->setText(*text);
        entry->accept();
    });
    poll->start();
}

// Answers the next classification dialog with input as its folder and its
// main button ("Save").
void AcceptSave(const std::string& input)
{
    guitest::WhenOpened([input](QWidget* top) {
        auto* dialog = qobject_cast<ZRK_ClsDlg*>(top);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(WPQ_Mnemonics::Plain(dialog->GetMainButton()->text()), "Save");
        EXPECT_EQ(dialog->GetPluginList()->currentText(), ZRK_ClsModuleList::kDefaultPlugin)
            << "a new profile runs the default plug-in";
        dialog->GetInputsWidget()->AddInput(0, QString::fromStdString(input));
        dialog->GetMainButton()->click();
    });
}

void AnswerFolder(const std::string& path)
{
    guitest::WhenOpened([path](QWidget* top) {
        auto* entry = qobject_cast<ZRK_InputDlg*>(top);
        ASSERT_NE(entry, nullptr);
        entry->GetEntry()->setText(QString::fromStdString(path));
        entry->accept();
    });
}

// Selects the row of that profile as a click does.
void Click(ZRK_ClsControlPanel* panel, const char* name)
{
    QTreeWidget* tree = panel->GetCommandsView();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tree->topLevelItem(i);
        if (row->text(1) != name) continue;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(row).center());
        return;
    }
    ADD_FAILURE() << "no profile " << name;
}

// Runs slot of the panel, waiting for the dialogs the test answers to close.
template <class Slot> void RunSlot(ZRK_ClsControlPanel* panel, Slot slot)
{
    (panel->*slot)();
    ASSERT_TRUE(guitest::WaitFor([] { return !QApplication::activeModalWidget(); }));
}

} // namespace

TEST(VandragPanel, ProfilesAndInputsSurviveARestart)
{
    dsktest::Home home;
    const std::string photos = home.Path() + "/photos";
    const std::string music = home.Path() + "/music";
    const std::string docs = home.Path() + "/docs";
    fs::create_directories(photos);
    fs::create_directories(music);
    fs::create_directories(docs);
    {
        auto window = dsktest::Start({});
        ZRK_ClsControlPanel* panel = dsktest::ControlPanel(&*window);
        guitest::PromptRecorder prompts(QMessageBox::Ok);
        // Add (the header's "+"), with a folder input.
        AnswerEntries({QString("Backup")});
        AcceptSave(photos);
        panel->GetCommandsView()->GetAddButton()->click();
        ASSERT_TRUE(guitest::WaitFor([] { return !QApplication::activeModalWidget(); }));
        AnswerFolder(music);
        RunSlot(panel, &ZRK_ClsControlPanel::AddInputDirectory);
        // Edit the second input into a third folder, delete the first.
        panel->GetInputsView()->setCurrentItem(panel->GetInputsView()->topLevelItem(1));
        AnswerFolder(docs);
        RunSlot(panel, &ZRK_ClsControlPanel::EditInput);
        panel->GetInputsView()->setCurrentItem(panel->GetInputsView()->topLevelItem(0));
        RunSlot(panel, &ZRK_ClsControlPanel::DeleteInput);
        // Copy, rename, move up; a copy deleted again.
        Click(panel, "Backup");
        AnswerEntries({QString("Backup Copy")});
        RunSlot(panel, &ZRK_ClsControlPanel::CopyCommand);
        Click(panel, "Backup Copy");
        AnswerEntries({QString("Archive")});
        RunSlot(panel, &ZRK_ClsControlPanel::RenameCommand);
        Click(panel, "Archive");
        RunSlot(panel, &ZRK_ClsControlPanel::MoveCommandUp);
        EXPECT_EQ(panel->GetCommandsView()->currentItem()->text(1), "Archive") << "a moved profile stays selected";
        AnswerEntries({QString("Spare")});
        AcceptSave(photos);
        RunSlot(panel, &ZRK_ClsControlPanel::AddCommand);
        Click(panel, "Spare");
        EXPECT_TRUE(window->windowTitle().endsWith(" - Spare")) << window->windowTitle().toStdString();
        RunSlot(panel, &ZRK_ClsControlPanel::DeleteCommand);
        EXPECT_EQ(prompts.Texts(), QStringList({"Are you sure you want to delete profile - 'Spare'?"}));
        EXPECT_TRUE(window->windowTitle().endsWith(QString(" - ") + ZRK_DEFAULT_PROFILE))
            << "the title follows the profile selected after a delete: " << window->windowTitle().toStdString();
        ZRK_ClsCommand* selected = nullptr;
        ASSERT_TRUE(panel->GetSelectedCommand(&selected));
        EXPECT_STREQ(selected->GetName(), ZRK_DEFAULT_PROFILE) << "after a delete the default profile is selected";
    }
    // The window saved them at shut-down; a new one shows them again.
    const std::string expected = std::string(ZRK_DEFAULT_PROFILE) + ":|Archive:" + docs + "|Backup:" + docs;
    dsktest::SavedConfig saved;
    EXPECT_EQ(saved.Profiles(), expected);
    auto window = dsktest::Start({});
    QTreeWidget* tree = dsktest::ControlPanel(&*window)->GetCommandsView();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(1)->text(1), "Archive");
}

// The checks of a profile's name, each with its message; the entry opens
// again after each until a name passes or the user cancels.
TEST(VandragPanel, ProfileNamesAreChecked)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    ZRK_ClsControlPanel* panel = dsktest::ControlPanel(&*window);
    {
        guitest::PromptRecorder prompts(QMessageBox::Ok);
        AnswerEntries({QString(""), QString("Default Profile"), QString("a/b"), std::nullopt});
        RunSlot(panel, &ZRK_ClsControlPanel::AddCommand);
        ASSERT_EQ(prompts.prompts.size(), 3u);
        EXPECT_EQ(prompts.prompts[0].text, "The profile name is empty.");
        EXPECT_EQ(prompts.prompts[0].icon, QMessageBox::Warning);
        EXPECT_EQ(prompts.prompts[0].title, "Message");
        EXPECT_EQ(prompts.prompts[1].text, "The specified profile name is already in use.");
        EXPECT_EQ(prompts.prompts[2].text,
                  "The specified profile name contains one\nor more special characters: '\\/.:*?<>\"'.\n");
        EXPECT_EQ(window->GetClsUserConfig()->GetCommandList()->Count(), 1u);
    }
    // "default profile" differs in case only: a name of its own.
    AnswerEntries({QString("default profile")});
    AcceptSave(home.Path());
    RunSlot(panel, &ZRK_ClsControlPanel::AddCommand);
    EXPECT_EQ(window->GetClsUserConfig()->GetCommandList()->Count(), 2u);
    // The default profile is neither renamed nor deleted; a copy's name is checked too.
    guitest::PromptRecorder prompts(QMessageBox::Ok);
    Click(panel, ZRK_DEFAULT_PROFILE);
    RunSlot(panel, &ZRK_ClsControlPanel::RenameCommand);
    RunSlot(panel, &ZRK_ClsControlPanel::DeleteCommand);
    AnswerEntries({QString(ZRK_DEFAULT_PROFILE), std::nullopt});
    RunSlot(panel, &ZRK_ClsControlPanel::CopyCommand);
    EXPECT_EQ(prompts.Texts(), QStringList({"Unable to rename the default classification profile.",
                                            "Cannot delete the default classification profile.",
                                            "The new profile name is identical to the old one.\nEnter a different "
                                            "profile name."}));
}

// Import reads every file before it changes anything: one file that cannot
// be read leaves the profiles as they were and says which; before, the
// profiles of the files read until then stayed, and nothing was said.
TEST(VandragPanel, ImportTakesAllFilesOrNoneAndSaysWhy)
{
    dsktest::Home home;
    const std::string folder = home.Path() + "/exported";
    fs::create_directories(folder);
    auto window = dsktest::Start({});
    ZRK_ClsControlPanel* panel = dsktest::ControlPanel(&*window);
    ZRK_ClsConfigUser* user = window->GetClsUserConfig();
    uint32_t id = 0;
    ASSERT_TRUE(user->GetCommandList()->AddCommand("Photos", &id));
    ASSERT_TRUE(user->GetCommandList()->AddCommand("Music", &id));
    panel->UpdateCommandsView();
    {
        guitest::PromptRecorder prompts(QMessageBox::Ok);
        guitest::PathAnswer where(QString::fromStdString(folder));
        for (const char* name : {"Photos", "Music"}) {
            Click(panel, name);
            panel->ExportCommand();
        }
        EXPECT_EQ(prompts.Texts(), QStringList({"Export Successfully Completed", "Export Successfully Completed"}));
    }
    ASSERT_TRUE(fs::exists(folder + "/Photos.xml"));
    ASSERT_TRUE(fs::exists(folder + "/Music.xml"));
    // Give the exported files new names, so that importing them adds profiles.
    auto renamed = [&](const char* from, const char* name) {
        std::ifstream in(folder + "/" + from);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(from == std::string("Photos.xml") ? "Photos" : "Music");
        EXPECT_NE(at, std::string::npos);
        text.replace(at, std::string(from).size() - 4, name);
        const std::string path = folder + "/" + name + ".xml";
        std::ofstream(path) << text;
        return QString::fromStdString(path);
    };
    const QString pictures = renamed("Photos.xml", "Pictures");
    const QString songs = renamed("Music.xml", "Songs");
    const QString broken = QString::fromStdString(folder + "/broken.xml");
    std::ofstream(broken.toStdString()) << "<not a profile";
    const std::string before = dsktest::SavedConfig().Profiles();
    WPQ_Prompter::FilesAnswerer previous;
    {
        QStringList chosen = {pictures, broken, songs};
        previous = WPQ_Prompter::SetFilesAnswerer([&](const WPQ_PathPrompt&) { return chosen; });
        guitest::PromptRecorder prompts(QMessageBox::Ok);
        panel->ImportCommand();
        ASSERT_EQ(prompts.prompts.size(), 1u);
        EXPECT_EQ(prompts.prompts[0].title, "Error");
        EXPECT_TRUE(prompts.prompts[0].text.startsWith("Cannot load XML profile file - " + broken));
        EXPECT_TRUE(prompts.prompts[0].text.contains("No profile was imported."));
        EXPECT_EQ(user->GetCommandList()->Count(), 3u) << "nothing of the first file stayed";
        EXPECT_EQ(dsktest::SavedConfig().Profiles(), before);
    }
    // A name that exists is left out and named; the others come in and are saved.
    QStringList chosen = {pictures, QString::fromStdString(folder + "/Music.xml"), songs};
    WPQ_Prompter::SetFilesAnswerer([&](const WPQ_PathPrompt&) { return chosen; });
    guitest::PromptRecorder prompts(QMessageBox::Ok);
    panel->ImportCommand();
    WPQ_Prompter::SetFilesAnswerer(previous);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_TRUE(prompts.prompts[0].text.startsWith("2 Classification Profiles Imported"));
    EXPECT_TRUE(prompts.prompts[0].text.contains("Music")) << prompts.prompts[0].text.toStdString();
    EXPECT_EQ(user->GetCommandList()->Count(), 5u);
    dsktest::SavedConfig saved;
    EXPECT_TRUE(saved.user.IsCommandExists("Pictures") && saved.user.IsCommandExists("Songs"));
}

TEST(VandragPanel, InputChecks)
{
    dsktest::Home home;
    const std::string folder = home.Path() + "/data";
    const std::string other = home.Path() + "/other";
    fs::create_directories(folder);
    fs::create_directories(other);
    auto window = dsktest::Start({});
    ZRK_ClsControlPanel* panel = dsktest::ControlPanel(&*window);
    guitest::PromptRecorder prompts(QMessageBox::Ok);
    AnswerFolder(home.Path() + "/missing");
    RunSlot(panel, &ZRK_ClsControlPanel::AddInputDirectory);
    AnswerFolder(folder);
    RunSlot(panel, &ZRK_ClsControlPanel::AddInputDirectory);
    AnswerFolder(folder + "/");
    RunSlot(panel, &ZRK_ClsControlPanel::AddInputDirectory);
    AnswerFolder(other);
    RunSlot(panel, &ZRK_ClsControlPanel::AddInputDirectory);
    // Editing an input to another input's path is refused.
    panel->GetInputsView()->setCurrentItem(panel->GetInputsView()->topLevelItem(1));
    AnswerFolder(folder);
    RunSlot(panel, &ZRK_ClsControlPanel::EditInput);
    ASSERT_EQ(prompts.prompts.size(), 3u);
    EXPECT_EQ(prompts.prompts[0].text, "The specified directory does not exist.");
    EXPECT_EQ(prompts.prompts[0].title, "Warning");
    EXPECT_EQ(prompts.prompts[1].text, "The specified input directory already exists.");
    EXPECT_EQ(prompts.prompts[1].title, "Message");
    EXPECT_EQ(prompts.prompts[2].text, "The specified input directory already exists.");
    EXPECT_EQ(prompts.prompts[2].title, "Warning");
    ZRK_ClsCommand* profile = nullptr;
    ASSERT_TRUE(panel->GetSelectedCommand(&profile));
    ASSERT_EQ(profile->GetInputs()->Count(), 2u);
    // Both rows selected: both inputs go; all hard disks come once each.
    panel->GetInputsView()->selectAll();
    RunSlot(panel, &ZRK_ClsControlPanel::DeleteInput);
    EXPECT_EQ(profile->GetInputs()->Count(), 0u);
    RunSlot(panel, &ZRK_ClsControlPanel::AddAllHardDrives);
    const uint32_t disks = profile->GetInputs()->Count();
    RunSlot(panel, &ZRK_ClsControlPanel::AddAllHardDrives);
    EXPECT_EQ(profile->GetInputs()->Count(), disks);
    RunSlot(panel, &ZRK_ClsControlPanel::DeleteAllInputs);
    EXPECT_EQ(panel->GetInputsView()->topLevelItemCount(), 0);
}

// The panel beside a run: the running profile's row leaves its inputs'
// icons alone and will not run twice; another profile asks first, and No
// selects the running one again.
TEST(VandragPanel, ThePanelBesideARun)
{
    dsktest::Home home;
    const std::string tree = dsktest::MakeTree("tree", 3000, 60);
    auto window = dsktest::Start({});
    ZRK_ClsControlPanel* panel = dsktest::ControlPanel(&*window);
    uint32_t id = 0;
    ASSERT_TRUE(window->GetClsUserConfig()->GetCommandList()->AddCommand("Other", &id));
    panel->UpdateCommandsView();
    dsktest::SetInputs(window.get(), ZRK_DEFAULT_PROFILE, {tree});
    dsktest::MakeSlow(window.get(), ZRK_DEFAULT_PROFILE);
    Click(panel, ZRK_DEFAULT_PROFILE);
    dsktest::AcceptClassifyDialog();
    QTest::mouseDClick(panel->GetCommandsView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       panel->GetCommandsView()->visualItemRect(panel->GetCommandsView()->topLevelItem(0)).center());
    ASSERT_TRUE(guitest::WaitFor([&] { return window->IsRunActive() != 0; }));
    {
        guitest::PromptRecorder prompts(QMessageBox::Ok);
        panel->ExecuteCommand();
        EXPECT_EQ(prompts.Texts(), QStringList({"This file classification operation is already running."}));
    }
    guitest::PromptRecorder prompts(QMessageBox::No);
    Click(panel, "Other");
    EXPECT_EQ(prompts.Texts(), QStringList({"File classification is in progress, do you want to stop?"}));
    EXPECT_EQ(window->IsRunActive(), 1);
    ZRK_ClsCommand* selected = nullptr;
    ASSERT_TRUE(panel->GetSelectedCommand(&selected));
    EXPECT_STREQ(selected->GetName(), ZRK_DEFAULT_PROFILE);
    prompts.answer = QMessageBox::Yes;
    window->GetStopAction()->trigger();
    EXPECT_EQ(window->IsRunActive(), 0);
}
