/*
 * Hands the list's context-menu events to the dialog that owns it.
 */
#include "reports/ZRK_ClsReportsView.h"

#include "reports/ZRK_ClsReportsDlg.h"

ZRK_ClsReportsView::ZRK_ClsReportsView(ZRK_ClsReportsDlg* owner)
    : ZRK_OwnedListView(owner, [owner](QContextMenuEvent* event) { owner->ReportsViewContextMenu(event); })
{
}
