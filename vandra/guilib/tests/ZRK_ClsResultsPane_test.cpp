// The results pane over the report of a real vandras run: the counts of
// every level against the report's totals and an independent count of the
// tree (Python over os.scandir), the 18 categorize modes, filters of
// categories of every rule builder with the real filter engine, and the
// navigation of the results tree.
#include "ResultsTestKit.h"
#include "ZRK_Format.h"
#include "ZRK_ProcessStatus.h"
#include "analysis/ZRK_ChartData.h"
#include "dialogs/ZRK_ChartDlg.h"
#include "dialogs/ZRK_ReportInfoDlg.h"
#include "report/ZRK_ClsResultsModule.h"
#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsView.h"
#include "results/ZRK_FilterView.h"
#include "widgets/ZRK_PixmapFactory.h"
#include "widgets/ZRK_StatusLabel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QtTest/QTest>

#include <ctime>
#include <functional>
#include <set>
#include <tuple>

using namespace resultstest;

namespace
{

class ResultsPane : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_run = new ServerRun();
        s_tree = new std::string(MakeTree(s_run->server.Home() + "/results tree"));
        s_report = new ZRK_ClsReport();
        ASSERT_EQ(s_run->Classify(*s_tree, "Results Tree", s_report), 1);
        s_custom = new ZRK_SearchRuleSet(nullptr);
        MakeCustomRules(s_custom);
    }
    static void TearDownTestSuite()
    {
        delete s_custom;
        delete s_report;
        delete s_tree;
        delete s_run;
    }

    void SetUp() override
    {
        m_dialog = std::make_unique<PaneDialog>(m_configs, s_report, s_custom);
        pane = m_dialog->pane;
        ASSERT_EQ(pane->FillDialog(), 1);
        WaitForCategories(pane);
    }
    void TearDown() override
    {
        // Later tests start from the plain counts.
        if (pane->IsFilterActive()) pane->ClsClearFilters();
    }

    // The level's own totals as the pane shows them.
    Count Level() const
    {
        if (pane->GetCurrentClass())
            return {pane->GetCurrentClass()->GetFileCount(), pane->GetCurrentClass()->GetTotalSize()};
        if (pane->GetCurrentGroup())
            return {pane->GetCurrentGroup()->GetFileCount(), pane->GetCurrentGroup()->GetTotalSize()};
        return {pane->GetResultsModule()->GetTotalFiles(), pane->GetResultsModule()->GetTotalSpace()};
    }

    // Back to the report's top level.
    void ToTop() { resultstest::ToTop(pane); }

    static ServerRun* s_run;
    static std::string* s_tree;
    static ZRK_ClsReport* s_report;
    static ZRK_SearchRuleSet* s_custom;
    vdrgtest::Configs m_configs;
    std::unique_ptr<PaneDialog> m_dialog;
    ZRK_ClsResultsPane* pane = nullptr;
};

ServerRun* ResultsPane::s_run;
std::string* ResultsPane::s_tree;
ZRK_ClsReport* ResultsPane::s_report;
ZRK_SearchRuleSet* ResultsPane::s_custom;

std::string SizeText(uint64_t bytes)
{
    char size[64];
    ZRK_FormatSize(bytes, size, sizeof size);
    return size;
}

// The names of the groups and the class from the top to a level.
using NodePath = std::vector<std::string>;
using FileSet = std::set<std::string>;

// What the rows of a level must show: the files of the tree by Python, the
// files each class holds (its path of names -> the full paths) and those
// that pass the filter in force (every file without one).
struct Expected {
    std::map<std::string, PythonFile> tree;
    std::map<NodePath, FileSet> classes;
    FileSet passing;

    // The passing files of the classes at node and below it.
    FileSet Under(const NodePath& node) const
    {
        FileSet files;
        for (const auto& [path, held] : classes)
            if (path.size() >= node.size() && std::equal(node.begin(), node.end(), path.begin()))
                for (const std::string& file : held)
                    if (passing.count(file)) files.insert(file);
        return files;
    }
    Count CountOf(const FileSet& files) const
    {
        Count c;
        for (const std::string& file : files) {
            c.files += 1;
            c.bytes += tree.at(file).size;
        }
        return c;
    }
};

