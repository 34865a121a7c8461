// The editors of the server's administration: a disk space monitor, a batch
// command, the server's network shares and the connection of one network
// drive; driven as a user would, refused where a value cannot be used, read
// back; a screenshot each.
#include "GuiTestKit.h"
#include "ZRK_ConfigObj.h"
#include "dialogs/ZRK_BatchCommandDlg.h"
#include "dialogs/ZRK_ConnectNetworkDriveDlg.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "dialogs/ZRK_NetShareListDlg.h"
#include "dialogs/ZRK_SpaceMonDlg.h"
#include "jobs/ZRK_BatchCommand.h"
#include "widgets/WPQ_SecretEdit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <string>
#include <vector>

namespace
{

// Each test builds a dialog over plain data objects and hands guitest::ExecWith a lambda that
// types and clicks while the dialog runs. Afterwards it compares the result, the recorded prompts
// and the data read back. An editor opened from inside a dialog is answered by a WhenOpened
// handler, which has to be registered before the call that opens it. Refused clicks leave the
// dialog open, so one lambda can go through several refusals before it is accepted. Most data
// reaches the caller's object through a separate update or read call, but the share list writes to
// it when it is accepted.
QPushButton* Ok(QWidget* d)
{
    return d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

using guitest::Labelled;

// Three fields share the name Letter, so a reader has to walk the fields rather than look one up.
// Folder sits among them but does not count as a letter: the connect dialog makes four entries of
// this object, an empty one and F, G, H.
ZRK_ConfigObj Letters()
{
    ZRK_ConfigObj letters("Letters");
    letters.AddField("Folder", "/run/vandra/drives", 0);
    for (const char* l : {"F", "G", "H"})
        letters.AddField("Letter", l, 0);
    return letters;
}

} // namespace

TEST(Screens, SpaceMonitorEditorWithItsActions)
{
    ZRK_SpaceMon monitor;
    // The id and the free space below are values the test never enters in the dialog. They are
    // compared again after UpdateMonitor to show that saving does not reset them.
    monitor.SetMonitorId(7);
    monitor.SetStatus(1);
    monitor.SetFreeDiskSpace(12345);
    ZRK_SpaceMonAction first;
    first.SetCondType(ZRK_SPACE_COND_USED_PERCENT_ABOVE);
    first.SetCondValue(90);
    first.SetSendEmail(1);
    first.SetEmailAddress("ops@example.org");
    uint32_t firstId = 0;
    // The id is kept because it is the way to find this action again once it has been edited and a
    // second one stands beside it.
    ASSERT_TRUE(monitor.AddAction(first, &firstId));
    ZRK_SpaceMonDlg dialog(nullptr, nullptr);
    ASSERT_TRUE(dialog.FillDialog(&monitor));
    QTreeWidget* actions = dialog.GetActions();
    ASSERT_EQ(actions->topLevelItemCount(), 1);
    EXPECT_EQ(actions->topLevelItem(0)->text(0), "Used space above 90 %");
    EXPECT_EQ(actions->topLevelItem(0)->text(1), "Mail ops@example.org");

    guitest::PromptRecorder prompts;
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        // A refusal adds one text to the recorder and leaves the dialog open. The three texts
        // expected further down stand in the order of the refused clicks: the path here, the empty
        // new action, then the missing command name.
        Ok(d)->click(); // no path: refused
        QTest::keyClicks(dialog.GetPathEdit(), "/srv/projects");
        // The spin boxes are taken by position. The first one is the frequency, as GetFrequency
        // gives 15 afterwards, so a new spin box placed before it would break this line.
        d->findChildren<QSpinBox*>()[0]->setValue(15);
        // A new action: free space below 20 GB, classify today's files, again every 2 hours.
        guitest::WhenOpened([&](QWidget* w) {
            Ok(w)->click(); // does nothing: refused
            // Combo boxes are also taken by position: 0 is the kind of condition, 1 the unit of
            // its value, 3 the unit of the repeat time. Index 3 of the condition's unit is read
            // back as 3, but index 1 of the repeat unit is read back as 2, so the two boxes do not
            // number their units alike.
            QList<QComboBox*> combos = w->findChildren<QComboBox*>();
            combos[0]->setCurrentIndex(0);
            w->findChildren<QSpinBox*>()[0]->setValue(20);
            combos[1]->setCurrentIndex(3);
            // Ticking the classification without choosing a command leaves the command type at
            // ZRK_SPACE_CMD_DEFAULT, which is checked at the end.
            Labelled<QCheckBox>(w, "Run a classification")->setChecked(true);
            Labelled<QCheckBox>(w, "Again while the condition lasts, every")->setChecked(true);
            w->findChildren<QSpinBox*>()[1]->setValue(2);
            combos[3]->setCurrentIndex(1); // hours
            guitest::Shoot(w, "space_monitor_action");
            Ok(w)->click();
        });
        // The editor opens inside this call, so the handler above must already be waiting for it.
        dialog.AddAction();
        // The first action now runs a server command instead of mailing.
        actions->setCurrentItem(actions->topLevelItem(0));
        guitest::WhenOpened([&](QWidget* w) {
            // Without the mail the action would do nothing, so the classification is ticked next.
            // Unticking has to clear the send flag, which is read back as 0.
            Labelled<QCheckBox>(w, "Send an e-mail notice to")->setChecked(false);
            Labelled<QCheckBox>(w, "Run a classification")->setChecked(true);
            // This choice makes the command name compulsory. The click that follows is refused
            // because the name is still empty.
            Labelled<QRadioButton>(w, "with the server's command")->setChecked(true);
            Ok(w)->click(); // no command name: refused
            // The name field is found by its state: it is the line edit that is enabled and still
            // empty. Any other field in that state would be given the same text, so a new optional
            // field in this editor needs a more exact search.
            for (QLineEdit* e : w->findChildren<QLineEdit*>())
                if (e->isEnabled() && e->text().isEmpty()) QTest::keyClicks(e, "Weekly Archive Scan");
            Ok(w)->click();
        });
        // EditAction takes no argument and works on the current row, which is why the first action
        // was made current above.
        dialog.EditAction();
        guitest::Shoot(d, "space_monitor");
        Ok(d)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(prompts.Texts(),
              QStringList({"Enter the full path of a folder on the server.", "Choose what the action does.",
                           "Enter the name of the server's command."}));
    EXPECT_STREQ(monitor.GetPath(), "") << "nothing changes before UpdateMonitor";
    // The dialog has already closed with its result, and this call carries the path, the frequency
    // and the actions over to the monitor.
    ASSERT_TRUE(dialog.UpdateMonitor(&monitor));
    EXPECT_STREQ(monitor.GetPath(), "/srv/projects");
    EXPECT_EQ(monitor.GetFrequency(), 15u);
    EXPECT_EQ(monitor.GetMonitorId(), 7u);
    EXPECT_EQ(monitor.GetFreeDiskSpace(), 12345u) << "the measured state stays";
    ASSERT_EQ(monitor.GetActionCount(), 2u);
    ZRK_SpaceMonAction* edited = nullptr;
    ASSERT_TRUE(monitor.GetAction(firstId, &edited)) << "an edited action keeps its id";
    EXPECT_EQ(edited->GetSendEmail(), 0);
    EXPECT_EQ(edited->GetCommandType(), uint32_t(ZRK_SPACE_CMD_NAMED));
    EXPECT_STREQ(edited->GetCommandName(), "Weekly Archive Scan");
    // New actions go to the end of the list, so the tail is the one added in the dialog, while the
    // edited one was found by its id.
    ZRK_SpaceMonAction* added = monitor.GetActionList()->GetTail()->GetValue();
    EXPECT_EQ(added->GetCondType(), uint32_t(ZRK_SPACE_COND_FREE_BELOW));
    EXPECT_EQ(added->GetCondValue(), 20u);
    EXPECT_EQ(added->GetCondUnits(), 3u);
    EXPECT_EQ(added->GetExecuteCommand(), 1);
    EXPECT_EQ(added->GetCommandType(), uint32_t(ZRK_SPACE_CMD_DEFAULT));
    EXPECT_EQ(added->GetRepeatAction(), 1);
    EXPECT_EQ(added->GetRepeatTimeValue(), 2u);
    EXPECT_EQ(added->GetRepeatTimeUnits(), 2u);
    // The ids must differ, because GetAction finds an action by its id alone.
    EXPECT_NE(added->GetActionId(), firstId);
}

TEST(Screens, BatchCommandEditorChoosesCommandsAndShares)
{
    ZRK_List<uint32_t> commands;
    // An item carries the command's id as its value and the command's name as its text. The batch
    // stores both, and both are compared after the update.
    commands.AddItemToTail(11u, "Weekly Archive Scan");
    commands.AddItemToTail(12u, "Media");
    ZRK_BatchCommand batch;
    batch.SetCommandName("Night Shares");
    // Command 12 is the second item of the list, so the second row has to start checked once the
    // dialog is filled.
    ASSERT_TRUE(batch.AddCommand(12, "Media"));
    ZRK_BatchHost* host = nullptr;
    ASSERT_TRUE(batch.AddHost("nas1", &host));
    ASSERT_TRUE(host->AddShare("//nas1/music"));
    // UpdateCommand takes no argument later on, so the dialog writes into the batch passed here,
    // and the batch must still exist at that time.
    ZRK_BatchCommandDlg dialog(nullptr, nullptr, nullptr, &commands, &batch, "Edit Batch File Classification Command",
                               ":/images/vandrag_16px.png");
    ASSERT_TRUE(dialog.FillDialog());
    EXPECT_EQ(dialog.GetCommands()->topLevelItem(1)->checkState(0), Qt::Checked);
    // The top level of this tree holds servers and the shares hang below them, so one server with
    // one share counts as one row.
    EXPECT_EQ(dialog.GetShares()->topLevelItemCount(), 1);
    // The address is brought into the form //nas1/photos: the smb: prefix and the closing slash
    // go. That is why the next call is refused as a duplicate although it is spelled differently.
    EXPECT_TRUE(dialog.AddShare("smb://nas1/photos/"));
    EXPECT_FALSE(dialog.AddShare("//nas1/photos")) << "listed";
    EXPECT_FALSE(dialog.AddShare("//nas2")) << "no share";
    guitest::PromptRecorder prompts;
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        guitest::WhenOpened([](QWidget* w) {
            // A static_cast is not checked at run time. It holds only as long as the window that
            // Add Share opens is a ZRK_EntryDlg.
            auto* entry = static_cast<ZRK_EntryDlg*>(w);
            QLineEdit* e = entry->findChild<QLineEdit*>();
            e->setText("//fileserver/projects");
            // Return in the field has to accept the entry, so this also covers the keyboard path
            // and not just a click on the button.
            QTest::keyClick(e, Qt::Key_Return);
        });
        Labelled<QPushButton>(d, "Add Share ...")->click();
        // Media was the one checked command. Unchecking it leaves none, which leads to the single
        // prompt expected below.
        dialog.GetCommands()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        Ok(d)->click(); // no command: refused
        dialog.GetCommands()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        // The second mode is read back as ZRK_BATCH_REPORT_PER_SHARE.
        dialog.GetModeBox()->setCurrentIndex(1);
        guitest::Shoot(d, "batch_command");
        Ok(d)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(prompts.Texts(), QStringList{"Choose one or more classification commands."});
    ASSERT_TRUE(dialog.UpdateCommand());
    EXPECT_STREQ(batch.GetCommandName(), "Night Shares");
    EXPECT_EQ(batch.GetProcessMode(), uint32_t(ZRK_BATCH_REPORT_PER_SHARE));
    // The update replaces the batch's commands and does not append to them: 12 was unchecked and
    // is gone, 11 was checked and is the one left.
    ASSERT_EQ(batch.GetCommandList()->Count(), 1u);
    EXPECT_STREQ(batch.GetCommandList()->GetHead()->GetName(), "Weekly Archive Scan");
    EXPECT_EQ(batch.GetCommandList()->GetHead()->GetValue(), 11u);
    ASSERT_EQ(batch.GetHostList()->Count(), 2u);
    // nas1 holds music and photos, and fileserver holds projects, which makes three shares on two
    // servers.
    EXPECT_EQ(batch.GetShareCount(), 3u);
    // The host is looked up again after the update and not reached through the pointer that
    // AddHost gave before it.
    ASSERT_TRUE(batch.GetHost("nas1", &host));
    EXPECT_STREQ(host->GetShareList()->GetTail()->GetName(), "//nas1/photos");
    ASSERT_TRUE(batch.GetHost("fileserver", &host));

    // Deleting a server takes its shares.
    dialog.GetShares()->clearSelection();
    // Only the row of the server is selected, not the rows below it. The result counts the shares
    // that went with it, here the two of nas1, and fileserver remains as the one top-level row.
    dialog.GetShares()->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(dialog.DeleteSelected(), 2);
    EXPECT_EQ(dialog.GetShares()->topLevelItemCount(), 1);
}

TEST(Screens, ConnectNetworkDriveDialogGivesTheFourTexts)
{
    ZRK_ConnectNetworkDriveDlg dialog(nullptr, nullptr, nullptr);
    ZRK_ConfigObj letters = Letters();
    ASSERT_TRUE(dialog.UpdateAvailableDiskLetters(&letters));
    ASSERT_EQ(dialog.GetLetters()->count(), 4) << "none and three names";
    // The empty entry comes first in the box, but the first real letter is preselected. Index 0
    // therefore has to be chosen explicitly to get no drive, as is done at the end.
    EXPECT_EQ(dialog.GetLetters()->currentText(), "F");
    guitest::PromptRecorder prompts;
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        QTest::keyClicks(dialog.GetShareEdit(), "fileserver/projects");
        Ok(d)->click(); // not a share
        // setText replaces the refused text, where typing would add to it. GetData later gives the
        // address as //fileserver/projects, without the prefix and the closing slash.
        dialog.GetShareEdit()->setText("smb://fileserver/projects/");
        dialog.GetLetters()->setCurrentText("G");
        // The user name becomes compulsory with this box, so the next click is refused for the
        // empty name and no longer for the share.
        dialog.GetLoginBox()->setChecked(true);
        Ok(d)->click(); // no user
        QTest::keyClicks(dialog.GetUserEdit(), "backup");
        QTest::keyClicks(dialog.GetPasswordEdit(), "drive-pass");
        guitest::Shoot(d, "connect_network_drive");
        Ok(d)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(prompts.Texts(), QStringList({"Enter the network share as //server/share.",
                                            "Enter the user name of the share's account."}));
    char local[260], remote[260], user[260], password[260];
    ASSERT_TRUE(dialog.GetData(local, remote, user, password));
    EXPECT_STREQ(local, "G");
    EXPECT_STREQ(remote, "//fileserver/projects");
    EXPECT_STREQ(user, "backup");
    EXPECT_STREQ(password, "drive-pass");
    // Without a login: empty user and password, whatever was typed.
    dialog.GetLoginBox()->setChecked(false);
    dialog.GetLetters()->setCurrentIndex(0);
    // The same buffers still hold the values of the first call. Empty strings now show that
    // GetData writes an empty text and does not leave a buffer as it was.
    ASSERT_TRUE(dialog.GetData(local, remote, user, password));
    EXPECT_STREQ(local, "");
    EXPECT_STREQ(user, "");
    EXPECT_STREQ(password, "");
}

namespace
{

// Stands in for the code that connects shares. It notes the name and the code of each call, and a
// test can change the answer between two calls.
struct ControlCalls {
    std::vector<std::pair<std::string, unsigned long>> calls;
    int answer = 1;
};

// The dialog hands back the last argument of its constructor as control, so that argument must
// point to a ControlCalls. The name is copied into a std::string, and the record therefore does
// not depend on the share staying alive.
int Control(ZRK_NetShareInfo* share, unsigned long code, void* control)
{
    auto* calls = static_cast<ControlCalls*>(control);
    calls->calls.emplace_back(share->GetShareName(), code);
    return calls->answer;
}

} // namespace

TEST(Screens, ServerShareListIsEditedOnACopy)
{
    ZRK_NetShareList shares;
    ZRK_NetShareInfo music;
    music.SetShareName("//nas1/music");
    // With a login of its own the share shows its user name in column 3 of the list.
    music.SetUseCustomLogin(1);
    music.SetUserName("media");
    music.SetPasswordKept(1); // as a client receives it: the password stays on the server
    uint32_t musicId = 0;
    ASSERT_TRUE(shares.AddShare(music, &musicId));
    ZRK_ConfigObj letters = Letters();
    ControlCalls calls;
    ZRK_NetShareListDlg dialog(nullptr, nullptr, nullptr, &shares, &letters, Control, &calls);
    ASSERT_TRUE(dialog.FillDialog());
    QTreeWidget* list = dialog.GetList();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(3), "media");

