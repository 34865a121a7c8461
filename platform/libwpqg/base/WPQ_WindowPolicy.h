#pragma once
// What every window of the program gets in one place as it shows: the
// mnemonics of the menu bar's menus, of every menu's entries and of every
// dialog's buttons (WPQ_Mnemonics), and a dialog that fits its screen
// (WPQ_ScreenFit). The program's main window installs it; it stays for the
// whole process. GUI thread only.
#include <QObject>

class WPQ_WindowPolicy : public QObject
{
    Q_OBJECT

  public:
    // Installs the one filter on the application (again: nothing). 1, or 0
    // before the QApplication exists.
    static int Install();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using QObject::QObject;
};
