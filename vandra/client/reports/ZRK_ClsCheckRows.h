#pragma once
// The check-box lists of the analysis dialogs (hosts, users, inputs,
// labels): one row per record of a report view's list, the check box in
// column 0 mirroring the record's Selected flag, the record's id (the item
// id of its list) under Qt::UserRole of column 0. A row finds its record by
// that id; a row whose id has no record is left alone by a toggle and stops
// a walk over several rows.
//
// Records: ZRK_ClsReportHost, ZRK_ClsReportUser, tagZRK_CLS_INPUT_INFO and
// tagZRK_CLS_LABEL_INFO, each with its own way to the flag (IsOn, SetOn).
// GUI thread only.
#include "ZRK_List.h"
#include "reports/ZRK_ClsReportHost.h"
#include "reports/ZRK_ClsReportUser.h"
#include "reports/ZRK_ClsReportView.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdint>

namespace ZRK_ClsCheckRows
{

inline int IsOn(const ZRK_ClsReportHost* r)
{
    return r->GetSelected();
}
inline void SetOn(ZRK_ClsReportHost* r, int on)
{
    r->SetSelected(on);
}
inline int IsOn(const ZRK_ClsReportUser* r)
{
    return r->GetSelected();
}
inline void SetOn(ZRK_ClsReportUser* r, int on)
{
    r->SetSelected(on);
}
inline int IsOn(const tagZRK_CLS_INPUT_INFO* r)
{
    return r->Selected;
}
inline void SetOn(tagZRK_CLS_INPUT_INFO* r, int on)
{
    r->Selected = on;
}
inline int IsOn(const tagZRK_CLS_LABEL_INFO* r)
{
    return r->Selected;
}
inline void SetOn(tagZRK_CLS_LABEL_INFO* r, int on)
{
    r->Selected = on;
}

inline uint32_t RowId(const QTreeWidgetItem* row)
{
    return row->data(0, Qt::UserRole).toUInt();
}

inline void ShowChecked(QTreeWidgetItem* row, int on)
{
    row->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// The row a click acts on: the item when it is selected and the click was
// in column 0, else null.
inline QTreeWidgetItem* ClickedRow(QTreeWidgetItem* item, int column)
{
    return item && item->isSelected() && column == 0 ? item : nullptr;
}

// The tree's current row when it is selected, else null.
inline QTreeWidgetItem* CurrentRow(const QTreeWidget* tree)
{
    QTreeWidgetItem* row = tree->currentItem();
    return row && row->isSelected() ? row : nullptr;
}

template <class T> T* RecordOf(ZRK_List<T*>* list, const QTreeWidgetItem* row)
{
    T* record = nullptr;
    return row && list->GetItem(RowId(row), &record) ? record : nullptr;
}

// Makes the tree hold one checkable row per item of list, in list order,
// then show(row, record) fills each and the selection and the current row
// are cleared. Rows that already stand for the items, in order, are kept:
// a fill from a row's own click must not delete that row under Qt.
template <class T, class Show> void FillRows(QTreeWidget* tree, ZRK_List<T*>* list, Show&& show)
{
    bool same = tree->topLevelItemCount() == int(list->Count());
    int index = 0;
    for (auto* item = list->GetHead(); item && same; item = item->GetNext(), ++index)
        same = RowId(tree->topLevelItem(index)) == item->GetId();
    if (!same) {
        tree->clear();
        for (auto* item = list->GetHead(); item; item = item->GetNext()) {
            auto* row = new QTreeWidgetItem(tree);
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setData(0, Qt::UserRole, item->GetId());
        }
    }
    index = 0;
    for (auto* item = list->GetHead(); item; item = item->GetNext(), ++index) {
        QTreeWidgetItem* row = tree->topLevelItem(index);
        ShowChecked(row, IsOn(item->GetValue()));
        show(row, item->GetValue());
    }
    tree->clearSelection();
    tree->setCurrentItem(nullptr);
}

// Flips the record of row and the row's check box with it. 1 when flipped,
// 0 when there is no row or no record.
template <class T> int Toggle(ZRK_List<T*>* list, QTreeWidgetItem* row)
{
    T* record = RecordOf(list, row);
    if (!record) return 0;
    SetOn(record, IsOn(record) ? 0 : 1);
    ShowChecked(row, IsOn(record));
    return 1;
}

// Sets the records of every row (all) or of the selected rows, in view
// order, with their check boxes. 0 at the first row without a record (the
// rows before it keep their change); 1 after the last.
template <class T> int SetRows(QTreeWidget* tree, ZRK_List<T*>* list, int on, int all)
{
    for (QTreeWidgetItemIterator it(tree, all ? QTreeWidgetItemIterator::All : QTreeWidgetItemIterator::Selected); *it;
         ++it) {
        T* record = RecordOf(list, *it);
        if (!record) return 0;
        SetOn(record, on ? 1 : 0);
        ShowChecked(*it, on);
    }
    return 1;
}

// How many records of list are selected.
template <class T> uint32_t CountOn(ZRK_List<T*>* list)
{
    uint32_t count = 0;
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        if (IsOn(item->GetValue())) ++count;
    return count;
}

} // namespace ZRK_ClsCheckRows