// Calls visit at the level shown and at every group and class below it,
// going in by name and out with Up.
void WalkLevels(ZRK_ClsResultsPane* pane, NodePath* path, const std::function<void(const NodePath&)>& visit)
{
    visit(*path);
    if (pane->GetCurrentClass()) return;
    // The rows' objects and names first: opening one refills the tree.
    const WPQ_ClsLevelModel* model = pane->GetClsView()->GetModel();
    struct Node {
        ZRK_ClsResultsGroup* group;
        ZRK_ClsResultsClass* cls;
        std::string name;
    };
    std::vector<Node> rows;
    for (int i = 0; i < model->rowCount(); ++i)
        rows.push_back({model->GroupAt(i), model->ClassAt(i), model->RowName(i)});
    const uint32_t depth = pane->GetDepth();
    for (const Node& node : rows) {
        ASSERT_EQ(node.group ? pane->EnterGroup(node.group) : pane->EnterClass(node.cls), 1) << node.name;
        path->push_back(node.name);
        WalkLevels(pane, path, visit);
        path->pop_back();
        pane->GoUp();
        ASSERT_EQ(pane->GetDepth(), depth) << "Up goes back to " << node.name << "'s level";
    }
}

// Every row of the level at path against Python's count of the passing
// files it stands for: its files, space and share of the level, no row
// without such a file, a class's file rows exactly its passing files with
// their sizes and their own type's picture, and the status line.
void CheckLevel(ZRK_ClsResultsPane* pane, const NodePath& path, const Expected& e, ZRK_PixmapFactory* icons)
{
    std::string where;
    for (const std::string& name : path)
        where += "/" + name;
    SCOPED_TRACE(where.empty() ? "the top" : where);
    const FileSet level = e.Under(path);
    const Count total = e.CountOf(level);
    EXPECT_EQ(pane->GetCountLabel()->text().toStdString(), CountText(total));
    const std::vector<LevelRow> rows = LevelRows(pane);
    if (pane->GetCurrentClass()) {
        FileSet shown;
        for (const LevelRow& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(row.kind, WPQ_ClsRowKind::File);
            shown.insert(row.name);
            const auto file = e.tree.find(row.name);
            ASSERT_NE(file, e.tree.end()) << "a file of the tree";
            EXPECT_EQ(row.space, SizeText(file->second.size));
            EXPECT_NEAR(row.percent, Share(file->second.size, total.bytes), 1e-9);
            EXPECT_TRUE(row.icon == vdrgtest::TypeIcon(icons, row.name)) << "the picture of its own type";
        }
        EXPECT_EQ(shown, level);
        return;
    }
    std::map<std::string, WPQ_ClsRowKind> expected, shown;
    for (const auto& [node, files] : e.classes) {
        if (node.size() <= path.size() || !std::equal(path.begin(), path.end(), node.begin())) continue;
        const NodePath child(node.begin(), node.begin() + std::ptrdiff_t(path.size()) + 1);
        if (!e.Under(child).empty())
            expected[child.back()] = node.size() == child.size() ? WPQ_ClsRowKind::Class : WPQ_ClsRowKind::Group;
    }
    for (const LevelRow& row : rows) {
        SCOPED_TRACE(row.name);
        shown[row.name] = row.kind;
        NodePath child = path;
        child.push_back(row.name);
        const Count c = e.CountOf(e.Under(child));
        EXPECT_EQ(row.files, std::to_string(c.files));
        EXPECT_EQ(row.space, SizeText(c.bytes));
        EXPECT_NEAR(row.percent, Share(c.bytes, total.bytes), 1e-9);
    }
    EXPECT_EQ(shown, expected) << "a row for each group and class that holds a passing file";
}

} // namespace

