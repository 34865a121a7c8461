#pragma once
// The "Performance" group of the dialogs of a file operation (copy, move,
// link, delete): the mode (Full, Medium, Low) and the number of worker
// threads (1 to 64), shown from a command and written back into it. The
// widgets belong to the dialog; both stay null until Add, and a command
// without them is left as it is. GUI thread only.
class QBoxLayout;
class QComboBox;
class QSpinBox;
class QWidget;
class WPQ_Command;

class WPQ_PerformanceFields
{
  public:
    // Adds the group to layout, its widgets made as children of parent.
    void Add(QWidget* parent, QBoxLayout* layout);
    // The command's mode and threads (no count: 1).
    void Show(WPQ_Command* command) const;
    void Update(WPQ_Command* command) const;

  private:
    QComboBox* m_mode = nullptr;
    QSpinBox* m_threads = nullptr;
};
