// The command editing and command options pages. Not in this version of the server yet: each answers that
// its page is not available (ZRK_ClsWebSrv::NotAvailable).
#include "ZRK_ClsWebSrv.h"

int ZRK_ClsWebSrv::AddCommand(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::EditCommand(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::EditCommandOptions(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::RenameCommand(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::DeleteCommand(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}
