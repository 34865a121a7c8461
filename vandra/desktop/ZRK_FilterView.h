#pragma once
// The categories tree of the desktop window, with the results tree's key
// handling (ZRK_ClsView). GUI thread only.
#include "ZRK_ClsView.h"

class ZRK_FilterView : public ZRK_ClsView
{
    Q_OBJECT

  public:
    ZRK_FilterView(QWidget* parent, ZRK_ClsGui* window);
};
