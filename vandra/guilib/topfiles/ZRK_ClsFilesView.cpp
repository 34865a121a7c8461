/*
 * Passes the list's context-menu events on to the dialog, and drops them when no dialog is set.
 */
#include "topfiles/ZRK_ClsFilesView.h"

#include "topfiles/ZRK_ClsFilesDlg.h"

ZRK_ClsFilesView::ZRK_ClsFilesView(QWidget* parent, ZRK_ClsFilesDlg* dialog) : QTreeWidget(parent), m_dialog(dialog) {}

ZRK_ClsFilesView::~ZRK_ClsFilesView() = default;

void ZRK_ClsFilesView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_dialog) m_dialog->FilesContextEvent(event);
}
