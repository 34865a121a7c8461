// File actions of the results pane on a scratch tree classified by a real
// vandras: copy, move, delete and compressed copy change exactly the
// selected files on disk; a file changed since the report is left alone and
// stays in the results, which lose only the files that really went; a
// report of another host asks first, and No changes nothing; a search finds
// what an independent count finds; the top files of a selection are its
// whole class, largest first, and of no selection the largest of the
// report; an analysis of a selected class measures exactly its files.
#include "ResultsTestKit.h"
#include "dialogs/ZRK_CopyDlg.h"
#include "dialogs/ZRK_DeleteDlg.h"
#include "dialogs/ZRK_FindDialog.h"
#include "dialogs/ZRK_ProcessDlg.h"
#include "dialogs/ZRK_SearchResultsDlg.h"
#include "report/ZRK_ClsResultsClass.h"
#include "reports/ZRK_ClsFileList.h"
#include "results/ZRK_ClsView.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "size/ZRK_SizeTree.h"
#include "space/ZRK_SizeResultsDlg.h"
#include "topfiles/ZRK_ClsFilesDlg.h"
#include "widgets/WPQ_PathEdit.h"
#include "widgets/ZRK_SearchRules.h"
#include "widgets/ZRK_StatusLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace resultstest;
namespace fs = std::filesystem;

namespace
{

// Every file under root with its size (links as links).
std::map<std::string, uintmax_t> Snapshot(const std::string& root)
{
    // The map is keyed by full path, so two snapshots are equal exactly when the same paths exist
    // with the same sizes. An edit that keeps a file's size does not show up here.
    std::map<std::string, uintmax_t> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Links are tested first because is_directory and file_size follow them: a link to a
        // folder would be skipped as a folder, and a dangling link would make file_size throw.
        // Each link counts as size 0 instead.
        if (entry.is_symlink()) {
            files[entry.path().string()] = 0;
            continue;
        }
        if (entry.is_directory()) continue;
        files[entry.path().string()] = entry.file_size();
    }
    return files;
}

// Fails the test when a modal dialog is open after ms (and closes it): for
// actions that must end before any dialog.
class NoDialog
{
  public:
    // Arm this before the action under test. A modal dialog runs its own event loop, so the timer
    // still fires while the action is blocked, and rejecting the dialog lets the action return:
    // the test fails instead of hanging. Only a dialog open at that one moment is noticed.
    explicit NoDialog(int ms = 3000)
    {
        QTimer::singleShot(ms, &m_guard, [] {
            if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "a dialog opened: " << open->windowTitle().toStdString();
                open->reject();
            }
        });
    }

  private:
    // Context object of the timer: once it is destroyed with the NoDialog, a pending check is
    // dropped, so it cannot hit a dialog that a later part of the test opens on purpose.
    QObject m_guard;
};

