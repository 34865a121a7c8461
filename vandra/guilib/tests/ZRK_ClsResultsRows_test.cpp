// The rows of the results tree where a wrong one would hide: a class of
// more than 600 files (more than two of the blocks its files are read in),
// filters applied inside a class, the shares of every export of rows while
// a filter is on, and a group and a class of one name at one level. The
// report is a real vandras run by owners (one group, "File Owners", a class
// per owner), so that Python's count of the tree by owner and by size is an
// independent count of every class and of every filter of sizes.
#include "ResultsTestKit.h"
#include "WPQ_SqlTestKit.h"
#include "ZRK_Format.h"
#include "ZRK_ProcessStatus.h"
#include "ZrkTestSupport.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "report/ZRK_ClsResultsClass.h"
#include "report/ZRK_ClsResultsGroup.h"
#include "report/ZRK_ClsResultsModule.h"
#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsView.h"
#include "results/ZRK_ClsViewLoader.h"
#include "size/ZRK_SizeTree.h"
#include "space/ZRK_SizeResultsDlg.h"
#include "sql/ZRK_SqlManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace resultstest;

namespace
{

const char* const kTiny = "Tiny Files (1 Byte ... 1 KB)";
const char* const kSmall = "Small Files (1 KB ... 100 KB)";
const char* const kZero = "Zero-Length Files";

// A module whose group "Papers" holds a group and a class both called
// "Notes".
const char* const kSameNames = "module Same Names Plugin\n"
                               "mode manual\n"
                               "group Papers\n"
                               "  group Notes\n"
                               "    class Drafts\n"
                               "      extensions draft\n"
                               "    end\n"
                               "  end\n"
                               "  class Notes\n"
                               "    extensions note\n"
                               "  end\n"
                               "end\n";

void WriteFile(const std::string& path, size_t size, bool nobody)
{
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    const std::string data(size, 'r');
    ASSERT_EQ(write(fd, data.data(), data.size()), ssize_t(data.size()));
    close(fd);
    if (nobody) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
}

// 650 files of root in "many" (every third empty, then tiny and small ones
// by turns) and 40 of nobody in "theirs" (tiny and small).
std::string MakeRowsTree(const std::string& root)
{
    std::filesystem::create_directories(root + "/many");
    std::filesystem::create_directories(root + "/theirs");
    for (int i = 0; i < 650; ++i) {
        char name[32];
        snprintf(name, sizeof name, "/many/f%03d.log", i);
        const size_t sizes[] = {0, size_t(100 + i), size_t(2000 + i)};
        WriteFile(root + name, sizes[i % 3], false);
    }
    for (int i = 0; i < 40; ++i)
        WriteFile(root + "/theirs/g" + std::to_string(i) + ".dat", i % 2 ? size_t(50 * (i + 1)) : size_t(3000 + i),
                  true);
    return root;
}

// The files of the tree by Python that pass: path -> size.
using Files = std::map<std::string, uint64_t>;

Count CountOf(const Files& files)
{
    Count c;
    for (const auto& [path, size] : files) {
        c.files += 1;
        c.bytes += size;
    }
    return c;
}

std::string PercentText(double percent)
{
    char text[64];
    ZRK_FormatPercent(percent, text, sizeof text);
    return text;
}

// The file rows of the tree shown: full path -> size as the row gives it.
// A path shown twice fails the test.
Files FileRows(ZRK_ClsResultsPane* pane)
{
    const WPQ_ClsLevelModel* model = pane->GetClsView()->GetModel();
    Files rows;
    for (int i = 0; i < model->rowCount(); ++i) {
        const tagWPQ_FILE_EX* file = model->FileAt(i);
        EXPECT_NE(file, nullptr) << "row " << i << " is a file";
        if (!file) continue;
        EXPECT_TRUE(rows.emplace(model->RowName(i), file->size).second) << model->RowName(i) << " is shown once";
    }
    return rows;
}

// Selects every row of the tree with the first one current.
void SelectAll(ZRK_ClsResultsPane* pane)
{
    ZRK_ClsView* tree = pane->GetClsView();
    tree->selectAll();
    tree->selectionModel()->setCurrentIndex(tree->GetModel()->index(0, 1), QItemSelectionModel::NoUpdate);
}

// The lines of the clipboard split at their tabs, by their first field.
std::map<std::string, std::vector<std::string>> ClipboardRows()
{
    std::map<std::string, std::vector<std::string>> rows;
    std::istringstream lines(QApplication::clipboard()->text().toStdString());
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        std::string field;
        while (std::getline(parts, field, '\t'))
            fields.push_back(field);
        EXPECT_EQ(fields.size(), 4u) << line;
        if (!fields.empty()) rows[fields[0]] = fields;
    }
    return rows;
}

