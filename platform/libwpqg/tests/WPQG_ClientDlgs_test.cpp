// The small dialogs of the programs' menus: connecting to a server, about a
// server, an update command, the first start, notification sounds,
// classification plug-ins, mail options, a profile's shortcut and the
// choice of commands; each driven as a user would and read back, with a
// screenshot.
#include "GuiTestKit.h"
#include "ZRK_String.h"
#include "commands/ZRK_ClsCommand.h"
#include "commands/ZRK_EmailOptions.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "config/ZRK_SoundList.h"
#include "dialogs/ZRK_ClientAboutDlg.h"
#include "dialogs/ZRK_ClientConnectDlg.h"
#include "dialogs/ZRK_ClsPluginsDlg.h"
#include "dialogs/ZRK_EmailOptionsDlg.h"
#include "dialogs/ZRK_FirstStartDlg.h"
#include "dialogs/ZRK_SelectCommandDlg.h"
#include "dialogs/ZRK_ShortcutDlg.h"
#include "dialogs/ZRK_SoundListDlg.h"
#include "dialogs/ZRK_UpdateCmdDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using guitest::Ok;

// The product and user configuration of the desktop program, at their
// defaults (the installed plug-ins loaded).
struct Configs {
    // user is given pointers to product and options while it is being constructed. Members are
    // constructed in the order they are declared, so both must stay declared before user.
    // InitDefConfig then fills in the defaults that the tests start from.
    Configs() : user(&product, &options) { user.InitDefConfig(&product); }
    WPQ_Config product;
    ZRK_ConfigObj options;
    ZRK_ClsConfigUser user;
};

} // namespace

