// vandrag, the desktop program: one main window that classifies files on
// this machine. Exit code 0 once the window was closed after a start mode
// ran, 1 when the program could not start (or the start mode declined).
#include "ZRK_System.h"

#include "ZRK_ClsGui.h"
#include "window/WPQ_StartOptions.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace
{

// The start modes and options the window reads (ZRK_ClsGui::Run, StartGui).
const WPQ_StartOptions::Option kOptions[] = {
    {"execute", "PROFILE", "runs the profile of that number or name in the window", 0},
    {"shell", "FILE", "classifies the folders of a file managers' request (vandra-classify writes it)", 0},
    {"update", "PATH", "removes an update package this program downloaded", 0},
};

} // namespace

int main(int argc, char** argv)
{
    // Before the toolkit: -help and a mistyped option need no display.
    int exitCode = 0;
    if (!WPQ_StartOptions::Check("vandrag", kOptions, sizeof kOptions / sizeof kOptions[0], argc, argv, &exitCode))
        return exitCode;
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
