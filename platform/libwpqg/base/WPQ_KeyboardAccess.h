#pragma once
// What the keyboard reaches in every window of the program, given in one
// place as each window shows: the mnemonics of the menu bar's menus, of
// every menu's entries and of every dialog's buttons (WPQ_Mnemonics). The
// program's main window installs it; it stays for the whole process. GUI
// thread only.
#include <QObject>

class WPQ_KeyboardAccess : public QObject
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
