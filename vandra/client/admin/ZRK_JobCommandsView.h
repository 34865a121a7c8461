#pragma once
// The command list of ZRK_PeriodicJobDlg: one row per scheduled command the
// configuration knows, its id under Qt::UserRole of column 0; its right
// click goes to the editor's menu.
#include "session/ZRK_OwnedListView.h"

class ZRK_PeriodicJobDlg;

class ZRK_JobCommandsView : public ZRK_OwnedListView<ZRK_PeriodicJobDlg>
{
  public:
    explicit ZRK_JobCommandsView(ZRK_PeriodicJobDlg* owner);
};