class ResultsRows : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_run = new ServerRun(kSameNames);
        s_tree = new std::string(MakeRowsTree(s_run->server.Home() + "/rows tree"));
        s_report = new ZRK_ClsReport();
        ASSERT_EQ(s_run->Classify(*s_tree, "Rows By Owner", s_report, "User-Based Classification Plugin"), 1);
        s_files = new std::map<std::string, PythonFile>(PythonFiles(*s_tree));
    }
    static void TearDownTestSuite()
    {
        delete s_files;
        delete s_report;
        delete s_tree;
        delete s_run;
    }

    void SetUp() override
    {
        m_dialog = std::make_unique<PaneDialog>(m_configs, s_report, &m_custom);
        pane = m_dialog->pane;
        ASSERT_EQ(pane->FillDialog(), 1);
        WaitForCategories(pane);
        ASSERT_NE(pane->GetCurrentGroup(), nullptr) << "the one group of owners is shown at once";
    }
    void TearDown() override
    {
        if (pane->IsFilterActive()) pane->ClsClearFilters();
    }

    // Python's files that satisfy keep (an owner, a size category).
    static Files Where(const std::function<bool(const PythonFile&)>& keep)
    {
        Files files;
        for (const auto& [path, file] : *s_files)
            if (keep(file)) files[path] = file.size;
        return files;
    }
    static Files OfOwner(const std::string& owner, const std::set<std::string>& sizes = {})
    {
        return Where([&](const PythonFile& f) {
            return f.category.at("owner") == owner && (sizes.empty() || sizes.count(f.category.at("size")));
        });
    }
    // The class of an owner at the group shown.
    ZRK_ClsResultsClass* OwnerClass(const std::string& owner) const
    {
        ZRK_ClsResultsClass* cls = nullptr;
        EXPECT_TRUE(pane->GetCurrentGroup()->GetClassList()->GetItem(owner.c_str(), &cls)) << owner;
        return cls;
    }
    // Filters by the size categories of the level shown.
    void FilterBySize(const std::vector<std::string>& sizes)
    {
        CategorizeBy(pane, 2);
        SelectCategories(pane, sizes);
        pane->ClsSetFilters();
        ASSERT_EQ(pane->IsFilterActive(), 1);
    }
    // The analysis of the selected rows: the files and bytes it measured.
    Count Analyze()
    {
        guitest::PromptRecorder yes(QMessageBox::Yes);
        Count measured;
        CloseProgressWhenDone();
        auto watch = WhenModal([](QWidget* w) { return qobject_cast<ZRK_SizeResultsDlg*>(w) != nullptr; },
                               [&](QWidget* w) {
                                   auto* results = qobject_cast<ZRK_SizeResultsDlg*>(w);
                                   ZRK_SizeTree* root = results->GetShownNode();
                                   for (int up = 0; root && root->GetParentTree() && up < 4096; ++up)
                                       root = root->GetParentTree();
                                   if (root) measured = {root->GetTotalFiles(), root->GetTotalSpace()};
                                   results->reject();
                               });
        pane->AnalyzeFiles();
        return measured;
    }

    static ServerRun* s_run;
    static std::string* s_tree;
    static ZRK_ClsReport* s_report;
    static std::map<std::string, PythonFile>* s_files;
    vdrgtest::Configs m_configs;
    ZRK_SearchRuleSet m_custom{nullptr};
    std::unique_ptr<PaneDialog> m_dialog;
    ZRK_ClsResultsPane* pane = nullptr;
};

ServerRun* ResultsRows::s_run;
std::string* ResultsRows::s_tree;
ZRK_ClsReport* ResultsRows::s_report;
std::map<std::string, PythonFile>* ResultsRows::s_files;

} // namespace