TEST(Screens, ConnectDialogNeverShowsTheRememberedPassword)
{
    // The remembered password goes in as the last argument. It may come out again through GetData,
    // but through no widget, which is what the checks on the field and the labels are about.
    ZRK_ClientConnectDlg dialog(nullptr, "Connect to Vandra Server", ":/images/connect_48px.png", "fileserver", 7750,
                                "admin", "s3cret-pass");
    EXPECT_TRUE(dialog.GetPasswordEdit()->text().isEmpty()) << "the password is never shown back";
    EXPECT_EQ(dialog.GetPasswordEdit()->echoMode(), QLineEdit::Password);
    guitest::PromptRecorder prompts;
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        EXPECT_EQ(QApplication::focusWidget(), dialog.GetPasswordEdit()) << "host and user are there: the password";
        // The user name is emptied to provoke the refusal. The dialog has to stay visible, or the
        // typing that follows would go to a closed window.
        dialog.GetUserEdit()->clear();
        Ok(d)->click(); // no user name: refused
        EXPECT_TRUE(d->isVisible());
        QTest::keyClicks(dialog.GetUserEdit(), "operator");
        dialog.GetPortEdit()->setValue(7751);
        guitest::Shoot(d, "connect_dialog");
        Ok(d)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(prompts.Texts(), QStringList{"Enter the server's host name and your user name."});
    char host[ZRK_NAME_SIZE], user[ZRK_NAME_SIZE], password[ZRK_NAME_SIZE];
    uint16_t port = 0;
    // The port comes back as changed in the dialog, 7751 and not the 7750 it was opened with. The
    // host was not touched and comes back as given.
    ASSERT_TRUE(dialog.GetData(host, &port, user, password));
    EXPECT_STREQ(host, "fileserver");
    EXPECT_EQ(port, 7751);
    EXPECT_STREQ(user, "operator");
    EXPECT_STREQ(password, "s3cret-pass") << "left empty, the remembered password is used";
    // Searching for the beginning of the password is enough to find it in any label, and -1 means
    // that it does not occur.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        EXPECT_EQ(label->text().indexOf("s3cret"), -1);

    // A typed password replaces it.
    ZRK_ClientConnectDlg second(nullptr, nullptr, nullptr, "", 0, "", nullptr);
    EXPECT_TRUE(second.GetPasswordEdit()->placeholderText().isEmpty()) << "nothing remembered";
    result = guitest::ExecWith(&second, [&](QDialog* d) {
        EXPECT_EQ(QApplication::focusWidget(), second.GetHostEdit());
        // Blanks around the host name are typed on purpose and have to be gone in GetData. The
        // blank inside the password further down has to stay.
        QTest::keyClicks(second.GetHostEdit(), "  nas.local ");
        QTest::keyClicks(second.GetUserEdit(), "backup");
        QTest::keyClicks(second.GetPasswordEdit(), "new pass");
        // Return accepts the dialog from the password field, so this run needs no click on the
        // button.
        QTest::keyClick(second.GetPasswordEdit(), Qt::Key_Return);
        (void)d;
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_TRUE(second.GetData(host, &port, user, password));
    EXPECT_STREQ(host, "nas.local");
    EXPECT_EQ(port, 1) << "no port given: the field's lowest";
    EXPECT_STREQ(password, "new pass");
}

TEST(Screens, AboutAndUpdateCommandDialogsOnlyInform)
{
    ZRK_ClientAboutDlg about(nullptr, ":/images/vandrag_64px.png", 116, "Vandra Server", "11.9.16");
    EXPECT_EQ(about.windowTitle(), "About Vandra Server");
    // The version is looked for among the texts of the labels, so its place in the dialog may
    // change without breaking the test.
    QStringList texts;
    for (QLabel* l : about.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("11.9.16"));
    EXPECT_EQ(guitest::ExecWith(&about,
                                [](QDialog* d) {
                                    guitest::Shoot(d, "about_server");
                                    // A Close button has the reject role in Qt, so Rejected is the
                                    // normal end of this dialog and no sign of a failure.
                                    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
                                }),
              QDialog::Rejected);

    WPQ_Config config;
    ZRK_UpdateCmdDlg command(nullptr, &config);
    WPQ_Update update;
    update.SetVersion("12.0.1");
    update.SetDate("2027-01-15");
    // A version and a date alone are not enough. Init gives 0 until the update has an operation
    // code, and also for a null update, and the caller shows the dialog only after a 1.
    EXPECT_EQ(command.Init(&update), 0) << "no update command: nothing to show";
    EXPECT_EQ(command.Init(nullptr), 0);
    update.SetOpCode(3);
    ASSERT_EQ(command.Init(&update), 1);
    EXPECT_EQ(guitest::ExecWith(&command,
                                [](QDialog* d) {
                                    guitest::Shoot(d, "update_command");
                                    Ok(d)->click();
                                }),
              QDialog::Accepted)
        << "1 keeps the caller's window open";
}

TEST(Screens, FirstStartWritesTheChosenScanOptions)
{
    Configs c;
    // The option is switched off before the boxes are added, so the second box starts from a known
    // state, unchecked.
    ASSERT_TRUE(c.user.SetAdvancedOption("FollowSymbolicLinks", 0));
    ZRK_FirstStartDlg dialog(nullptr, &c.product, &c.user);
    // The options are asked for by these captions but stored as ScanHiddenFiles,
    // FollowSymbolicLinks and ShowScanErrors. The first two boxes show another text than the one
    // passed in, so their wording can change without touching the stored names.
    EXPECT_TRUE(dialog.AddOption("Process System Files"));
    EXPECT_TRUE(dialog.AddOption("Process Directory Links and Junctions"));
    EXPECT_TRUE(dialog.AddOption("Show Directory and File Scanning Errors"));
    EXPECT_FALSE(dialog.AddOption("Process System Files")) << "once";
    EXPECT_FALSE(dialog.AddOption("No Such Option"));
    ASSERT_EQ(dialog.GetBoxes().size(), 3u);
    // In the words of a Linux user.
    EXPECT_EQ(dialog.GetBoxes()[0]->text(), "Process Hidden Files (Names Beginning With a Dot)");
    EXPECT_EQ(dialog.GetBoxes()[1]->text(), "Follow Symbolic Links to Folders");
    EXPECT_TRUE(dialog.GetBoxes()[0]->isChecked());
    EXPECT_FALSE(dialog.GetBoxes()[1]->isChecked());
    guitest::ExecWith(&dialog, [&](QDialog* d) {
        // A click toggles: the first box goes from on to off and the second from off to on. The
        // third is left alone and has to be written back as 1.
        dialog.GetBoxes()[0]->click();
        dialog.GetBoxes()[1]->click();
        guitest::Shoot(d, "first_start");
        Ok(d)->click();
    });
    ASSERT_TRUE(dialog.UpdateConfig());
    EXPECT_EQ(c.user.GetAdvancedOption("ScanHiddenFiles"), 0);
    EXPECT_EQ(c.user.GetAdvancedOption("FollowSymbolicLinks"), 1);
    EXPECT_EQ(c.user.GetAdvancedOption("ShowScanErrors"), 1);

    // A configuration written before an option existed gets it.
    delete c.user.GetAdvancedOptions()->RemoveField("ShowScanErrors");
    ZRK_FirstStartDlg again(nullptr, &c.product, &c.user);
    // AddOption also accepts the stored name of an option. With its field gone the box starts
    // unchecked, and UpdateConfig has to create the field to keep the new value.
    ASSERT_TRUE(again.AddOption("ShowScanErrors"));
    EXPECT_FALSE(again.GetBoxes()[0]->isChecked());
    again.GetBoxes()[0]->setChecked(true);
    again.UpdateConfig();
    EXPECT_EQ(c.user.GetAdvancedOption("ShowScanErrors"), 1);
}

TEST(Screens, SoundListIsChangedOnlyWhenAccepted)
{
    const std::string dir = guitest::ScratchFolder("sounds");
    const std::string chime = dir + "/chime.ogg";
    // The content does not matter because the player is replaced below. The file only has to exist
    // so that it can be chosen.
    std::ofstream(chime) << "not really a sound";
    Configs c;
    // The clone belongs to the test, which deletes it at the end. The configuration's own list is
    // not touched by the dialogs.
    ZRK_SoundList* sounds = c.user.GetSoundList()->Clone();
    ASSERT_NE(sounds, nullptr);
    ASSERT_EQ(sounds->Count(), 3u);
    std::vector<std::string> played;
    // SetPlayer gives back the player that was set before. The lambda refers to the local vector,
    // so the old player has to be put back before this test ends.
    auto player = ZRK_SoundListDlg::SetPlayer([&](const char* file) {
        played.emplace_back(file);
        return 1;
    });
    guitest::PromptRecorder prompts;
    // Answers the file chooser that Browse opens, so no real one waits for input.
    guitest::PathAnswer chooser(QString::fromStdString(chime));
    {
        ZRK_SoundListDlg dialog(nullptr, sounds);
        ASSERT_TRUE(dialog.UpdateSoundsView());
        QTreeWidget* list = dialog.GetList();
        ASSERT_EQ(list->topLevelItemCount(), 3);
        int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
            EXPECT_FALSE(dialog.GetButton("Play")->isEnabled()) << "no file yet";
            // The row has no file, so switching it on makes the list unacceptable and leads to the
            // one prompt.
            list->topLevelItem(2)->setCheckState(0, Qt::Checked);
            Ok(d)->click(); // switched on without a file: refused
            EXPECT_TRUE(d->isVisible());
            list->setCurrentItem(list->topLevelItem(2));
            // The row is switched off again, or the second click on the button would be refused
            // for the same reason.
            list->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
            // Browse and Play act on the current row, so this has to come before both. The row is
            // the sound of a failed task, as the lookup by type shows later.
            list->setCurrentItem(list->topLevelItem(1));
            dialog.GetButton("Browse ...")->click();
            EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked) << "a chosen file switches it on";
            EXPECT_EQ(list->topLevelItem(1)->text(1), "chime.ogg");
            dialog.GetButton("Play")->click();
            guitest::Shoot(d, "sound_list");
            Ok(d)->click();
        });
        EXPECT_EQ(result, QDialog::Accepted);
    }
    // Exactly one entry is expected: Play was clicked once, and choosing a file does not play it.
    EXPECT_EQ(played, std::vector<std::string>{chime});
    EXPECT_EQ(prompts.Texts(), QStringList{"Select a sound file for every sound that is switched on."});
    ZRK_Sound* failed = sounds->FindByType(ZRK_SOUND_TASK_FAILED);
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->IsEnabled());
    EXPECT_EQ(std::string(failed->GetFileName()), chime);

    // Cancelled: nothing changes.
    {
        ZRK_SoundListDlg dialog(nullptr, sounds);
        dialog.UpdateSoundsView();
        guitest::ExecWith(&dialog, [&](QDialog* d) {
            dialog.GetList()->setCurrentItem(dialog.GetList()->topLevelItem(1));
            // Clear works on what the dialog shows. After the reject the list still has its file
            // and is switched on, because accepting is what writes the changes back.
            dialog.GetButton("Clear")->click();
            d->reject();
        });
    }
    EXPECT_TRUE(failed->IsEnabled());
    EXPECT_EQ(std::string(failed->GetFileName()), chime);
    // Without this the next sound played in the same process would call a lambda whose vector no
    // longer exists.
    ZRK_SoundListDlg::SetPlayer(player);
    delete sounds;
}

