/*
 * Builds a tree that offers its key events to the window's ProcessShortcut.
 */
#include "ZRK_ClsView.h"

#include "ZRK_ClsGui.h"

ZRK_ClsView::ZRK_ClsView(QWidget* parent, ZRK_ClsGui* window)
    : WPQ_ShortcutTree(parent, [window](QKeyEvent* event) { return window->ProcessShortcut(event); })
{
}
