#pragma once
// The task list of ZRK_BatchProcessDlg: one row per task of the batch run,
// the task id under Qt::UserRole of column 0 and the status last shown under
// Qt::UserRole of column 1. It has no context menu.
#include "session/ZRK_OwnedListView.h"

class ZRK_BatchProcessDlg;

class ZRK_BatchTasksView : public ZRK_OwnedListView<ZRK_BatchProcessDlg>
{
  public:
    explicit ZRK_BatchTasksView(ZRK_BatchProcessDlg* owner);
};
