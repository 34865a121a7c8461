#pragma once
// What every screenshot is checked for (guitest::Shoot runs the checks on
// the window of the widget it takes): what a user sees of the window's
// texts, how the keyboard reaches its buttons, and where a dialog keeps
// them.
#include <QStringList>

class QWidget;

namespace guitest
{

// The texts of window that show less than themselves: a label, a button, a
// check box, the current item of a combo box, a tab or a header section
// narrower (or a label lower) than its text, a tool button whose text runs
// under its menu arrow. One line per fault, naming the widget, its text and
// the pixels it has and needs; empty when everything fits. Hidden widgets
// and texts scrolled out of a view are not looked at.
QStringList CutTexts(QWidget* window);

// For a dialog: its default button, or a button of a button box, that is not
// in the dialog's row of buttons along its bottom (WPQ_ScreenFit::ButtonRow),
// which stays in sight when the dialog scrolls on a small screen. One line
// per fault; empty when there is none.
QStringList ButtonRowFaults(QWidget* window);

// A menu of a main window's menu bar without a mnemonic; for a dialog: no
// default button (Return would do nothing), or a button with a text that has
// no mnemonic. One line per fault; empty when there is none.
QStringList KeyboardFaults(QWidget* window);

} // namespace guitest
