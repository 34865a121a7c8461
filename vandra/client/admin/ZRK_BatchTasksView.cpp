/*
 * Hands the owning dialog to the list base, with null second argument.
 */
#include "admin/ZRK_BatchTasksView.h"

#include "admin/ZRK_BatchProcessDlg.h"

ZRK_BatchTasksView::ZRK_BatchTasksView(ZRK_BatchProcessDlg* owner) : ZRK_OwnedListView(owner, nullptr) {}