// Filters of size categories applied inside the class of 650 files: the
// rows are exactly the class's files that pass, each once, with their
// shares of what passes; clearing the filter brings back exactly the
// class's files.
TEST_F(ResultsRows, FilterInsideAClassShowsExactlyItsPassingFilesThread)
{
    ASSERT_EQ(s_files->size(), 690u) << "the generated tree";
    ZRK_ClsResultsClass* root = OwnerClass("root");
    ASSERT_EQ(pane->EnterClass(root), 1);
    const Files all = OfOwner("root");
    EXPECT_EQ(FileRows(pane), all);
    // The class's categories by size are Python's.
    CategorizeBy(pane, 2);
    Counts bySize;
    for (const auto& [path, size] : all) {
        Count& c = bySize[s_files->at(path).category.at("size")];
        c.files += 1;
        c.bytes += size;
    }
    EXPECT_EQ(CategoryRows(pane), bySize);

    const std::vector<std::vector<std::string>> cases = {{kZero}, {kTiny, kSmall}, {kSmall}};
    for (const std::vector<std::string>& sizes : cases) {
        SCOPED_TRACE(sizes.back());
        SelectCategories(pane, sizes);
        pane->ClsSetFilters();
        ASSERT_EQ(pane->IsFilterActive(), 1);
        EXPECT_EQ(pane->GetCurrentClass(), root) << "the filter keeps the class shown";
        const Files passing = OfOwner("root", {sizes.begin(), sizes.end()});
        const Count expected = CountOf(passing);
        EXPECT_EQ(FileRows(pane), passing);
        EXPECT_EQ(pane->GetCountLabel()->text().toStdString(), CountText(expected));
        for (const LevelRow& row : LevelRows(pane)) {
            const auto file = passing.find(row.name);
            if (file != passing.end()) {
                EXPECT_NEAR(row.percent, Share(file->second, expected.bytes), 1e-9) << row.name;
            }
        }
        pane->ClsClearFilters();
        EXPECT_EQ(FileRows(pane), all) << "the class's files again, and only they";
        EXPECT_EQ(pane->GetCountLabel()->text().toStdString(), CountText(CountOf(all)));
    }
}

// The class of 650 files analysed from its row, from all its file rows, and
// from its row while a filter is on: every file of it, or those that pass.
TEST_F(ResultsRows, ClassOfMoreThan600FilesIsAnalysedWholeThread)
{
    ZRK_ClsResultsClass* root = OwnerClass("root");
    ASSERT_GT(root->GetFileCount(), 600u);
    const Count all = CountOf(OfOwner("root"));
    ZRK_ClsView* tree = pane->GetClsView();
    ASSERT_GE(tree->GetModel()->RowOf(root), 0);
    tree->SelectRow(tree->GetModel()->RowOf(root));
    EXPECT_EQ(Analyze(), all) << "the class's row";

    ASSERT_EQ(pane->EnterClass(root), 1);
    SelectAll(pane);
    ASSERT_EQ(tree->SelectedRows().size(), size_t(all.files));
    EXPECT_EQ(Analyze(), all) << "every file row of the class";

    pane->GoUp();
    FilterBySize({kSmall});
    ASSERT_GE(tree->GetModel()->RowOf(root), 0);
    tree->SelectRow(tree->GetModel()->RowOf(root));
    EXPECT_EQ(Analyze(), CountOf(OfOwner("root", {kSmall}))) << "the class's row under a filter: what passes";
}

