#pragma once
// The categories tree of a results pane: its context menu and its keys go
// to the pane (ZRK_ClsResultsPane::FilterViewContextMenu and
// FilterViewKeyPress); a key the pane does not take moves in the tree.
// GUI thread only.
#include <QTreeWidget>

class ZRK_ClsResultsPane;

class ZRK_FilterView : public QTreeWidget
{
    Q_OBJECT

  public:
    ZRK_FilterView(QWidget* parent, ZRK_ClsResultsPane* owner);
    ~ZRK_FilterView() override = default;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    ZRK_ClsResultsPane* m_owner;
};
