// The about, help and message log pages. Not in this version of the server yet: each answers that
// its page is not available (ZRK_ClsWebSrv::NotAvailable).
#include "ZRK_ClsWebSrv.h"

int ZRK_ClsWebSrv::ShowMessageConsole(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::SaveMessageLog(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::ClearMessageLog(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::ShowHelp(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::ShowAbout(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::SetOemInfo(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}
