#pragma once
// The server list of ZRK_ClsNetDlg: one row per server or NAS device of the
// search, its record under Qt::UserRole of column 0 (its host name in
// column 1 finds it again); its right click goes to the dialog's menu.
#include "ZRK_ClsListView.h"

class ZRK_ClsNetDlg;

class ZRK_ClsServersView : public ZRK_ClsListView
{
  public:
    explicit ZRK_ClsServersView(ZRK_ClsNetDlg* owner);

    ZRK_ClsNetDlg* GetOwner() const { return m_owner; }

  private:
    ZRK_ClsNetDlg* m_owner;
};