TEST(Screens, PluginsDialogAddsAndRemovesTheUsersOwnModules)
{
    std::filesystem::remove(std::string(getenv("VANDRA_HOME")) + "/modules/team.vcm"); // left by a failed run
    Configs c;
    // The number of installed plug-ins is taken as it is found, and later counts are compared with
    // it, so adding a plug-in does not break the test.
    const uint32_t installed = c.user.GetPluginList()->Count();
    ASSERT_GE(installed, 5u);
    const std::string dir = guitest::ScratchFolder("plugins");
    // A module of one's own: the owner module under another name and id.
    std::ifstream in(std::string(VANDRA_TEST_SOURCE_DIR) + "/platform/libwpq/modules/data/user.vcm");
    // Stream buffer iterators read the bytes as they are. Formatted reading would skip the blanks
    // and line ends that the module text needs.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 32 is the length of the name being replaced. If the name is not in the file, find gives npos
    // and replace throws, so a renamed plug-in shows up here at once.
    text.replace(text.find("User-Based Classification Plugin"), 32, "Team Owners Plugin");
    // The line end is part of the search text, so an id such as 30 would not be taken for 3.
    text.replace(text.find("id 3\n"), 5, "id 40\n");
    // The stream is a temporary and is closed at the end of the statement, so the complete file is
    // on disk before the dialog reads it.
    std::ofstream(dir + "/team.vcm") << text;
    std::ofstream(dir + "/broken.vcm") << "module Broken\nthis is no module\n";

    ZRK_ClsPluginsDlg dialog(nullptr, &c.product, &c.user, &c.options);
    ASSERT_TRUE(dialog.FillDialog());
    QTreeWidget* list = dialog.GetList();
    EXPECT_EQ(uint32_t(list->topLevelItemCount()), installed);
    guitest::PromptRecorder prompts(QMessageBox::Yes);
    // A file that is no module must leave the list as it was, which the unchanged row count
    // confirms.
    EXPECT_FALSE(dialog.AddModule(QString::fromStdString(dir + "/broken.vcm")));
    EXPECT_EQ(uint32_t(list->topLevelItemCount()), installed);
    ASSERT_TRUE(dialog.AddModule(QString::fromStdString(dir + "/team.vcm")));
    EXPECT_EQ(c.user.GetPluginList()->Count(), installed + 1) << "the configuration's list is reloaded";
    ASSERT_EQ(uint32_t(list->topLevelItemCount()), installed + 1);
    // AddModule makes the new row the current one. The pointer is used to select the row again
    // further down and must not be used once RemoveSelected has taken the row away.
    QTreeWidgetItem* mine = list->currentItem();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->text(0), "Team Owners Plugin");
    EXPECT_EQ(mine->text(4), "Your modules");
    guitest::Shoot(&dialog, "plugins_dialog");

    // An installed module cannot be removed; one's own can.
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(list->topLevelItem(0)->text(4), "Installed");
    // RemoveSelected works on the current row and gives false for an installed module, even though
    // the recorder is set to answer Yes.
    EXPECT_FALSE(dialog.RemoveSelected());
    list->setCurrentItem(mine);
    ASSERT_TRUE(dialog.RemoveSelected());
    EXPECT_EQ(c.user.GetPluginList()->Count(), installed);
    EXPECT_EQ(prompts.prompts.size(), 3u) << prompts.Texts().join("|").toStdString();
    EXPECT_TRUE(std::filesystem::exists(dir + "/team.vcm")) << "the file added from stays";
}

