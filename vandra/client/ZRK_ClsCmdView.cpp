/*
 * A tree widget that offers each key press to the main window first, clears the selection on
 * Escape and leaves other keys to QTreeWidget. Right clicks open the window's command menu;
 * without a window both handlers skip it.
 */
#include "ZRK_ClsCmdView.h"

#include "ZRK_VandraCln.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

ZRK_ClsCmdView::ZRK_ClsCmdView(QWidget* parent, ZRK_VandraCln* window) : QTreeWidget(parent), mainWindow(window) {}

void ZRK_ClsCmdView::keyPressEvent(QKeyEvent* event)
{
    if (mainWindow && mainWindow->ProcessShortcut(event)) return;
    if (event->key() == Qt::Key_Escape) {
        clearSelection();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void ZRK_ClsCmdView::contextMenuEvent(QContextMenuEvent* event)
{
    if (mainWindow) mainWindow->ShowCommandMenu(event->globalPos());
}
