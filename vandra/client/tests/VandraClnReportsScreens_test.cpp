// The report dialogs as a user sees them, over a server holding reports of
// three hosts, two labels and five days, opened from the main window's
// "View All Reports ...": the reports dialog with its menus and filter
// values, a transfer's progress, the hosts and users analyses as pies and
// bars (and empty), their lists' menus, the inputs and labels selections,
// the disk-usage charts and the top files; at 1x, and at 2x in
// GuiScreenshots2x.vandrac.
#include "ReportsKit.h"
#include "dialogs/ZRK_BarsChartDlg.h"
#include "dialogs/ZRK_ListDlg.h"
#include "dialogs/ZRK_ProgressDlgEx.h"
#include "reports/ZRK_ClsHostsDlg.h"
#include "reports/ZRK_ClsInputsDlg.h"
#include "reports/ZRK_ClsLabelsDlg.h"
#include "reports/ZRK_ClsUsersDlg.h"
#include "topfiles/ZRK_ClsFilesDlg.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <filesystem>

namespace
{

class ClnReportsScreensTest : public reportskit::ReportsTest
{
  protected:
    void SetUp() override { Start(reportskit::History()); }
};

// Shoots the popup menu that showing it opens, then closes it.
void ShootMenu(const QString& name, const std::function<void()>& show)
{
    guitest::WhenOpened([name](QWidget* popup) {
        guitest::Shoot(popup, name);
        popup->close();
    });
    show();
}

// A right click in a list, as the mouse gives it to the list's viewport.
void RightClick(QTreeWidget* list)
{
    const QPoint at(list->viewport()->width() / 2, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
}

void ShootAnalysis(ZRK_ClsAnalysisDlg* dialog, const QString& name)
{
    guitest::Shoot(dialog, name + "_pie");
    dialog->GetModeBox()->setCurrentIndex(1);
    dialog->GetTypeBox()->setCurrentIndex(1);
    guitest::Shoot(dialog, name + "_bars");
    dialog->GetModeBox()->setCurrentIndex(0);
    dialog->GetTypeBox()->setCurrentIndex(0);
}

} // namespace

TEST_F(ClnReportsScreensTest, EveryReportDialogAndChart)
{
    QStringList shots;
    guitest::PromptRecorder prompts;
    reportskit::WhenShown<ZRK_ClsReportsDlg>([&](ZRK_ClsReportsDlg* dialog) {
        shots << guitest::Shoot(dialog, "vandrac_reports");
        QTreeWidget* list = dialog->GetList();
        const std::vector<uint32_t> ids = reportskit::RowIds(list);
        Select(dialog, {ids[4], ids[5], ids[6]});
        shots << guitest::Shoot(dialog, "vandrac_reports_selected");
        ShootMenu("vandrac_reports_menu", [&] { RightClick(list); });
        ShootMenu("vandrac_reports_analyze", [&] { dialog->GetButton("Analyze")->showMenu(); });
        ShootMenu("vandrac_reports_summary", [&] { dialog->GetButton("Save Summary")->showMenu(); });

        // The filter values of the host field.
        dialog->GetFieldBox()->setCurrentIndex(3);
        reportskit::WhenShown<ZRK_ListDlg>([](ZRK_ListDlg* values) {
            guitest::Shoot(values, "vandrac_reports_filter_values");
            values->reject();
        });
        dialog->SelectFilter();
        dialog->GetFieldBox()->setCurrentIndex(0);

        // A transfer's progress: six reports exported.
        const std::string folder = m_scratch.Path() + "/exported";
        std::filesystem::create_directories(folder);
        Select(dialog, {ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]});
        reportskit::WhenShown<ZRK_ProgressDlgEx>(
            [](ZRK_ProgressDlgEx* progress) { guitest::Shoot(progress, "vandrac_reports_progress"); });
        {
            guitest::PathAnswer answer(QString::fromStdString(folder));
            dialog->ExportReports();
        }

        // The hosts analysis: pie, bars, its menu, the two selections, empty.
        reportskit::WhenShown<ZRK_ClsHostsDlg>([&](ZRK_ClsHostsDlg* hosts) {
            ShootAnalysis(hosts, "vandrac_hosts");
            ShootMenu("vandrac_hosts_menu", [&] { RightClick(hosts->GetHostsView()); });
            reportskit::WhenShown<ZRK_ClsInputsDlg>([](ZRK_ClsInputsDlg* inputs) {
                inputs->GetView()->setCurrentItem(inputs->GetView()->topLevelItem(1));
                inputs->EntrySelected(inputs->GetView()->topLevelItem(1), 0);
                guitest::Shoot(inputs, "vandrac_inputs");
                inputs->CloseDialog();
            });
            hosts->SelectInputs();
            reportskit::WhenShown<ZRK_ClsLabelsDlg>([](ZRK_ClsLabelsDlg* labels) {
                guitest::Shoot(labels, "vandrac_labels");
                ShootMenu("vandrac_labels_menu", [&] { RightClick(labels->GetView()); });
                labels->CloseDialog();
            });
            hosts->SelectLabels();
            guitest::Shoot(hosts, "vandrac_hosts_filtered");
            hosts->UnselectAllHosts();
            guitest::Shoot(hosts, "vandrac_hosts_empty");
            hosts->accept();
        });
        dialog->AnalyzeHosts();

        reportskit::WhenShown<ZRK_ClsUsersDlg>([&](ZRK_ClsUsersDlg* users) {
            ShootAnalysis(users, "vandrac_users");
            ShootMenu("vandrac_users_menu", [&] { RightClick(users->GetUsersView()); });
            users->accept();
        });
        dialog->AnalyzeUsers();

        // Disk-usage charts of the selected reports: a pie and bars.
        Select(dialog, {ids[0], ids[1], ids[16]});
        for (const auto& [mode, name] :
             {std::pair{0u, "extension"}, std::pair{17u, "creation_year"}, std::pair{22u, "modification_hour"}}) {
            reportskit::WhenShown<ZRK_ChartDlg>([name](ZRK_ChartDlg* chart) {
                guitest::Shoot(chart, QString("vandrac_reports_chart_") + name);
                chart->reject();
            });
            dialog->ViewDiskUsageChart(mode);
        }
        reportskit::WhenShown<ZRK_ClsFilesDlg>([](ZRK_ClsFilesDlg* top) {
            guitest::Shoot(top, "vandrac_reports_top_files");
            top->reject();
        });
        dialog->ViewTopFiles();
        dialog->reject();
    });
    // From the main window's menu entry.
    QAction* entry = nullptr;
    for (QAction* menu : m_window->menuBar()->actions())
        for (QAction* action : menu->menu()->actions())
            if (action->text() == "View All Reports ...") entry = action;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    EXPECT_EQ(shots.size(), 2);
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.Texts().join("; ").toStdString();
}
