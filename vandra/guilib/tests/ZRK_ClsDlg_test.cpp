// The classification dialog over real configurations: its title, the
// plug-in it shows and stores, the line that counts the inputs, the refusal
// of an empty input list, the keyboard, and a screenshot in both modes.
#include "VdrgTestKit.h"
#include "modules/ZRK_ClsModuleList.h"
#include "widgets/ZRK_InputsWidget.h"
#include "widgets/ZRK_StatusLabel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QToolButton>
#include <QtTest/QTest>

#include <filesystem>
#include <string>

using namespace vdrgtest;

TEST(ClsDialog, TitleAndThePluginShownAndStored)
{
    Configs c;
    ZRK_ClsCommand* command = c.Command();
    ZRK_ClsModuleList* plugins = c.user.GetPluginList();
    // With two or more plug-ins the first and the last are different entries, so a fallback to the
    // first can be told from a real match on the last.
    ASSERT_GE(plugins->Count(), 2u) << "the classification modules of the build";
    const char* first = plugins->GetHead()->GetValue()->GetModuleName();
    const char* last = plugins->GetTail()->GetValue()->GetModuleName();
    {
        ZRK_ClsDlg dialog(nullptr, &c.config, &c.user, &c.options, command, 1);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(command->GetName()));
        EXPECT_EQ(dialog.GetMainButton()->text(), "Save");
        EXPECT_EQ(dialog.GetPluginList()->count(), int(plugins->Count()));
        // The name is set after the dialog was built, so the selection checked below has to come
        // from FillDialog.
        command->SetPluginName(last);
        dialog.FillDialog(command);
        EXPECT_EQ(dialog.GetPluginList()->currentText(), QString::fromUtf8(last));
    }
    struct PluginCase {
        std::string stored;
        const char* shown;
    };
    // The last plug-in's name in capitals is expected to show the first one, which pins the lookup
    // as case-sensitive: "ABC" must not find "Abc".
    const std::string upper = QString::fromUtf8(last).toUpper().toStdString();
    // A name not listed shows the first plug-in; no name (a command stored
    // before commands named one) the plug-in such a command runs.
    for (const PluginCase& p :
         std::vector<PluginCase>{{"No Such Module", first}, {upper, first}, {"", ZRK_ClsModuleList::kDefaultPlugin}}) {
        SCOPED_TRACE(p.stored);
        ZRK_ClsCommand unnamed(&c.user);
        unnamed.SetPluginName(p.stored.c_str());
        // Without an input the click on the main button would be refused and the dialog would not
        // be accepted.
        unnamed.AddInput(0, "/srv/in");
        ZRK_ClsDlg dialog(nullptr, &c.config, &c.user, &c.options, &unnamed, 0);
        EXPECT_EQ(dialog.windowTitle(), "Classify Files");
        EXPECT_EQ(dialog.GetMainButton()->text(), "Classify");
        dialog.FillDialog(&unnamed);
        EXPECT_EQ(dialog.GetPluginList()->currentText(), QString::fromUtf8(p.shown));
        ASSERT_EQ(guitest::ExecWith(&dialog, [&](QDialog*) { dialog.GetMainButton()->click(); }), QDialog::Accepted);
        // Nobody touches the plug-in list here, yet the shown name replaces the stored one: "No
        // Such Module" becomes the first plug-in's name.
        dialog.UpdateCommand(&unnamed);
        EXPECT_STREQ(unnamed.GetPluginName(), p.shown);
    }
}