TEST(Screens, EmailOptionsAreCopiedBackOnlyByGetOptions)
{
    ZRK_EmailOptions options(9, 0x7C00, 0x800 | 0x1);
    // No widget of the dialog is touched for these flags, so they have to come back unchanged as
    // 0x400.
    options.SetFlags(0x400);
    ZRK_EmailOptionsDlg dialog(nullptr, "Send Report Options", &options);
    ASSERT_TRUE(dialog.FillDialog());
    EXPECT_EQ(dialog.GetFormats()->count(), 2);
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        QTest::keyClicks(dialog.GetSubjectEdit(), "Nightly disk report");
        // The first entry stands for format 0, so the format changes from 9 to 0 once GetOptions
        // has run.
        dialog.GetFormats()->setCurrentIndex(0);
        guitest::Shoot(d, "email_options");
        Ok(d)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_STREQ(options.GetSubject(), "") << "nothing changes before GetOptions";
    ASSERT_TRUE(dialog.GetOptions());
    EXPECT_STREQ(options.GetSubject(), "Nightly disk report");
    EXPECT_EQ(options.GetFormat(), 0u);
    EXPECT_EQ(options.GetFlags(), 0x400u);

    // With the last two arguments 0 there is nothing to choose from, so the format box is
    // disabled. GetOptions then has to leave the format at 9 and not write the index of the box.
    ZRK_EmailOptions one(9, 0, 0);
    ZRK_EmailOptionsDlg single(nullptr, nullptr, &one);
    single.FillDialog();
    EXPECT_FALSE(single.GetFormats()->isEnabled());
    single.GetOptions();
    EXPECT_EQ(one.GetFormat(), 9u);
}

