#include "results/ZRK_ClsView.h"

#include "results/ZRK_ClsResultsPane.h"

#include <QKeyEvent>

ZRK_ClsView::ZRK_ClsView(QWidget* parent, ZRK_ClsResultsPane* owner) : QTreeWidget(parent), m_owner(owner) {}

void ZRK_ClsView::contextMenuEvent(QContextMenuEvent* event)
{
    m_owner->ClsViewContextMenu(event);
}

void ZRK_ClsView::keyPressEvent(QKeyEvent* event)
{
    if (keyFilter && keyFilter(event)) return;
    QTreeWidget::keyPressEvent(event);
}
