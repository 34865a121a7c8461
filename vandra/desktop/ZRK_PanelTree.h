#pragma once
// What the two trees of the profiles panel share: a list of two columns
// (an icon, then the text) with a small "+" button at the right end of its
// header, keys that go to the window's shortcuts first, and a context menu
// that the panel builds. ZRK_ClsCommandsView and ZRK_ClsInputsView add their
// columns' title, the button's action and the menu. GUI thread only.
#include <QTreeWidget>

class QHBoxLayout;
class QToolButton;
class ZRK_ClsControlPanel;

class ZRK_PanelTree : public QTreeWidget
{
    Q_OBJECT

  public:
    // title: the header of column 1; tip: the "+" button's tool tip.
    ZRK_PanelTree(ZRK_ClsControlPanel* panel, const char* title, const char* tip);

    QToolButton* GetAddButton() const { return m_addButton; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

    QHBoxLayout* m_headerLayout;
    QToolButton* m_addButton;
    ZRK_ClsControlPanel* m_panel;
};