// Fixture: one ServerRun serves the whole suite, while each test gets its own scratch tree, its
// own classification of it and its own pane over the resulting report. Tests can therefore change
// files and results without disturbing each other.
class ResultsActions : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { s_run = new ServerRun(); }
    static void TearDownTestSuite()
    {
        delete s_run;
        s_run = nullptr;
    }
    void SetUp() override
    {
        // The tree must exist before it is classified, and the report must be filled before the
        // pane is built on it. A failed ASSERT here ends SetUp, and the test body is then not run.
        m_tree = MakeTree(m_scratch.Path() + "/tree");
        // The server outlives a single test, so the counter gives every classification a name of
        // its own: "Actions 1", "Actions 2" and so on.
        static int runs = 0;
        const std::string name = "Actions " + std::to_string(++runs);
        ASSERT_EQ(s_run->Classify(m_tree, name.c_str(), &m_report), 1);
        // The pane works on m_report through its address, which is why tests can look at m_report
        // afterwards to see what an action did to the results.
        m_dialog = std::make_unique<PaneDialog>(m_configs, &m_report, &m_custom);
        pane = m_dialog->pane;
        ASSERT_EQ(pane->FillDialog(), 1);
        WaitForCategories(pane);
    }

    // Selects the file rows whose names are given (the class shown).
    void SelectFiles(const std::vector<std::string>& names)
    {
        // The class that holds the files must already be shown, since only the rows of the current
        // view are searched. The earlier selection is dropped first.
        ZRK_ClsView* tree = pane->GetClsView();
        tree->clearSelection();
        int selected = 0;
        for (int i = 0; i < tree->RowCount(); ++i) {
            // A row matches when its path ends in the name and a slash stands right before it, so
            // "a.txt" does not pick "data.txt". For "/docs/b.txt" (11 characters) and "b.txt" (5)
            // the comparison starts at index 6 and the slash is at index 5. Requiring the path to
            // be longer than the name keeps both indexes in range.
            const std::string path = tree->RowName(i);
            for (const std::string& name : names)
                if (path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                    path[path.size() - name.size() - 1] == '/') {
                    tree->SelectRow(i, true);
                    ++selected;
                }
        }
        // A name without a row, or one shared by two rows, upsets the count. The ASSERT leaves
        // only this helper; the calling test goes on and is marked as failed.
        ASSERT_EQ(selected, int(names.size()));
    }

    // Answers the copy dialog that opens next with the destination.
    static void AnswerCopy(const std::string& destination)
    {
        // Call this before the action, because the action blocks in the dialog. The destination is
        // captured by value: the handler runs after AnswerCopy has returned, when a reference
        // could dangle.
        guitest::WhenOpened([destination](QWidget* top) {
            auto* dialog = qobject_cast<ZRK_CopyDlg*>(top);
            ASSERT_NE(dialog, nullptr) << "the copy dialog opened";
            dialog->GetDestination()->GetEntry()->setText(QString::fromStdString(destination));
            guitest::Ok(dialog)->click();
        });
    }

    static ServerRun* s_run;
    zrktest::ScratchDir m_scratch;
    std::string m_tree;
    vdrgtest::Configs m_configs;
    ZRK_ClsReport m_report;
    ZRK_SearchRuleSet m_custom{nullptr};
    // Declared after the configs, report and rule set it was given, so it is destroyed before
    // them. Keep this order.
    std::unique_ptr<PaneDialog> m_dialog;
    // Shortcut to the pane of m_dialog, not owned; valid only while m_dialog lives.
    ZRK_ClsResultsPane* pane = nullptr;
};

ServerRun* ResultsActions::s_run;

} // namespace

