#pragma once
// The list of ZRK_ClsLabelsDlg: the report labels of a report view with
// their check boxes; its right click goes to the dialog's menu.
#include "session/ZRK_ClsListView.h"

class ZRK_ClsLabelsView : public ZRK_ClsListView
{
  public:
    using ZRK_ClsListView::ZRK_ClsListView;
};
