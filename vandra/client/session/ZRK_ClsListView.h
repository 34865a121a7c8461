#pragma once
// The list of a report dialog: a QTreeWidget with the look every list of
// those dialogs shares (no root decoration, uniform row heights, no sorting,
// items not expandable, focus over every column, extended selection, fixed
// header sections, 16 px icons and the selection style of the lists) whose
// right click goes to its dialog's menu. The named lists of the dialogs
// (reports, hosts, users, inputs, labels) derive from it and give the menu.
//
// The menu function belongs to the dialog that owns the list and is called
// on the GUI thread with the event; the list never outlives its dialog.
#include <QTreeWidget>

#include <functional>
#include <initializer_list>
#include <utility>

class ZRK_ClsListView : public QTreeWidget
{
  public:
    using MenuFunction = std::function<void(QContextMenuEvent*)>;

    ZRK_ClsListView(QWidget* parent, MenuFunction menu);

    // The header texts and widths of the columns, in order.
    void SetColumns(std::initializer_list<std::pair<const char*, int>> columns);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    MenuFunction m_menu;
};