TEST(Screens, ShortcutDialogRefusesAKeyThatIsTaken)
{
    Configs c;
    auto* profile = new ZRK_ClsCommand();
    profile->SetName("Photos");
    profile->SetShortcut("Ctrl+Alt+P");
    ASSERT_TRUE(c.user.GetCommandList()->AddCommand(profile, nullptr));
    // The key is taken from the first action of the default configuration and not written out
    // here, so the test goes on working when the default keys change.
    const ZRK_KeyCommand* action = c.user.GetKeyboardShortcuts()->GetHead()->GetValue();
    const QString actionKey = action->GetKey();
    ASSERT_FALSE(actionKey.isEmpty());

    ZRK_ShortcutDlg dialog(nullptr, &c.user, "Default Profile", "");
    // Holder names whoever has a key, in words that also appear in the refusal. An empty text
    // means that the key is free.
    EXPECT_NE(dialog.Holder(actionKey).indexOf("the action"), -1);
    EXPECT_EQ(dialog.Holder("Ctrl+Alt+P"), "the profile 'Photos'");
    EXPECT_EQ(dialog.Holder("Ctrl+Alt+Q"), "");
    guitest::PromptRecorder prompts;
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        dialog.GetEdit()->setKeySequence(QKeySequence("Ctrl+Alt+P"));
        Ok(d)->click();
        EXPECT_TRUE(d->isVisible());
        guitest::Shoot(d, "shortcut_taken");
        // Two combinations in a row are set, and the field must keep the first one only.
        // Ctrl+Alt+D is free, so this time the dialog is accepted.
        dialog.GetEdit()->setKeySequence(QKeySequence("Ctrl+Alt+D, Ctrl+X"));
        EXPECT_EQ(dialog.GetEdit()->keySequence().count(), 1) << "one combination";
        Ok(d)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_STREQ(dialog.GetNewKey(), "Ctrl+Alt+D");
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.Texts()[0], "Ctrl+Alt+P is the shortcut of the profile 'Photos' already.");

    // A profile keeps its own key; Clear gives none.
    ZRK_ShortcutDlg own(nullptr, &c.user, "Photos", "Ctrl+Alt+P");
    EXPECT_EQ(own.Holder("Ctrl+Alt+P"), "");
    guitest::ExecWith(&own, [&](QDialog* d) {
        // Clear is found by its caption because the dialog is reached only through its widgets
        // here. Accepting after it gives an empty key, which stands for no shortcut.
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (WPQ_Mnemonics::Plain(b->text()) == "Clear") b->click();
        Ok(d)->click();
    });
    EXPECT_STREQ(own.GetNewKey(), "");
}

