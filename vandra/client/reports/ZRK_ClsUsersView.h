#pragma once
// The users list of ZRK_ClsUsersDlg: one checkable row per user (owner) of
// the report view; its right click goes to the dialog's users menu.
#include "session/ZRK_ClsListView.h"

class ZRK_ClsUsersView : public ZRK_ClsListView
{
  public:
    using ZRK_ClsListView::ZRK_ClsListView;
};
