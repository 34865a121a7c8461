// vandrac, the client program: one main window that connects to a server.
// Exit code 0 after the window was closed, 1 when the program could not
// start or another client of this user was asked to show itself instead.
#include "ZRK_System.h"
#include "window/WPQ_StartOptions.h"
#include "window/ZRK_ClsClnApplication.h"
#include "window/ZRK_VandraCln.h"

#include <cstdio>
#include <memory>

namespace
{

// The options the window reads (ZRK_VandraCln::LoadConfiguration,
// GetConnectValues, StartGui).
const WPQ_StartOptions::Option kOptions[] = {
    {"host", "HOST", "the server to connect to (default: the last one, else this machine)", 0},
    {"port", "PORT", "its control port (default: the last one, else 9191)", 65535},
    {"user", "NAME", "the account to log in as (default: the last one, else admin)", 0},
    {"password", "PASSWORD", "its password (other users can read it: prefer VANDRA_PASSWORD)", 0},
    {"conf_name", "NAME", "the name of the product configuration (default vandrag)", 0},
    {"update", "PATH", "removes an update package this program downloaded", 0},
};

} // namespace

int main(int argc, char** argv)
{
    // Before the toolkit: -help and a mistyped option need no display.
    int exitCode = 0;
    if (!WPQ_StartOptions::Check("vandrac", kOptions, sizeof kOptions / sizeof kOptions[0], argc, argv, &exitCode))
        return exitCode;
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