// While a filter is on, every export of rows gives each row the share the
// tree shows: of the level's files that pass. The classes of the group by
// SQL, the client's details and the desktop's copy; the file rows of a class
// by both copies (and by SQL, exactly the files that pass); the group at
// the top by SQL. Each against Python's count of the files that pass.
TEST_F(ResultsRows, SharesOfEveryExportUnderAFilterAreOfWhatPassesThread)
{
    zrktest::ScratchDir scratch;
    const std::string source = WPQ_SqlTestKit::DataSource(WPQ_SqlTestKit::kSqlite, scratch.Path());
    m_configs.user.SetEnableOdbc(1);
    m_configs.user.SetOdbcDataSource(source.c_str());
    ZRK_SqlManager db(nullptr, nullptr, nullptr);
    char err[4096];
    ASSERT_TRUE(db.Connect(source.c_str(), nullptr, nullptr, err, sizeof err)) << err;
    // The rows of a table: first column -> the columns.
    auto table = [&](const char* name, const char* columns) {
        std::map<std::string, std::vector<std::string>> rows;
        for (std::vector<std::string>& row : SelectRows(&db, columns, name))
            rows[row[0]] = row;
        return rows;
    };
    auto exportTo = [&](const char* name) {
        guitest::WhenOpened([name](QWidget* top) {
            auto* entry = qobject_cast<ZRK_EntryDlg*>(top);
            ASSERT_NE(entry, nullptr) << "the table name is asked";
            entry->GetEntry(0)->setText(name);
            guitest::Ok(entry)->click();
        });
        pane->ExportToDatabase();
    };
    guitest::PromptRecorder prompts(QMessageBox::Yes);
    // Small files only: the tiny ones' bytes are in the totals, not in what
    // passes.
    const std::set<std::string> sizes = {kSmall};

    // The classes of the group of owners.
    FilterBySize({kSmall});
    const Count level = CountOf(Where([&](const PythonFile& f) { return sizes.count(f.category.at("size")) > 0; }));
    const std::map<std::string, Count> owners = {{"root", CountOf(OfOwner("root", sizes))},
                                                 {"nobody", CountOf(OfOwner("nobody", sizes))}};
    SelectAll(pane);
    ASSERT_EQ(pane->GetClsView()->SelectedRows().size(), 2u);
    exportTo("Classes");
    const auto classes = table("Classes", "category, files, space, spercent");
    pane->CopyDetailsToClipboard();
    const auto details = ClipboardRows();
    pane->CopyToClipboard();
    const auto copied = ClipboardRows();
    for (const auto& [owner, count] : owners) {
        SCOPED_TRACE(owner);
        const double share = Share(count.bytes, level.bytes);
        ASSERT_TRUE(classes.count(owner));
        EXPECT_EQ(classes.at(owner)[1], std::to_string(count.files));
        EXPECT_EQ(classes.at(owner)[2], std::to_string(count.bytes));
        EXPECT_NEAR(std::stod(classes.at(owner)[3]), std::round(share * 100) / 100, 1e-6) << "SQL";
        ASSERT_TRUE(details.count(owner));
        EXPECT_EQ(details.at(owner)[1], std::to_string(count.files) + " Files");
        EXPECT_EQ(details.at(owner)[3], PercentText(share)) << "the client's details";
        ASSERT_TRUE(copied.count(owner));
        EXPECT_EQ(copied.at(owner)[2], std::to_string(count.bytes));
        EXPECT_NEAR(std::stod(copied.at(owner)[3]), share, 1e-4) << "the desktop's copy";
    }

    // The file rows of root's class, the filter still on.
    ASSERT_EQ(pane->EnterClass(OwnerClass("root")), 1);
    const Files passing = OfOwner("root", sizes);
    SelectAll(pane);
    ASSERT_EQ(pane->GetClsView()->SelectedRows().size(), passing.size());
    pane->CopyDetailsToClipboard();
    const auto fileDetails = ClipboardRows();
    pane->CopyToClipboard();
    const auto fileCopies = ClipboardRows();
    exportTo("Files");
    const auto files = table("Files", "name, size, owner, mdt");
    EXPECT_EQ(fileDetails.size(), passing.size());
    EXPECT_EQ(fileCopies.size(), passing.size());
    EXPECT_EQ(files.size(), passing.size());
    const uint64_t classBytes = owners.at("root").bytes;
    for (const auto& [path, size] : passing) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(fileDetails.count(path) && fileCopies.count(path) && files.count(path));
        EXPECT_EQ(fileDetails.at(path)[3], PercentText(Share(size, classBytes)));
        EXPECT_NEAR(std::stod(fileCopies.at(path)[3]), Share(size, classBytes), 1e-4);
        EXPECT_EQ(files.at(path)[1], std::to_string(size));
    }

    // The group at the top, filtered there.
    ToTop(pane);
    FilterBySize({kTiny});
    SelectAll(pane);
    exportTo("Groups");
    const auto groups = table("Groups", "category, files, space, spercent");
    const Count tiny = CountOf(Where([](const PythonFile& f) { return f.category.at("size") == kTiny; }));
    ASSERT_EQ(groups.size(), 1u);
    const auto& group = groups.begin()->second;
    EXPECT_EQ(group[1], std::to_string(tiny.files));
    EXPECT_EQ(group[2], std::to_string(tiny.bytes));
    EXPECT_NEAR(std::stod(group[3]), 100.0, 1e-6);
}