TEST_F(ResultsActions, CopyAndMoveChangeExactlyTheSelectedFilesThread)
{
    // Brings up the class that contains b.txt, which SelectFiles and GetCurrentClass below depend
    // on.
    ASSERT_TRUE(OpenClassHolding(pane, "b.txt"));
    const auto before = Snapshot(m_tree);
    const uint32_t classFiles = pane->GetCurrentClass()->GetFileCount();
    // With at least three files, the class still holds two or more after the move, so it can still
    // be asked for its counts.
    ASSERT_GE(classFiles, 3u);
    // Stays in force to the end of the test, so it answers the questions of both the copy and the
    // move.
    guitest::PromptRecorder yes(QMessageBox::Yes);

    // Copy two files: both appear under their class folder, nothing moves.
    SelectFiles({"deep.txt", "b.txt"});
    const std::string copies = m_scratch.Path() + "/copies";
    fs::create_directories(copies);
    AnswerCopy(copies);
    pane->CopyFiles();
    // Only the file names are compared, because the files land in a class folder below the
    // destination and not directly in it.
    std::set<std::string> copied;
    for (const auto& [path, size] : Snapshot(copies))
        copied.insert(fs::path(path).filename().string());
    EXPECT_EQ(copied, (std::set<std::string>{"deep.txt", "b.txt"}));
    EXPECT_EQ(Snapshot(m_tree), before);
    EXPECT_EQ(pane->GetCurrentClass()->GetFileCount(), classFiles);
    for (const WPQ_Prompt& prompt : yes.prompts)
        EXPECT_FALSE(prompt.text.startsWith("The report was created on"))
            << "a report of this host made today is no foreign one: " << prompt.text.toStdString();

    // Move one: it leaves its place, and the results lose it.
    SelectFiles({"deep.txt"});
    const std::string moved = m_scratch.Path() + "/moved";
    fs::create_directories(moved);
    AnswerCopy(moved);
    pane->MoveFiles();
    // The expected tree is the old one minus a single path. Comparing whole snapshots also catches
    // any other file that was lost, added or resized.
    auto after = before;
    after.erase(m_tree + "/docs/sub/deep.txt");
    EXPECT_EQ(Snapshot(m_tree), after);
    std::set<std::string> arrived;
    for (const auto& [path, size] : Snapshot(moved))
        arrived.insert(fs::path(path).filename().string());
    EXPECT_EQ(arrived, std::set<std::string>{"deep.txt"});
    EXPECT_EQ(pane->GetCurrentClass()->GetFileCount(), classFiles - 1);
    EXPECT_EQ(TreeRows(pane).files, classFiles - 1);
    // Counted anew from the disk after the move, so the report's totals are checked against a
    // source that does not depend on the pane's own bookkeeping.
    const Count all = PythonCounts(m_tree, "all")["All"];
    EXPECT_EQ(m_report.GetTotalFiles(), all.files);
    EXPECT_EQ(m_report.GetTotalSpace(), all.bytes);
    EXPECT_EQ(m_report.GetResultsModule()->GetTotalFiles(), all.files);
}

TEST_F(ResultsActions, DeleteRemovesOnlyTheFilesThatReallyWentThread)
{
    ASSERT_TRUE(OpenClassHolding(pane, "b.txt"));
    const uint32_t classFiles = pane->GetCurrentClass()->GetFileCount();
    // Taken before b.txt is changed, so the expected state below has to add the appended bytes
    // itself.
    const auto before = Snapshot(m_tree);
    // Changed since the report: the delete leaves it.
    std::ofstream(m_tree + "/docs/b.txt", std::ios::app) << "more";
    // The temporary stream above is closed at the end of its statement, so the new size is on disk
    // before the delete starts.
    SelectFiles({"deep.txt", "a.txt", "b.txt"});
    guitest::PromptRecorder yes(QMessageBox::Yes);
    QString outcome;
    guitest::WhenOpened([&outcome](QWidget* top) {
        auto* dialog = qobject_cast<ZRK_DeleteDlg*>(top);
        ASSERT_NE(dialog, nullptr) << "the delete dialog opened";
        // The question counts all three selected files, including the changed one: the refusal
        // comes only during the run.
        EXPECT_EQ(dialog->GetStatusLabel()->GetText().toStdString(), "3 selected files will be deleted. Are you sure?");
        // A run with a refused file shows its outcome until closed.
        CloseProgressWhenDone(&outcome);
        // Clicking Ok starts the run, so the handler that closes the progress dialog has to be
        // armed before the click.
        guitest::Ok(dialog)->click();
    });
    pane->DeleteFiles();
    // Two of the three files were deleted and one was refused, which makes this a completion with
    // errors and not a failure.
    EXPECT_EQ(outcome, "Operation Completed With Errors (1 error)");
    EXPECT_FALSE(fs::exists(m_tree + "/docs/sub/deep.txt"));
    EXPECT_FALSE(fs::exists(m_tree + "/docs/a.txt"));
    EXPECT_TRUE(fs::exists(m_tree + "/docs/b.txt"));
    auto after = before;
    after.erase(m_tree + "/docs/sub/deep.txt");
    after.erase(m_tree + "/docs/a.txt");
    // The text "more" added 4 bytes; the size must show that and no other change.
    after[m_tree + "/docs/b.txt"] += 4;
    EXPECT_EQ(Snapshot(m_tree), after) << "nothing else changed";
    // Only the two deleted files leave the class; the refused one still counts.
    EXPECT_EQ(pane->GetCurrentClass()->GetFileCount(), classFiles - 2);
    ZRK_ClsView* tree = pane->GetClsView();
    bool listed = false;
    for (int i = 0; i < tree->RowCount(); ++i)
        listed |= QString::fromStdString(tree->RowName(i)).endsWith("/docs/b.txt");
    EXPECT_TRUE(listed) << "the file that stayed stays in the results";
    // Both files refused: nothing was done, and the dialog says so.
    std::ofstream(m_tree + "/docs/caf\xc3\xa9 menu.txt", std::ios::app) << "more";
    // b.txt still differs from the report because of the first part, so both selected files are
    // refused this time. The name is spelled in UTF-8 bytes, and the space after the second escape
    // ends it.
    SelectFiles({"b.txt", "caf\xc3\xa9 menu.txt"});
    guitest::WhenOpened([&outcome](QWidget* top) {
        CloseProgressWhenDone(&outcome);
        guitest::Ok(qobject_cast<QDialog*>(top))->click();
    });
    // The same outcome variable is overwritten by this second run.
    pane->DeleteFiles();
    EXPECT_EQ(outcome, "Operation Failed (2 errors)");
    EXPECT_TRUE(fs::exists(m_tree + "/docs/b.txt") && fs::exists(m_tree + "/docs/caf\xc3\xa9 menu.txt"));
}

