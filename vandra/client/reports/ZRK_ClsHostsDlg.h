#pragma once
// The hosts analysis: disk space or file count per checked host of a report
// view, counting for each host the last report of each of its inputs that
// count (an input counts unless its entry in the inputs filter is
// unchecked; a report counts when its label's entry is checked). Every
// checked host is charted, also with the value 0. The frame, the painting
// and the other controls are ZRK_ClsAnalysisDlg's.
//
// Use: construct on the caller's stack over its own view, FillDialog, exec,
// destroy; the view must outlive the dialog. GUI thread only.
#include "reports/ZRK_ClsAnalysisDlg.h"

class ZRK_ClsHostsView;

class ZRK_ClsHostsDlg : public ZRK_ClsAnalysisDlg
{
    Q_OBJECT

  public:
    ZRK_ClsHostsDlg(QWidget* parent, WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ClsReportView* view);

    // The hosts menu at the event's place.
    void ContextMenuEvent(QContextMenuEvent* event);

  protected:
    int FillLists() override;
    int AddChartValues(uint32_t mode) override;
    int SaveViewReport(const char* path) override;
};
