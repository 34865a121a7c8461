// The two live displays on results and categories made by hand: the row
// limits (40 and 20), the order, rows kept across redraws with their
// selection and current row, a row pushed out, a level that draws nothing
// and a change of level.
#include "DskTestKit.h"

#include "analysis/ZRK_ClsClassifier.h"
#include "report/ZRK_ClsResultsClass.h"
#include "report/ZRK_ClsResultsGroup.h"
#include "report/ZRK_ClsResultsModule.h"

#include "ZRK_ClsDisplay.h"
#include "ZRK_FilterDisplay.h"
#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsView.h"

#include <QTreeWidget>

#include <string>

namespace
{

// Categories "c00".."cNN" of 1 file each and i + 1 KB.
void FillCategories(ZRK_ClsClassifier* classifier, int count)
{
    WPQ_CategoryCounts counts;
    for (int i = 0; i < count; ++i) {
        char names[1][WPQ_CategoryCounts::kNameSize];
        snprintf(names[0], sizeof names[0], "c%02d", i);
        counts.CountFile(names, 1, uint64_t(i + 1) * 1024);
    }
    ASSERT_TRUE(classifier->AddCounts(&counts));
}

QTreeWidgetItem* RowNamed(QTreeWidget* tree, const QString& name)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(1) == name) return tree->topLevelItem(i);
    return nullptr;
}

// The row of the results tree called name; -1 when it has none.
int RowNamed(ZRK_ClsView* tree, const std::string& name)
{
    for (int i = 0; i < tree->RowCount(); ++i)
        if (tree->RowName(i) == name) return i;
    return -1;
}

} // namespace

TEST(VandragDisplays, ResultsShowTheFirstFortyAndKeepTheirRows)
{
    ZRK_ClsView tree(nullptr, nullptr);
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    ZRK_ClsResultsModule module;
    std::vector<ZRK_ClsResultsGroup*> groups;
    for (int i = 0; i < 41; ++i) {
        ZRK_ClsResultsGroup* g = nullptr;
        ASSERT_TRUE(module.AddGroup(("g" + std::to_string(i)).c_str(), &g));
        g->SetFileCount(uint32_t(i + 1));
        g->SetTotalSize(uint64_t(i + 1) * 1000);
        groups.push_back(g);
    }
    ZRK_ClsDisplay display(nullptr, nullptr, 0);
    ASSERT_EQ(display.UpdateView(&tree, &module, nullptr, nullptr), 1);
    ASSERT_EQ(tree.RowCount(), 40);
    EXPECT_EQ(tree.RowName(0), "g40") << "the largest first";
    EXPECT_EQ(RowNamed(&tree, "g0"), -1) << "the smallest has no row";
    EXPECT_EQ(tree.RowKind(0), WPQ_ClsRowKind::Group);
    ASSERT_GE(RowNamed(&tree, "g5"), 0);
    tree.SelectRow(RowNamed(&tree, "g5"));
    // g0 grows past all others: it comes in first, g1 is pushed out; g5
    // keeps its row, its selection and the current mark.
    groups[0]->SetTotalSize(1000000);
    groups[0]->SetFileCount(7);
    ASSERT_EQ(display.UpdateView(&tree, &module, nullptr, nullptr), 1);
    ASSERT_EQ(tree.RowCount(), 40);
    EXPECT_EQ(tree.RowName(0), "g0");
    EXPECT_EQ(tree.GetModel()->index(0, 2).data().toString(), "7");
    EXPECT_EQ(RowNamed(&tree, "g1"), -1);
    const int kept = RowNamed(&tree, "g5");
    ASSERT_GE(kept, 0);
    EXPECT_EQ(tree.SelectedRows(), std::vector<int>{kept});
    EXPECT_EQ(tree.CurrentRow(), kept);
    // Inside a group: its sub-groups, then its classes; a class draws nothing.
    ZRK_ClsResultsGroup* sub = nullptr;
    ZRK_ClsResultsClass* cls = nullptr;
    ASSERT_TRUE(groups[3]->AddGroup("inner", &sub));
    ASSERT_TRUE(groups[3]->AddClass("leaf", &cls));
    sub->SetTotalSize(10);
    cls->SetTotalSize(10);
    ASSERT_EQ(display.UpdateView(&tree, &module, groups[3], nullptr), 1);
    ASSERT_EQ(tree.RowCount(), 2);
    EXPECT_EQ(tree.RowKind(0), WPQ_ClsRowKind::Group);
    EXPECT_EQ(tree.RowKind(1), WPQ_ClsRowKind::Class);
    ASSERT_EQ(display.UpdateView(&tree, &module, groups[3], cls), 1);
    EXPECT_EQ(tree.RowCount(), 0);
}

