/*
 * Passes keys and context menu requests on to the main window; with a null window, keys give 0 and
 * no menu opens.
 */
#include "window/ZRK_ClsCmdView.h"

#include "window/ZRK_VandraCln.h"

#include <QContextMenuEvent>

ZRK_ClsCmdView::ZRK_ClsCmdView(QWidget* parent, ZRK_VandraCln* window)
    : WPQ_ShortcutTree(parent, [window](QKeyEvent* event) { return window ? window->ProcessShortcut(event) : 0; }),
      mainWindow(window)
{
}

void ZRK_ClsCmdView::contextMenuEvent(QContextMenuEvent* event)
{
    if (mainWindow) mainWindow->ShowCommandMenu(event->globalPos());
}
