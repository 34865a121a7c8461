// The status and command control pages. Not in this version of the server yet: each answers that
// its page is not available (ZRK_ClsWebSrv::NotAvailable).
#include "ZRK_ClsWebSrv.h"

int ZRK_ClsWebSrv::ShowStatus(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::GetCommandsXml(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::ShowCommand(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::GetCommandStatusXml(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::StartCommand(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::StopCommand(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::StartAllCommands(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::StopAllCommands(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::ShowCommandErrors(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::SaveCommandErrors(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}