// A group and a class of one name at one level ("Notes" in "Papers") are
// two rows, each with its own figures and share of both; a redraw that
// moves them keeps the selection with the class alone.
TEST(VandragDisplays, SameNameGroupAndClassAreTwoRowsWithTheirOwnFigures)
{
    ZRK_ClsView tree(nullptr, nullptr);
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    ZRK_ClsResultsModule module;
    ZRK_ClsResultsGroup* papers = nullptr;
    ZRK_ClsResultsGroup* group = nullptr;
    ZRK_ClsResultsClass* cls = nullptr;
    ASSERT_TRUE(module.AddGroup("Papers", &papers));
    ASSERT_TRUE(papers->AddGroup("Notes", &group));
    ASSERT_TRUE(papers->AddClass("Notes", &cls));
    group->SetFileCount(1);
    group->SetTotalSize(100);
    cls->SetFileCount(2);
    cls->SetTotalSize(300);
    ZRK_ClsDisplay display(nullptr, nullptr, 0);
    ASSERT_EQ(display.UpdateView(&tree, &module, papers, nullptr), 1);
    const WPQ_ClsLevelModel* model = tree.GetModel();
    ASSERT_EQ(tree.RowCount(), 2);
    EXPECT_EQ(display.GetTotalSpace(), 400u);
    ASSERT_EQ(model->RowOf(cls), 0) << "the larger first";
    ASSERT_EQ(model->RowOf(group), 1);
    EXPECT_EQ(model->Kind(0), WPQ_ClsRowKind::Class);
    EXPECT_EQ(model->Kind(1), WPQ_ClsRowKind::Group);
    EXPECT_EQ(model->RowName(0), "Notes");
    EXPECT_EQ(model->RowName(1), "Notes");
    EXPECT_EQ(model->FilesAt(0), 2u);
    EXPECT_EQ(model->FilesAt(1), 1u);
    EXPECT_DOUBLE_EQ(model->ShareAt(0), 75.0);
    EXPECT_DOUBLE_EQ(model->ShareAt(1), 25.0);
    tree.SelectRow(model->RowOf(cls));
    // The group grows past the class: the rows change places.
    group->SetFileCount(5);
    group->SetTotalSize(1000);
    ASSERT_EQ(display.UpdateView(&tree, &module, papers, nullptr), 1);
    ASSERT_EQ(model->RowOf(group), 0);
    ASSERT_EQ(model->RowOf(cls), 1);
    EXPECT_EQ(model->FilesAt(0), 5u);
    EXPECT_EQ(display.GetTotalSpace(), 1300u);
    EXPECT_EQ(tree.SelectedRows(), std::vector<int>{1}) << "the class's row alone";
    EXPECT_EQ(tree.CurrentRow(), 1);
}

TEST(VandragDisplays, CategoriesShowTheFirstTwentyAndLoseTheMarksOfOthers)
{
    QTreeWidget tree;
    tree.setColumnCount(5);
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    ZRK_ClsClassifier classifier(nullptr, nullptr, nullptr, nullptr);
    classifier.StartLive(0);
    FillCategories(&classifier, 25);
    ZRK_FilterDisplay display(nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(
        display.UpdateView(&tree, classifier.GetCatHash(), classifier.GetCatCount(), classifier.GetTotalSpace(), 0), 1);
    ASSERT_EQ(tree.topLevelItemCount(), 20);
    EXPECT_EQ(tree.topLevelItem(0)->text(1), "c24");
    QTreeWidgetItem* last = tree.topLevelItem(19);
    ASSERT_EQ(last->text(1), "c05");
    last->setSelected(true);
    // Five new larger categories push c05 out: it loses its row and mark.
    WPQ_CategoryCounts more;
    for (int i = 0; i < 5; ++i) {
        char names[1][WPQ_CategoryCounts::kNameSize];
        snprintf(names[0], sizeof names[0], "big%d", i);
        more.CountFile(names, 1, 1 << 20);
    }
    ASSERT_TRUE(classifier.AddCounts(&more));
    ASSERT_EQ(
        display.UpdateView(&tree, classifier.GetCatHash(), classifier.GetCatCount(), classifier.GetTotalSpace(), 0), 1);
    ASSERT_EQ(tree.topLevelItemCount(), 20);
    EXPECT_EQ(RowNamed(&tree, "c05"), nullptr);
    uint32_t count = 0;
    tagZRK_CLS_CATEGORY** all = classifier.GetCategoryArray(&count);
    for (uint32_t i = 0; i < count; ++i)
        if (std::string(all[i]->name) == "c05") {
            EXPECT_EQ(all[i]->selected, 0);
        }
    delete[] all;
    EXPECT_EQ(tree.topLevelItem(0)->type(), int(ZRK_FilterDisplay::kCategoryItem));
}
