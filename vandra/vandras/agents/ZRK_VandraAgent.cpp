// The session agent's life, login and guards, and the lookups its request
// families share.
#include "agents/ZRK_VandraAgent.h"

#include "ZRK_NetServerAgent.h"
#include "ZRK_NetTransport.h"
#include "ZRK_Report.h"
#include "ZRK_ReportCapture.h"
#include "agents/ZRK_ClsTaskManager.h"
#include "agents/ZRK_VandraCtrl.h"
#include "agents/ZRK_VandraGuards.h"
#include "base/WPQ_Escape.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_ClsConfigUser.h"
#include "config/ZRK_WpqUserList.h"
#include "jobs/ZRK_BatchCommand.h"
#include "jobs/ZRK_PeriodicJob.h"
#include "protocol/ZRK_VandraLogin.h"
#include "protocol/ZRK_VandraLoginCheck.h"
#include "reports/ZRK_ClsReportManager.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <openssl/crypto.h>
#include <string>

#define REPORT ZRK_GetReportFunction("ZRK_VandraAgent", __LINE__)

ZRK_VandraAgent::ZRK_VandraAgent(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_DebugLog* debugLog,
                                 ZRK_Event* stopEvent, ZRK_VandraServer* server, ZRK_NetServerAgent* connection,
                                 ZRK_VandraCtrl* controller)
    : m_config(config), m_userConfig(userConfig), m_debugLog(debugLog), m_stopEvent(stopEvent), m_server(server),
      m_connection(connection), m_controller(controller)
{
    if (m_connection && m_connection->GetTransport()) m_connection->GetTransport()->SetFileGate(this);
    if (m_connection) m_address = m_connection->GetAddress();
}

ZRK_VandraAgent::~ZRK_VandraAgent()
{
    // An upload ends before its connection does; should one not have, it
    // holds nothing once its session is gone.
    if (!m_uploading.empty()) m_controller->GetReportManager()->EndUpload(m_uploading.c_str(), 0, 0);
    if (m_connectedTold)
        AddMessage("%s@%s - Disconnected", m_userName, m_hostName);
    else if (m_userName[0] && m_hostName[0])
        // Only a session that logged in was told as connected: the ends of
        // those whose login failed or was refused are counted per address,
        // as the refusals are, so that a guesser's loop fills no log.
        m_controller->ReportRefusedLogin(
            "control", "disconnected without a login", m_address.c_str(),
            (WPQ_Escape::Printable(m_userName) + "@" + WPQ_Escape::Printable(m_hostName)).c_str());
}

int ZRK_VandraAgent::AddMessage(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    REPORT(ZRK_LEVEL_INFO, "%s", text);
    return 1;
}

// ---- guards ------------------------------------------------------------------

int ZRK_VandraAgent::IsLoggedIn()
{
    if (m_loggedIn) return 1;
    // A flood of such requests fills no log: the connection tells the
    // client why and counts them per address.
    m_connection->RefuseRequest("Vandra Server authentication failed.");
    m_connection->RefuseRequest("Please, login with a valid user name and password.");
    return 0;
}

int ZRK_VandraAgent::Guard(const char* request)
{
    tagZRK_REQUEST_GUARD guard;
    if (!ZRK_VandraGuards::Find(request, &guard)) {
        REPORT(ZRK_LEVEL_ERROR, "The request %s has no guard: refused", request);
        return 0;
    }
    if (guard.login && !IsLoggedIn()) return 0;
    return !guard.permission || CheckPermission(guard.permission);
}

int ZRK_VandraAgent::HasPermission(uint32_t bit, int* found)
{
    int listed = 0, granted = 0;
    if (!m_loggedIn) {
        granted = 0;
    } else if (m_clientUserId == ZRK_LOGIN_NO_USER) {
        // No server user: only what the login granted, which is every bit for
        // the server's own account and none for any other account.
        listed = 1;
        granted = (m_permissions & bit) != 0;
    } else {
        // The user as the list holds it now: a changed or deleted user is
        // refused at once.
        ZRK_VandraCtrl::ConfigHold hold(m_controller);
        ZRK_WpqUser* user = nullptr;
        listed = m_userConfig->GetUserList()->GetUser(m_clientUserId, &user) && user;
        granted = listed && user->HasPermission(bit);
        // The size its messages may have follows the user's rights as they are now.
        m_connection->SetLargeBodies(listed && ZRK_VandraGuards::MaySendBodies(user->GetPermissions()));
    }
    if (found) *found = listed;
    return granted;
}

