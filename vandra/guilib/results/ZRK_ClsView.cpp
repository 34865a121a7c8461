#include "results/ZRK_ClsView.h"

#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsResultsPane.h"

#include <QKeyEvent>

#include <algorithm>

ZRK_ClsView::ZRK_ClsView(QWidget* parent, ZRK_ClsResultsPane* owner, ZRK_PixmapFactory* pixmaps)
    : QTreeView(parent), m_owner(owner), m_model(new WPQ_ClsLevelModel(this, pixmaps))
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
    if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), QModelIndex())) return -1;
    return current.row();
}

std::vector<int> ZRK_ClsView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ZRK_ClsView::RowType(int row) const
{
    return m_model->RowType(row);
}

std::string ZRK_ClsView::RowName(int row) const
{
    return m_model->RowName(row);
}

void ZRK_ClsView::SelectRow(int row, bool add)
{
    const QModelIndex index = m_model->index(row, 1);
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
    QTreeView::keyPressEvent(event);
}
