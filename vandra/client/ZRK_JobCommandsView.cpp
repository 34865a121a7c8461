/*
 * Builds a job's command list and forwards its right clicks to the owning dialog.
 */
#include "ZRK_JobCommandsView.h"

#include "ZRK_PeriodicJobDlg.h"

ZRK_JobCommandsView::ZRK_JobCommandsView(ZRK_PeriodicJobDlg* owner)
    : ZRK_OwnedListView(owner, [owner](QContextMenuEvent* event) { owner->ContextMenuEvent(event); })
{
}