int ZRK_VandraAgent::CheckPermission(uint32_t bit)
{
    int found = 0;
    if (HasPermission(bit, &found)) return 1;
    const char* name = WPQ_GetUserPermissionName(bit);
    REPORT(ZRK_LEVEL_ERROR, "Permission to '%s' has been denied.", name ? name : "");
    REPORT(ZRK_LEVEL_ERROR, found ? "The client user has not enough permissions to perform the requested operation."
                                  : "The client user ID is invalid");
    // The client is told in its own words which right it lacks, and why an
    // account holds none (the log keeps the lines above).
    std::string right = name ? name : "";
    for (char& c : right)
        c = char(tolower((unsigned char)c));
    std::string reason;
    if (!found)
        reason = "access denied: this account is no longer a user of this server";
    else if (m_clientUserId == ZRK_LOGIN_NO_USER)
        reason = "access denied: this account may not " + right + " (it is no user of this server)";
    else
        reason = "access denied: this account may not " + right;
    ZRK_ReportCapture::Offer(ZRK_LEVEL_ERROR, reason);
    return 0;
}

int ZRK_VandraAgent::CheckCommandAction(const char* request, const char* name, uint32_t processMode)
{
    const uint32_t bit = ZRK_VandraGuards::CommandPermission(processMode);
    if (!bit || HasPermission(bit)) return 1;
    REPORT(ZRK_LEVEL_ERROR,
           "The request %s is refused: the action %s of the command %s acts as the server's account: permission "
           "to '%s' is needed",
           request, ZRK_ClsCommand::GetProcessModeName(processMode), name, WPQ_GetUserPermissionName(bit));
    return 0;
}

int ZRK_VandraAgent::CheckJobCommands(const char* request, ZRK_PeriodicJob* job)
{
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    for (auto* item = job->GetScheduledCommands()->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsCommand* command = nullptr;
        if (m_userConfig->GetCommand(item->GetValue(), &command) && command &&
            !CheckCommandAction(request, command->GetName(), command->GetProcessMode()))
            return 0;
    }
    return 1;
}

int ZRK_VandraAgent::CheckBatchCommands(const char* request, ZRK_BatchCommand* batch)
{
    // The batch finds its commands by name when it runs.
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    for (auto* item = batch->GetCommandList()->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsCommand* command = nullptr;
        if (item->GetName() && m_userConfig->GetCommand(item->GetName(), &command) && command &&
            !CheckCommandAction(request, command->GetName(), command->GetProcessMode()))
            return 0;
    }
    return 1;
}

// ---- login -------------------------------------------------------------------

const char* ZRK_VandraAgent::ClientAddress() const
{
    return m_address.c_str();
}

void ZRK_VandraAgent::LogOut()
{
    m_loggedIn = 0;
    m_uploadNames.clear();
    m_connection->SetAdmitted(0);
}

