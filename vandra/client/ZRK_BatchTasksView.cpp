/*
 * Sets up a list owned by a dialog, with nullptr where a right-click handler could go.
 */
#include "ZRK_BatchTasksView.h"

#include "ZRK_BatchProcessDlg.h"

ZRK_BatchTasksView::ZRK_BatchTasksView(ZRK_BatchProcessDlg* owner) : ZRK_OwnedListView(owner, nullptr) {}
