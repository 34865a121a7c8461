/*
 * Run takes one connection attempt through a fixed chain of requests on a fresh interface and
 * stops at the first that fails, recording where in m_stage. Only a complete chain keeps server
 * and userConfig; otherwise both are released.
 */
#include "session/ZRK_ClnConnectJob.h"

#include "ZRK_Error.h"
#include "ZRK_String.h"

#include <cstring>
#include <strings.h>

ZRK_ClnConnectJob::ZRK_ClnConnectJob(const ZRK_VandraLoginRoute& route, const char* password, uint32_t connectLimit)
    : m_route(route), m_limit(connectLimit)
{
    // A password that does not fit is no password: the login is refused.
    if (password) ZRK_StrCpyWhole(m_password, password, sizeof m_password);
}

ZRK_ClnConnectJob::~ZRK_ClnConnectJob()
{
    // Covers a job that never ran or whose connect failed, as Run returns then before its own
    // wipe. explicit_bzero is not optimized away, as a plain memset before destruction may be.
    explicit_bzero(m_password, sizeof m_password);
}

void ZRK_ClnConnectJob::Run()
{
    server = std::make_unique<ZRK_VandraInterface>();
    if (!m_route.Connect(server.get(), m_limit, &m_err)) {
        m_stage = m_err == ZRK_ERR_CERT_CHANGED ? kCertificateChanged : kUnreachable;
        server.reset();
        return;
    }
    uint32_t loginStatus = 0;
    // Each branch runs only after those before it succeeded. If Login returns 1 but loginStatus is
    // 0, the stage becomes kLoginRefused and GetServerInfo is never sent.
    if (!m_route.Login(server.get(), m_password, &loginStatus, &login.clientUserId, &login.permissions)) {
        m_stage = kLoginFailed;
    } else if (loginStatus != 1) {
        m_stage = kLoginRefused;
    } else if (!server->GetServerInfo(&login.productType, login.version, login.hostName)) {
        m_stage = kNoServerInfo;
    } else if (!server->GetServiceInfo(login.serviceHostName, login.serviceUserName)) {
        m_stage = kNoServiceInfo;
    } else if (!server->GetProductConfig(&config)) {
        m_stage = kNoProductConfig;
    } else {
        userConfig = std::make_unique<ZRK_ClsConfigUser>(&config, nullptr);
        if (!server->GetUserConfig(&config, userConfig.get())) {
            m_stage = kNoUserConfig;
        } else {
            m_stage = kConnected;
        }
    }
    explicit_bzero(m_password, sizeof m_password);
    if (m_stage != kConnected) {
        server.reset();
        userConfig.reset();
        return;
    }
    ZRK_ConfigObj* list = nullptr;
    if (server->GetCommandStatusList(&commandsStatusId, &list)) commands.reset(list);
    server->ResetTasksStatistics();
}
