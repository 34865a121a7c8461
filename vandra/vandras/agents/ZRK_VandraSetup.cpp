/*
 * Changes the stored configuration through a controller that is initialised but never run. Run
 * takes the folder's lock, lets Init load the configurations, then has Apply write the options
 * into the user configuration and save it, and PrintSummary show the result. Each step runs only
 * when the one before succeeded, and the first failure decides the exit code. The clean-up at the
 * end is shared by all these outcomes.
 */
#include "agents/ZRK_VandraSetup.h"

#include "ZRK_Home.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "agents/ZRK_VandraAdminAccount.h"
#include "agents/ZRK_VandraCtrl.h"
#include "agents/ZRK_VandraProcess.h"
#include "agents/ZRK_VandraSink.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#define REPORT ZRK_GetReportFunction("ZRK_VandraSetup", __LINE__)

int ZRK_VandraSetup::Run(int argc, char** argv)
{
    std::unique_ptr<ZRK_VandraCtrl> controller(new (std::nothrow) ZRK_VandraCtrl);
    if (!controller || !controller->IsValidObject()) {
        printf("Cannot create Vandra server\n");
        return 1;
    }
    ZRK_VandraSink sink(controller->GetDebugLog(), ZRK_VandraSink::kConsole);
    ZRK_ReportSink* previous = ZRK_SetReportSink(&sink);
    uint32_t code = 0;
    if (!ZRK_VandraProcess::LockInstance(&code)) {
        if (code == ZRK_START_CONTROLLER_EXISTS)
            REPORT(ZRK_LEVEL_ERROR, "Stop that server first: it saves its own configuration when it stops.");
    } else if (!controller->Init(argc, argv, &code)) {
        // A failed Init that left no code must not end as 0, which would tell a script that the
        // configuration was written.
        if (!code) code = 1;
    } else if (!Apply(controller.get())) {
        code = 1;
    } else {
        PrintSummary(controller.get());
    }
    // The order matters: the sink points to the controller's debug log, so it is taken out of use
    // before the controller is deleted. The folder's lock goes last, so no other server can take
    // the folder while this controller still exists.
    ZRK_SetReportSink(previous);
    controller.reset();
    ZRK_VandraProcess::ReleaseInstance();
    return int(code);
}

int ZRK_VandraSetup::Apply(ZRK_VandraCtrl* controller)
{
    ZRK_ConfigObj* options = controller->GetOptions();
    {
        // The hold covers the edits only; it ends with this block, before SaveUserConfig is
        // called.
        ZRK_VandraCtrl::ConfigHold hold(controller);
        ZRK_ClsConfigUser* user = controller->GetUserConfig();
        char web[16] = "";
        if (options->GetField("web", web, sizeof web)) {
            // The command line check has let only "on" and "off" through, so anything but "on"
            // means off here. Switching off leaves the stored HTTP setting as it is.
            const int on = strcmp(web, "on") == 0;
            user->SetEnableWebServer(on);
            // The web interface of a first configuration speaks HTTPS only.
            if (on) user->SetWebEnableHttp(0);
        }
        // A port is touched only when its option was given, so "-setup -web on" keeps both stored
        // ports.
        if (options->IsFieldExists("web_access_port"))
            user->SetWebAccessPort(controller->ReadPortOption("web_access_port", user->GetWebAccessPort()));
        if (options->IsFieldExists("control_port"))
            user->SetServerControlPort(controller->ReadPortOption("control_port", user->GetServerControlPort()));
    }
    return controller->SaveUserConfig();
}

void ZRK_VandraSetup::PrintSummary(ZRK_VandraCtrl* controller)
{
    char folder[ZRK_PATH_SIZE] = "";
    uint32_t err = 0;
    ZRK_GetConfigDir(folder, sizeof folder, &err);
    ZRK_VandraCtrl::ConfigHold hold(controller);
    ZRK_ClsConfigUser* user = controller->GetUserConfig();
    WPQ_Config* product = controller->GetConfig();
    // A port of 0 in the user configuration stands for the product configuration's port: with 0
    // there and 9191 in the product configuration, 9191 is printed.
    const uint16_t control = user->GetServerControlPort() ? user->GetServerControlPort() : product->GetControlPort();
    const uint16_t web = user->GetWebAccessPort() ? user->GetWebAccessPort() : product->GetWebAccessPort();
    printf("Vandra Server configuration written to %s\n", folder);
    printf("  control port:       %u\n", unsigned(control));
    if (user->GetEnableWebServer())
        printf("  web interface:      on, %s, port %u\n", user->GetWebEnableHttp() ? "HTTP" : "HTTPS", unsigned(web));
    else
        printf("  web interface:      off\n");
    printf("  administrator:      %s (password in %s/%s)\n", user->GetServerUserName(), folder,
           ZRK_ADMIN_PASSWORD_FILE);
    fflush(stdout);
}
