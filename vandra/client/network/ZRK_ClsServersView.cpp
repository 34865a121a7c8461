/*
 * Forwards right clicks on the server list to its owning dialog.
 */
#include "network/ZRK_ClsServersView.h"

#include "network/ZRK_ClsNetDlg.h"

ZRK_ClsServersView::ZRK_ClsServersView(ZRK_ClsNetDlg* owner)
    : ZRK_OwnedListView(owner, [owner](QContextMenuEvent* event) { owner->ContextMenuEvent(event); })
{
}
