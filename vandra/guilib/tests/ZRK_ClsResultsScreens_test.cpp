// Pictures of the results pane as the client's dialog shows it, over the
// report of a real vandras run: the top level with its categories, a group,
// a class's files, a filter in force, and the categories of another mode.
#include "ResultsTestKit.h"
#include "results/ZRK_ClsView.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace resultstest;

TEST(ScreensResults, EveryPaneOfTheResultsDialog)
{
    ServerRun run;
    const std::string tree = MakeTree(run.server.Home() + "/pictures tree");
    ZRK_ClsReport report;
    ASSERT_EQ(run.Classify(tree, "Pictures Tree", &report), 1);
    ZRK_SearchRuleSet custom(nullptr);
    MakeCustomRules(&custom);
    vdrgtest::Configs configs;
    PaneDialog dialog(configs, &report, &custom);
    dialog.setWindowTitle(QString::fromUtf8(report.GetResultsModule()->GetModuleName()) + " - Pictures Tree");
    ZRK_ClsResultsPane* pane = dialog.pane;
    ASSERT_EQ(pane->FillDialog(), 1);
    dialog.show();
    WaitForCategories(pane);
    ToTop(pane);
    WaitForCategories(pane);
    QApplication::processEvents();
    guitest::Shoot(&dialog, "results_top_level");

    ASSERT_EQ(pane->OpenGroupByName(pane->GetClsView()->RowName(0).c_str()), 1);
    WaitForCategories(pane);
    guitest::Shoot(&dialog, "results_group");

    pane->GoUp();
    WaitForCategories(pane);
    ASSERT_TRUE(OpenClassHolding(pane, "b.txt"));
    WaitForCategories(pane);
    CategorizeBy(pane, 2);
    guitest::Shoot(&dialog, "results_class_files");

    ToTop(pane);
    CategorizeBy(pane, 0);
    SelectCategories(pane, {"PDF", "JPG"});
    pane->ClsSetFilters();
    ASSERT_EQ(pane->IsFilterActive(), 1);
    guitest::Shoot(&dialog, "results_filter_active");
    pane->ClsClearFilters();

    CategorizeBy(pane, 16);
    guitest::Shoot(&dialog, "results_top_directories");
}
