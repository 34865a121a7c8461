/*
 * Keeps a three-column table of icon, label and value as top-level items. A full fill from a
 * manager clears the items and adds them again by index, so row i stands for status i and a later
 * update can rewrite the value column alone. An update from a results object pairs rows with
 * fields by label text instead.
 */
#include "widgets/ZRK_StatusList.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_String.h"
#include "base/WPQ_Style.h"
#include "run/WPQ_ProcManager.h"

#include <QHeaderView>

ZRK_StatusList::ZRK_StatusList(QWidget* parent, uint32_t labelWidth, int alignRight)
    : QTreeWidget(parent), m_alignRight(alignRight)
{
    setColumnCount(3);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A display of values: taking the focus would only draw a focus frame
    // into the first row.
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(16, 16));
    setColumnWidth(0, 26);
    setColumnWidth(1, int(labelWidth));
    header()->setStretchLastSection(true);
    setStyleSheet(WPQ_Style::kTreeViewSelection);
}

QTreeWidgetItem* ZRK_StatusList::AddStatusRow(const char* icon, const char* label, const char* value)
{
    auto* item = new QTreeWidgetItem(this);
    if (icon && *icon) item->setIcon(0, WPQ_Style::Icon(icon));
    item->setText(1, QString::fromUtf8(label ? label : ""));
    item->setText(2, QString::fromUtf8(value ? value : ""));
    if (m_alignRight) item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

int ZRK_StatusList::FillStatusList(WPQ_ProcManager* manager)
{
    clear();
    if (!manager) return 0;
    uint32_t count = manager->GetStatusCount();
    for (uint32_t i = 0; i < count; ++i) {
        char name[ZRK_NAME_SIZE] = "";
        char value[ZRK_NAME_SIZE] = "";
        manager->GetStatusInfo(i, name, value);
        // Both getters receive the same buffer, so whatever GetStatusValue writes is what the row
        // shows.
        manager->GetStatusValue(i, value);
        AddStatusRow(manager->GetStatusIcon(i), name, value);
    }
    return 1;
}

int ZRK_StatusList::UpdateStatusList(WPQ_ProcManager* manager)
{
    if (!manager) return 0;
    uint32_t count = manager->GetStatusCount();
    // Rows are matched by index, so the counts must agree first: 4 rows against a count of 5 fill
    // the list anew, as does the first update of an empty list.
    if (count != uint32_t(topLevelItemCount())) return FillStatusList(manager);
    for (uint32_t i = 0; i < count; ++i) {
        // Emptied for each row, so that a value never carries over from the row before.
        char value[ZRK_NAME_SIZE] = "";
        manager->GetStatusValue(i, value);
        topLevelItem(int(i))->setText(2, QString::fromUtf8(value));
    }
    return 1;
}

int ZRK_StatusList::UpdateStatusList(ZRK_ConfigObj* results)
{
    if (!results) return 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        QByteArray label = item->text(1).toUtf8();
        char value[ZRK_PATH_SIZE];
        if (results->GetField(label.constData(), value, sizeof value)) item->setText(2, QString::fromUtf8(value));
    }
    return 1;
}

QString ZRK_StatusList::ValueOf(const QString& label) const
{
    // With duplicate labels the first row wins; an unknown label gives a null QString.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->text(1) == label) return topLevelItem(i)->text(2);
    return QString();
}
