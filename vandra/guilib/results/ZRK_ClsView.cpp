#include "results/ZRK_ClsView.h"

#include "results/ZRK_ClsResultsPane.h"

#include "base/WPQ_DialogKit.h"

#include <QKeyEvent>

ZRK_ClsView::ZRK_ClsView(QWidget* parent, ZRK_ClsResultsPane* owner) : QTreeWidget(parent), m_owner(owner) {}

void ZRK_ClsView::contextMenuEvent(QContextMenuEvent* event)
{
    m_owner->ClsViewContextMenu(event);
}

void ZRK_ClsView::keyPressEvent(QKeyEvent* event)
{
    if (keyFilter && keyFilter(event)) return;
    // Enter opens the current row as a double click does (a group or a
    // class; a file's properties); the dialog's default is not pressed.
    if (WPQ_DialogKit::IsEnterKey(event) && currentItem()) {
        m_owner->ItemClicked(currentItem(), 0);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
