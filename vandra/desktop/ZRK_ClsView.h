#pragma once
// The results tree of the desktop window. Keys go to the window's
// shortcuts first; when none is bound to the key, Escape clears the
// selection and every other key is the tree's own. GUI thread only.
#include <QTreeWidget>

class ZRK_ClsGui;

class ZRK_ClsView : public QTreeWidget
{
    Q_OBJECT

  public:
    ZRK_ClsView(QWidget* parent, ZRK_ClsGui* window);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ZRK_ClsGui* m_window;
};
