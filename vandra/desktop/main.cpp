// vandrag, the desktop program: one main window that classifies files on
// this machine. Exit code 0 once the window was closed after a start mode
// ran, 1 when the program could not start (or the start mode declined).
#include "ZRK_System.h"

#include "ZRK_ClsGui.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (!ZRK_InitSystem(0xFFFFFFFF)) {
        printf("Unable to initialize ZRK platform library.\n");
        return 1;
    }
    QApplication app(argc, argv);
    auto window = std::make_unique<ZRK_ClsGui>();
    const int ran = window->Run(&app, argc, argv);
    window.reset();
    return ran ? 0 : 1;
}
