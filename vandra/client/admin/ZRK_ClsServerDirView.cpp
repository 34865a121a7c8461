/*
 * Sends right clicks on the list to the dialog, which builds the menu; without one nothing
 * happens.
 */
#include "admin/ZRK_ClsServerDirView.h"

#include "admin/ZRK_ClsServerDlg.h"

ZRK_ClsServerDirView::ZRK_ClsServerDirView(QWidget* parent, ZRK_ClsServerDlg* dialog)
    : QTreeWidget(parent), m_dialog(dialog)
{
}

void ZRK_ClsServerDirView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_dialog) m_dialog->ShowContextMenu(event);
}
