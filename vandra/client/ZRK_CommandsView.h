#pragma once
// The list of ZRK_BatchCommandsDlg: one row per batch command of the server,
// its id under Qt::UserRole of column 0 (its name in column 1 names it in
// every request); its right click goes to the dialog's menu.
#include "ZRK_ClsListView.h"

class ZRK_BatchCommandsDlg;

class ZRK_CommandsView : public ZRK_ClsListView
{
  public:
    explicit ZRK_CommandsView(ZRK_BatchCommandsDlg* owner);

    ZRK_BatchCommandsDlg* GetOwner() const { return m_owner; }

  private:
    ZRK_BatchCommandsDlg* m_owner;
};
