#include "ZRK_CommandsView.h"

#include "ZRK_BatchCommandsDlg.h"

ZRK_CommandsView::ZRK_CommandsView(ZRK_BatchCommandsDlg* owner)
    : ZRK_ClsListView(owner, [owner](QContextMenuEvent* event) { owner->ContextMenuEvent(event); }), m_owner(owner)
{
}
