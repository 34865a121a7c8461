/*
 * Right clicks reach the owner through a callback holding its plain pointer.
 */
#include "admin/ZRK_JobCommandsView.h"

#include "admin/ZRK_PeriodicJobDlg.h"

ZRK_JobCommandsView::ZRK_JobCommandsView(ZRK_PeriodicJobDlg* owner)
    : ZRK_OwnedListView(owner, [owner](QContextMenuEvent* event) { owner->ContextMenuEvent(event); })
{
}
