#pragma once
// The profile tree of the profiles panel: one row per profile of the user
// configuration in list order (column 1 its name, the profile object under
// Qt::UserRole of column 0, not owned); single selection; the header's "+"
// adds a profile; the context menu is the panel's profile menu.
#include "ZRK_PanelTree.h"

class ZRK_ClsCommandsView : public ZRK_PanelTree
{
    Q_OBJECT

  public:
    explicit ZRK_ClsCommandsView(ZRK_ClsControlPanel* panel);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
