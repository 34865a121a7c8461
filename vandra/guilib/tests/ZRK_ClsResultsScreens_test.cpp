// Pictures of the results pane as the client's dialog shows it, over the
// report of a real vandras run: the top level with its categories, a group,
// a class's files, a filter in force, and the categories of another mode;
// and the pane of either program in narrow windows.
#include "ResultsTestKit.h"
#include "ScreenCheck.h"
#include "results/ZRK_ClsView.h"
#include "widgets/ZRK_StatusLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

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

// The pane where its window is narrow: vandrac's dialog at its least width;
// vandrag's results beside the profiles on a screen of 1366 x 768 at twice
// the scale (its window of 667 pixels leaves them some 400, whatever the
// pane would like); a width where the categories bar holds one row until
// its sentence grows; and a window as narrow as the pane lets it be. In
// every state of the categories bar and every mode of its box no text is
// cut or overlapped, and the figure columns keep the program's widths
// wherever they fit.
TEST(ScreensResults, ANarrowPaneKeepsEveryTextWhole)
{
    ServerRun run;
    const std::string tree = MakeTree(run.server.Home() + "/narrow tree");
    ZRK_ClsReport report;
    ASSERT_EQ(run.Classify(tree, "Narrow Tree", &report), 1);
    ZRK_SearchRuleSet custom(nullptr);
    vdrgtest::Configs configs;
    struct Case {
        const char* name;
        const WPQ_ResultsProgram& program;
        // The window's width; 0: the least the pane lets it have.
        int width;
    };
    const Case cases[] = {
        {"results_least_width", WPQ_ResultsProgram::Client(), 722},
        {"results_desktop_small_screen", WPQ_ResultsProgram::Desktop(), 404},
        {"results_desktop_one_row", WPQ_ResultsProgram::Desktop(), 600},
        {"results_desktop_least_width", WPQ_ResultsProgram::Desktop(), 0},
    };
    // The bar's sentences: at rest, the bold ones of a categories run, of a
    // classification (the desktop's) and of a filter.
    const std::pair<uint32_t, const char*> states[] = {
        {ZRK_StatusLabel::kInfo, "File Categories"},
        {ZRK_StatusLabel::kBusy, "Updating File Categories ..."},
        {ZRK_StatusLabel::kBusy, "Classification in Progress ..."},
        {ZRK_StatusLabel::kFilter, "File Filter is Active"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaneDialog dialog(configs, &report, &custom, c.program);
        ZRK_ClsResultsPane* pane = dialog.pane;
        dialog.setMinimumSize(0, 0);
        if (c.width) {
            // The window gives the pane its width, whatever the pane would
            // like, as vandrag's window does beside its profiles.
            dialog.layout()->removeWidget(pane);
            pane->setGeometry(0, 0, c.width, 496);
        }
        dialog.resize(std::max(c.width, 1), 496);
        ASSERT_EQ(pane->FillDialog(), 1);
        dialog.show();
        WaitForCategories(pane);
        guitest::Shoot(&dialog, c.name);
        // Every mode of the box reads whole in every state (no run is
        // started for it).
        QComboBox* modes = pane->GetModeBox();
        const QSignalBlocker quiet(modes);
        for (const auto& [kind, text] : states) {
            ZRK_StatusLabel* status = pane->GetCategoriesStatus();
            status->highlight = kind != ZRK_StatusLabel::kInfo;
            status->SetStatusString(kind, text);
            // The bar places its widgets anew once the layout requests are in.
            guitest::WaitFor([&] { return guitest::CutTexts(&dialog).isEmpty(); }, 2000);
            for (int i = 0; i < modes->count(); ++i) {
                modes->setCurrentIndex(i);
                EXPECT_EQ(guitest::CutTexts(&dialog).join("\n").toStdString(), "") << text;
            }
        }
        if (c.width == 0) continue;
        EXPECT_EQ(pane->width(), c.width);
        const QHeaderView* header = pane->GetClsView()->header();
        EXPECT_EQ(header->sectionSize(2), c.program.treeWidths[2]);
        EXPECT_EQ(header->sectionSize(3), c.program.treeWidths[3]);
        EXPECT_GE(header->sectionSize(4), c.program.treeWidths[4]);
    }
}
