#pragma once
// The row of buttons along the bottom of a dialog, filled left to right: a
// tool button is made, placed and connected to its slot in one call, so
// that a dialog lists its buttons once (in the order they take the focus)
// instead of making, placing and connecting each in three places. Stretches
// part the groups; any other widget (a count, a combo box) takes its place
// in the row as well. The row is added to the dialog's layout when it is
// made; the buttons are children of the dialog. GUI thread only.
#include "widgets/ZRK_ToolButton.h"

class QBoxLayout;
class QHBoxLayout;

class WPQ_ButtonRow
{
  public:
    WPQ_ButtonRow(QWidget* dialog, QBoxLayout* layout);

    // A ZRK_ToolButton (text, icon resource or null, minimum width) whose
    // click the caller connects, if anything.
    ZRK_ToolButton* Add(const QString& text, const char* icon, int width = 60);
    // The same, its click connected to receiver's slot.
    template <class Receiver, class Slot>
    ZRK_ToolButton* Add(const QString& text, const char* icon, int width, Receiver* receiver, Slot slot)
    {
        ZRK_ToolButton* button = Add(text, icon, width);
        QObject::connect(button, &QToolButton::clicked, receiver, slot);
        return button;
    }
    // Another widget of the dialog, with its stretch factor.
    template <class Widget> Widget* Add(Widget* widget, int stretch)
    {
        AddWidget(widget, stretch);
        return widget;
    }
    void AddStretch();

    QHBoxLayout* GetLayout() const { return m_row; }

  private:
    void AddWidget(QWidget* widget, int stretch);

    QWidget* m_dialog;
    QHBoxLayout* m_row;
};
