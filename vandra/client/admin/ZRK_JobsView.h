#pragma once
// The job list of ZRK_PeriodicJobsDlg: one row per periodic job, its id
// under Qt::UserRole of column 0; its right click goes to the dialog's menu.
#include "session/ZRK_OwnedListView.h"

class ZRK_PeriodicJobsDlg;

class ZRK_JobsView : public ZRK_OwnedListView<ZRK_PeriodicJobsDlg>
{
  public:
    explicit ZRK_JobsView(ZRK_PeriodicJobsDlg* owner);
};
