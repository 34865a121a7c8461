// The settings pages. Not in this version of the server yet: each answers that
// its page is not available (ZRK_ClsWebSrv::NotAvailable).
#include "ZRK_ClsWebSrv.h"

// Hands the context to NotAvailable and returns its result unchanged, so the answer is decided in
// one place for the settings pages.
int ZRK_ClsWebSrv::ShowSettings(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::BackupConfig(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

// Reads nothing from the context itself, so no configuration is replaced here.
int ZRK_ClsWebSrv::RestoreConfig(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::ServerOptions(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::SetupPorts(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::SetupLogin(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::SetupSmtp(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

// No mail is sent and no mail server is contacted from here.
int ZRK_ClsWebSrv::TestSmtp(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::SetupOdbc(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::TestOdbc(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

// No restart is requested here. ZRK_VandraAgent::RestartServer, on the control connection, is what
// passes one to the controller.
int ZRK_ClsWebSrv::RestartServer(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}