// A group and a class of one name at one level ("Notes" in "Papers") are
// two rows, each with its own figures and share, and each opens itself.
TEST_F(ResultsRows, SameNameGroupAndClassAreTwoRowsThatOpenEachItsOwnThread)
{
    const std::string tree = s_run->server.Home() + "/same names";
    std::filesystem::create_directories(tree + "/sub");
    WriteFile(tree + "/a.note", 100, false);
    WriteFile(tree + "/b.note", 200, false);
    WriteFile(tree + "/sub/c.draft", 50, false);
    ZRK_ClsReport report;
    ASSERT_EQ(s_run->Classify(tree, "Same Names", &report, "Same Names Plugin"), 1);
    PaneDialog dialog(m_configs, &report, &m_custom);
    ZRK_ClsResultsPane* names = dialog.pane;
    ASSERT_EQ(names->FillDialog(), 1);
    WaitForCategories(names);
    ASSERT_NE(names->GetCurrentGroup(), nullptr);
    ASSERT_STREQ(names->GetCurrentGroup()->GetGroupName(), "Papers");
    const WPQ_ClsLevelModel* model = names->GetClsView()->GetModel();
    ASSERT_EQ(model->rowCount(), 2);
    std::map<WPQ_ClsRowKind, LevelRow> rows;
    for (const LevelRow& row : LevelRows(names))
        rows[row.kind] = row;
    ASSERT_EQ(rows.size(), 2u) << "a group row and a class row";
    EXPECT_EQ(rows[WPQ_ClsRowKind::Group].name, "Notes");
    EXPECT_EQ(rows[WPQ_ClsRowKind::Group].files, "1");
    EXPECT_NEAR(rows[WPQ_ClsRowKind::Group].percent, Share(50, 350), 1e-9);
    EXPECT_EQ(rows[WPQ_ClsRowKind::Class].name, "Notes");
    EXPECT_EQ(rows[WPQ_ClsRowKind::Class].files, "2");
    EXPECT_NEAR(rows[WPQ_ClsRowKind::Class].percent, Share(300, 350), 1e-9);

    // A double click opens the row's own group or class.
    ZRK_ClsView* view = names->GetClsView();
    for (int i = 0; i < 2; ++i) {
        const int row = view->RowKind(0) == (i ? WPQ_ClsRowKind::Group : WPQ_ClsRowKind::Class) ? 0 : 1;
        ZRK_ClsResultsGroup* group = model->GroupAt(row);
        ZRK_ClsResultsClass* cls = model->ClassAt(row);
        view->SelectRow(row);
        names->ItemClicked(view->currentIndex());
        if (cls) {
            EXPECT_EQ(names->GetCurrentClass(), cls);
            EXPECT_EQ(FileRows(names), (Files{{tree + "/a.note", 100}, {tree + "/b.note", 200}}));
        } else {
            EXPECT_EQ(names->GetCurrentGroup(), group);
            ASSERT_EQ(model->rowCount(), 1);
            EXPECT_EQ(model->RowName(0), "Drafts");
        }
        names->GoUp();
        ASSERT_STREQ(names->GetCurrentGroup()->GetGroupName(), "Papers");
    }
}

// A class above the loader's direct update threshold is read on the
// loader's thread under a progress dialog that closes by itself: the same
// rows as a direct read, and the loader's progress and status at their end.
TEST_F(ResultsRows, TheLoaderReadsALargeClassOnItsThreadThread)
{
    ZRK_ClsResultsClass* root = OwnerClass("root");
    ZRK_ClsView view(nullptr, nullptr);
    ZRK_ClsViewLoader loader(nullptr);
    EXPECT_EQ(loader.GetProcessStatus(), uint32_t(ZRK_STATUS_IDLE));
    loader.SetDirectUpdateThreshold(100);
    ASSERT_EQ(loader.UpdateFileView(m_dialog.get(), &view, s_report, root, 0), 1);
    EXPECT_EQ(loader.GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED));
    EXPECT_EQ(loader.GetProgress(), 100u);
    EXPECT_EQ(loader.GetLoadedFiles(), root->GetFileCount());
    EXPECT_STREQ(loader.GetStatusString(), "Operation Successfully Completed");
    std::vector<const tagWPQ_FILE_EX*> threaded;
    for (int i = 0; i < view.RowCount(); ++i)
        threaded.push_back(view.GetModel()->FileAt(i));
    ASSERT_EQ(threaded.size(), size_t(root->GetFileCount()));

    ZRK_ClsView direct(nullptr, nullptr);
    ZRK_ClsViewLoader once(nullptr);
    ASSERT_EQ(once.UpdateFileView(m_dialog.get(), &direct, s_report, root, 0), 1);
    std::vector<const tagWPQ_FILE_EX*> read;
    for (int i = 0; i < direct.RowCount(); ++i)
        read.push_back(direct.GetModel()->FileAt(i));
    EXPECT_EQ(read, threaded) << "the rows of a direct read, in the class's order";

    // The status text is a 260-byte line: a longer one is cut, never refused.
    loader.SetStatusString(std::string(400, 'x').c_str());
    EXPECT_EQ(strlen(loader.GetStatusString()), 259u);
}