    guitest::PromptRecorder prompts(QMessageBox::Yes);
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        // A new share as drive H with the server's own logins.
        guitest::WhenOpened([&](QWidget* w) {
            QLineEdit* name = w->findChild<QLineEdit*>();
            name->setText("//nas1/music");
            Ok(w)->click(); // listed already
            // The editor is still open after the refusal, so the same field can be corrected and
            // accepted.
            name->setText("//fileserver/projects");
            Labelled<QCheckBox>(w, "As the drive")->setChecked(true);
            w->findChild<QComboBox*>()->setCurrentText("H");
            guitest::Shoot(w, "net_share_edit");
            Ok(w)->click();
        });
        dialog.AddShare();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        // The new share becomes the current row, which is the row that Connect and Disconnect
        // below act on.
        EXPECT_EQ(list->currentItem()->text(1), "H");
        // Connect it now; the control fails the second time.
        Labelled<QPushButton>(d, "Connect")->click();
        EXPECT_EQ(list->currentItem()->text(4), "Connected");
        // The answer is read at each call, so changing it while the dialog is open makes the next
        // call fail and brings up the second prompt.
        calls.answer = 0;
        Labelled<QPushButton>(d, "Disconnect")->click();
        // The music share's password stays unless one is typed.
        list->setCurrentItem(list->topLevelItem(0));
        guitest::WhenOpened([&](QWidget* w) {
            // The field stays empty although a password exists, and the outcome Keep tells that
            // apart from a password that was cleared. Accepting the editor like this must leave
            // the kept flag at 1, which is checked after the dialog closes.
            EXPECT_TRUE(w->findChild<WPQ_SecretEdit*>()->GetEdit()->text().isEmpty());
            EXPECT_EQ(w->findChild<WPQ_SecretEdit*>()->GetOutcome(), WPQ_SecretEdit::Keep);
            Labelled<QCheckBox>(w, "Connect when the server starts")->setChecked(true);
            Ok(w)->click();
        });
        dialog.EditShare();
        guitest::Shoot(d, "net_share_list");
        Ok(d)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(calls.calls, (std::vector<std::pair<std::string, unsigned long>>{{"//fileserver/projects", 0},
                                                                               {"//fileserver/projects", 1}}));
    ASSERT_EQ(prompts.prompts.size(), 2u);
    EXPECT_EQ(prompts.Texts()[0], "This share is listed already.");
    // Only the beginning is compared, so the test does not depend on what follows it in the
    // message.
    EXPECT_TRUE(prompts.Texts()[1].startsWith("The share could not be disconnected."));
    ASSERT_EQ(shares.Count(), 2u);
    ZRK_NetShareInfo* kept = nullptr;
    ASSERT_TRUE(shares.GetShare("//nas1/music", &kept));
    EXPECT_EQ(kept->GetAutoConnect(), 1);
    EXPECT_EQ(kept->IsPasswordKept(), 1) << "still kept on the server";
    ZRK_NetShareInfo* projects = nullptr;
    ASSERT_TRUE(shares.GetShare("//fileserver/projects", &projects));
    EXPECT_EQ(projects->GetAssignDriveLetter(), 1);
    EXPECT_STREQ(projects->GetDriveLetter(), "H");
    // The login box was not touched for the new share, so it uses the server's own logins.
    EXPECT_EQ(projects->GetUseCustomLogin(), 0);

    // Cancelled: the caller's list stays as it was.
    ZRK_NetShareListDlg again(nullptr, nullptr, nullptr, &shares, &letters, nullptr, nullptr);
    again.FillDialog();
    again.GetList()->setCurrentItem(again.GetList()->topLevelItem(0));
    // The deletion succeeds inside the dialog, yet the caller's list still counts two after the
    // reject, because the dialog works on its own copy until it is accepted.
    EXPECT_TRUE(again.DeleteShare());
    guitest::ExecWith(&again, [](QDialog* d) { d->reject(); });
    EXPECT_EQ(shares.Count(), 2u);
}