TEST_F(ResultsActions, AReportOfAnotherHostAsksAndNoChangesNothingThread)
{
    // The host name is changed on a clone, so m_report and the fixture's pane keep the real one.
    // The clone is declared before the dialog that uses it and so outlives it.
    std::unique_ptr<ZRK_ClsReport> foreign(m_report.Clone());
    foreign->SetHostName("elsewhere.example");
    PaneDialog dialog(m_configs, foreign.get(), &m_custom);
    ASSERT_EQ(dialog.pane->FillDialog(), 1);
    WaitForCategories(dialog.pane);
    const auto before = Snapshot(m_tree);
    dialog.pane->GetClsView()->SelectRow(0);
    {
        // One recorder collects the questions of all three actions: three prompts show that a No
        // is not remembered and that each action asks for itself. NoDialog catches an action that
        // carries on after the No.
        guitest::PromptRecorder no(QMessageBox::No);
        NoDialog none;
        dialog.pane->DeleteFiles();
        dialog.pane->MoveFiles();
        dialog.pane->CompressFiles();
        ASSERT_EQ(no.prompts.size(), 3u);
        EXPECT_EQ(no.prompts[0].title.toStdString(), "Warning");
        EXPECT_EQ(no.prompts[0].text.toStdString(),
                  "The report was created on a different host computer (elsewhere.example) and\n"
                  "the currently displayed files and directories may not be available.\n"
                  "Are you sure you want to perform the selected operation?");
        EXPECT_EQ(no.prompts[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll);
    }
    EXPECT_EQ(Snapshot(m_tree), before);
    // Yes to All: the later actions ask no more.
    {
        guitest::PromptRecorder yesToAll(QMessageBox::YesToAll);
        // A result of 1 lets the action go on. Two calls with one recorded prompt show that the
        // second was answered by the earlier Yes to All.
        EXPECT_EQ(dialog.pane->ConfirmForeignReport(), 1);
        EXPECT_EQ(dialog.pane->ConfirmForeignReport(), 1);
        EXPECT_EQ(yesToAll.prompts.size(), 1u);
    }
    // A report of this host made on an earlier day asks with its date.
    std::unique_ptr<ZRK_ClsReport> old(m_report.Clone());
    // The time runs in steps of 100 nanoseconds, 10,000,000 to the second, so two days are 2 *
    // 86400 * 10,000,000 = 1,728,000,000,000 steps. The host name stays as it was, which leaves
    // the day as the reason to ask.
    old->SetAbsTime(m_report.GetAbsTime() - 2 * 86400ULL * 10000000ULL);
    // The date text is set apart from the time, and it is this text that the prompt must show.
    old->SetDate("2026/01/02");
    PaneDialog earlier(m_configs, old.get(), &m_custom);
    ASSERT_EQ(earlier.pane->FillDialog(), 1);
    WaitForCategories(earlier.pane);
    guitest::PromptRecorder no(QMessageBox::No);
    EXPECT_EQ(earlier.pane->ConfirmForeignReport(), 0);
    ASSERT_EQ(no.prompts.size(), 1u);
    EXPECT_TRUE(no.prompts[0].text.startsWith("The report was created on a different date (2026/01/02) and\n"))
        << no.prompts[0].text.toStdString();
}

TEST_F(ResultsActions, CompressedCopyPacksTheSelectedFilesThread)
{
    ASSERT_TRUE(OpenClassHolding(pane, "b.txt"));
    SelectFiles({"b.txt"});
    const std::string archive = m_scratch.Path() + "/packed.zip";
    // Supplies the archive's path when the action asks for it, so it must be in place before
    // CopyFilesGZip is called.
    guitest::PathAnswer where(QString::fromStdString(archive));
    guitest::PromptRecorder yes(QMessageBox::Yes);
    const auto before = Snapshot(m_tree);
    pane->CopyFilesGZip();
    ASSERT_TRUE(fs::exists(archive));
    EXPECT_TRUE(yes.Texts().contains("1 selected file will be compressed. Are you sure?"));
    // unzip -Z1 prints one bare entry name per line. Searching for a part of the text accepts the
    // entry with or without a folder in front.
    const std::string listing = Capture("unzip -Z1 '" + archive + "'");
    EXPECT_NE(listing.find("b.txt"), std::string::npos) << listing;
    EXPECT_EQ(Snapshot(m_tree).size(), before.size() + 0) << "a compressed copy leaves the sources";
}

TEST_F(ResultsActions, ASearchFindsWhatAnIndependentCountFindsThread)
{
    const Counts python = PythonCounts(m_tree, "ext");
    // Starts at -1 so that a results dialog that never opened differs from a search that found
    // nothing.
    int found = -1;
    guitest::WhenOpened([](QWidget* top) {
        auto* find = qobject_cast<ZRK_FindDialog*>(top);
        ASSERT_NE(find, nullptr) << "the search dialog opened";
        ZRK_SearchRule* rule = nullptr;
        ASSERT_TRUE(ZRK_SearchRuleFactory::CreateRule(ZRK_RULE_EXTENSION, &rule));
        // The value is also the key looked up in the independent count at the end; the two must
        // stay the same.
        rule->SetValue("TXT");
        find->GetRulesEditor()->AddToSelectedGroup(rule);
        guitest::Ok(find)->click();
    });
    // The results come after the search's progress.
    auto watch = WhenModal([](QWidget* w) { return qobject_cast<ZRK_SearchResultsDlg*>(w) != nullptr; },
                           [&found](QWidget* w) {
                               // The result rows are counted while the dialog is still open;
                               // rejecting it then lets SearchFiles return.
                               auto* results = qobject_cast<ZRK_SearchResultsDlg*>(w);
                               found = results->GetResults()->topLevelItemCount();
                               results->reject();
                           });
    // Records any message the search shows, so that a failed comparison below prints it.
    guitest::PromptRecorder prompts;
    pane->SearchFiles();
    EXPECT_EQ(found, int(python.at("TXT").files)) << prompts.Texts().join("|").toStdString();
}

TEST_F(ResultsActions, TopFilesOfASelectionListItsWholeClassLargestFirstThread)
{
    ASSERT_TRUE(OpenClassHolding(pane, "b.txt"));
    ZRK_ClsResultsClass* cls = pane->GetCurrentClass();
    // Count and bytes are noted before the dialog opens and serve as the yardstick for the rows it
    // lists.
    const uint32_t classFiles = cls->GetFileCount();
    const uint64_t classBytes = cls->GetTotalSize();
    ASSERT_GE(classFiles, 3u);
    // Returns the records in the order of the rows shown, so the check on order covers what the
    // user sees. The pointers are used only while the dialog is open.
    auto rowsOf = [](ZRK_ClsFilesDlg* dialog) {
        std::vector<const tagZRK_CLS_FILE*> rows;
        QTreeWidget* view = dialog->GetFilesView();
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            rows.push_back(ZRK_ClsFilesDlg::RecordOf(view->topLevelItem(i)));
        return rows;
    };
    // One selected file stands for its class: every file of it, largest first.
    SelectFiles({"b.txt"});
    std::vector<std::string> names;
    uint64_t bytes = 0;
    bool ordered = true;
    guitest::WhenOpened([&](QWidget* top) {
        auto* dialog = qobject_cast<ZRK_ClsFilesDlg*>(top);
        ASSERT_NE(dialog, nullptr) << "the top files dialog opened";
        const auto rows = rowsOf(dialog);
        for (size_t i = 0; i < rows.size(); ++i) {
            names.push_back(rows[i]->fileName);
            bytes += rows[i]->size;
            // Only a larger file after a smaller one breaks the order; files of equal size may
            // come in either sequence.
            if (i > 0 && rows[i - 1]->size < rows[i]->size) ordered = false;
        }
        dialog->reject();
    });
    // The limit of 100 must be at least the number of files in the class, or the list would be cut
    // and the counts below would differ.
    EXPECT_EQ(pane->ViewTopFiles(100, nullptr), 1);
    EXPECT_EQ(names.size(), size_t(classFiles));
    EXPECT_EQ(bytes, classBytes);
    EXPECT_TRUE(ordered);
    EXPECT_NE(std::find(names.begin(), names.end(), m_tree + "/docs/sub/deep.txt"), names.end());

    // Nothing selected at the top: the 20 largest of the whole report.
    pane->GoUp();
    // Climbs until no group is current. The bound of 8 keeps the loop finite if GoUp gets nowhere,
    // and the ASSERT after it then reports that the top was not reached.
    for (int up = 0; pane->GetCurrentGroup() && up < 8; ++up)
        pane->GoUp();
    ASSERT_EQ(pane->GetCurrentGroup(), nullptr);
    pane->GetClsView()->clearSelection();
    std::vector<uint64_t> sizes;
    guitest::WhenOpened([&](QWidget* top) {
        auto* dialog = qobject_cast<ZRK_ClsFilesDlg*>(top);
        ASSERT_NE(dialog, nullptr) << "the top files dialog opened";
        for (const tagZRK_CLS_FILE* row : rowsOf(dialog))
            sizes.push_back(row->size);
        dialog->reject();
    });
    EXPECT_EQ(pane->ViewTopFiles(20, nullptr), 1);
    std::vector<uint64_t> expected;
    // Snapshot lists links with size 0, so they are taken out here to leave real files only.
    for (const auto& [path, size] : Snapshot(m_tree))
        if (!fs::is_symlink(path)) expected.push_back(size);
    // Sorting through reverse iterators puts the largest first: 3, 9, 5 becomes 9, 5, 3.
    std::sort(expected.rbegin(), expected.rend());
    // The minimum matters for a tree with fewer than 20 files, where a plain resize to 20 would
    // pad the list with zeros.
    expected.resize(std::min<size_t>(expected.size(), 20));
    EXPECT_EQ(sizes, expected);
}

TEST_F(ResultsActions, AnalysisOfASelectedClassMeasuresItsFilesThread)
{
    ASSERT_TRUE(OpenClassHolding(pane, "b.txt"));
    // Name, count and bytes are copied before GoUp, because afterwards this class is no longer the
    // one shown.
    const std::string className = pane->GetCurrentClass()->GetClassName();
    const uint32_t classFiles = pane->GetCurrentClass()->GetFileCount();
    const uint64_t classBytes = pane->GetCurrentClass()->GetTotalSize();
    pane->GoUp();
    ZRK_ClsView* tree = pane->GetClsView();
    tree->clearSelection();
    ASSERT_GE(RowNamed(pane, className), 0);
    tree->SelectRow(RowNamed(pane, className));
    ASSERT_EQ(tree->SelectedRows().size(), 1u);
    guitest::PromptRecorder yes(QMessageBox::Yes);
    // The class holds at least b.txt, so a count left at 0 because no results dialog came up fails
    // the comparison below.
    uint32_t files = 0;
    uint64_t bytes = 0;
    // The analysis shows its outcome until closed; then its results.
    CloseProgressWhenDone();
    auto watch = WhenModal([](QWidget* w) { return qobject_cast<ZRK_SizeResultsDlg*>(w) != nullptr; },
                           [&](QWidget* w) {
                               auto* results = qobject_cast<ZRK_SizeResultsDlg*>(w);
                               // The node shown may lie below the top of the size tree, so the
                               // loop climbs to the root, whose totals cover the whole analysis.
                               ZRK_SizeTree* root = results->GetShownNode();
                               while (root && root->GetParentTree())
                                   root = root->GetParentTree();
                               if (root) {
                                   files = root->GetTotalFiles();
                                   bytes = root->GetTotalSpace();
                               }
                               results->reject();
                           });
    pane->AnalyzeFiles();
    EXPECT_EQ(files, classFiles);
    EXPECT_EQ(bytes, classBytes);
    EXPECT_TRUE(tree->SelectedRows().empty()) << "the selection is cleared";
}

// The desktop's file actions on a report of another host and another day:
// the selection is checked before any question; then the host and the day
// are asked about, each with Yes and No, every time (no answer is kept).
TEST_F(ResultsActions, TheDesktopChecksTheSelectionFirstAndAsksForHostAndDayThread)
{
    std::unique_ptr<ZRK_ClsReport> foreign(m_report.Clone());
    foreign->SetHostName("elsewhere.example");
    foreign->SetLoaded(1);
    // Made two days ago: the desktop asks about the day too.
    foreign->SetAbsTime(m_report.GetAbsTime() - 2 * 86400ULL * 10000000ULL);
    // The program argument is what sets this pane apart from those of the earlier tests, which
    // leave it at its default.
    PaneDialog dialog(m_configs, foreign.get(), &m_custom, WPQ_ResultsProgram::Desktop());
    ASSERT_EQ(dialog.pane->FillDialog(), 1);
    WaitForCategories(dialog.pane);
    const auto before = Snapshot(m_tree);
    ZRK_ClsView* tree = dialog.pane->GetClsView();
    tree->clearSelection();
    {
        // Although the report is foreign, the exact list holds just the four selection messages in
        // call order; a host question asked first would appear in it.
        guitest::PromptRecorder yes(QMessageBox::Yes);
        NoDialog none;
        dialog.pane->CopyFiles();
        dialog.pane->DeleteFiles();
        dialog.pane->AnalyzeFiles();
        dialog.pane->CompressFiles();
        EXPECT_EQ(yes.Texts(), QStringList({"Select one or more groups, classes or files to process.",
                                            "Select one or more groups, classes or files to delete.",
                                            "Select one or more groups, classes or files to analyze.",
                                            "Select one or more groups, classes or files to compress."}));
    }
    tree->SelectRow(0);
    const QString tail = "the currently displayed files and directories may not be available.\n"
                         "Are you sure you want to perform the selected operation?";
    const QString host = "The report was created on a different host computer (elsewhere.example) and\n" + tail;
    // Only the clone's time was moved, not its date text, so the expected day question takes the
    // text from the clone itself.
    const QString day = QString("The report was created on a different date (%1) and\n").arg(foreign->GetDate()) + tail;
    {
        guitest::PromptRecorder no(QMessageBox::No);
        NoDialog none;
        dialog.pane->MoveFiles();
        // The day would have been asked next, so a list with the host question alone shows that
        // the action stopped at the No.
        EXPECT_EQ(no.Texts(), QStringList{host}) << "No to the host ends the action";
        EXPECT_EQ(no.prompts[0].buttons, QMessageBox::Yes | QMessageBox::No);
    }
    {
        guitest::PromptRecorder yes(QMessageBox::Yes);
        // Two rounds show that a Yes is not kept: each must bring both questions again, giving
        // four prompts in all.
        for (int round = 0; round < 2; ++round) {
            bool opened = false;
            guitest::WhenOpened([&](QWidget* top) {
                opened = qobject_cast<ZRK_CopyDlg*>(top) != nullptr;
                // Whatever dialog opens is closed, even one of the wrong type, so a mistake fails
                // the check on opened and does not block the test. Rejecting the copy dialog also
                // means nothing is copied.
                qobject_cast<QDialog*>(top)->reject();
            });
            dialog.pane->CopyFiles();
            EXPECT_TRUE(opened) << "the copy dialog after both questions";
        }
        EXPECT_EQ(yes.Texts(), QStringList({host, day, host, day}));
        for (const WPQ_Prompt& p : yes.prompts) {
            EXPECT_EQ(p.title, "Warning");
            EXPECT_EQ(p.buttons, QMessageBox::Yes | QMessageBox::No);
        }
    }
    EXPECT_EQ(Snapshot(m_tree), before);
}

// The desktop's analysis: its process dialog closes by itself after a clean
// run and the results follow (the client's stays until closed).
TEST_F(ResultsActions, TheDesktopsAnalysisProgressClosesByItselfThread)
{
    PaneDialog dialog(m_configs, &m_report, &m_custom, WPQ_ResultsProgram::Desktop());
    ASSERT_EQ(dialog.pane->FillDialog(), 1);
    WaitForCategories(dialog.pane);
    dialog.pane->GetClsView()->SelectRow(0);
    guitest::PromptRecorder yes(QMessageBox::Yes); // the report was made before this run
    // A short analysis may end before its dialog is seen; one that is seen
    // must go by itself.
    bool closedByItself = true, results = false;
    auto progress = WhenModal([](QWidget* w) { return qobject_cast<ZRK_ProcessDlg*>(w) != nullptr; },
                              [&](QWidget* w) {
                                  // Gives the dialog 15 seconds to vanish without any click.
                                  closedByItself = guitest::WaitFor([&] { return !w->isVisible(); }, 15000);
                                  // Reached only when the dialog stayed open: pressing its Close
                                  // button lets AnalyzeFiles go on, so the test ends with a failed
                                  // expectation and not a hang.
                                  if (!closedByItself)
                                      for (QPushButton* b : w->findChildren<QPushButton*>())
                                          if (WPQ_Mnemonics::Plain(b->text()) == "Close" && b->isEnabled()) b->click();
                              });
    auto watch = WhenModal([](QWidget* w) { return qobject_cast<ZRK_SizeResultsDlg*>(w) != nullptr; },
                           [&](QWidget* w) {
                               results = true;
                               qobject_cast<QDialog*>(w)->reject();
                           });
    dialog.pane->AnalyzeFiles();
    EXPECT_TRUE(closedByItself);
    EXPECT_TRUE(results);
}
