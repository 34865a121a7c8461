/*
 * Hands the tree's keys and context menus to the owning pane, which must not be null as both
 * handlers use it.
 */
#include "results/ZRK_FilterView.h"

#include "results/ZRK_ClsResultsPane.h"

ZRK_FilterView::ZRK_FilterView(QWidget* parent, ZRK_ClsResultsPane* owner) : QTreeWidget(parent), m_owner(owner) {}

void ZRK_FilterView::keyPressEvent(QKeyEvent* event)
{
    if (!m_owner->FilterViewKeyPress(event)) QTreeWidget::keyPressEvent(event);
}

void ZRK_FilterView::contextMenuEvent(QContextMenuEvent* event)
{
    m_owner->FilterViewContextMenu(event);
}
