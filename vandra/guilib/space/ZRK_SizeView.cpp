/*
 * Shows one result level through a model the view creates, and links it to the dialog by plain row
 * numbers: the dialog asks for the current or selected rows, then for their kinds and names, which
 * the model answers. Context menus go to the dialog, and Enter becomes the activated signal.
 */
#include "space/ZRK_SizeView.h"

#include "space/WPQ_SizeLevelModel.h"
#include "space/ZRK_SizeResultsDlg.h"

#include "base/WPQ_DialogKit.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

ZRK_SizeView::ZRK_SizeView(QWidget* parent, ZRK_SizeResultsDlg* dialog, ZRK_PixmapFactory* pixmaps)
    : QTreeView(parent), m_dialog(dialog), m_model(new WPQ_SizeLevelModel(this, pixmaps))
{
    setModel(m_model);
}

ZRK_SizeView::~ZRK_SizeView() = default;

int ZRK_SizeView::CurrentRow() const
{
    const QModelIndex current = currentIndex();
    // Qt keeps current and selected apart: a Ctrl+click can deselect the row yet leave it current,
    // which gives -1 here.
    if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), QModelIndex())) return -1;
    return current.row();
}

std::vector<int> ZRK_SizeView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt promises no order for selectedRows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

WPQ_SizeRowKind ZRK_SizeView::RowKind(int row) const
{
    return m_model->RowKind(row);
}

QByteArray ZRK_SizeView::RowName(int row) const
{
    return m_model->RowName(row);
}

void ZRK_SizeView::SelectRow(int row)
{
    const QModelIndex index = m_model->index(row, 1);
    setCurrentIndex(index);
    // Replaces whatever was selected before with this whole row.
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ZRK_SizeView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_dialog) m_dialog->ContextMenuEvent(event);
}

void ZRK_SizeView::keyPressEvent(QKeyEvent* event)
{
    // Enter opens the current row (the view's activation) and is not the
    // dialog's: it would press its default button too.
    if (WPQ_DialogKit::IsEnterKey(event) && currentIndex().isValid()) {
        emit activated(currentIndex());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}