TEST_F(ResultsPane, CountsAtEveryLevelEqualTheReportsTotalsThread)
{
    const Count all = PythonCounts(*s_tree, "all")["All"];
    ASSERT_EQ(all.files, 23u) << "the generated tree";
    EXPECT_EQ(s_report->GetTotalFiles(), all.files);
    EXPECT_EQ(s_report->GetTotalSpace(), all.bytes);
    ToTop();
    EXPECT_EQ(Level(), all);
    EXPECT_EQ(TreeRows(pane), all);
    EXPECT_EQ(pane->GetCountLabel()->text().toStdString(), CountText(all));

    // Every group and class: its rows add up to it; a class's file rows are its files.
    Count files;
    std::function<void()> walk = [&] {
        const Count level = Level();
        EXPECT_EQ(TreeRows(pane), level) << pane->GetPathLabel()->text().toStdString();
        EXPECT_EQ(pane->GetCountLabel()->text().toStdString(), CountText(level));
        if (pane->GetCurrentClass()) {
            files.files += level.files;
            files.bytes += level.bytes;
            return;
        }
        std::vector<std::pair<WPQ_ClsRowKind, std::string>> rows;
        for (int i = 0; i < pane->GetClsView()->RowCount(); ++i)
            rows.emplace_back(pane->GetClsView()->RowKind(i), pane->GetClsView()->RowName(i));
        for (const auto& [kind, name] : rows) {
            const uint32_t depth = pane->GetDepth();
            if (kind == WPQ_ClsRowKind::Group)
                ASSERT_EQ(pane->OpenGroupByName(name.c_str()), 1) << name;
            else
                ASSERT_EQ(pane->OpenClassByName(name.c_str()), 1) << name;
            EXPECT_EQ(pane->GetDepth(), depth + 1);
            EXPECT_TRUE(pane->GetToolButton("Up")->isEnabled());
            walk();
            pane->GoUp();
            EXPECT_EQ(pane->GetDepth(), depth);
        }
    };
    walk();
    EXPECT_EQ(files, all) << "the files of the classes are the files of the tree";
}

TEST_F(ResultsPane, EveryModeAddsUpAndMatchesAnIndependentCountThread)
{
    ToTop();
    const Count all = Level();
    QComboBox* box = pane->GetModeBox();
    ASSERT_EQ(box->count(), 18);
    for (int i = 0; i < box->count(); ++i) {
        const uint32_t mode = box->itemData(i).toUInt();
        SCOPED_TRACE(box->itemText(i).toStdString());
        CategorizeBy(pane, mode);
        EXPECT_EQ(pane->GetClassifier()->GetClsMode(), mode);
        EXPECT_EQ(pane->GetClassifier()->GetTotalFiles(), all.files);
        EXPECT_EQ(pane->GetClassifier()->GetTotalSpace(), all.bytes);
        const Counts rows = CategoryRows(pane);
        EXPECT_FALSE(rows.empty());
        // A file has as many attribute categories as attributes.
        if (mode != 15) {
            EXPECT_EQ(Sum(rows), all);
        }
        EXPECT_EQ(pane->GetCategoriesStatus()->GetText().toStdString(), "File Categories");
    }
    const std::pair<uint32_t, const char*> independent[] = {{0, "ext"},    {2, "size"}, {3, "owner"},
                                                            {18, "myear"}, {16, "top"}, {13, "custom"}};
    for (const auto& [mode, kind] : independent) {
        SCOPED_TRACE(kind);
        CategorizeBy(pane, mode);
        EXPECT_EQ(CategoryRows(pane), PythonCounts(*s_tree, kind));
    }
    // Inside a group the categories count that group's files.
    ASSERT_EQ(pane->OpenGroupByName(pane->GetClsView()->RowName(0).c_str()), 1);
    WaitForCategories(pane);
    EXPECT_EQ(Sum(CategoryRows(pane)), Level());
}

