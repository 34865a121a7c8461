// The properties, information, save, summary, search and rule dialogs over
// real objects: filled, driven as a user would, read back; a screenshot each.
#include "GuiTestKit.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_FileAttributes.h"
#include "ZRK_FileSys.h"
#include "analysis/ZRK_SearchReport.h"
#include "commands/ZRK_SearchCommand.h"
#include "dialogs/ZRK_FilePropDlg.h"
#include "dialogs/ZRK_FindDialog.h"
#include "dialogs/ZRK_InfoDlg.h"
#include "dialogs/ZRK_ReportInfoDlg.h"
#include "dialogs/ZRK_SaveReportBatchDlg.h"
#include "dialogs/ZRK_SaveReportDlg.h"
#include "dialogs/ZRK_SearchResultsDlg.h"
#include "dialogs/ZRK_SearchRulesSetDlg.h"
#include "dialogs/ZRK_SummaryReportDlg.h"
#include "report/ZRK_ClsReport.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleList.h"
#include "rules/ZRK_SearchRuleSet.h"
#include "size/ZRK_SizeReport.h"
#include "volumes/ZRK_VolumeInfo.h"
#include "widgets/WPQ_PathEdit.h"
#include "widgets/WPQ_RuleEditDlg.h"
#include "widgets/ZRK_SearchRules.h"
#include "writers/WPQ_SummarySections.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using guitest::Button;

// VANDRA_HOME must be set; the files these tests create are placed below it.
std::string Home()
{
    return getenv("VANDRA_HOME");
}

// Writes exactly the given number of bytes, replacing older content. The ASSERTs leave this helper
// only, so after a failure the calling test runs on with the failure recorded.
void WriteFile(const std::string& path, size_t bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0640);
    ASSERT_GE(fd, 0);
    std::string data(bytes, 'v');
    ASSERT_EQ(write(fd, data.data(), bytes), ssize_t(bytes));
    close(fd);
}

// Reads the top-level rows in the order shown, so comparing the result checks the sorting along
// with the texts.
QStringList Column(QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

} // namespace

TEST(Screens, PropertiesOfAFileAndAFolder)
{
    const std::string dir = Home() + "/props";
    // The result is not checked, so a folder left by an earlier run is simply used again.
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/sub").c_str(), 0755);
    WriteFile(dir + "/report.pdf", 150000);
    // The mode given to open is reduced by the umask and ignored for an existing file. This sets
    // it exactly, since the test compares the permission text.
    chmod((dir + "/report.pdf").c_str(), 0640);
    ZRK_FilePropDlg file(nullptr);
    ASSERT_TRUE(file.Init((dir + "/report.pdf").c_str(), 0));
    EXPECT_EQ(file.GetValue("Type"), "PDF document");
    // 150000 / 1024 = 146.484, shown with two decimals, followed by the exact byte count.
    EXPECT_EQ(file.GetValue("Size"), "146.48 KB (150,000 bytes)");
    EXPECT_EQ(file.GetValue("Permissions"), "rw-r----- (0640)");
    EXPECT_EQ(file.GetValue("Location").toStdString(), dir);
    EXPECT_FALSE(file.GetValue("Modified").isEmpty());
    guitest::Shoot(&file, "file_properties");
    ZRK_FilePropDlg folder(nullptr);
    ASSERT_TRUE(folder.Init(dir.c_str(), 1));
    EXPECT_EQ(folder.GetValue("Type"), "Folder");
    // The folder holds report.pdf and sub. The size stays empty for a folder, as the next check
    // shows.
    EXPECT_EQ(folder.GetValue("Contains"), "1 file, 1 folder (directly)");
    EXPECT_TRUE(folder.GetValue("Size").isEmpty());
    ZRK_FilePropDlg missing(nullptr);
    EXPECT_EQ(missing.Init((dir + "/gone").c_str(), 0), 0) << "nothing to show";
}

