/*
 * Adds a users list to the shared analysis dialog and supplies the three parts that differ per
 * analysis: filling the lists, producing the chart values and saving the report. The check marks
 * belong to the view's user list, not to the widget: clicks and menu actions go through the base
 * class helpers with m_view->GetUsers(), and the chart is built from that same view.
 */
#include "reports/ZRK_ClsUsersDlg.h"

#include "reports/ZRK_ClsReportView.h"
#include "reports/ZRK_ClsUHostsView.h"
#include "reports/ZRK_ClsUsersView.h"

#include <QVBoxLayout>

namespace
{

// Filled by position, so the order must follow the fields of Texts.
const ZRK_ClsAnalysisDlg::Texts kUsersTexts = {"ZRK_ClsUsersDlg",
                                               "Number of Files Per User",
                                               "Disk Space Usage Per User",
                                               "Number of Files Per User",
                                               "Vandra Users Report",
                                               "Vandra users report saved.",
                                               "Please, specify a valid Host display name."};

} // namespace

ZRK_ClsUsersDlg::ZRK_ClsUsersDlg(QWidget* parent, WPQ_Config* config, ZRK_ClsConfigUser* userConfig,
                                 ZRK_ClsReportView* view)
    : ZRK_ClsAnalysisDlg(parent, config, userConfig, view, kUsersTexts)
{
    // The menu takes its five actions by position: select, unselect, select all, unselect all, set
    // display name. The hosts menu below keeps the same order.
    m_usersView = new ZRK_ClsUsersView(this, [this](QContextMenuEvent* event) {
        ShowListMenu(event, "Users",
                     {[this] { SelectUsers(); }, [this] { UnselectUsers(); }, [this] { SelectAllUsers(); },
                      [this] { UnselectAllUsers(); }, [this] { SetUserDisplayName(); }});
    });
    SetupList(m_usersView, "Users");
    connect(m_usersView, &QTreeWidget::itemDoubleClicked, this, &ZRK_ClsUsersDlg::UserClicked);
    connect(m_usersView, &QTreeWidget::itemClicked, this, &ZRK_ClsUsersDlg::UserSelected);
    // Index 0 puts the users list ahead of whatever the base class already placed in the column.
    GetListColumn()->insertWidget(0, m_usersView);
    SetHostsView(new ZRK_ClsUHostsView(this, [this](QContextMenuEvent* event) {
        ShowListMenu(event, "Hosts",
                     {[this] { SelectHosts(); }, [this] { UnselectHosts(); }, [this] { SelectAllHosts(); },
                      [this] { UnselectAllHosts(); }, [this] { SetHostDisplayName(); }});
    }));
}

int ZRK_ClsUsersDlg::FillUsersView()
{
    ZRK_ClsCheckRows::FillRows(m_usersView, m_view->GetUsers(), [](QTreeWidgetItem* row, ZRK_ClsReportUser* user) {
        row->setText(1, QString::fromUtf8(user->GetDisplayName()));
    });
    return 1;
}

int ZRK_ClsUsersDlg::FillLists()
{
    // The result can be ignored because FillUsersView returns 1 in every case; what the caller
    // sees is the outcome of the hosts list.
    FillUsersView();
    return FillHostsView();
}

int ZRK_ClsUsersDlg::SetUsersSelection(uint32_t select, int all)
{
    return SetSelection(m_usersView, m_view->GetUsers(), int(select), all);
}

void ZRK_ClsUsersDlg::UserClicked(QTreeWidgetItem*, int)
{
    // A double click toggles the list's current row, whichever column was hit; a single click
    // instead hands item and column to ClickedRow, which picks the row to toggle.
    ToggleAndRedraw(m_view->GetUsers(), ZRK_ClsCheckRows::CurrentRow(m_usersView));
}

void ZRK_ClsUsersDlg::UserSelected(QTreeWidgetItem* item, int column)
{
    ToggleAndRedraw(m_view->GetUsers(), ZRK_ClsCheckRows::ClickedRow(item, column));
}

void ZRK_ClsUsersDlg::SelectUsers()
{
    // The four menu actions differ only in the two flags, select and all: (1, 0) here, then (0,
    // 0), (1, 1) and (0, 1).
    SetUsersSelection(1, 0);
}

void ZRK_ClsUsersDlg::UnselectUsers()
{
    SetUsersSelection(0, 0);
}

void ZRK_ClsUsersDlg::SelectAllUsers()
{
    SetUsersSelection(1, 1);
}

void ZRK_ClsUsersDlg::UnselectAllUsers()
{
    SetUsersSelection(0, 1);
}

void ZRK_ClsUsersDlg::SetUserDisplayName()
{
    EditDisplayName(m_usersView, m_view->GetUsers(), "Enter User Display Name", "User Display Name",
                    "Please, specify a valid user display name.");
}

int ZRK_ClsUsersDlg::AddChartValues(uint32_t mode)
{
    ZRK_List<uint64_t> series;
    // Any mode other than kModeBytes counts files. Returning 0 here leaves m_chartData untouched,
    // whereas a failing AddValue below leaves the values added before it. With series values 5, 0
    // and 3, AddValue is called twice, for 5 and 3.
    if (!m_view->BuildChartDataUsers(mode == ZRK_ChartData::kModeBytes ? ZRK_CHART_SPACE : ZRK_CHART_FILES, &series,
                                     nullptr))
        return 0;
    // A user without files or bytes here has no slice, bar or legend row.
    for (auto* item = series.GetHead(); item; item = item->GetNext())
        if (item->GetValue() && !m_chartData.AddValue(item->GetName(), item->GetValue(), 0.0)) return 0;
    return 1;
}

int ZRK_ClsUsersDlg::SaveViewReport(const char* path)
{
    return m_view->SaveUsersReport(m_config, path);
}
