/*
 * Gives the base list a callback that forwards context menu events to the owner.
 */
#include "admin/ZRK_CommandsView.h"

#include "admin/ZRK_BatchCommandsDlg.h"

ZRK_CommandsView::ZRK_CommandsView(ZRK_BatchCommandsDlg* owner)
    : ZRK_OwnedListView(owner, [owner](QContextMenuEvent* event) { owner->ContextMenuEvent(event); })
{
}
