#pragma once
// The command list of the client main window: one row per server command
// (status icon of 48 px, name, last start, files and bytes, status text).
// Column 0 holds the command id under Qt::UserRole, column 1 the status
// last shown (ZRK_VandraCln fills the rows from the status poll).
//
// Keys go to the window's keyboard shortcuts first; Escape then clears the
// selection (WPQ_ShortcutTree); the context menu is the window's command
// menu. GUI thread only.
#include "widgets/WPQ_ShortcutTree.h"

class ZRK_VandraCln;

class ZRK_ClsCmdView : public WPQ_ShortcutTree
{
    Q_OBJECT

  public:
    ZRK_ClsCmdView(QWidget* parent, ZRK_VandraCln* window);

    ZRK_VandraCln* mainWindow;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
