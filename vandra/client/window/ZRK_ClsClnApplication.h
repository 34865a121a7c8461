#pragma once
// The client's application object: the QApplication of vandrac and its main
// window. A later start of the client asks the running one to show itself
// through the main window's single-instance socket (WPQ_SingleInstance),
// which restores the window (ZRK_VandraCln::RestoreWindow). GUI thread only.
#include <QApplication>

class ZRK_VandraCln;

class ZRK_ClsClnApplication : public QApplication
{
    Q_OBJECT

  public:
    // argc by reference: Qt takes its own options out of the arguments.
    ZRK_ClsClnApplication(int& argc, char** argv);
    ~ZRK_ClsClnApplication() override;

    // The main window once it is made (not owned).
    ZRK_VandraCln* mainWindow = nullptr;
};