TEST(Screens, DiskAndReportInformation)
{
    ZRK_ConfigObj info("FileSystemInfo");
    ASSERT_TRUE(ZRK_GetFileSystemInfo(Home().c_str(), &info));
    ZRK_InfoDlg disk(nullptr);
    disk.SetStatusString(0, (Home() + " - Disk Properties").c_str());
    ASSERT_TRUE(disk.UpdateInfo(&info));
    // The values depend on the machine, so the test checks that the rows are there and not what
    // they say.
    EXPECT_TRUE(Column(disk.GetList(), 0).contains("File System"));
    EXPECT_TRUE(Column(disk.GetList(), 0).contains("Free Space"));
    guitest::Shoot(&disk, "info_dialog");
    EXPECT_FALSE(disk.UpdateInfo(nullptr));

    ZRK_ConfigObj results("Results");
    results.AddField("TotalFiles", 1234567u, 0);
    // The cast comes before the shift because 5 * 2^30 = 5368709120 does not fit in 32 bits. It is
    // displayed as 5.00 GB.
    results.AddField("ProcessedSpace", uint64_t(5) << 30, 0);
    // In milliseconds: 3723000 is 3600 + 120 + 3 seconds, displayed as 01:02:03.000.
    results.AddField("ProcessTime", uint64_t(3723000), 0);
    results.AddField("FilesPerSec", 41642.76, 0);
    ZRK_ReportInfoDlg report(nullptr, "Report Info", 1);
    ASSERT_TRUE(report.FillDialog(&results));
    // The rows keep the order in which the fields were added, and the field names are split into
    // words.
    EXPECT_EQ(Column(report.GetList(), 0),
              (QStringList{"Total Files", "Processed Space", "Process Time", "Files Per Sec"}));
    EXPECT_EQ(Column(report.GetList(), 1), (QStringList{"1,234,567", "5.00 GB", "01:02:03.000", "41643 Files/Sec"}));
    int result = guitest::ExecWith(&report, [](QDialog* d) {
        guitest::Shoot(d, "report_info_dialog");
        // Copy is looked up by its label and has to be clicked before Close, which ends the
        // dialog.
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (WPQ_Mnemonics::Plain(b->text()) == "Copy") b->click();
        Button(d, QDialogButtonBox::Close)->click();
    });
    // Close carries the reject role in a button box, so Rejected is the normal result here.
    EXPECT_EQ(result, QDialog::Rejected);
    // Rows are copied as label, tab, value and newline, with the values formatted as on screen.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Total Files\t1,234,567\n"));
}

