/*
 * Applies the shared list look once, at construction, and passes right clicks to the function
 * stored in m_menu.
 */
#include "session/ZRK_ClsListView.h"

#include "base/WPQ_Style.h"

#include <QHeaderView>

ZRK_ClsListView::ZRK_ClsListView(QWidget* parent, MenuFunction menu) : QTreeWidget(parent), m_menu(std::move(menu))
{
    setStyleSheet(WPQ_Style::kTreeWidgetSelection);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setIconSize(QSize(16, 16));
    header()->setSectionsMovable(false);
}

void ZRK_ClsListView::SetColumns(std::initializer_list<std::pair<const char*, int>> columns)
{
    // The columns exist before their widths are set: {{"Name", 200}, {"Size", 80}} makes column 0
    // 200 pixels wide and column 1 80.
    setColumnCount(int(columns.size()));
    QStringList labels;
    for (const auto& column : columns)
        labels << column.first;
    setHeaderLabels(labels);
    int index = 0;
    for (const auto& column : columns)
        setColumnWidth(index++, column.second);
}

void ZRK_ClsListView::contextMenuEvent(QContextMenuEvent* event)
{
    // With an empty function nothing opens; the base class handler is not called.
    if (m_menu) m_menu(event);
}
