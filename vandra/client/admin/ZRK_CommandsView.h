#pragma once
// The list of ZRK_BatchCommandsDlg: one row per batch command of the server,
// its id under Qt::UserRole of column 0 (its name in column 1 names it in
// every request); its right click goes to the dialog's menu.
#include "session/ZRK_OwnedListView.h"

class ZRK_BatchCommandsDlg;

class ZRK_CommandsView : public ZRK_OwnedListView<ZRK_BatchCommandsDlg>
{
  public:
    explicit ZRK_CommandsView(ZRK_BatchCommandsDlg* owner);
};
