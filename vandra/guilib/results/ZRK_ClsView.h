#pragma once
// The results tree of a results pane: its context menu goes to the pane
// (ZRK_ClsResultsPane::ClsViewContextMenu), and Enter opens the current row
// as a double click does (ItemClicked). A program that handles keys of its
// own first (the desktop's shortcuts) sets keyFilter: a key it takes
// (returns 1) goes no further. GUI thread only.
#include <QTreeWidget>

#include <functional>

class ZRK_ClsResultsPane;

class ZRK_ClsView : public QTreeWidget
{
    Q_OBJECT

  public:
    ZRK_ClsView(QWidget* parent, ZRK_ClsResultsPane* owner);
    ~ZRK_ClsView() override = default;

    std::function<int(QKeyEvent*)> keyFilter;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ZRK_ClsResultsPane* m_owner;
};
