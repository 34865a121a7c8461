// vandrac, the client program: one main window that connects to a server.
// Exit code 0 after the window was closed, 1 when the program could not
// start or another client of this user was asked to show itself instead.
#include "ZRK_System.h"
#include "window/ZRK_ClsClnApplication.h"
#include "window/ZRK_VandraCln.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (!ZRK_InitSystem(0xFFFFFFFF)) {
        printf("Unable to initialize ZRK platform library.\n");
        return 1;
    }
    ZRK_ClsClnApplication app(argc, argv);
    auto window = std::make_unique<ZRK_VandraCln>();
    app.mainWindow = window.get();
    int ran = window->Run(&app, argc, argv);
    app.mainWindow = nullptr;
    window.reset();
    return ran ? 0 : 1;
}
