#pragma once
// The results tree of the desktop window: keys go to the window's
// shortcuts first (WPQ_ShortcutTree). GUI thread only.
#include "widgets/WPQ_ShortcutTree.h"

class ZRK_ClsGui;

class ZRK_ClsView : public WPQ_ShortcutTree
{
    Q_OBJECT

  public:
    ZRK_ClsView(QWidget* parent, ZRK_ClsGui* window);
};
