#pragma once
// The hosts list of ZRK_ClsHostsDlg: one checkable row per host of the
// report view; its right click goes to the dialog's hosts menu.
#include "session/ZRK_ClsListView.h"

class ZRK_ClsHostsView : public ZRK_ClsListView
{
  public:
    using ZRK_ClsListView::ZRK_ClsListView;
};