// A filter of selected categories of each builder, with the real filter
// engine: the tree then counts exactly the files the categories counted;
// clearing it restores the totals.
TEST_F(ResultsPane, FiltersOfSelectedCategoriesCountTheirFilesThread)
{
    ToTop();
    const Count all = Level();
    struct Case {
        uint32_t mode;
        const char* kind; // the independent count, when there is one
        std::vector<std::string> categories;
    } cases[] = {
        {0, "ext", {"PDF", "JPG"}},
        {0, "ext", {"NOEXT", "TXT"}},
        {2, "size", {"Zero-Length Files", "Huge Files (More Than 1 GB)"}},
        {3, "owner", {"nobody"}},
        {18, "myear", {"Last Modified 2015", "Last Modified 2022"}},
        {16, "top", {"docs", "results tree"}},
        {13, "custom", {"Big Files", "Unknown Files"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.categories.front());
        CategorizeBy(pane, c.mode);
        const Counts rows = CategoryRows(pane);
        const Counts python = PythonCounts(*s_tree, c.kind);
        Count expected;
        for (const std::string& name : c.categories) {
            expected.files += python.at(name).files;
            expected.bytes += python.at(name).bytes;
            EXPECT_EQ(rows.at(name), python.at(name));
        }
        SelectCategories(pane, c.categories);
        pane->ClsSetFilters();
        ASSERT_EQ(pane->IsFilterActive(), 1);
        EXPECT_EQ(TreeRows(pane), expected);
        EXPECT_EQ(pane->GetResultsModule()->GetFilterFiles(), expected.files);
        EXPECT_EQ(pane->GetCountLabel()->text().toStdString(), CountText(expected));
        EXPECT_EQ(pane->GetCategoriesStatus()->GetText().toStdString(), "File Filter is Active");
        EXPECT_TRUE(pane->GetClearFilterButton()->isEnabled());
        EXPECT_EQ(Sum(CategoryRows(pane)), all) << "the categories stay those the filter was made of";
        pane->GetClearFilterButton()->click();
        EXPECT_EQ(pane->IsFilterActive(), 0);
        EXPECT_EQ(TreeRows(pane), all);
        EXPECT_EQ(pane->GetCountLabel()->text().toStdString(), CountText(all));
        EXPECT_FALSE(pane->GetClearFilterButton()->isEnabled());
    }
    // Time, date and hour categories filter what they counted too.
    for (uint32_t mode : {5u, 8u, 22u, 15u}) {
        SCOPED_TRACE(mode);
        CategorizeBy(pane, mode);
        const Counts rows = CategoryRows(pane);
        ASSERT_FALSE(rows.empty());
        const auto& [name, count] = *rows.begin();
        SelectCategories(pane, {name});
        pane->ClsSetFilters();
        ASSERT_EQ(pane->IsFilterActive(), 1) << name;
        EXPECT_EQ(TreeRows(pane), count) << name;
        pane->ClsClearFilters();
    }
}

TEST_F(ResultsPane, ADoubleClickAppliesAllSelectedAndEscapeOrAModeChangeRemovesTheFilterThread)
{
    ToTop();
    CategorizeBy(pane, 0);
    const Counts python = PythonCounts(*s_tree, "ext");
    SelectCategories(pane, {"TXT", "PDF"});
    QTreeWidget* categories = pane->GetFilterView();
    // The double click on one row (as the tree tells it) filters by every selected row.
    QTreeWidgetItem* pdf = categories->findItems("PDF", Qt::MatchExactly, 1).front();
    emit categories->itemDoubleClicked(pdf, 1);
    ASSERT_EQ(pane->IsFilterActive(), 1);
    EXPECT_EQ(TreeRows(pane).files, python.at("TXT").files + python.at("PDF").files);

    // Arrow keys do nothing in the categories tree; Escape removes the filter.
    QTreeWidgetItem* current = categories->currentItem();
    QTest::keyClick(categories, Qt::Key_Down);
    EXPECT_EQ(categories->currentItem(), current);
    QTest::keyClick(categories, Qt::Key_Escape);
    EXPECT_EQ(pane->IsFilterActive(), 0);

    SelectCategories(pane, {"JPG"});
    pane->ClsSetFilters();
    ASSERT_EQ(pane->IsFilterActive(), 1);
    CategorizeBy(pane, 2);
    EXPECT_EQ(pane->IsFilterActive(), 0) << "a new mode removes the filter before its run";
    EXPECT_EQ(TreeRows(pane), Level());
}

TEST_F(ResultsPane, GoingUpPastTheFiltersLevelAsksThread)
{
    ToTop();
    ASSERT_EQ(pane->OpenGroupByName(pane->GetClsView()->RowName(0).c_str()), 1);
    WaitForCategories(pane);
    const uint32_t depth = pane->GetDepth();
    QTreeWidget* categories = pane->GetFilterView();
    categories->topLevelItem(0)->setSelected(true);
    categories->setCurrentItem(categories->topLevelItem(0));
    pane->ClsSetFilters();
    ASSERT_EQ(pane->IsFilterActive(), 1);
    EXPECT_EQ(pane->GetFilterDepth(), depth);
    {
        guitest::PromptRecorder no(QMessageBox::No);
        pane->GoUp();
        ASSERT_EQ(no.prompts.size(), 1u);
        EXPECT_EQ(no.prompts[0].text.toStdString(),
                  "You have requested to go up beyond the level where you have\n"
                  "activated the file filter. Would you like to clear the file filter?");
    }
    EXPECT_EQ(pane->GetDepth(), depth) << "No keeps the level";
    EXPECT_EQ(pane->IsFilterActive(), 1);
    {
        guitest::PromptRecorder yes(QMessageBox::Yes);
        pane->GoUp();
    }
    EXPECT_EQ(pane->GetDepth(), depth - 1);
    EXPECT_EQ(pane->IsFilterActive(), 0);
    WaitForCategories(pane);
    EXPECT_EQ(TreeRows(pane), Level());
}

TEST_F(ResultsPane, NamesNotFoundChangeNothingAndTheColumnFollowsTheWidthThread)
{
    ToTop();
    zrktest::CaptureSink capture;
    const uint32_t depth = pane->GetDepth();
    EXPECT_EQ(pane->OpenGroupByName("No Such Group"), 0);
    EXPECT_EQ(pane->OpenClassByName("No Such Class"), 0);
    EXPECT_EQ(pane->GetDepth(), depth);
    EXPECT_EQ(pane->GetCurrentClass(), nullptr);
    EXPECT_TRUE(capture.Contains(ZRK_LEVEL_ERROR, "No Such"));
    m_dialog->show();
    m_dialog->resize(722, 496);
    QApplication::processEvents();
    EXPECT_EQ(pane->GetClsView()->header()->sectionSize(1), 336);
    EXPECT_EQ(pane->GetFilterView()->header()->sectionSize(1), 336);
}

TEST_F(ResultsPane, UserNamesOfAReportWithoutThemAreExplainedAndStillCountedThread)
{
    std::unique_ptr<ZRK_ClsReport> bare(s_report->Clone());
    ASSERT_NE(bare, nullptr);
    bare->SetShowUsers(0);
    PaneDialog dialog(m_configs, bare.get(), s_custom);
    ASSERT_EQ(dialog.pane->FillDialog(), 1);
    WaitForCategories(dialog.pane);
    guitest::PromptRecorder prompts;
    CategorizeBy(dialog.pane, 3);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].title.toStdString(), "Message");
    EXPECT_EQ(dialog.pane->GetClassifier()->GetTotalFiles(), bare->GetTotalFiles());
}