TEST(Screens, CommandChooserGivesTheCheckedCommandsInOrder)
{
    ZRK_List<uint32_t> commands;
    // The ids have a gap, 11, 12 and 17, so a chooser that returned row numbers or counted on from
    // the first id would be noticed.
    commands.AddItemToTail(11u, "Weekly Archive Scan");
    commands.AddItemToTail(12u, "Projects");
    commands.AddItemToTail(17u, "Media Library");
    ZRK_SelectCommandDlg dialog(nullptr, "Select One or More File Classification Commands", ":/images/play_16px.png",
                                "Start", 1);
    // The caller fills the option box itself. The last argument of the constructor decides whether
    // the box is shown: 1 here, 0 for the dialog at the end.
    dialog.optionBox->addItem("Save Individual Report For Each Network Server");
    dialog.optionBox->addItem("Save Individual Report For Each Network Share");
    ASSERT_TRUE(dialog.FillDialog(&commands, ":/images/vandrag_16px.png", nullptr));
    guitest::PromptRecorder prompts;
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        EXPECT_TRUE(dialog.optionBox->isVisible());
        EXPECT_EQ(WPQ_Mnemonics::Plain(Ok(d)->text()), "Start");
        // Nothing is checked yet, so this click is refused and the dialog stays open.
        Ok(d)->click();
        EXPECT_TRUE(d->isVisible());
        // The third row is checked before the first. The result still has 11 at its head and 17 at
        // its tail, so the order is that of the list and not that of the clicks.
        dialog.GetList()->topLevelItem(2)->setCheckState(0, Qt::Checked);
        dialog.GetList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        dialog.optionBox->setCurrentIndex(1);
        guitest::Shoot(d, "select_commands");
        Ok(d)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(prompts.Texts(), QStringList{"Select one or more commands."});
    EXPECT_EQ(dialog.optionBox->currentIndex(), 1);
    ZRK_List<uint32_t> chosen;
    ASSERT_TRUE(dialog.GetSelectedCommands(&chosen));
    ASSERT_EQ(chosen.Count(), 2u);
    EXPECT_STREQ(chosen.GetHead()->GetName(), "Weekly Archive Scan");
    EXPECT_EQ(chosen.GetHead()->GetValue(), 11u);
    EXPECT_EQ(chosen.GetTail()->GetValue(), 17u);

    ZRK_List<uint32_t> none;
    ZRK_SelectCommandDlg empty(nullptr, nullptr, nullptr, nullptr, 0);
    empty.FillDialog(&none, nullptr, "No commands yet.");
    // isVisibleTo tells whether the box would be seen if the dialog were shown. This dialog never
    // is, so isVisible would be false in either case and prove nothing.
    EXPECT_FALSE(empty.optionBox->isVisibleTo(&empty));
    // An empty list has nothing to check, and GetSelectedCommands reports that with false.
    EXPECT_FALSE(empty.GetSelectedCommands(&chosen));
}
