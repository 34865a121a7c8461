#pragma once
// The list of ZRK_ClsInputsDlg: the disks and directories of a report view
// with their check boxes; its right click goes to the dialog's menu. (The
// desktop program's inputs panel of the same name is another class, in its
// own program's folder.)
#include "session/ZRK_ClsListView.h"

class ZRK_ClsInputsView : public ZRK_ClsListView
{
  public:
    using ZRK_ClsListView::ZRK_ClsListView;
};
