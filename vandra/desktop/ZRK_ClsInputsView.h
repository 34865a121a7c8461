#pragma once
// The input tree of the profiles panel: the inputs of the selected profile
// in list order (column 1 the path; the item type is the input type, 0 a
// folder, disk or share, 1 a file; rows carry no data: slots find an input
// by its path); extended selection; the header's "+" opens the menu of the
// ways to add inputs; the context menu is the panel's input menu.
#include "ZRK_PanelTree.h"

class QMenu;

class ZRK_ClsInputsView : public ZRK_PanelTree
{
    Q_OBJECT

  public:
    explicit ZRK_ClsInputsView(ZRK_ClsControlPanel* panel);

    QMenu* GetAddMenu() const { return m_addMenu; }

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QMenu* m_addMenu;
};
