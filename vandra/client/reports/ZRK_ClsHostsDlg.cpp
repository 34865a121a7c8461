/*
 * Supplies what the hosts analysis adds to the shared dialog frame: its texts, its list with a
 * context menu, the chart's values and the saved report. The constructor passes the borrowed view
 * to the base and then installs the list, whose right click comes back through a callback to the
 * hosts menu. Chart and report both take their data from that one view, so they rest on the same
 * records.
 */
#include "reports/ZRK_ClsHostsDlg.h"

#include "reports/ZRK_ClsHostsView.h"
#include "reports/ZRK_ClsReportView.h"

namespace
{

const ZRK_ClsAnalysisDlg::Texts kHostsTexts = {"ZRK_ClsHostsDlg",
                                               "Number of Files Per Host",
                                               "Disk Space Usage Per Host",
                                               "Number of Files Per Host",
                                               "Vandra Hosts Report",
                                               "Vandra hosts report saved.",
                                               "Please, specify a valid host display name."};

} // namespace

ZRK_ClsHostsDlg::ZRK_ClsHostsDlg(QWidget* parent, WPQ_Config* config, ZRK_ClsConfigUser* userConfig,
                                 ZRK_ClsReportView* view)
    : ZRK_ClsAnalysisDlg(parent, config, userConfig, view, kHostsTexts)
{
    SetHostsView(new ZRK_ClsHostsView(this, [this](QContextMenuEvent* event) { ContextMenuEvent(event); }));
}

void ZRK_ClsHostsDlg::ContextMenuEvent(QContextMenuEvent* event)
{
    ShowListMenu(event, "Hosts",
                 {[this] { SelectHosts(); }, [this] { UnselectHosts(); }, [this] { SelectAllHosts(); },
                  [this] { UnselectAllHosts(); }, [this] { SetHostDisplayName(); }});
}

int ZRK_ClsHostsDlg::FillLists()
{
    return FillHostsView();
}

int ZRK_ClsHostsDlg::AddChartValues(uint32_t mode)
{
    ZRK_List<uint64_t> series;
    // Any mode other than kModeBytes charts file counts.
    if (!m_view->BuildChartDataHosts(mode == ZRK_ChartData::kModeBytes ? ZRK_CHART_SPACE : ZRK_CHART_FILES, &series,
                                     nullptr))
        return 0;
    // The item's name labels its value. The first value refused ends the build with 0, and those
    // added before it are not taken out here.
    for (auto* item = series.GetHead(); item; item = item->GetNext())
        if (!m_chartData.AddValue(item->GetName(), item->GetValue(), 0.0)) return 0;
    return 1;
}

int ZRK_ClsHostsDlg::SaveViewReport(const char* path)
{
    return m_view->SaveHostsReport(m_config, path);
}
