// The report analysis pages. Not in this version of the server yet: each answers that
// its page is not available (ZRK_ClsWebSrv::NotAvailable).
#include "ZRK_ClsWebSrv.h"

int ZRK_ClsWebSrv::AnalyzeReports(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}
