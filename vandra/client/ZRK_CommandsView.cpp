/*
 * Builds the batch command list and forwards its right clicks to the owning dialog.
 */
#include "ZRK_CommandsView.h"

#include "ZRK_BatchCommandsDlg.h"

ZRK_CommandsView::ZRK_CommandsView(ZRK_BatchCommandsDlg* owner)
    : ZRK_OwnedListView(owner, [owner](QContextMenuEvent* event) { owner->ContextMenuEvent(event); })
{
}