TEST(ClsDialog, TheStatusLineCountsTheInputs)
{
    Configs c;
    ZRK_ClsCommand command(&c.user);
    ZRK_ClsDlg dialog(nullptr, &c.config, &c.user, &c.options, &command, 0);
    // This text and kind 3 are there before FillDialog; filling from a command without inputs then
    // changes the line to a request with kind 0.
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "Classify and Categorize Files");
    EXPECT_EQ(dialog.GetStatusLabel()->GetKind(), 3u);
    dialog.FillDialog(&command);
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "Select Disks or Directories to Classify");
    EXPECT_EQ(dialog.GetStatusLabel()->GetKind(), 0u);
    // The cases cover singular and plural of both nouns and the dropping of a zero part: {0, 2}
    // names no directories, {3, 1} joins both parts with a comma.
    struct Count {
        int folders, files;
        const char* line;
    };
    const std::string root = c.dir.Path();
    for (const Count& n : std::vector<Count>{{1, 0, "1 Directory Selected for File Classification"},
                                             {0, 2, "2 Files Selected for File Classification"},
                                             {3, 1, "3 Directories, 1 File Selected for File Classification"},
                                             {2, 2, "2 Directories, 2 Files Selected for File Classification"}}) {
        SCOPED_TRACE(n.line);
        ZRK_ClsCommand inputs(&c.user);
        // Type 0 counts as a directory and type 1 as a file. The test creates none of these paths,
        // so the count goes by the type given and not by what is on disk.
        for (int i = 0; i < n.folders; ++i)
            inputs.AddInput(0, (root + "/folder" + std::to_string(i)).c_str());
        for (int i = 0; i < n.files; ++i)
            inputs.AddInput(1, (root + "/file" + std::to_string(i) + ".txt").c_str());
        // One dialog serves all the cases, so FillDialog must replace the earlier inputs: after
        // {1, 0}, the case {0, 2} has to read 2 files and no directory.
        dialog.FillDialog(&inputs);
        EXPECT_EQ(dialog.GetStatusLabel()->GetText(), n.line);
        EXPECT_EQ(dialog.GetStatusLabel()->GetKind(), 3u);
    }
    // The line follows the list as inputs are added.
    dialog.FillDialog(&command);
    // The refill from the empty command cleared the five inputs of the last case {2, 2} and its
    // line, so one added folder gives 1 Directory.
    dialog.GetInputsWidget()->AddInput(0, QString::fromStdString(root + "/more"));
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "1 Directory Selected for File Classification");
}

TEST(ClsDialog, NothingToClassifyIsRefusedAndTheKeyboardWorks)
{
    Configs c;
    ZRK_ClsCommand command(&c.user);
    // A snapshot for the comparison after the rejection: two refused attempts and Escape must
    // leave the command as it was.
    const std::vector<uint8_t> before = Image(command);
    ZRK_ClsDlg dialog(nullptr, &c.config, &c.user, &c.options, &command, 1);
    dialog.FillDialog(&command);
    // Created before the dialog runs, so that it collects both refusals, the one from the click
    // and the one from the Return key.
    guitest::PromptRecorder prompts;
    int result = guitest::ExecWith(&dialog, [&](QDialog*) {
        dialog.GetMainButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), dialog.GetMainButton())
            << "the main button has the focus when the dialog opens";
        // The focus moves off the main button first; otherwise Return would prove nothing about
        // pressing it from another widget.
        dialog.GetPluginList()->setFocus();
        QTest::keyClick(dialog.GetPluginList(), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "Enter is the main button: refused again";
        // A refusal leaves the dialog open, so Escape is what ends it and lets ExecWith return
        // Rejected.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    const QString text = "Select one or more disks, directories or network shares to classify.";
    EXPECT_EQ(prompts.Texts(), (QStringList{text, text}));
    EXPECT_EQ(prompts.prompts[0].title, "Message");
    EXPECT_EQ(Image(command), before);

    // The same dialog runs again after its rejection, now with an input. Key_Enter is the keypad's
    // key in Qt, while Key_Return above is the main one.
    result = guitest::ExecWith(&dialog, [&](QDialog*) {
        dialog.GetInputsWidget()->AddInput(0, QString::fromStdString(c.dir.Path()));
        dialog.GetPluginList()->setFocus();
        QTest::keyClick(dialog.GetPluginList(), Qt::Key_Enter);
    });
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST(ScreensClsDialog, SaveAndClassifyModes)
{
    Configs c;
    ZRK_ClsCommand* command = c.Command();
    const std::string root = c.dir.Path();
    std::filesystem::create_directories(root + "/Music");
    // The inputs mix a folder that exists, the file system root and a file that this test does not
    // create.
    command->AddInput(0, (root + "/Music").c_str());
    command->AddInput(0, "/");
    command->AddInput(1, (root + "/notes.txt").c_str());
    // The value goes to the constructor as the mode, 1 for Save and 0 for Classify, and also picks
    // the name of the screenshot.
    for (int save : {1, 0}) {
        ZRK_ClsDlg dialog(nullptr, &c.config, &c.user, &c.options, command, save);
        dialog.FillDialog(command);
        guitest::ExecWith(&dialog, [&](QDialog*) {
            guitest::Shoot(&dialog, save ? "cls_dialog_save" : "cls_dialog_classify");
            // Cancel closes the dialog so the loop can go on; UpdateCommand is not called, and the
            // second pass fills from the same command.
            dialog.GetCancelButton()->click();
        });
    }
}
