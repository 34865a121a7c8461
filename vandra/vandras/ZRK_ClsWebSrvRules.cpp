// The command rules pages. Not in this version of the server yet: each answers that
// its page is not available (ZRK_ClsWebSrv::NotAvailable).
#include "ZRK_ClsWebSrv.h"

int ZRK_ClsWebSrv::EditCommandRules(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::AddCommandRule(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::EditCommandRule(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::DeleteCommandRule(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::CommandRuleSelectCategory(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::PluginGetCategories(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::CommandRuleSelectAttributes(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::CommandRuleSelectExifTag(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}
