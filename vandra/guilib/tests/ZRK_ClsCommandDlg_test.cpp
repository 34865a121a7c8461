// The options of a real command edited through the classification dialog
// and its five pages as a user would: every field reaches the command only
// on OK and survives the user configuration and the XML form; Cancel leaves
// the command byte for byte as it was; every refusal reaches the prompter
// and changes nothing.
#include "VdrgTestKit.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_EmailOptionsDlg.h"
#include "engine/WPQ_Product.h"
#include "options/ZRK_ClsCommandTabA.h"
#include "options/ZRK_ClsCommandTabE.h"
#include "options/ZRK_ClsCommandTabO.h"
#include "options/ZRK_ClsCommandTabP.h"
#include "options/ZRK_ClsCommandTabR.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "widgets/ZRK_InputsWidget.h"
#include "widgets/ZRK_SearchRules.h"
#include "xml/ZRK_XmlElement.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <pugixml.hpp>

#include <string>

using namespace vdrgtest;

namespace
{

// One field of the pages: how a user sets it, and what the command holds
// after OK.
struct FieldCase {
    const char* field;
    // The two halves run at different times: type acts on the open options dialog, check looks at
    // the command after both dialogs were accepted and the command updated. The Cancel test uses
    // type alone.
    std::function<void(ZRK_ClsCommandDlg*)> type;
    std::function<void(ZRK_ClsCommand&)> check;
};

// Selects an entry by its exact text, so the tests do not depend on the order of the list. A
// missing text gives index -1 and fails, but the assertion leaves just this function: the caller
// goes on with the old choice.
void Choose(QComboBox* list, const QString& text)
{
    int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
}

// Finds a top-level row by the text in column 1, since column 0 holds the check box or the icon.
// Callers use the result at once, so the text has to be that of an existing row.
QTreeWidgetItem* RowOf(QTreeWidget* rows, const QString& text)
{
    for (int i = 0; i < rows->topLevelItemCount(); ++i)
        if (rows->topLevelItem(i)->text(1) == text) return rows->topLevelItem(i);
    ADD_FAILURE() << "no row " << text.toStdString();
    return nullptr;
}

// Double-clicks the text of a row as a user does (it becomes current and
// selected first).
void DoubleClick(QTreeWidget* rows, QTreeWidgetItem* row)
{
    // A point in viewport coordinates, 20 pixels into column 1 and halfway down the row, so the
    // click lands on the text and not on the check box of column 0. The row must be laid out and
    // visible, which is why the tests show the page before they double-click.
    QPoint at(rows->columnViewportPosition(1) + 20, rows->visualItemRect(row).center().y());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Holds a two-byte and a three-byte UTF-8 character, so a title cut or converted wrongly on its
// way is noticed. The literal is split after \xbc because the "be" that follows are hex digits too
// and would be read as part of the escape.
const QString kTitle = QString::fromUtf8("Quartals\xc3\xbc"
                                         "bersicht \xe2\x82\xac");

// Every field of the five pages, typed or chosen as a user would.
std::vector<FieldCase> FieldCases()
{
    // The table is built anew at each call, once to type and once to check, so an entry must not
    // keep state between its two halves. Check boxes are clicked, not set, so an entry relies on
    // the state the filled dialog starts from.
    return {
        {"report title",
         [](ZRK_ClsCommandDlg* d) { Retype(PageOf<ZRK_ClsCommandTabO>(d, "General")->GetTitleField(), kTitle); },
         [](ZRK_ClsCommand& c) { EXPECT_EQ(QString::fromUtf8(c.GetReportTitle()), kTitle); }},
        {"levels",
         [](ZRK_ClsCommandDlg* d) { Retype(PageOf<ZRK_ClsCommandTabO>(d, "General")->GetLevelsField(), "12"); },
         [](ZRK_ClsCommand& c) { EXPECT_EQ(c.GetReportLevels(), 12u); }},
        {"items per level",
         [](ZRK_ClsCommandDlg* d) { Retype(PageOf<ZRK_ClsCommandTabO>(d, "General")->GetItemsField(), "0"); },
         [](ZRK_ClsCommand& c) { EXPECT_EQ(c.GetFilesPerClass(), 0u); }},
        {"sort mode",
         [](ZRK_ClsCommandDlg* d) {
             Choose(PageOf<ZRK_ClsCommandTabO>(d, "General")->GetSortList(), "File Count Ascending");
         },
         [](ZRK_ClsCommand& c) { EXPECT_EQ(c.GetSortingMode(), 3u); }},
        {"disk space counting",
         [](ZRK_ClsCommandDlg* d) {
             Choose(PageOf<ZRK_ClsCommandTabO>(d, "General")->GetSpaceList(), "Actual Size on Disk");
         },
         [](ZRK_ClsCommand& c) { EXPECT_EQ(c.GetDscMode(), 1u); }},
        {"user names", [](ZRK_ClsCommandDlg* d) { PageOf<ZRK_ClsCommandTabO>(d, "General")->GetUsersBox()->click(); },
         [](ZRK_ClsCommand& c) { EXPECT_EQ(c.GetShowUsers(), 0); }},
        {"performance mode",
         [](ZRK_ClsCommandDlg* d) {
             Choose(PageOf<ZRK_ClsCommandTabP>(d, "Advanced")->GetPerformanceList(), "Low Speed");
         },
         [](ZRK_ClsCommand& c) {
             // One choice in the list sets three values of the command: the mode and the two
             // delays that go with it.
             EXPECT_EQ(c.GetPerfMode(), 2u);
             EXPECT_EQ(c.GetFileDelay(), 50u);
             EXPECT_EQ(c.GetBlockDelay(), 20u);
         }},
        {"processing threads",
         [](ZRK_ClsCommandDlg* d) { Retype(PageOf<ZRK_ClsCommandTabP>(d, "Advanced")->GetThreadsField(), "4"); },
         [](ZRK_ClsCommand& c) { EXPECT_EQ(c.GetStreamCount(), 4u); }},
        {"scanning threads",
         [](ZRK_ClsCommandDlg* d) { Retype(PageOf<ZRK_ClsCommandTabP>(d, "Advanced")->GetScanThreadsField(), "3"); },
         [](ZRK_ClsCommand& c) { EXPECT_EQ(c.GetDirScanThreads(), 3u); }},
        {"scanning mode",
         [](ZRK_ClsCommandDlg* d) {
             Choose(PageOf<ZRK_ClsCommandTabP>(d, "Advanced")->GetScanModeList(), "High Performance");
         },
         [](ZRK_ClsCommand& c) { EXPECT_EQ(c.GetDirScanMode(), 1u); }},
        {"saved report",
         [](ZRK_ClsCommandDlg* d) {
             auto* p = PageOf<ZRK_ClsCommandTabP>(d, "Advanced");
             // The box comes first, because the format list and the destination field are disabled
             // while it is off.
             p->GetSaveBox()->click();
             Choose(p->GetSaveFormatList(), "PDF Report");
             Retype(p->GetDestinationField(), "/srv/reports/q1");
         },
         [](ZRK_ClsCommand& c) {
             EXPECT_EQ(c.GetSaveReport(), 1);
             EXPECT_EQ(c.GetSaveReportFormat(), 6u);
             EXPECT_STREQ(c.GetSaveReportFile(), "/srv/reports/q1");
         }},
        {"mailed report",
         [](ZRK_ClsCommandDlg* d) {
             auto* p = PageOf<ZRK_ClsCommandTabP>(d, "Advanced");
             p->GetSendBox()->click();
             Choose(p->GetSendFormatList(), "Excel Summary");
             Retype(p->GetAddressField(), "ops@example.org");
             // The handler is registered before the button is clicked, because the click opens the
             // mail dialog and something must already be waiting to fill it and press its OK.
             guitest::WhenOpened([](QWidget* top) {
                 auto* mail = qobject_cast<ZRK_EmailOptionsDlg*>(top);
                 ASSERT_NE(mail, nullptr);
                 Retype(mail->GetSubjectEdit(), "Weekly files");
                 guitest::Ok(mail)->click();
             });
             p->GetSendOptionsButton()->click();
         },
         [](ZRK_ClsCommand& c) {
             EXPECT_EQ(c.GetSendReport(), 1);
             // The command stores the format's own number and not its row: the list of mailed
             // formats has 12 entries, so 16 could not be an index into it.
             EXPECT_EQ(c.GetSendReportFormat(), 16u);
             EXPECT_STREQ(c.GetSendReportAddress(), "ops@example.org");
             EXPECT_STREQ(c.GetSendReportOptions()->GetSubject(), "Weekly files");
         }},
        {"rules",
         [](ZRK_ClsCommandDlg* d) {
             ZRK_SearchRule* rule = nullptr;
             // The rule is made by the factory and handed straight to the editor, so this entry
             // covers the way from the editor to the command and not the dialog in which a rule is
             // typed.
             ASSERT_TRUE(ZRK_SearchRuleFactory::CreateRule(ZRK_RULE_EXTENSION, &rule));
             rule->SetValue("pdf");
             PageOf<ZRK_ClsCommandTabR>(d, "Rules")->GetRuleEditor()->AddToSelectedGroup(rule);
         },
         [](ZRK_ClsCommand& c) {
             ASSERT_EQ(c.GetSearchRules()->GetRuleCount(), 1u);
             char text[260];
             c.GetSearchRules()->GetRuleList()->GetHead()->GetValue()->BuildDescription(text, sizeof text);
             // Looks for the value inside the description, so the wording around it can change
             // without breaking the test.
             EXPECT_NE(std::string(text).find("pdf"), std::string::npos) << text;
         }},
        {"excluded folders",
         [](ZRK_ClsCommandDlg* d) {
             auto* p = PageOf<ZRK_ClsCommandTabE>(d, "Exclude");
             // The answer to the folder prompt is set before each click, as the click is what asks
             // for it.
             AnswerFolderEntry("/srv/tmp");
             p->GetAddButton()->click();
             AnswerFolderEntry("$RECYCLE.BIN");
             p->GetAddButton()->click();
         },
         [](ZRK_ClsCommand& c) {
             ZRK_Field* first = c.GetExcludeDirs()->GetFieldList()->GetHead();
             ASSERT_NE(first, nullptr);
             EXPECT_STREQ(first->GetName(), "/srv/tmp");
             ASSERT_NE(first->GetNext(), nullptr);
             EXPECT_STREQ(first->GetNext()->GetName(), "$RECYCLE.BIN");
             // Exactly two folders may arrive, in the order they were added.
             EXPECT_EQ(first->GetNext()->GetNext(), nullptr);
         }},
        {"file action",
         [](ZRK_ClsCommandDlg* d) {
             // The page has to be the visible one, because the double-click below goes to a
             // position on the screen and not to an item.
             ShowPage(d, "Actions");
             auto* p = PageOf<ZRK_ClsCommandTabA>(d, "Actions");
             Choose(p->GetModeList(), "Compress and Copy File Hierarchy To");
             Retype(p->GetValueField(), "/srv/archive");
             // Covers both ways to change a flag: the double-click on the text turns the verify
             // row on, the check state turns the timestamps off.
             DoubleClick(p->GetFlagList(), RowOf(p->GetFlagList(), "Verify After Copy"));
             RowOf(p->GetFlagList(), "Copy File Timestamps")->setCheckState(0, Qt::Unchecked);
         },
         [](ZRK_ClsCommand& c) {
             EXPECT_EQ(c.GetProcessMode(), uint32_t(ZRK_PROCESS_ZIP_COPY));
             EXPECT_STREQ(c.GetActionValue(), "/srv/archive");
             // Two of these flags were not touched by the step: the permission bits must be on
             // when the page opens, and ZRK_COPY_COMPRESSED comes from the chosen action, as no
             // row is checked for it.
             EXPECT_EQ(c.GetCopyMetaData(), uint32_t(ZRK_COPY_ATTRIBUTES | ZRK_COPY_VERIFY | ZRK_COPY_COMPRESSED));
         }},
    };
}

// Runs the classification dialog on the command; action drives it.
int RunClsDlg(Configs& c, ZRK_ClsCommand* command, const std::function<void(ZRK_ClsDlg*)>& action)
{
    // The dialog works on a copy of the command, which GetEditedCommand returns. It is filled
    // before it is run, and the command itself is not written while the dialog is open.
    ZRK_ClsDlg dialog(nullptr, &c.config, &c.user, &c.options, command, 1);
    EXPECT_EQ(dialog.FillDialog(command), 1);
    int result = guitest::ExecWith(&dialog, [&](QDialog*) { action(&dialog); });
    // The copy is written back on acceptance alone. The Cancel tests rely on this, so an
    // unconditional update here would make them compare edited commands.
    if (result == QDialog::Accepted) {
        EXPECT_EQ(dialog.UpdateCommand(command), 1);
    }
    return result;
}

// Types every field of the table into the pages of an open options dialog.
void TypeEveryField(ZRK_ClsCommandDlg* options)
{
    // Meant to run once per filled dialog: several entries click a check box, and a second pass
    // would switch those boxes back.
    for (const FieldCase& f : FieldCases()) {
        SCOPED_TRACE(f.field);
        f.type(options);
    }
}

// The command, saved with the user configuration and read again, and
// exported as XML and imported (as a file and through element records), is
// the command it was.
void ExpectSurvivesEveryForm(Configs& c, ZRK_ClsCommand* command)
{
    // The reference for the three comparisons below, taken before the first save so that a change
    // made by saving or exporting would show as well.
    const std::vector<uint8_t> edited = Image(*command);
    ASSERT_TRUE(c.user.SaveConfig());
    // A second configuration object reads the saved file, so the comparison sees what was stored
    // and not what the first object still has in memory.
    ZRK_ClsConfigUser again(&c.config, &c.options);
    ASSERT_TRUE(again.Init(&c.config, "") && again.LoadConfig(&c.config));
    ZRK_ClsCommand* reread = nullptr;
    ASSERT_TRUE(again.GetCommand(command->GetName(), &reread));
    EXPECT_EQ(Image(*reread), edited) << "user configuration";

    const std::string file = c.dir / "command.xml";
    ZRK_ClsCommand imported(&c.user);
    ASSERT_TRUE(command->ExportXml(&c.config, file.c_str()) && imported.ImportXml(&c.config, file.c_str()));
    // The imported command is an object of its own, so it is given the original's id before the
    // images are compared. The same is done for the element records below.
    imported.SetId(command->GetId());
    EXPECT_EQ(Image(imported), edited) << "XML file";
    // The longer way round: command to XML, XML to element records, records back to XML, and from
    // there to a new command. Whatever the records fail to keep is missing in the last image.
    pugi::xml_document written, rewritten;
    ASSERT_TRUE(command->ExportXml(written));
    ZRK_XmlElement element;
    ASSERT_EQ(element.ImportXml(written.first_child()), 1);
    ASSERT_EQ(element.ExportXml(rewritten), 1);
    ZRK_ClsCommand fromElements(&c.user);
    ASSERT_TRUE(fromElements.ImportXml(rewritten.first_child()));
    fromElements.SetId(command->GetId());
    EXPECT_EQ(Image(fromElements), edited) << "XML element records";
}

} // namespace

TEST(ClsOptions, EveryFieldTypedReachesTheCommandAndSurvivesTheConfigurationAndXml)
{
    Configs c;
    ZRK_ClsCommand* command = c.Command();
    ASSERT_NE(command, nullptr);
    // The input lies under the test's own folder, so its path differs from one run to the next and
    // cannot match a stored value by chance.
    const std::string tree = std::string(c.dir.Path()) + "/inputs";
    // Two dialogs are nested here. OK in the options dialog hands the fields to the copy held by
    // the classification dialog, and the main button then accepts that one, which lets RunClsDlg
    // update the command.
    int result = RunClsDlg(c, command, [&](ZRK_ClsDlg* d) {
        WithOptions(d, [](ZRK_ClsCommandDlg* o) {
            TypeEveryField(o);
            o->GetOkButton()->click();
        });
        d->GetInputsWidget()->AddInput(0, QString::fromStdString(tree));
        // Picks the last plug-in, to be compared with the tail of the configuration's list below.
        // This holds as long as the dialog lists the plug-ins in the configuration's order.
        d->GetPluginList()->setCurrentIndex(d->GetPluginList()->count() - 1);
        d->GetMainButton()->click();
    });
    ASSERT_EQ(result, QDialog::Accepted);
    // Checked after both dialogs have closed, so a field that reached just the dialog's copy fails
    // here.
    for (const FieldCase& f : FieldCases()) {
        SCOPED_TRACE(f.field);
        f.check(*command);
    }
    ASSERT_NE(command->GetInputs()->GetHead(), nullptr);
    EXPECT_EQ(std::string(command->GetInputs()->GetHead()->GetName()), tree);
    // Fatal, because the next line dereferences the tail of this list.
    ASSERT_GT(c.user.GetPluginList()->Count(), 0u);
    EXPECT_STREQ(command->GetPluginName(), c.user.GetPluginList()->GetTail()->GetValue()->GetModuleName());

    // Run last, when the fields of the table carry typed values, so a form that drops one of them
    // gives a different image.
    ExpectSurvivesEveryForm(c, command);
}

// Every action kind with its copy flags through the page, the user
// configuration and the XML form.
TEST(ClsOptions, ActionKindsAndCopyFlagsSurviveEveryForm)
{
    // One action with the flag rows to check. The expected value is the whole copy flag word of
    // the command, so it includes what the action adds by itself: "Compress and Copy" with no row
    // checked still gives ZRK_COPY_COMPRESSED.
    struct KindCase {
        const char* mode;
        uint32_t kind;
        std::vector<const char*> flags; // rows checked
        uint32_t expected;
    };
    // The copy case checks six rows, and 0xAF has as many bits set (0x80, 0x20, 0x8, 0x4, 0x2,
    // 0x1). "Copy Extended Attributes" is kept as ZRK_COPY_SACL, as the compressed move shows.
    const std::vector<KindCase> cases = {
        {"Display File Classification Results", ZRK_PROCESS_CLASSIFY, {}, 0},
        {"Classify and Build Links Hierarchy In", ZRK_PROCESS_LINK, {"Copy Permission Bits"}, ZRK_COPY_ATTRIBUTES},
        {"Classify and Copy File Hierarchy To",
         ZRK_PROCESS_COPY,
         {"Copy Permission Bits", "Copy File Timestamps", "Copy Owner and Group", "Copy POSIX Access Control Lists",
          "Copy Extended Attributes", "Verify After Copy"},
         0xAF},
        {"Classify and Move File Hierarchy To", ZRK_PROCESS_MOVE, {"Copy File Timestamps"}, ZRK_COPY_TIMESTAMPS},
        {"Move Files To and Link Originals", ZRK_PROCESS_MOVE_AND_LINK, {"Verify After Copy"}, ZRK_COPY_VERIFY},
        {"Compress and Copy File Hierarchy To", ZRK_PROCESS_ZIP_COPY, {}, ZRK_COPY_COMPRESSED},
        {"Compress and Move File Hierarchy To",
         ZRK_PROCESS_ZIP_MOVE,
         {"Copy Extended Attributes"},
         ZRK_COPY_SACL | ZRK_COPY_COMPRESSED},
        {"Execute Custom Command", ZRK_PROCESS_EXECUTE, {}, 0},
    };
    Configs c;
    // The cases share one command, so each starts from what the case before it stored.
    ZRK_ClsCommand* command = c.Command();
    for (const KindCase& k : cases) {
        SCOPED_TRACE(k.mode);
        RunClsDlg(c, command, [&](ZRK_ClsDlg* d) {
            WithOptions(d, [&](ZRK_ClsCommandDlg* o) {
                auto* p = PageOf<ZRK_ClsCommandTabA>(o, "Actions");
                Choose(p->GetModeList(), k.mode);
                // The other actions take a folder here, the custom command a program. OK refuses
                // an empty value for the kinds that need one.
                Retype(p->GetValueField(), k.kind == ZRK_PROCESS_EXECUTE ? "/usr/bin/touch" : "/srv/out");
                // Clears the rows left over from the previous case. Without this, the flags of the
                // copy case would still be set in the move case after it.
                for (int i = 0; i < p->GetFlagList()->topLevelItemCount(); ++i)
                    p->GetFlagList()->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
                // Works on the items directly, so it also reaches rows while the list is disabled.
                // That is the case for links, where the checked permission bits are still expected
                // in the command.
                for (const char* flag : k.flags)
                    RowOf(p->GetFlagList(), flag)->setCheckState(0, Qt::Checked);
                o->GetOkButton()->click();
            });
            d->GetInputsWidget()->AddInput(0, "/srv/in");
            d->GetMainButton()->click();
        });
        EXPECT_EQ(command->GetProcessMode(), k.kind);
        EXPECT_EQ(command->GetCopyMetaData(), k.expected);
        // Called inside the loop, so that each action kind passes through the user configuration
        // and both XML ways.
        ExpectSurvivesEveryForm(c, command);
    }
}

TEST(ClsOptions, CancelLeavesTheCommandByteForByteAsItWas)
{
    Configs c;
    ZRK_ClsCommand* command = c.Command();
    ZRK_SearchRule* rule = nullptr;
    // The command gets a rule, an excluded folder and an input first, so that a cancelled edit has
    // something to lose and not just defaults to return to.
    ASSERT_TRUE(command->GetSearchRules()->AddRule(nullptr, ZRK_RULE_EXTENSION, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetValue("txt");
    command->AddExcludeDir("/srv/cache");
    command->AddInput(0, "/srv/in");
    // Taken after the setup above. The comparisons with the command below go back to this image.
    const std::vector<uint8_t> before = Image(*command);

    // Every page changed, then the options dialog cancelled (and once
    // escaped): nothing reaches even the dialog's own copy.
    for (bool escape : {false, true}) {
        int result = RunClsDlg(c, command, [&](ZRK_ClsDlg* d) {
            // The dialog's own copy is compared as well, since the options dialog could spoil it
            // without the command showing it until later.
            const std::vector<uint8_t> copy = Image(*d->GetEditedCommand());
            WithOptions(d, [&](ZRK_ClsCommandDlg* o) {
                TypeEveryField(o);
                auto* rules = PageOf<ZRK_ClsCommandTabR>(o, "Rules")->GetRuleEditor();
                // TypeEveryField just adds a rule. Deleting one too, the first below the top
                // group, shows that Cancel also undoes a removal. The row has to be current, as
                // DeleteRule takes no argument.
                rules->GetTree()->setCurrentItem(rules->GetTree()->topLevelItem(0)->child(0));
                rules->DeleteRule();
                if (escape)
                    QTest::keyClick(o, Qt::Key_Escape);
                else
                    o->GetCancelButton()->click();
            });
            EXPECT_EQ(Image(*d->GetEditedCommand()), copy);
            // The classification dialog is accepted although the options were cancelled, so the
            // copy really is written back and has to equal what was there before.
            d->GetMainButton()->click();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(Image(*command), before);
    }

    // The options accepted, then the classification dialog cancelled.
    int result = RunClsDlg(c, command, [&](ZRK_ClsDlg* d) {
        WithOptions(d, [](ZRK_ClsCommandDlg* o) {
            TypeEveryField(o);
            o->GetOkButton()->click();
        });
        // The stored "txt" rule and the typed "pdf" rule. This proves that the edits reached the
        // copy, without which the unchanged command below would say little.
        EXPECT_EQ(d->GetEditedCommand()->GetSearchRules()->GetRuleCount(), 2u) << "the copy took the edits";
        d->GetInputsWidget()->AddInput(0, "/srv/more");
        d->GetCancelButton()->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(Image(*command), before);
}

TEST(ClsOptions, RefusalsReachThePrompterAndChangeNothing)
{
    Configs c;
    ZRK_ClsCommand* command = c.Command();
    command->AddInput(0, "/srv/in");
    command->AddExcludeDir("/srv/tmp");
    command->AddExcludeDir("/srv/cache");
    // The command starts with two excluded folders, which the duplicate cases run into, and each
    // case must leave this image as it is.
    const std::vector<uint8_t> before = Image(*command);
    const QString destination = "Please specify a destination directory\nto store the file classification results in.";
    const QString program = "Please specify a custom file classification\ncommand to execute for each file.";
    // One refused action and the prompts it must raise, in order. An empty list is a demand too:
    // the field itself turns the input away and no message may appear.
    struct Refusal {
        const char* what;
        std::function<void(ZRK_ClsCommandDlg*)> act;
        QStringList prompts;
    };
    // Makes the action for one mode. The inner function keeps the pointer after this one has
    // returned, which works because the modes passed in are string literals.
    auto emptyValue = [](const char* mode) {
        return [mode](ZRK_ClsCommandDlg* o) {
            // Starts on another page on purpose. The action is changed while its page is hidden,
            // so it can be just the refused OK that brings the Actions page to the front.
            ShowPage(o, "General");
            auto* p = PageOf<ZRK_ClsCommandTabA>(o, "Actions");
            Choose(p->GetModeList(), mode);
            p->GetValueField()->clear();
            o->GetOkButton()->click();
            EXPECT_TRUE(o->isVisible()) << "the dialog stays open";
            EXPECT_EQ(o->GetPageStack()->currentWidget(), p) << "on the Actions page";
            EXPECT_EQ(o->GetPageTree()->currentItem()->text(1), "General") << "the tree keeps its row";
        };
    };
    const std::vector<Refusal> refusals = {
        {"links", emptyValue("Classify and Build Links Hierarchy In"), {destination}},
        {"copy", emptyValue("Classify and Copy File Hierarchy To"), {destination}},
        {"move", emptyValue("Classify and Move File Hierarchy To"), {destination}},
        {"move and link", emptyValue("Move Files To and Link Originals"), {destination}},
        {"compressed copy", emptyValue("Compress and Copy File Hierarchy To"), {destination}},
        {"compressed move", emptyValue("Compress and Move File Hierarchy To"), {destination}},
        {"program", emptyValue("Execute Custom Command"), {program}},
        {"duplicate folder added",
         [](ZRK_ClsCommandDlg* o) {
             AnswerFolderEntry("/srv/tmp");
             PageOf<ZRK_ClsCommandTabE>(o, "Exclude")->GetAddButton()->click();
             // Still the two folders stored before the loop, so the refused one left no row.
             EXPECT_EQ(PageOf<ZRK_ClsCommandTabE>(o, "Exclude")->GetTree()->topLevelItemCount(), 2);
         },
         {"The specified exclude directory already exists."}},
        {"folder edited into another",
         [](ZRK_ClsCommandDlg* o) {
             ShowPage(o, "Exclude");
             QTreeWidget* tree = PageOf<ZRK_ClsCommandTabE>(o, "Exclude")->GetTree();
             // The first edit would make row 0 equal to row 1 and is refused. The second gives row
             // 0 its own text, which is no duplicate, so the case expects one prompt and not two.
             AnswerFolderEntry("/srv/cache");
             DoubleClick(tree, tree->topLevelItem(0));
             EXPECT_EQ(tree->topLevelItem(0)->text(1), "/srv/tmp");
             AnswerFolderEntry("/srv/tmp");
             DoubleClick(tree, tree->topLevelItem(0));
         },
         {"The specified exclude directory already exists."}},
        {"numbers that are no numbers or too large",
         [](ZRK_ClsCommandDlg* o) {
             auto* p = PageOf<ZRK_ClsCommandTabO>(o, "General");
             // Remembered before typing: letters must leave the number as it was, and 99999999
             // must not get past the upper limit of 1000000.
             const int levels = p->GetLevelsField()->value();
             Retype(p->GetLevelsField(), "abc");
             Retype(p->GetItemsField(), "99999999");
             EXPECT_EQ(p->GetLevelsField()->value(), levels);
             EXPECT_LE(p->GetItemsField()->value(), 1000000);
         },
         {}},
        {"a title longer than its field",
         [](ZRK_ClsCommandDlg* o) {
             QLineEdit* title = PageOf<ZRK_ClsCommandTabO>(o, "General")->GetTitleField();
             // The title is limited by its UTF-8 bytes and not by its characters. 129 two-byte
             // characters make 258 bytes, another would make 260 and is refused, and a one-byte
             // "x" still fits and makes 259.
             Retype(title, QString(129, QChar(0xE9)));
             guitest::TypeText(title, QString(QChar(0xE9)));
             EXPECT_EQ(title->text().toUtf8().size(), 258) << "a two-byte character would need 260";
             guitest::TypeText(title, "x");
             EXPECT_EQ(title->text().toUtf8().size(), 259);
         },
         {}},
        {"an address of more than 130 characters, or more than its record holds",
         [](ZRK_ClsCommandDlg* o) {
             auto* p = PageOf<ZRK_ClsCommandTabP>(o, "Advanced");
             // The address field is enabled by this box, and a disabled field would take no
             // typing.
             p->GetSendBox()->click();
             QLineEdit* address = p->GetAddressField();
             ASSERT_TRUE(address->isEnabled());
             // Two limits hold at once. Of "bc" after 129 letters just "b" gets in, the 130th
             // character, although bytes are left. After 129 two-byte characters (258 bytes) a
             // further one is refused for its bytes, while "x" fits both limits with 130
             // characters and 259 bytes.
             Retype(address, QString(129, 'a'));
             guitest::TypeText(address, "bc");
             EXPECT_EQ(address->text(), QString(129, 'a') + "b") << "130 characters, not 131";
             Retype(address, QString(129, QChar(0xE9)));
             guitest::TypeText(address, QString(QChar(0xE9)) + "x");
             EXPECT_EQ(address->text(), QString(129, QChar(0xE9)) + "x")
                 << "the record's 259 bytes hold 129 two-byte characters and one more byte";
         },
         {}},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        // New for each case and in place before the dialogs open, so the prompts of one case are
        // not counted in the next.
        guitest::PromptRecorder prompts;
        int result = RunClsDlg(c, command, [&](ZRK_ClsDlg* d) {
            WithOptions(d, [&](ZRK_ClsCommandDlg* o) {
                r.act(o);
                // Some cases leave valid edits in the fields, such as the long title. Both dialogs
                // are cancelled, so these must not reach the command either.
                o->GetCancelButton()->click();
            });
            d->GetCancelButton()->click();
        });
        EXPECT_EQ(result, QDialog::Rejected);
        // Compares the full list, so an additional prompt fails as much as a missing one.
        EXPECT_EQ(prompts.Texts(), r.prompts);
        for (const WPQ_Prompt& p : prompts.prompts)
            EXPECT_EQ(p.title, "Message");
        EXPECT_EQ(Image(*command), before);
    }
}

// What the pages show of stored values they do not offer, and what they
// write back.
TEST(ClsOptions, StoredValuesOutsideThePagesChoices)
{
    Configs c;
    ZRK_ClsCommand* command = c.Command();
    // A value the page does offer, for contrast: it is shown by its text and comes back unchanged.
    // The values set after it are mostly ones the pages cannot show as they are.
    command->SetSortingMode(3);
    command->SetReportLevels(0);
    command->SetSendReportFormat(4);
    command->SetStreamCount(500);
    command->SetDirScanThreads(0);
    command->SetProcessMode(ZRK_PROCESS_DELETE);
    // Of these bits ZRK_COPY_ATTRIBUTES alone comes back, both from the page and in the command.
    command->GetCopyCommand()->SetCopyMetaData(0x11);
    command->AddInput(0, "/srv/in");
    RunClsDlg(c, command, [&](ZRK_ClsDlg* d) {
        WithOptions(d, [&](ZRK_ClsCommandDlg* o) {
            auto* general = PageOf<ZRK_ClsCommandTabO>(o, "General");
            EXPECT_EQ(general->GetSortList()->currentText(), "File Count Ascending");
            EXPECT_EQ(general->GetLevelsField()->value(), 1);
            auto* advanced = PageOf<ZRK_ClsCommandTabP>(o, "Advanced");
            // A format without an entry shows as no selection. Accepting the dialog then stores 0,
            // so opening the options and pressing OK is enough to replace the stored 4.
            EXPECT_EQ(advanced->GetSendFormatList()->currentIndex(), -1);
            // The stored 500 is cut to the field's maximum, and that maximum is what OK writes
            // back. It depends on the product type, so the test asks for it and names no number.
            EXPECT_EQ(advanced->GetThreadsField()->value(), advanced->GetThreadsField()->maximum());
            // Here 0 is a value with a meaning and has its own text. It must come back as 0,
            // unlike the 0 report levels, which turn into 1.
            EXPECT_EQ(advanced->GetScanThreadsField()->text(), "Automatic");
            auto* actions = PageOf<ZRK_ClsCommandTabA>(o, "Actions");
            // The delete action is not among the page's choices, so nothing is selected, and the
            // value, browse button and flags are disabled with it. OK raises no objection to the
            // empty choice, and the command ends up with plain classification.
            EXPECT_EQ(actions->GetModeList()->currentIndex(), -1);
            EXPECT_FALSE(actions->GetValueField()->isEnabled());
            EXPECT_FALSE(actions->GetBrowseButton()->isEnabled());
            EXPECT_FALSE(actions->GetFlagList()->isEnabled());
            EXPECT_EQ(actions->GetCopyFlags(), uint32_t(ZRK_COPY_ATTRIBUTES));
            o->GetOkButton()->click();
        });
        d->GetMainButton()->click();
    });
    EXPECT_EQ(command->GetSortingMode(), 3u);
    EXPECT_EQ(command->GetReportLevels(), 1u);
    EXPECT_EQ(command->GetSendReportFormat(), 0u) << "HTML report";
    EXPECT_EQ(command->GetStreamCount(), WPQ_GetMaxProcThreads(c.config.GetProductType()));
    EXPECT_EQ(command->GetDirScanThreads(), 0u) << "the engine still chooses";
    EXPECT_EQ(command->GetProcessMode(), uint32_t(ZRK_PROCESS_CLASSIFY));
    EXPECT_EQ(command->GetCopyMetaData(), uint32_t(ZRK_COPY_ATTRIBUTES));
}

TEST(ClsOptions, EnabledFieldsFollowTheChoices)
{
    Configs c;
    ZRK_ClsCommand* command = c.Command();
    // The dialog is filled but not shown: the enabled states and button clicks tested here need no
    // visible window.
    ZRK_ClsCommandDlg dialog(nullptr, &c.config, &c.user, &c.options, command);
    dialog.FillDialog(command);
    auto* advanced = PageOf<ZRK_ClsCommandTabP>(&dialog, "Advanced");
    // Sets a known state first, so the click on the next line surely turns the box on, through the
    // same path as a user's click.
    advanced->GetSaveBox()->setChecked(false);
    advanced->GetSaveBox()->click();
    Choose(advanced->GetSaveFormatList(), "SQL Database");
    // A database needs no destination file, so the field and its browse button go off although
    // saving itself is on. Choosing a file format turns the field on again.
    EXPECT_FALSE(advanced->GetDestinationField()->isEnabled());
    EXPECT_FALSE(advanced->GetBrowseButton()->isEnabled());
    Choose(advanced->GetSaveFormatList(), "CSV Report");
    EXPECT_TRUE(advanced->GetDestinationField()->isEnabled());
    // The second click turns saving off, which disables the format list along with the
    // destination.
    advanced->GetSaveBox()->click();
    EXPECT_FALSE(advanced->GetSaveFormatList()->isEnabled());
    EXPECT_FALSE(advanced->GetDestinationField()->isEnabled());
    EXPECT_EQ(advanced->GetSendFormatList()->count(), 12) << "the native file and the database are not mailed";
    // Stored before the mail dialog opens, so that there is a subject which the rejected edit
    // could wrongly replace.
    advanced->GetEmailOptions()->SetSubject("Kept");
    advanced->GetSendBox()->click();
    ASSERT_TRUE(advanced->GetSendOptionsButton()->isEnabled());
    // The handler rejects the dialog after typing, so "Dropped" has been in the field and still
    // must not reach the options.
    guitest::WhenOpened([](QWidget* top) {
        auto* mail = qobject_cast<ZRK_EmailOptionsDlg*>(top);
        ASSERT_NE(mail, nullptr);
        Retype(mail->GetSubjectEdit(), "Dropped");
        mail->reject();
    });
    advanced->GetSendOptionsButton()->click();
    EXPECT_STREQ(advanced->GetEmailOptions()->GetSubject(), "Kept") << "a cancelled mail options dialog";

    auto* actions = PageOf<ZRK_ClsCommandTabA>(&dialog, "Actions");
    struct Enabled {
        const char* mode;
        bool value, flags;
    };
    // The value field and its browse button go together, while the flags follow a rule of their
    // own: they are for the kinds that copy or move files, not for links or a custom command. The
    // custom command comes last because the chooser test below starts from it.
    for (const Enabled& e : std::vector<Enabled>{{"Display File Classification Results", false, false},
                                                 {"Classify and Build Links Hierarchy In", true, false},
                                                 {"Classify and Copy File Hierarchy To", true, true},
                                                 {"Move Files To and Link Originals", true, true},
                                                 {"Compress and Move File Hierarchy To", true, true},
                                                 {"Execute Custom Command", true, false}}) {
        SCOPED_TRACE(e.mode);
        Choose(actions->GetModeList(), e.mode);
        EXPECT_EQ(actions->GetValueField()->isEnabled(), e.value);
        EXPECT_EQ(actions->GetBrowseButton()->isEnabled(), e.value);
        EXPECT_EQ(actions->GetFlagList()->isEnabled(), e.flags);
    }

    // The choosers: a program for the custom command (files with an
    // execute bit), a folder for the others, each in its normal form.
    guitest::PathAnswer answer("/usr/bin//touch");
    // The loop above ended on "Execute Custom Command", so this first click has to ask for a
    // program. The mode is switched before the second click, which has to ask for a folder.
    actions->GetBrowseButton()->click();
    Choose(actions->GetModeList(), "Classify and Copy File Hierarchy To");
    // The chosen path is cleaned before it goes into the field: the "." component and the slash at
    // the end go, which leaves "/srv/out/copies".
    answer.path = "/srv/out/./copies/";
    actions->GetBrowseButton()->click();
    ASSERT_EQ(answer.prompts.size(), 2u);
    EXPECT_EQ(answer.prompts[0].kind, WPQ_PathKind::Program);
    EXPECT_EQ(answer.prompts[0].title, "Select Command To Execute");
    EXPECT_EQ(answer.prompts[1].kind, WPQ_PathKind::Directory);
    EXPECT_EQ(actions->GetValueField()->text(), "/srv/out/copies");
    // An empty path is how the chooser reports that it was cancelled.
    answer.path = "";
    actions->GetBrowseButton()->click();
    EXPECT_EQ(actions->GetValueField()->text(), "/srv/out/copies") << "a cancelled chooser changes nothing";
}

TEST(ClsOptions, PagesOpenOnGeneralAndFollowTheTree)
{
    Configs c;
    ZRK_ClsCommand* command = c.Command();
    ZRK_ClsCommandDlg dialog(nullptr, &c.config, &c.user, &c.options, command);
    dialog.FillDialog(command);
    guitest::ExecWith(&dialog, [&](QDialog*) {
        EXPECT_EQ(dialog.GetPageStack()->currentWidget(), dialog.GetTab("General"));
        EXPECT_TRUE(dialog.GetPageTree()->topLevelItem(0)->isSelected());
        ShowPage(&dialog, "Exclude");
        EXPECT_EQ(dialog.GetPageStack()->currentWidget(), dialog.GetTab("Exclude"));
        // The keyboard walks the pages too.
        dialog.GetPageTree()->setFocus();
        // One row down from Exclude is Actions, so this step depends on the order of the pages in
        // the tree. The tree needs the focus and Exclude must be current for it.
        QTest::keyClick(dialog.GetPageTree(), Qt::Key_Down);
        EXPECT_EQ(dialog.GetPageStack()->currentWidget(), dialog.GetTab("Actions"));
        // Closes the dialog, so that ExecWith can return.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
}

TEST(ClsOptions, ExcludeRowsAddEditAndDelete)
{
    Configs c;
    ZRK_ClsCommand* command = c.Command();
    command->AddExcludeDir("/srv/a");
    command->AddExcludeDir("$TMP");
    ZRK_ClsCommandDlg dialog(nullptr, &c.config, &c.user, &c.options, command);
    dialog.FillDialog(command);
    auto* page = PageOf<ZRK_ClsCommandTabE>(&dialog, "Exclude");
    QTreeWidget* tree = page->GetTree();
    EXPECT_EQ(page->GetLocalFlag(), 1) << "the desktop's configuration";
    // Icons are compared as rendered images, because QIcon has no comparison of its own. Both
    // sides are drawn at 16 pixels so that equal icons give equal images.
    const QImage plain = WPQ_Style::Icon("folder_16px.png").pixmap(16).toImage();
    const QImage action = WPQ_Style::Icon("folder_action_16px.png").pixmap(16).toImage();
    EXPECT_EQ(tree->topLevelItem(0)->icon(0).pixmap(16).toImage(), plain);
    EXPECT_EQ(tree->topLevelItem(1)->icon(0).pixmap(16).toImage(), action) << "a path beginning with '$'";
    guitest::PromptRecorder prompts;
    guitest::ExecWith(&dialog, [&](QDialog*) {
        ShowPage(&dialog, "Exclude");
        // Differs from the first row in case alone and must be accepted as a third row, so the
        // duplicate check is case-sensitive.
        AnswerFolderEntry("/SRV/A");
        page->GetAddButton()->click();
        EXPECT_EQ(tree->topLevelItemCount(), 3) << "names differ in case: a new row";
        // Editing a row to the text it already has must not count as a duplicate of itself. The
        // next edit really changes the row, and its result is what the command gets.
        AnswerFolderEntry("/srv/a");
        DoubleClick(tree, tree->topLevelItem(0));
        EXPECT_TRUE(prompts.prompts.empty()) << "a row edited to its own text";
        AnswerFolderEntry("/srv/b");
        DoubleClick(tree, tree->topLevelItem(0));
        EXPECT_EQ(tree->topLevelItem(0)->text(1), "/srv/b");
        // Delete goes by the selection, and the double-click above left a row selected. It has to
        // be cleared to show that the button then does nothing.
        tree->clearSelection();
        page->GetDeleteButton()->click();
        EXPECT_EQ(tree->topLevelItemCount(), 3) << "nothing selected: the same list";
        // Row 2 is the "/SRV/A" added above, so "/srv/b" and "$TMP" remain, in this order.
        tree->topLevelItem(2)->setSelected(true);
        page->GetDeleteButton()->click();
        dialog.GetOkButton()->click();
    });
    // The dialog is run here without RunClsDlg, so the test has to write the fields back itself
    // after OK.
    ASSERT_TRUE(dialog.UpdateCommand(command));
    QStringList written;
    for (ZRK_Field* f = command->GetExcludeDirs()->GetFieldList()->GetHead(); f; f = f->GetNext()) {
        written << f->GetName();
        // A folder is kept as the name of its field, with no value beside it.
        EXPECT_EQ(f->GetValueLength(), 0u);
    }
    EXPECT_EQ(written, (QStringList{"/srv/b", "$TMP"}));
    EXPECT_TRUE(prompts.prompts.empty());
}

TEST(ScreensClsOptions, EveryPageAtItsSize)
{
    Configs c;
    // Gives the pages something to show: a rule, two folders with different icons, a saved report
    // and an action with a destination.
    ZRK_ClsCommand* command = c.Command();
    ZRK_SearchRule* rule = nullptr;
    command->GetSearchRules()->AddRule(nullptr, ZRK_RULE_EXTENSION, &rule, 0xFFFFFFFF, 0xFFFFFFFF);
    rule->SetValue("pdf odt");
    command->AddExcludeDir("/srv/tmp");
    command->AddExcludeDir("$RECYCLE.BIN");
    command->SetSaveReport(1);
    command->SetSaveReportFormat(11);
    command->SetSaveReportFile("/srv/reports");
    command->SetProcessMode(ZRK_PROCESS_COPY);
    command->SetActionValue("/srv/classified");
    ZRK_ClsCommandDlg dialog(nullptr, &c.config, &c.user, &c.options, command);
    dialog.FillDialog(command);
    guitest::ExecWith(&dialog, [&](QDialog*) {
        // Takes one picture per page, named after the page in lower case, such as
        // cls_options_general. The page has to be shown before its picture is taken.
        for (const char* page : {"General", "Advanced", "Rules", "Exclude", "Actions"}) {
            ShowPage(&dialog, page);
            guitest::Shoot(&dialog, QString("cls_options_") + QString(page).toLower());
        }
        // Ends the run of the dialog. The command was filled just for the pictures, so nothing is
        // written back.
        dialog.GetCancelButton()->click();
    });
}
