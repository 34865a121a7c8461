#include "ZRK_ClsView.h"

#include "ZRK_ClsGui.h"

#include <QKeyEvent>

ZRK_ClsView::ZRK_ClsView(QWidget* parent, ZRK_ClsGui* window) : QTreeWidget(parent), m_window(window) {}

void ZRK_ClsView::keyPressEvent(QKeyEvent* event)
{
    if (m_window && m_window->ProcessShortcut(event)) return;
    if (event->key() == Qt::Key_Escape) {
        clearSelection();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
