#pragma once
// The report list of ZRK_ClsReportsDlg: one row per listed report, its id
// under Qt::UserRole of column 0; its right click goes to the dialog's
// ReportsViewContextMenu.
#include "session/ZRK_OwnedListView.h"

class ZRK_ClsReportsDlg;

class ZRK_ClsReportsView : public ZRK_OwnedListView<ZRK_ClsReportsDlg>
{
  public:
    explicit ZRK_ClsReportsView(ZRK_ClsReportsDlg* owner);
};
