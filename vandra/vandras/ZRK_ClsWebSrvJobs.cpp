// The periodic jobs pages. Not in this version of the server yet: each answers that
// its page is not available (ZRK_ClsWebSrv::NotAvailable).
#include "ZRK_ClsWebSrv.h"

int ZRK_ClsWebSrv::ShowPeriodicJobs(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::GetJobsStatusXml(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::AddJob(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::EditJob(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::EnableJob(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::DisableJob(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::EnableAllJobs(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::DisableAllJobs(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::DeleteJob(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::DeleteAllJobs(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}
