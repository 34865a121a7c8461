// The session agent's requests on network drives and the share list. The
// network layer of this server does not carry them out yet: each passes its
// guard and then fails with a clear message.
#include "ZRK_VandraAgent.h"

#include "ZRK_Report.h"

#define REPORT ZRK_GetReportFunction("ZRK_VandraAgent", __LINE__)

namespace
{
int NotAvailable(const char* request)
{
    REPORT(5, "ZRK_VandraAgent::%s: network drives and shares are not available in this version of the server",
           request);
    return 0;
}
} // namespace

int ZRK_VandraAgent::ConnectNetworkDrive(const char*, const char*, const char*, const char*, uint32_t*, char*)
{
    return Guard(__func__) && NotAvailable(__func__);
}

int ZRK_VandraAgent::DisconnectNetworkDrive(const char*, uint32_t, uint32_t*, char*)
{
    return Guard(__func__) && NotAvailable(__func__);
}

int ZRK_VandraAgent::GetAvailableDiskLetters(ZRK_ConfigObj**)
{
    return Guard(__func__) && NotAvailable(__func__);
}

int ZRK_VandraAgent::GetNetShareList(ZRK_ConfigObj**)
{
    return Guard(__func__) && NotAvailable(__func__);
}

int ZRK_VandraAgent::SetNetShareList(ZRK_ConfigObj*)
{
    return Guard(__func__) && NotAvailable(__func__);
}
