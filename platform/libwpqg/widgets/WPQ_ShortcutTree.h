#pragma once
// A list whose keys go to its window's keyboard shortcuts first (the
// function the window gives returns 1 when the key was one of them);
// otherwise Escape clears the selection and every other key is the list's
// own. The command list of the client and the results and categories trees
// of the desktop are such lists. GUI thread only.
#include <QTreeWidget>

#include <functional>

class WPQ_ShortcutTree : public QTreeWidget
{
    Q_OBJECT

  public:
    using Shortcuts = std::function<int(QKeyEvent*)>;
    WPQ_ShortcutTree(QWidget* parent, Shortcuts shortcuts);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    Shortcuts m_shortcuts;
};
