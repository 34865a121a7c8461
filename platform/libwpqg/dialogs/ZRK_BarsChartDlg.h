#pragma once
// Bar charts of category tables whose categories form a scale (sizes, ages,
// dates, days, years, hours), the bars in the order of the scale; the same
// dialog as ZRK_ChartDlg otherwise. GUI thread only.
#include "dialogs/ZRK_ChartDlg.h"

class ZRK_BarsChartDlg : public ZRK_ChartDlg
{
    Q_OBJECT

  public:
    ZRK_BarsChartDlg(QWidget* parent, WPQ_Config* config);

    // A chart of a category table: title, the report (may be null), the
    // run's date, time and host for the footer, a subtitle (the document
    // name), the categories, what they sort by, the value kind (0 bytes, 1
    // files) and the label of the values. 0 without categories.
    int AddChart(const char* title, ZRK_ClsReport* report, const char* date, const char* time, const char* host,
                 const char* subtitle, ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* categories, const char* modeDescription,
                 uint32_t valueKind, const char* valueLabel);
};
