/*
 * The callback given to the base list forwards menu events to the owner.
 */
#include "admin/ZRK_JobsView.h"

#include "admin/ZRK_PeriodicJobsDlg.h"

ZRK_JobsView::ZRK_JobsView(ZRK_PeriodicJobsDlg* owner)
    : ZRK_OwnedListView(owner, [owner](QContextMenuEvent* event) { owner->ContextMenuEvent(event); })
{
}
