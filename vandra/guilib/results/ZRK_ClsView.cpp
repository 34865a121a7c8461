/*
 * Puts a tree view over a level model it creates itself, and translates between Qt's selection and
 * plain row numbers. Questions about a row's content go to the model, questions about what is
 * picked go to the selection model. Context menus and Enter are passed to the owning pane when
 * there is one.
 */
#include "results/ZRK_ClsView.h"

#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsResultsPane.h"

#include "base/WPQ_DialogKit.h"

#include <QKeyEvent>

#include <algorithm>

ZRK_ClsView::ZRK_ClsView(QWidget* parent, ZRK_ClsResultsPane* owner)
    : QTreeView(parent), m_owner(owner), m_model(new WPQ_ClsLevelModel(this))
{
    setModel(m_model);
}

ZRK_ClsView::~ZRK_ClsView() = default;

int ZRK_ClsView::RowCount() const
{
    return m_model->rowCount();
}

int ZRK_ClsView::CurrentRow() const
{
    const QModelIndex current = currentIndex();
    // Qt keeps a current index after its row is deselected, so being current is not enough here.
    if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), QModelIndex())) return -1;
    return current.row();
}

std::vector<int> ZRK_ClsView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // selectedRows follows the selection's ranges: rows picked as 7, 2, 5 come back as 2, 5, 7.
    std::sort(rows.begin(), rows.end());
    return rows;
}

WPQ_ClsRowKind ZRK_ClsView::RowKind(int row) const
{
    return m_model->Kind(row);
}

std::string ZRK_ClsView::RowName(int row) const
{
    return m_model->RowName(row);
}

void ZRK_ClsView::SelectRow(int row, bool add)
{
    const QModelIndex index = m_model->index(row, 1);
    // NoUpdate moves the current index and leaves the selection alone, so the select call below
    // decides whether other rows stay selected.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    selectionModel()->select(index, (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                                        QItemSelectionModel::Rows);
}

void ZRK_ClsView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_owner) m_owner->ClsViewContextMenu(event);
}

void ZRK_ClsView::keyPressEvent(QKeyEvent* event)
{
    if (keyFilter && keyFilter(event)) return;
    // Enter opens the current row as a double click does (a group or a
    // class; a file's properties); the dialog's default is not pressed.
    if (m_owner && WPQ_DialogKit::IsEnterKey(event) && currentIndex().isValid()) {
        m_owner->ItemClicked(currentIndex());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}
