#pragma once
// The server list of ZRK_ClsNetDlg: one row per server or NAS device of the
// search, its record under Qt::UserRole of column 0 (its host name in
// column 1 finds it again); its right click goes to the dialog's menu.
#include "session/ZRK_OwnedListView.h"

class ZRK_ClsNetDlg;

class ZRK_ClsServersView : public ZRK_OwnedListView<ZRK_ClsNetDlg>
{
  public:
    explicit ZRK_ClsServersView(ZRK_ClsNetDlg* owner);
};
