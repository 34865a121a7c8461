/*
 * Tries the window's shortcut function, when one is set, then Escape, and passes what is left to
 * QTreeWidget.
 */
#include "widgets/WPQ_ShortcutTree.h"

#include <QKeyEvent>

WPQ_ShortcutTree::WPQ_ShortcutTree(QWidget* parent, Shortcuts shortcuts)
    : QTreeWidget(parent), m_shortcuts(std::move(shortcuts))
{
}

void WPQ_ShortcutTree::keyPressEvent(QKeyEvent* event)
{
    if (m_shortcuts && m_shortcuts(event)) return;
    if (event->key() == Qt::Key_Escape) {
        clearSelection();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
