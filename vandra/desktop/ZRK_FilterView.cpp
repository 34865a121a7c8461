/*
 * Passes parent and window on to ZRK_ClsView and adds nothing.
 */
#include "ZRK_FilterView.h"

ZRK_FilterView::ZRK_FilterView(QWidget* parent, ZRK_ClsGui* window) : ZRK_ClsView(parent, window) {}