TEST(Screens, SaveReportDialogChoosesFormatFileAndContent)
{
    ZRK_ClsReport report(nullptr, nullptr);
    report.SetReportTitle("Projects");
    ZRK_SaveReportDlg dialog(nullptr, nullptr, nullptr, 203, 1);
    ASSERT_TRUE(dialog.InitDialog(&report));
    EXPECT_EQ(dialog.GetTitleEdit()->text(), "Projects");
    QString proposed = dialog.GetPathEdit()->GetPath();
    char user[4096];
    ASSERT_TRUE(ZRK_GetUserDir(user, sizeof user));
    // The proposal starts with the report title in the user's folder. The space after Projects
    // shows that more text follows the title before the extension.
    EXPECT_TRUE(proposed.startsWith(QString::fromUtf8(user) + "/Projects ")) << proposed.toStdString();
    EXPECT_TRUE(proposed.endsWith(".html")) << proposed.toStdString();
    guitest::PromptRecorder prompts;
    const std::string target = Home() + "/saved";
    // One exec covers a refused OK and an accepted one. The refusal must leave the dialog open, or
    // the later steps would have nothing to act on.
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        auto* format = dialog.GetFormatBox();
        format->setCurrentIndex(format->findText("PDF Summary"));
        EXPECT_TRUE(dialog.GetPathEdit()->GetPath().endsWith(".pdf")) << "the file follows the format";
        format->setCurrentIndex(format->findText("Vandra Report File"));
        EXPECT_FALSE(d->findChild<QCheckBox*>()->isEnabled()) << "a native file is never packed";
        // The format is chosen before the path is set, because a format change rewrites the
        // extension of the file in the path field.
        format->setCurrentIndex(format->findText("Excel Report"));
        dialog.GetPathEdit()->SetPath("/no/such/folder/r.xlsx");
        Button(d, QDialogButtonBox::Ok)->click(); // refused
        dialog.GetPathEdit()->SetPath(QString::fromStdString(target + ".xlsx"));
        // Blanks count as no title: GetReportTitle later succeeds with an empty string.
        dialog.GetTitleEdit()->setText("  ");
        d->findChild<QCheckBox*>()->setChecked(true);
        // Picks the second spin box in child order, which GetFilesPerClass reads back as 25. A
        // spin box added ahead of it would shift the index.
        d->findChildren<QSpinBox*>()[1]->setValue(25);
        guitest::Shoot(d, "save_report_dialog");
        Button(d, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // One text for two clicks on OK: the missing folder was refused, and the corrected path raised
    // no prompt.
    EXPECT_EQ(prompts.Texts(), QStringList{"Enter the name of the report file in an existing folder."});
    uint32_t format = 0;
    char path[4096], title[260];
    ASSERT_TRUE(dialog.GetData(&format, path, sizeof path));
    EXPECT_EQ(format, 15u);
    EXPECT_EQ(path, target + ".xlsx");
    ASSERT_TRUE(dialog.GetReportTitle(title, sizeof title));
    EXPECT_STREQ(title, "") << "an empty title leaves the caller's default";
    EXPECT_EQ(dialog.GetCompress(), 1);
    EXPECT_EQ(dialog.GetFilesPerClass(), 25u);
    EXPECT_EQ(dialog.GetExportScope(), 3u);
    // Eight bytes cannot hold the path, whose last part /saved.xlsx alone has eleven characters.
    // GetData must fail instead of cutting it short.
    char small[8];
    EXPECT_FALSE(dialog.GetData(&format, small, sizeof small)) << "a path that does not fit is refused";

    // A disk-space analysis is written by the report writers only.
    ZRK_SizeReport analysis;
    ZRK_SaveReportDlg size(nullptr, nullptr, nullptr, 202, 0);
    ASSERT_TRUE(size.InitDialog(&analysis));
    // findText gives -1 for an entry that is not in the box.
    EXPECT_EQ(size.GetFormatBox()->findText("Vandra Report File"), -1);
    EXPECT_EQ(size.GetFormatBox()->findText("Report Database (ODBC)"), -1);
    EXPECT_TRUE(size.GetPathEdit()->GetPath().contains("Disk Space Analysis Report"));
}

// Two dialogs in turn: the choices made in the batch export and in the summary are read back after
// OK, and the summary first has to refuse an empty selection.
TEST(Screens, BatchExportAndSummaryOptions)
{
    ZRK_SaveReportBatchDlg batch(nullptr, nullptr, nullptr, "Export Reports", 1);
    int result = guitest::ExecWith(&batch, [&](QDialog* d) {
        batch.GetFormatBox()->setCurrentIndex(batch.GetFormatBox()->findText("CSV Report"));
        batch.GetDetailBox()->setCurrentIndex(1);
        guitest::Shoot(d, "batch_export_dialog");
        Button(d, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The starting values differ from the expected 2 and 1, so the checks prove that GetData wrote
    // both.
    uint32_t format = 0, detail = 9;
    char folder[260];
    ASSERT_TRUE(batch.GetData(&format, &detail, folder, sizeof folder));
    EXPECT_EQ(format, 2u);
    EXPECT_EQ(detail, 1u);
    char user[4096];
    ASSERT_TRUE(ZRK_GetUserDir(user, sizeof user));
    EXPECT_STREQ(folder, user) << "the user's folder is proposed";

    ZRK_SummaryReportDlg summary(nullptr);
    ASSERT_TRUE(summary.UpdateDialog(1));
    guitest::PromptRecorder prompts;
    result = guitest::ExecWith(&summary, [&](QDialog* d) {
        // Clearing first removes whatever was ticked beforehand. The OK below then meets an empty
        // selection, and the flags read back later hold just the two sections ticked here.
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (WPQ_Mnemonics::Plain(b->text()) == "Clear All") b->click();
        Button(d, QDialogButtonBox::Ok)->click(); // no section: refused
        summary.GetSectionBox(ZRK_SUMMARY_EXT_SPACE)->setChecked(true);
        summary.GetSectionBox(ZRK_SUMMARY_MODIFIED_DAYS_FILES)->setChecked(true);
        d->findChild<QSpinBox*>()->setValue(90);
        guitest::Shoot(d, "summary_dialog");
        Button(d, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(prompts.Texts(), QStringList{"Select one or more sections of the summary."});
    uint32_t flags = 0, days = 0;
    ASSERT_TRUE(summary.GetReportData(&flags, &days));
    // Each ticked section contributes its own bit, so two boxes give the OR of two constants.
    EXPECT_EQ(flags, uint32_t(ZRK_SUMMARY_EXT_SPACE | ZRK_SUMMARY_MODIFIED_DAYS_FILES));
    EXPECT_EQ(days, 90u);
}

// Every kind of rule the factory offers, with every operator the editor
// offers for it, is a rule the engine accepts.
TEST(Screens, RuleEditorOffersOnlyWhatTheRulesAccept)
{
    ZRK_SearchRuleFactory factory(nullptr, 1);
    WPQ_RuleEditDlg dialog(nullptr, &factory, nullptr);
    QComboBox* kinds = dialog.GetKindBox();
    // Guards the loops below: with an empty kind box they would check nothing and still pass.
    ASSERT_GT(kinds->count(), 20);
    int checked = 0;
    for (int k = 0; k < kinds->count(); ++k) {
        kinds->setCurrentIndex(k);
        const uint32_t kind = kinds->itemData(k).toUInt();
        // The operators are counted again after each change of kind, since the box offers those
        // that belong to the selected kind.
        for (int o = 0; o < dialog.GetOperatorBox()->count(); ++o) {
            dialog.GetOperatorBox()->setCurrentIndex(o);
            // A value each kind reads, for one and for both ends of a range.
            const char* value = "report";
            const char* value2 = "zz";
            switch (kind) {
            case ZRK_RULE_ACCESS_DATE:
            case ZRK_RULE_CREATION_DATE:
            case ZRK_RULE_MODIFICATION_DATE:
                value = "2024/01/00";
                value2 = "2024/12/31";
                break;
            case ZRK_RULE_ACCESS_HOUR:
            case ZRK_RULE_CREATION_HOUR:
            case ZRK_RULE_MODIFICATION_HOUR:
                value = "08:00:00";
                // Written without seconds, unlike the first value, so both forms are tried where
                // an operator reads a range.
                value2 = "17:30";
                break;
            case ZRK_RULE_BINARY: value = "4D 5A"; break;
            case ZRK_RULE_EXTENSION: value = "jpg, png"; break;
            case ZRK_RULE_EXIF_TAG: value2 = "Model"; break;
            case ZRK_RULE_CATEGORY: value2 = "Default"; break;
            default: break;
            }
            // All fields are filled whatever the kind, so a rule finds its value in whichever
            // field it reads.
            dialog.GetValueEdit()->setText(value);
            dialog.GetValue2Edit()->setText(value2);
            dialog.GetNumberEdit()->setText("10");
            dialog.GetNumber2Edit()->setText("20");
            // The attribute box does not exist for all kinds; a null pointer means there is
            // nothing to tick.
            if (QCheckBox* hidden = dialog.GetAttributeBox(ZRK_ATTR_HIDDEN)) hidden->setChecked(true);
            QString why;
            // EXPECT and not ASSERT, so one refused pair does not hide the others. The message
            // names the kind, the operator and the reason given.
            EXPECT_TRUE(dialog.UpdateRule(&why))
                << kinds->itemText(k).toStdString() << " / " << dialog.GetOperatorBox()->itemText(o).toStdString()
                << ": " << why.toStdString();
            ++checked;
        }
    }
    // The total would drop if the operator boxes came up nearly empty, which the loop alone would
    // not notice.
    EXPECT_GT(checked, 150);
    // What the rule refuses, the dialog refuses with the rule's reason.
    kinds->setCurrentIndex(kinds->findData(uint32_t(ZRK_RULE_MODIFICATION_DATE)));
    dialog.GetOperatorBox()->setCurrentIndex(0);
    dialog.GetValueEdit()->setText("yesterday");
    QString why;
    EXPECT_FALSE(dialog.UpdateRule(&why));
    EXPECT_FALSE(why.isEmpty());
    kinds->setCurrentIndex(kinds->findData(uint32_t(ZRK_RULE_SIZE)));
    guitest::Shoot(&dialog, "rule_edit_dialog");
}

// The editor works on its own copy of the caller's list. UpdateSearchOperation writes that copy
// back, and UpdateWidget throws it away and loads the caller's list again.
TEST(Screens, RuleEditorEditsACopyUntilItIsWrittenBack)
{
    ZRK_SearchRuleList rules;
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(rules.AddRule(nullptr, ZRK_RULE_EXTENSION, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetValue("pdf");
    ZRK_SearchRules editor(nullptr, nullptr, nullptr, nullptr, &rules, "Classify Files Matching Criteria", 1, 0);
    editor.resize(560, 320);
    ZRK_SearchRuleFactory factory(nullptr, 1);
    editor.GetTree()->setCurrentItem(editor.GetTree()->topLevelItem(0));
    // A null rule asks for a new, empty group. It becomes the selected item, so the size rule
    // added next lands inside it and not beside it.
    ASSERT_TRUE(editor.AddToSelectedGroup(nullptr)) << "a group";
    ZRK_SearchRule* size = nullptr;
    ASSERT_TRUE(ZRK_SearchRuleFactory::CreateRule(ZRK_RULE_SIZE, &size));
    size->SetOperator(ZRK_RULE_OP_GT);
    size->SetNumber1(10);
    size->SetUnits(ZRK_RULE_UNIT_MB);
    ASSERT_TRUE(editor.AddToSelectedGroup(size)) << "into the new group, which is selected";
    QComboBox* logic = editor.findChild<QComboBox*>();
    // Child 0 is the extension rule and child 1 the new group. The group has to be selected before
    // the logic box changes, because the box acts on the selection.
    editor.GetTree()->setCurrentItem(editor.GetTree()->topLevelItem(0)->child(1));
    logic->setCurrentIndex(logic->findData(0u));
    guitest::Shoot(&editor, "rule_editor");
    EXPECT_EQ(rules.GetRuleCount(), 1u) << "nothing reaches the caller's list before it is written";
    ASSERT_TRUE(editor.UpdateSearchOperation());
    ASSERT_EQ(rules.GetRuleCount(), 2u);
    // The group was added after the extension rule, so it is at the tail.
    ZRK_SearchRule* group = rules.GetRuleList()->GetTail()->GetValue();
    ASSERT_EQ(group->GetRuleType(), uint32_t(ZRK_RULE_NESTED));
    // The cast is valid because the ASSERT above has established that the rule is a nested list.
    auto* nested = static_cast<ZRK_SearchRuleList*>(group);
    EXPECT_EQ(nested->GetRuleLogic(), 0u) << "the group matches any of its rules";
    ASSERT_EQ(nested->GetRuleCount(), 1u);
    char text[260];
    nested->GetRuleList()->GetHead()->GetValue()->BuildDescription(text, sizeof text);
    // The text is put together from the kind, the operator, the number 10 and the unit MB set
    // above.
    EXPECT_STREQ(text, "File Size Greater Than 10 MB");
    editor.GetTree()->setCurrentItem(editor.GetTree()->topLevelItem(0)->child(0));
    // Removes the extension rule from the working copy. The caller's list still holds two rules,
    // so the reload brings the count back to 2.
    editor.DeleteRule();
    editor.UpdateWidget();
    EXPECT_EQ(editor.GetWorkingList()->GetRuleCount(), 2u) << "UpdateWidget drops what was not written";
}

// The same dialog is run twice, first without a rule and then with one. The command changes when
// GetSearchData is called after exec.
TEST(Screens, FindDialogWritesTheRulesIntoTheCommand)
{
    ZRK_SearchCommand command;
    command.SetMaxSearchResult(500);
    ZRK_FindDialog dialog(nullptr, nullptr, nullptr, nullptr, &command, "Search Files");
    ASSERT_TRUE(dialog.FillDialog());
    EXPECT_EQ(dialog.GetMaxResultsBox()->value(), 500);
    // Stays active for both runs, so the empty list expected at the end also shows that a search
    // without rules raised no question.
    guitest::PromptRecorder prompts;
    // No rule: the tree says every file matches, and the search is made.
    EXPECT_TRUE(dialog.GetRulesEditor()->GetTree()->topLevelItem(0)->text(0).endsWith("(no rule: every file)"));
    EXPECT_EQ(guitest::ExecWith(&dialog, [&](QDialog* d) { Button(d, QDialogButtonBox::Ok)->click(); }),
              QDialog::Accepted);
    ASSERT_TRUE(dialog.GetSearchData());
    EXPECT_EQ(command.GetSearchRules()->GetRuleCount(), 0u);
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        ZRK_SearchRule* name = nullptr;
        ASSERT_TRUE(ZRK_SearchRuleFactory::CreateRule(ZRK_RULE_FILE_NAME, &name));
        name->SetOperator(ZRK_RULE_OP_WILDCARD);
        name->SetValue("*.log");
        dialog.GetRulesEditor()->AddToSelectedGroup(name);
        // Read back below through GetShowUserNames on the command.
        dialog.GetOwnersBox()->setChecked(true);
        guitest::Shoot(d, "find_dialog");
        Button(d, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(prompts.Texts().isEmpty());
    ASSERT_TRUE(dialog.GetSearchData());
    EXPECT_EQ(command.GetSearchRules()->GetRuleCount(), 1u);
    EXPECT_TRUE(command.GetShowUserNames());
}

// The dialog edits a working copy of the set: one list is added, one renamed and one deleted, and
// UpdateSet then carries the result to the caller.
TEST(Screens, CustomFiltersAreAddedRenamedEditedAndDeleted)
{
    ZRK_SearchRuleSet set;
    ZRK_SearchRuleList images, old;
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(images.AddRule(nullptr, ZRK_RULE_EXTENSION, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetValue("jpg png");
    // The pointer is reused, so from here on it refers to the age rule of the second list: older
    // than 3 years.
    ASSERT_TRUE(old.AddRule(nullptr, ZRK_RULE_MODIFICATION_AGE, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetOperator(ZRK_RULE_OP_GT);
    rule->SetNumber1(3);
    rule->SetUnits(ZRK_RULE_UNIT_YEARS);
    ASSERT_TRUE(set.AddRuleList("Images", &images));
    ASSERT_TRUE(set.AddRuleList("Old Files", &old));
    ZRK_SearchRulesSetDlg dialog(nullptr, nullptr, nullptr, nullptr, "Custom File Filters", "Custom Filter");
    ASSERT_TRUE(dialog.FillDialog(&set));
    EXPECT_EQ(dialog.GetNames()->count(), 2);
    guitest::PromptRecorder prompts;
    ASSERT_TRUE(dialog.AddList("Large Files"));
    // The refusal must also leave Large Files as the list shown, because the size rule below goes
    // into the current list.
    EXPECT_FALSE(dialog.AddList("Images")) << "a name is given once";
    ZRK_SearchRule* size = nullptr;
    ASSERT_TRUE(ZRK_SearchRuleFactory::CreateRule(ZRK_RULE_SIZE, &size));
    size->SetOperator(ZRK_RULE_OP_GE);
    size->SetNumber1(1);
    size->SetUnits(ZRK_RULE_UNIT_GB);
    ASSERT_TRUE(dialog.GetRulesEditor()->AddToSelectedGroup(size));
    // Row 0 is Images. Leaving Large Files must keep the rule just added to it, which the count of
    // 1 confirms at the end.
    dialog.GetNames()->setCurrentRow(0);
    ASSERT_TRUE(dialog.RenameList("Pictures"));
    // The names stay in the order they were added, so row 1 is Old Files and the new list comes
    // after it.
    dialog.GetNames()->setCurrentRow(1);
    ASSERT_TRUE(dialog.DeleteList()) << "Old Files";
    guitest::Shoot(&dialog, "custom_filters_dialog");
    // The count is 2 before and after the update, first Images and Old Files, then Pictures and
    // Large Files. The checks by name below are what prove the change.
    EXPECT_EQ(set.Count(), 2u) << "the caller's set waits for UpdateSet";
    ASSERT_TRUE(dialog.UpdateSet(&set));
    ASSERT_EQ(set.Count(), 2u);
    EXPECT_STREQ(set.GetHead()->GetName(), "Pictures");
    ZRK_SearchRuleList* large = nullptr;
    ASSERT_TRUE(set.GetRuleList("Large Files", &large));
    EXPECT_EQ(large->GetRuleCount(), 1u) << "the rule added while the list was shown";
    EXPECT_FALSE(set.IsRuleListExists("Old Files"));
}

TEST(Screens, SearchResultsShowFilesAndTheirCategories)
{
    ZRK_SearchReport report;
    const char* names[] = {"build.log", "notes.txt", "photo.jpg", "debug.log"};
    const uint64_t sizes[] = {5000, 100, 2000000, 70000};
    for (int i = 0; i < 4; ++i) {
        // The braces zero the fields that are not set below.
        tagWPQ_FILE_EX entry{};
        entry.fileName = names[i];
        entry.size = sizes[i];
        // All four files share one time, so the order of the results has to come from their sizes.
        entry.fileDate.modificationTime = 133500000000000000ull;
        uint32_t err = 0;
        // The first two files go to projects and the last two to media, so the two logs lie in
        // different folders.
        ASSERT_TRUE(report.AddResultFile(i < 2 ? "/srv/projects" : "/srv/media", entry, "", 0, &err));
    }
    ZRK_SearchResultsDlg dialog(nullptr, nullptr, nullptr, nullptr, &report, nullptr);
    ASSERT_TRUE(dialog.UpdateDialog());
    // By size: 2000000, 70000, 5000 and 100 bytes, which is not the order in which they were
    // added.
    EXPECT_EQ(Column(dialog.GetResults(), 0), (QStringList{"photo.jpg", "debug.log", "build.log", "notes.txt"}))
        << "largest first";
    EXPECT_EQ(Column(dialog.GetCategories(), 0), (QStringList{"JPG", "LOG", "TXT"}));
    // LOG counts 2 because build.log and debug.log are grouped by extension across their folders.
    EXPECT_EQ(Column(dialog.GetCategories(), 1), (QStringList{"1", "2", "1"}));
    dialog.GetModeBox()->setCurrentIndex(dialog.GetModeBox()->findText("File Size"));
    // Four files give three rows, so two of them share a size class.
    EXPECT_EQ(dialog.GetCategories()->topLevelItemCount(), 3) << "tiny, small and medium-sized files";
    // Row 1 is debug.log, the second largest. Its path is joined from folder and name, and its
    // copied text holds name, folder and the plain byte count, separated by tabs.
    dialog.GetResults()->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(dialog.GetSelectedPaths(), QStringList{"/srv/media/debug.log"});
    EXPECT_TRUE(dialog.GetSelectedText().startsWith("debug.log\t/srv/media\t70000\t"));
    guitest::Shoot(&dialog, "search_results_dialog");
    ZRK_SearchReport empty;
    ZRK_SearchResultsDlg none(nullptr, nullptr, nullptr, nullptr, &empty, nullptr);
    // A report without files makes UpdateDialog return 0, which tells the caller not to show the
    // dialog.
    EXPECT_EQ(none.UpdateDialog(), 0) << "nothing to show";
}
