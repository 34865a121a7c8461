/*
 * Builds bar charts from category tables: AddChart composes the heading and footer, the base class
 * creates the chart, and AddCategories sorts and adds the values. Setting m_bars in the
 * constructor is what switches the inherited code from slices to bars.
 */
#include "dialogs/ZRK_BarsChartDlg.h"

#include "analysis/ZRK_ChartData.h"
#include "base/WPQ_Style.h"

#include <string>

ZRK_BarsChartDlg::ZRK_BarsChartDlg(QWidget* parent, WPQ_Config* config) : ZRK_ChartDlg(parent, config)
{
    m_bars = 1;
    setWindowIcon(WPQ_Style::Icon("size_16px.png"));
}

int ZRK_BarsChartDlg::AddChart(const char* title, ZRK_ClsReport*, const char* date, const char* time, const char* host,
                               const char* subtitle, ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* categories,
                               const char* modeDescription, uint32_t valueKind, const char* valueLabel)
{
    if (!categories) return 0;
    std::string heading = title ? title : "";
    // The value label is left out when the title already contains it: "Ages" with "Files" becomes
    // "Ages - Files", "Files by age" stays as it is.
    if (valueLabel && *valueLabel && heading.find(valueLabel) == std::string::npos)
        heading += heading.empty() ? valueLabel : std::string(" - ") + valueLabel;
    ZRK_ChartData* chart = NewChart(heading.c_str(), valueKind);
    if (!chart) return 0;
    chart->SetName(subtitle && *subtitle ? subtitle : heading.c_str());
    std::string footer = modeDescription ? modeDescription : "";
    for (const char* part : {host, date, time})
        if (part && *part) footer += (footer.empty() ? "" : "  ") + std::string(part);
    chart->SetFooter(footer.c_str());
    return AddCategories(chart, categories, valueKind, modeDescription);
}