int ZRK_VandraAgent::LoginEx2(ZRK_ConfigObj* loginData, ZRK_ConfigObj** loginResults)
{
    m_clientUserId = ZRK_LOGIN_NO_USER;
    m_permissions = 0;
    // The server's users and its own account as they are now, copied, so
    // that a slow logon (PAM) holds no lock that others wait for.
    ZRK_WpqUserList users;
    char serverUser[ZRK_NAME_SIZE] = "", serverPassword[ZRK_NAME_SIZE] = "";
    uint32_t mode = ZRK_LOGIN_MODE_SIGNATURE;
    {
        ZRK_VandraCtrl::ConfigHold hold(m_controller);
        users = *m_userConfig->GetUserList();
        mode = m_userConfig->GetEnableOsLogon() ? m_userConfig->GetServerLogonMode() : ZRK_LOGIN_MODE_SIGNATURE;
        ZRK_StrnCpy(serverUser, m_userConfig->GetServerUserName(), sizeof serverUser);
        ZRK_StrnCpy(serverPassword, m_userConfig->GetServerPassword(), sizeof serverPassword);
    }
    // Guessing is slowed per client address (the peer's account over the
    // local socket) and user name, and per address across names: a try that
    // must wait is refused without looking at the password. The name is
    // known only once the login data is opened.
    const char* address = ClientAddress();
    WPQ_LoginThrottle* throttle = m_controller->GetLoginThrottle();
    ZRK_VandraLoginCheck check(m_connection->GetTransport(), mode, &users, serverUser, serverPassword);
    uint32_t wait = 0;
    int made = check.Check(loginData, loginResults, [&](const char* user) {
        wait = throttle->GetWait(address, user);
        return wait == 0;
    });
    OPENSSL_cleanse(serverPassword, sizeof serverPassword);
    users.ClearAll();
    if (wait) {
        const std::string why =
            WPQ_Escape::Printable(check.GetUserName()) + ": the next try in " + std::to_string(wait) + " s";
        m_controller->ReportRefusedLogin("control", "too many failed logins", address, why.c_str());
    } else if (made && check.IsAccepted()) {
        throttle->Succeeded(address, check.GetUserName());
    } else {
        if (made) throttle->Failed(address, check.GetUserName());
        std::string why = WPQ_Escape::Printable(check.GetUserName()) + ": " + check.GetFailure();
        m_controller->ReportRefusedLogin("control", "failed login", address, why.c_str());
    }
    if (check.GetUserName()[0]) ZRK_SetText(m_userName, check.GetUserName());
    if (check.GetHostName()[0]) ZRK_SetText(m_hostName, check.GetHostName());
    // A login that fails, also one whose data cannot be read, ends an earlier
    // one: never a session under another user.
    LogOut();
    if (!made) return 0;
    if (!check.IsAccepted()) return 1;
    // The connection is counted for its account and address: one account
    // never takes the slots of the others.
    const uint32_t permissions = check.GetPermissions();
    const int privileged = check.GetClientUserId() == ZRK_LOGIN_NO_USER && permissions == 0xFFFFFFFF;
    std::string why;
    if (!m_connection->Admit(check.GetUserName(), privileged, ZRK_VandraGuards::MaySendBodies(permissions), &why)) {
        // The server has reported it (once a minute per address); the
        // client hears why.
        ZRK_ReportCapture::Offer(ZRK_LEVEL_ERROR, "The login is refused: " + why);
        return 0;
    }
    m_clientUserId = check.GetClientUserId();
    m_permissions = permissions;
    m_loggedIn = 1;
    m_connectedTold = 1;
    AddMessage("%s@%s - Connected", m_userName, m_hostName);
    return 1;
}

// ---- shared lookups ------------------------------------------------------------

int ZRK_VandraAgent::FindCommand(const char* name, CommandInfo* info)
{
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_ClsCommand* command = nullptr;
    if (!name || !*name || !m_userConfig->GetCommand(name, &command) || !command) return 0;
    info->id = command->GetId();
    info->lastTaskId = command->GetLastTaskId();
    info->lastReportId = command->GetLastReportId();
    info->totalFiles = command->GetTotalFiles();
    info->totalSpace = command->GetTotalSpace();
    info->inputDirs = command->GetInputs()->Count();
    info->processMode = command->GetProcessMode();
    ZRK_StrnCpy(info->name, command->GetName(), sizeof info->name);
    ZRK_StrnCpy(info->lastStartDate, command->GetLastStartDate(), sizeof info->lastStartDate);
    ZRK_StrnCpy(info->lastStartTime, command->GetLastStartTime(), sizeof info->lastStartTime);
    return 1;
}

ZRK_VandraAgent::TaskInfo ZRK_VandraAgent::FindTask(uint32_t taskId)
{
    TaskInfo info;
    if (taskId == ZRK_TASK_NO_ID) return info;
    ZRK_ClsTaskManager* tasks = m_controller->GetTaskManager();
    ZRK_ClsTaskManager::Holder hold(tasks);
    ZRK_ClsTask* task = tasks->FindTask(taskId);
    if (!task) return info;
    info.live = 1;
    info.taskId = taskId;
    info.status = task->GetStatus();
    info.failure = task->GetFailure();
    return info;
}

int ZRK_VandraAgent::SaveUserConfig()
{
    return m_controller->SaveUserConfig();
}

int ZRK_VandraAgent::Commit(const char* request, int monitorsHeld)
{
    if (m_controller->SaveUserConfig(monitorsHeld)) return 1;
    REPORT(ZRK_LEVEL_ERROR, "The change of the request %s cannot be saved; it is lost when the server stops", request);
    return 0;
}