// The charts of the "Charts" menu: the classes of the level, a pie of a
// mode, bars of the years (the current year and the 15 before it); the
// values add up to the level; the report's information.
TEST_F(ResultsPane, ChartsOfTheLevelAndTheReportsInformationThread)
{
    ToTop();
    const Count all = Level();
    QMenu menu;
    pane->BuildChartsMenu(&menu);
    auto chartOf = [&](uint32_t kind) {
        QAction* action = nullptr;
        for (QAction* a : menu.actions())
            if (!a->isSeparator() && a->data().toUInt() == kind) action = a;
        EXPECT_NE(action, nullptr) << kind;
        uint64_t space = 0, files = 0;
        std::vector<std::string> names;
        // The chart comes after the progress of its classifier.
        auto watch =
            WhenModal([](QWidget* w) { return qobject_cast<ZRK_ChartDlg*>(w) != nullptr; },
                      [&](QWidget* top) {
                          auto* chart = qobject_cast<ZRK_ChartDlg*>(top);
                          ASSERT_EQ(chart->GetChartCount(), 2u);
                          for (uint32_t c = 0; c < 2; ++c)
                              for (auto* v = chart->GetChart(c)->GetValueList()->GetHead(); v; v = v->GetNext()) {
                                  (c == 0 ? space : files) += v->GetValue()->value;
                                  if (c == 0) names.push_back(v->GetValue()->name);
                              }
                          chart->reject();
                      });
        pane->ChartsMenuTriggered(action);
        return std::make_tuple(Count{files, space}, names);
    };
    EXPECT_EQ(std::get<0>(chartOf(1)), all) << "the classes of the level";
    EXPECT_EQ(std::get<0>(chartOf(0)), all) << "the extensions";
    const auto [years, names] = chartOf(18);
    EXPECT_EQ(years, all) << "the modification years";
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const int year = atoi(name.c_str() + name.find_last_of(' ') + 1);
        EXPECT_GE(year, local.tm_year + 1900 - 15);
        EXPECT_LE(year, local.tm_year + 1900);
    }
    guitest::WhenOpened([](QWidget* top) {
        auto* info = qobject_cast<ZRK_ReportInfoDlg*>(top);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->windowTitle().toStdString(), "Report Info");
        EXPECT_FALSE(info->GetText().isEmpty());
        info->reject();
    });
    pane->ViewReportInfo();
}

