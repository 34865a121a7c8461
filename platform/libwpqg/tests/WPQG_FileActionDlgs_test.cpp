// The copy and delete dialogs over real commands: filled from the command,
// driven as a user would, read back into it; the refusals; a screenshot each.
#include "GuiTestKit.h"
#include "commands/ZRK_CopyCommand.h"
#include "commands/ZRK_DelCommand.h"
#include "dialogs/WPQ_FileOperation.h"
#include "dialogs/ZRK_CopyDlg.h"
#include "dialogs/ZRK_DeleteDlg.h"
#include "widgets/WPQ_PathEdit.h"
#include "widgets/ZRK_StatusLabel.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using guitest::Button;

// Returns the first child of type T whose text matches exactly, so a changed label in a dialog has
// to be changed here too. ADD_FAILURE is used because gtest's fatal macros return without a value
// and do not compile in a function that returns a pointer.
template <class T> T* Find(QWidget* parent, const QString& text)
{
    for (T* w : parent->findChildren<T*>())
        if (w->text() == text) return w;
    ADD_FAILURE() << "no widget " << text.toStdString();
    return nullptr;
}

} // namespace

TEST(Screens, CopyDialogEditsTheCopyCommand)
{
    ZRK_CopyCommand command;
    command.SetCopyMetaData(ZRK_COPY_ATTRIBUTES | ZRK_COPY_TIMESTAMPS | ZRK_COPY_SACL | ZRK_COPY_COMPRESSED);
    // This dialog shows no stream choice, so the 3 must come through UpdateCommand unchanged.
    command.SetStreamCount(3);
    command.SetMove(1);
    // VANDRA_HOME has to name an existing folder by its full path: it serves as the destination
    // that the dialog must accept.
    const std::string home = getenv("VANDRA_HOME");
    ZRK_CopyDlg dialog(nullptr, nullptr, nullptr, nullptr, &command, "Move", 14);
    dialog.GetStatusLabel()->SetStatusString(3, "12 Files Selected For Move", 0);
    EXPECT_EQ(dialog.findChildren<QSpinBox*>().size(), 0) << "14 shows no performance choice";
    // Both helpers must exist before the dialog runs: one records the refusal prompted by the
    // first OK, the other answers the folder chooser behind the browse button with home.
    guitest::PromptRecorder prompts;
    guitest::PathAnswer chooser(QString::fromStdString(home));
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        Button(d, QDialogButtonBox::Ok)->click(); // no destination yet: refused
        EXPECT_TRUE(d->isVisible());
        dialog.GetDestination()->GetBrowseButton()->click();
        EXPECT_EQ(dialog.GetDestination()->GetPath().toStdString(), home);
        Find<QCheckBox>(d, "Owner and group (needs the right to change owners)")->click();
        Find<QCheckBox>(d, "Verify every copy (size and SHA-256)")->click();
        // The command carries the timestamps, so this box starts checked and the click clears it.
        Find<QCheckBox>(d, "Modification and access times")->click();
        EXPECT_TRUE(Find<QCheckBox>(d, "Extended attributes")->isChecked()) << "as the command carries it";
        Find<QCheckBox>(d, "Access control lists")->click();
        Find<QCheckBox>(d, "Extended attributes")->click();
        // The index is the overwrite mode itself: entry 2 is read back from the command as 2.
        d->findChild<QComboBox*>()->setCurrentIndex(2);
        guitest::Shoot(d, "copy_dialog");
        Button(d, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(prompts.Texts(), QStringList{"Select a destination folder: a full path, beginning with \"/\"."});
    ASSERT_EQ(chooser.prompts.size(), 1u);
    EXPECT_EQ(chooser.prompts[0].kind, WPQ_PathKind::Directory);
    ASSERT_TRUE(dialog.UpdateCommand());
    EXPECT_EQ(command.GetDestDir(), home);
    // From attributes, timestamps, SACL and compressed, the clicks add owner, verify and DACL and
    // take away timestamps and SACL. SACL is the bit behind the "Extended attributes" box.
    // Attributes and compressed were never clicked and must still be there.
    EXPECT_EQ(command.GetCopyMetaData(),
              uint32_t(ZRK_COPY_ATTRIBUTES | ZRK_COPY_OWNER | ZRK_COPY_DACL | ZRK_COPY_VERIFY | ZRK_COPY_COMPRESSED))
        << "the bits the dialog does not show stay as they were";
    EXPECT_EQ(command.GetOverwriteMode(), 2u);
    EXPECT_EQ(command.GetStreamCount(), 3u);
    EXPECT_TRUE(command.AreAdminPrivilegesRequired());

    // Link (0x20): the destination and the performance only.
    ZRK_CopyCommand link;
    // The destination is set in the command beforehand, so this dialog opens with one and OK is
    // accepted without browsing.
    link.SetDestDir(home.c_str());
    ZRK_CopyDlg linkDialog(nullptr, nullptr, nullptr, nullptr, &link, "Link", 0x20);
    EXPECT_EQ(linkDialog.findChildren<QCheckBox*>().size(), 0);
    result = guitest::ExecWith(&linkDialog, [&](QDialog* d) {
        QComboBox* mode = d->findChild<QComboBox*>();
        mode->setCurrentIndex(2);
        d->findChild<QSpinBox*>()->setValue(8);
        guitest::Shoot(d, "copy_dialog_link");
        QTest::keyClick(dialog.GetDestination()->GetEntry(), Qt::Key_Return);
        Button(d, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_TRUE(linkDialog.UpdateCommand());
    EXPECT_EQ(link.GetPerfMode(), 2u);
    // No delay was entered anywhere: choosing mode 2 alone gives the 50.
    EXPECT_EQ(link.GetFileDelay(), 50u) << "the mode sets its delays";
    EXPECT_EQ(link.GetStreamCount(), 8u);

    // A destination longer than the command holds is refused, never cut.
    linkDialog.GetDestination()->SetPath(QString("/") + QString(5000, 'd'));
    // The path is 5001 characters long with its slash. UpdateCommand returns 0 and the command
    // keeps the destination it had before.
    EXPECT_EQ(linkDialog.UpdateCommand(), 0);
    EXPECT_EQ(link.GetDestDir(), home);
}

// A destination that does not exist yet is taken: the run makes it (as a
// profile's action makes its own); only what cannot become a folder is
// refused, with the reason.
TEST(CopyDialog, TakesADestinationTheRunCanMake)
{
    const std::string home = getenv("VANDRA_HOME");
    // An ordinary file is needed on disk, so that a path can exist and still be unusable as a
    // folder.
    const std::string file = home + "/plain file";
    std::ofstream(file) << "x";
    const QString fullPath = "Select a destination folder: a full path, beginning with \"/\".";
    // Both the file itself and a path below it give this same text: the message names the part
    // that is in the way, not the path that was entered.
    const QString notFolder =
        QString("The destination folder cannot be made: %1 is not a folder.").arg(QString::fromStdString(file));
    // One destination and what OK must do with it. An empty refusal means that the dialog is
    // accepted and that no prompt appears.
    struct Case {
        std::string path;
        QString refusal; // empty: accepted
    };
    const Case cases[] = {
        {"", fullPath},
        {"relative/folder", fullPath},
        {file, notFolder},
        {file + "/below", notFolder},
        {home + "/not yet/made", ""},
        {home, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Command, dialog and recorder are made anew for each case, so no path or prompt carries
        // over to the next.
        ZRK_CopyCommand command;
        ZRK_CopyDlg dialog(nullptr, nullptr, nullptr, nullptr, &command, "Copy", 0x30);
        dialog.GetDestination()->SetPath(QString::fromStdString(c.path));
        guitest::PromptRecorder prompts;
        const int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
            Button(d, QDialogButtonBox::Ok)->click();
            // A refused OK leaves the dialog open, and it has to be closed here for ExecWith to
            // return. That also turns a refusal into the result Rejected.
            if (d->isVisible()) d->reject();
        });
        EXPECT_EQ(result, c.refusal.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
        // Joining the texts compares their number as well: a second prompt would add a "|", and no
        // prompt gives the empty string expected of an accepted path.
        EXPECT_EQ(prompts.Texts().join("|").toStdString(), c.refusal.toStdString());
    }
    EXPECT_FALSE(std::filesystem::exists(home + "/not yet")) << "the dialog makes nothing itself";
}

TEST(Screens, DeleteDialogIsTheConfirmation)
{
    ZRK_DelCommand command;
    // Nothing below touches the stream count, so it must come back as 2.
    command.SetStreamCount(2);
    ZRK_DeleteDlg dialog(nullptr, nullptr, nullptr, nullptr, &command, 14);
    dialog.GetStatusLabel()->SetStatusString(4, "1 selected file will be deleted. Are you sure?", 0);
    // Return on the dialog as it opens cancels: nothing is deleted by accident.
    EXPECT_EQ(guitest::ExecWith(&dialog,
                                [](QDialog* d) {
                                    // The key goes to the widget that has the focus, as from a
                                    // real keyboard, so the test depends on which button the
                                    // dialog focuses at first. The dialog itself gets the key only
                                    // if nothing has the focus.
                                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d,
                                                    Qt::Key_Return);
                                }),
              QDialog::Rejected);
    // The same dialog is run a second time; the cancel before must not have used it up.
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        Find<QCheckBox>(d, "Remove the folders that are left empty")->click();
        Find<QCheckBox>(d, "Overwrite the contents before deleting")->click();
        // The first combo box holds the overwrite method, and its index 1 becomes wipe mode 1.
        d->findChildren<QComboBox*>()[0]->setCurrentIndex(1);
        guitest::Shoot(d, "delete_dialog");
        Button(d, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_TRUE(dialog.UpdateCommand());
    EXPECT_EQ(command.GetDeleteEmptyDirs(), 1);
    EXPECT_EQ(command.GetWipe(), 1);
    EXPECT_EQ(command.GetWipeMode(), 1u);
    EXPECT_EQ(command.GetStreamCount(), 2u);

    // 16: the files of classes have no folders of their own to remove.
    ZRK_DeleteDlg files(nullptr, nullptr, nullptr, nullptr, &command, 16);
    // The boxes are walked by hand because Find reports a failure when a text is absent, and here
    // absence is what is wanted.
    for (QCheckBox* box : files.findChildren<QCheckBox*>())
        EXPECT_NE(box->text(), "Remove the folders that are left empty");
    EXPECT_EQ(files.findChildren<QSpinBox*>().size(), 1u);
}

// A copy or delete whose manager cannot start says why (the design was
// silent), and hands back nothing gone.
TEST(FileOperation, AManagerThatCannotStartSaysWhy)
{
    guitest::PromptRecorder prompts;
    ZRK_CopyCommand copy;
    // The command has an input but no destination, which is enough for the copy to be refused. The
    // delete command further down is refused for having no inputs.
    copy.GetInputs()->AddItemToTail(1u, "/nonexistent/file");
    // The entry put in beforehand shows whether a failed start touches the caller's list: clearing
    // it or adding to it would both fail the last check.
    std::vector<std::string> removed{"stale"};
    EXPECT_EQ(
        WPQ_FileOperation::Copy(nullptr, nullptr, nullptr, nullptr, nullptr, &copy, "Compressed Move", 1, &removed), 0);
    ZRK_DelCommand none;
    EXPECT_EQ(WPQ_FileOperation::Delete(nullptr, nullptr, nullptr, nullptr, nullptr, &none, 1, &removed), 0);
    // Fatal on purpose, since the lines below index both prompts. The first text also shows that
    // the title "Compressed Move" is put in lower case inside the sentence.
    ASSERT_EQ(prompts.prompts.size(), 2u);
    EXPECT_EQ(prompts.prompts[0].icon, QMessageBox::Critical);
    // The reason in the user's words (no name of the code).
    EXPECT_EQ(prompts.prompts[0].text,
              "The compressed move operation could not be started.\nno inputs or no destination.");
    EXPECT_EQ(prompts.prompts[1].text, "The delete operation could not be started.\nno inputs.");
    EXPECT_EQ(removed, std::vector<std::string>{"stale"}) << "left as it was";
}
