#pragma once
// The job list of ZRK_PeriodicJobsDlg: one row per periodic job, its id
// under Qt::UserRole of column 0; its right click goes to the dialog's menu.
#include "ZRK_ClsListView.h"

class ZRK_PeriodicJobsDlg;

class ZRK_JobsView : public ZRK_ClsListView
{
  public:
    explicit ZRK_JobsView(ZRK_PeriodicJobsDlg* owner);

    ZRK_PeriodicJobsDlg* GetOwner() const { return m_owner; }

  private:
    ZRK_PeriodicJobsDlg* m_owner;
};