// Every row of every level, with no filter and with a filter of categories
// of each categorize mode, against Python's count of the files the row
// stands for. The classes' files come from a first walk; Python decides
// which files a filter of a mode it can categorise lets through, and for the
// other modes the files shown must be what the chosen categories counted.
TEST_F(ResultsPane, EveryRowOfEveryLevelCountsItsOwnFilesWithAndWithoutAFilterThread)
{
    ToTop();
    Expected e;
    e.tree = PythonFiles(*s_tree);
    ASSERT_EQ(e.tree.size(), 23u) << "the generated tree";
    NodePath path;
    WalkLevels(pane, &path, [&](const NodePath& node) {
        if (!pane->GetCurrentClass()) return;
        for (const LevelRow& row : LevelRows(pane))
            e.classes[node].insert(row.name);
    });
    std::map<std::string, int> held;
    for (const auto& [node, files] : e.classes)
        for (const std::string& file : files)
            ++held[file];
    for (const auto& [file, entry] : e.tree) {
        EXPECT_EQ(held[file], 1) << file << " is in one class";
        e.passing.insert(file);
    }
    EXPECT_EQ(held.size(), e.tree.size()) << "the classes hold the files of the tree and no others";

    ZRK_PixmapFactory icons(&m_configs.config);
    WalkLevels(pane, &path, [&](const NodePath& node) { CheckLevel(pane, node, e, &icons); });

    const std::map<uint32_t, std::string> kinds = {{0, "ext"},    {2, "size"}, {3, "owner"},
                                                   {18, "myear"}, {16, "top"}, {13, "custom"}};
    QComboBox* box = pane->GetModeBox();
    for (int i = 0; i < box->count(); ++i) {
        const uint32_t mode = box->itemData(i).toUInt();
        SCOPED_TRACE(box->itemText(i).toStdString());
        if (pane->IsFilterActive()) pane->ClsClearFilters();
        ToTop();
        CategorizeBy(pane, mode);
        // Every other category, so that classes are split; one for the
        // attributes, of which a file has several.
        std::vector<std::string> chosen;
        QTreeWidget* categories = pane->GetFilterView();
        for (int row = 1; row < categories->topLevelItemCount() && mode != 15; row += 2)
            chosen.push_back(categories->topLevelItem(row)->text(1).toStdString());
        if (chosen.empty() && categories->topLevelItemCount())
            chosen.push_back(categories->topLevelItem(0)->text(1).toStdString());
        ASSERT_FALSE(chosen.empty());
        const Counts counted = CategoryRows(pane);
        Count selected;
        for (const std::string& name : chosen) {
            selected.files += counted.at(name).files;
            selected.bytes += counted.at(name).bytes;
        }
        SelectCategories(pane, chosen);
        pane->ClsSetFilters();
        ASSERT_EQ(pane->IsFilterActive(), 1);
        e.passing.clear();
        const auto kind = kinds.find(mode);
        if (kind != kinds.end()) {
            for (const auto& [file, entry] : e.tree)
                if (std::find(chosen.begin(), chosen.end(), entry.category.at(kind->second)) != chosen.end())
                    e.passing.insert(file);
        } else {
            WalkLevels(pane, &path, [&](const NodePath&) {
                if (!pane->GetCurrentClass()) return;
                for (const LevelRow& row : LevelRows(pane))
                    e.passing.insert(row.name);
            });
        }
        EXPECT_EQ(e.CountOf(e.passing), selected) << "the files of the chosen categories";
        WalkLevels(pane, &path, [&](const NodePath& node) { CheckLevel(pane, node, e, &icons); });
    }
    pane->ClsClearFilters();
}

