#pragma once
// The choice among the shares of a list (found by a search of given hosts):
// one row each with a check box on every share that can be taken. The
// checks are the shares' selected flags, which the caller reads after the
// dialog was accepted; OK is refused while none is checked. GUI thread only.
#include "ZRK_List.h"

#include <QDialog>

class QTreeWidget;
class ZRK_NetEnumManager;
class ZRK_NetEnumShare;
class ZRK_StatusLabel;

class ZRK_NetSharesDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_NetSharesDlg(QWidget* parent, ZRK_NetEnumManager* manager, ZRK_List<ZRK_NetEnumShare*>* shares);

    int FillDialog();
    QTreeWidget* GetList() const { return m_list; }

    void accept() override;

  private:
    void UpdateStatusLine();

    ZRK_NetEnumManager* m_manager;
    ZRK_List<ZRK_NetEnumShare*>* m_shares;
    ZRK_StatusLabel* m_status;
    QTreeWidget* m_list;
};