// What each program has of its own in the results tree: the name column's
// header, the columns' widths, the first sizes of the splitter of the trees,
// the categories status label's width, and
// "Up" at the report's only group, which both open at once (a report by
// owners: one group, "File Owners").
TEST_F(ResultsPane, EachProgramsHeaderWidthsAndUpAtTheOnlyGroupThread)
{
    ZRK_ClsReport owners;
    ASSERT_EQ(s_run->Classify(*s_tree, "Owners", &owners, "User-Based Classification Plugin"), 1);
    ASSERT_EQ(owners.GetResultsModule()->GetGroupList()->Count(), 1u);
    struct Case {
        const WPQ_ResultsProgram& program;
        const char* header;
        std::vector<int> widths; // columns 2 and 3 (the icon column is at least the style's least)
        double trees;            // the results tree's height over the categories tree's
        int statusWidth;
        bool upAtTheGroup;
    };
    const Case cases[] = {
        {WPQ_ResultsProgram::Client(), "Name", {100, 110}, 400.0 / 180, 220, false},
        {WPQ_ResultsProgram::Desktop(), "Category", {103, 103}, 400.0 / 175, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        PaneDialog dialog(m_configs, &owners, s_custom, c.program);
        std::vector<bool> up;
        QObject::connect(dialog.pane, &ZRK_ClsResultsPane::UpAvailable, [&](bool on) { up.push_back(on); });
        ASSERT_EQ(dialog.pane->FillDialog(), 1);
        ZRK_ClsView* tree = dialog.pane->GetClsView();
        EXPECT_EQ(tree->model()->headerData(1, Qt::Horizontal).toString(), c.header);
        EXPECT_EQ(std::vector<int>({tree->header()->sectionSize(2), tree->header()->sectionSize(3)}), c.widths);
        // The splitter's first sizes, shared out over the room the shown
        // dialog gives the two trees.
        dialog.show();
        QApplication::processEvents();
        const double trees = double(tree->height()) / double(dialog.pane->GetFilterView()->height());
        EXPECT_NEAR(trees, c.trees, 0.02) << tree->height() << " over " << dialog.pane->GetFilterView()->height();
        // The program's width, wider while a longer sentence needs it.
        EXPECT_GE(dialog.pane->GetCategoriesStatus()->width(), c.statusWidth);
        ASSERT_NE(dialog.pane->GetCurrentGroup(), nullptr) << "the only group is shown at once";
        ASSERT_FALSE(up.empty());
        EXPECT_EQ(up.back(), c.upAtTheGroup);
        if (QToolButton* button = dialog.pane->GetToolButton("Up")) {
            EXPECT_EQ(button->isEnabled(), c.upAtTheGroup);
        }
        dialog.pane->GoUp();
        EXPECT_FALSE(up.back()) << "nothing above the top";
        ASSERT_EQ(dialog.pane->OpenGroupByName(tree->RowName(0).c_str()), 1);
        EXPECT_TRUE(up.back()) << "opened by the user, it can be left";
        if (tree->RowCount() && tree->RowKind(0) == WPQ_ClsRowKind::Class) {
            ASSERT_EQ(dialog.pane->OpenClassByName(tree->RowName(0).c_str()), 1);
            dialog.pane->GoUp();
            EXPECT_EQ(up.back(), c.upAtTheGroup) << "back at the only group";
        }
    }
}
