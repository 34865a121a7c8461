/*
 * Answers the requests of one control connection and keeps the outcome of its login between them.
 * LoginEx2 copies the users and the server's account under the controller's configuration lock,
 * lets ZRK_VandraLoginCheck decide after the lock is released, and stores the result in
 * m_loggedIn, m_clientUserId and m_permissions. StopServer and RestartServer ask IsLoggedIn first
 * and then only pass the wish on, to the stop event or the controller. GetStatus and GetServerInfo
 * ask for no login. The remaining requests go straight to NotAvailable, which reports their name
 * and returns 0.
 */
#include "ZRK_VandraAgent.h"

#include "ZRK_Event.h"
#include "ZRK_NetServerAgent.h"
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "ZRK_VandraCtrl.h"
#include "ZRK_VandraLogin.h"
#include "ZRK_VandraLoginCheck.h"
#include "ZRK_VandraServer.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "config/ZRK_WpqUserList.h"

#include <cstdarg>
#include <cstdio>
#include <openssl/crypto.h>

// Expands to a call that yields the report function, so REPORT(5, "...") passes its arguments to
// what ZRK_GetReportFunction returns. __LINE__ is the line where REPORT stands: the refusals all
// carry the line inside NotAvailable, and the messages of AddMessage the line inside AddMessage.
#define REPORT ZRK_GetReportFunction("ZRK_VandraAgent", __LINE__)

// Only stores the pointers and calls nothing on them. The session starts logged out, with empty
// names and no permission bits, from the member initializers in the header.
ZRK_VandraAgent::ZRK_VandraAgent(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_DebugLog* debugLog,
                                 ZRK_Event* stopEvent, ZRK_VandraServer* server, ZRK_NetServerAgent* connection,
                                 ZRK_VandraCtrl* controller)
    : m_config(config), m_userConfig(userConfig), m_debugLog(debugLog), m_stopEvent(stopEvent), m_server(server),
      m_connection(connection), m_controller(controller)
{
}

// Both names must be filled, so a connection that never named itself ends without a message.
// LoginEx2 saves the names before it looks at the verdict, so the line also appears after a
// refused login.
ZRK_VandraAgent::~ZRK_VandraAgent()
{
    if (m_userName[0] && m_hostName[0]) AddMessage("%s@%s - Disconnected", m_userName, m_hostName);
}

// Formats the text first and reports the finished string. The destructor and LoginEx2 use it for
// the Connected and Disconnected lines.
int ZRK_VandraAgent::AddMessage(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    // vsnprintf writes at most 4095 characters and a terminating null, so a text of 5000
    // characters loses its last 905 and the buffer is never overrun.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The text goes in as an argument of "%s", not as the format. It may hold a user name sent by
    // the client, and a name such as "a%sb" would otherwise be read as a format with a missing
    // argument.
    REPORT(3, "%s", text);
    return 1;
}

// The guard at the head of a request that needs a login: the caller returns 0 at once when this
// does. It is not a silent test, since each call without a login reports two messages.
int ZRK_VandraAgent::IsLoggedIn()
{
    if (m_loggedIn) return 1;
    REPORT(5, "Vandra Server authentication failed.");
    REPORT(5, "Please, login with a valid user name and password.");
    return 0;
}

// Gets only the request's name, so it can neither fill an output parameter nor report an
// argument's value. It does not look at the login either: a client gets the same refusal before
// and after logging in. The name is a literal at each call and has to be kept in step by hand when
// a request is renamed.
int ZRK_VandraAgent::NotAvailable(const char* request)
{
    REPORT(5, "ZRK_VandraAgent::%s: this request is not available in this version of the server", request);
    return 0;
}

// The result tells whether the check was carried out, not whether the user was let in: a refused
// login also returns 1. What the client learns of the verdict is in loginResults, which is handed
// through to the check.
int ZRK_VandraAgent::LoginEx2(ZRK_ConfigObj* loginData, ZRK_ConfigObj** loginResults)
{
    // The identity of an earlier login is dropped before the new attempt, so its user id and
    // permission bits are not carried over to another user.
    m_clientUserId = ZRK_LOGIN_NO_USER;
    m_permissions = 0;
    // The server's users and its own account as they are now, copied, so
    // that a slow logon (PAM) holds no lock that others wait for.
    ZRK_WpqUserList users;
    // Plain arrays in this frame, so that the password copy lies in one known place and can be
    // wiped below.
    char serverUser[ZRK_NAME_SIZE] = "", serverPassword[ZRK_NAME_SIZE] = "";
    uint32_t mode = ZRK_LOGIN_MODE_SIGNATURE;
    {
        // Held to the end of this block only. The list and the account are read under one lock, so
        // they belong to the same state of the configuration; taking the lock twice could mix two
        // states.
        ZRK_MutexLock config(m_controller->GetConfigLock());
        users = *m_userConfig->GetUserList();
        // The configured logon mode counts only while OS logon is enabled. With it disabled the
        // mode is ZRK_LOGIN_MODE_SIGNATURE, whatever GetServerLogonMode would return.
        mode = m_userConfig->GetEnableOsLogon() ? m_userConfig->GetServerLogonMode() : ZRK_LOGIN_MODE_SIGNATURE;
        ZRK_StrnCpy(serverUser, m_userConfig->GetServerUserName(), sizeof serverUser);
        ZRK_StrnCpy(serverPassword, m_userConfig->GetServerPassword(), sizeof serverPassword);
    }
    // The check is given the addresses of the local copies, so they are declared before it: locals
    // are destroyed in reverse order, and the copies outlive the check.
    ZRK_VandraLoginCheck check(m_connection->GetTransport(), mode, &users, serverUser, serverPassword);
    // Runs without the configuration lock. A change made to the users meanwhile does not affect
    // this login, which is judged by the copies.
    int made = check.Check(loginData, loginResults);
    // Wiped after Check has returned, because the check was given this buffer, and before the
    // first return, so that every way out of the method passes here. OPENSSL_cleanse is used
    // because an optimizer may drop a plain memset on memory that is not read again.
    OPENSSL_cleanse(serverPassword, sizeof serverPassword);
    // An empty name does not overwrite a saved one. These two copies come before the verdict, so
    // the names are those of the last attempt that gave them, accepted or not.
    if (check.GetUserName()[0]) ZRK_SetText(m_userName, check.GetUserName());
    if (check.GetHostName()[0]) ZRK_SetText(m_hostName, check.GetHostName());
    if (!made) return 0;
    // A failed login ends an earlier one: never a session under another user.
    if (!check.IsAccepted()) {
        // The earlier login ends here, so the next StopServer or RestartServer on this connection
        // is turned away by IsLoggedIn.
        m_loggedIn = 0;
        return 1;
    }
    // Taken over only after acceptance; a refused attempt leaves the id and the bits as they were
    // reset at the top.
    m_clientUserId = check.GetClientUserId();
    m_permissions = check.GetPermissions();
    AddMessage("%s@%s - Connected", m_userName, m_hostName);
    // Set last, when the id, the permissions and the names already belong to the accepted user.
    m_loggedIn = 1;
    return 1;
}

// Needs no login and looks at nothing in the server: the answer is the constant 1, so a reply
// shows only that the connection is being served.
int ZRK_VandraAgent::GetStatus(uint32_t* status)
{
    *status = 1;
    return 1;
}

// Both text buffers must hold ZRK_NAME_SIZE bytes: that is the limit given to the copies, whatever
// the caller really allocated.
int ZRK_VandraAgent::GetServerInfo(uint32_t* serverProductType, char* serverVersion, char* serverHostName)
{
    *serverProductType = m_config->GetProductType();
    ZRK_StrnCpy(serverVersion, ZRK_VANDRA_VERSION, ZRK_NAME_SIZE);
    // Starts empty, so that a host name lookup that writes nothing gives the client an empty text
    // and not stack contents.
    char host[ZRK_NAME_SIZE] = "";
    ZRK_GetHostName(host, sizeof host);
    ZRK_StrnCpy(serverHostName, host, ZRK_NAME_SIZE);
    return 1;
}

// Only signals the stop. No service is ended on this thread, which still has the reply to send.
int ZRK_VandraAgent::StopServer()
{
    if (!IsLoggedIn()) return 0;
    // The controller's run loop sees it within 100 ms; this reply goes first.
    m_stopEvent->Set();
    return 1;
}

// Leaves the work to the controller. The 1 says that the request was handed on; nothing about how
// the restart went comes back to the client.
int ZRK_VandraAgent::RestartServer()
{
    if (!IsLoggedIn()) return 0;
    m_controller->RequestRestart();
    return 1;
}

// Refused without writing *logSessionId or *debugLogObj. The same holds for the output parameters
// of the other refused requests: they keep what the caller put there, and the 0 result is the only
// sign.
int ZRK_VandraAgent::GetDebugLog(uint32_t lastMessageId, uint32_t count, uint32_t* logSessionId,
                                 ZRK_ConfigObj** debugLogObj)
{
    return NotAvailable("GetDebugLog");
}

int ZRK_VandraAgent::ClearDebugLog()
{
    return NotAvailable("ClearDebugLog");
}

int ZRK_VandraAgent::GetStatusObj(ZRK_ConfigObj** statusObj)
{
    return NotAvailable("GetStatusObj");
}

// No status object is created, so there is none for the caller to release after the 0.
int ZRK_VandraAgent::GetStatusEx(ZRK_ConfigObj** serverStatus, ZRK_ConfigObj** commandsStatus,
                                 ZRK_ConfigObj** monitorsStatus)
{
    return NotAvailable("GetStatusEx");
}

// Refused although GetServerInfo answers with the first three values, so a client that needs those
// has to ask GetServerInfo.
int ZRK_VandraAgent::GetServerInfoEx(uint32_t* serverProductType, char* serverVersion, char* serverHostName,
                                     uint32_t* enableOsLogon, uint32_t* serverLogonMode)
{
    return NotAvailable("GetServerInfoEx");
}

int ZRK_VandraAgent::GetServerCounters(uint32_t* totalErrors, uint32_t* totalFiles, uint64_t* totalSpace)
{
    return NotAvailable("GetServerCounters");
}

int ZRK_VandraAgent::GetServiceInfo(char* serviceHostName, char* serviceUserName)
{
    return NotAvailable("GetServiceInfo");
}

int ZRK_VandraAgent::ResetTasksStatistics()
{
    return NotAvailable("ResetTasksStatistics");
}

int ZRK_VandraAgent::GetProductConfig(ZRK_ConfigObj** config)
{
    return NotAvailable("GetProductConfig");
}

// The object passed in is neither read, kept nor released here; what the caller owned it still
// owns. This goes for the other refused requests that take an object.
int ZRK_VandraAgent::SetProductConfig(ZRK_ConfigObj* config)
{
    return NotAvailable("SetProductConfig");
}

int ZRK_VandraAgent::GetUserConfig(ZRK_ConfigObj** config)
{
    return NotAvailable("GetUserConfig");
}

int ZRK_VandraAgent::SetUserConfig(ZRK_ConfigObj* config, uint32_t flags)
{
    return NotAvailable("SetUserConfig");
}

int ZRK_VandraAgent::GetCustomRulesObj(ZRK_ConfigObj** ruleSetObj)
{
    return NotAvailable("GetCustomRulesObj");
}

int ZRK_VandraAgent::SetCustomRulesObj(ZRK_ConfigObj* ruleSetObj)
{
    return NotAvailable("SetCustomRulesObj");
}

// Nothing of the setup is stored. The password does not reach the report either, since
// NotAvailable receives the request's name alone.
int ZRK_VandraAgent::SetupSmtpServer(const char* serverName, const char* userName, const char* password,
                                     const char* sourceAddress, uint32_t port, uint32_t connectMode,
                                     uint32_t secureConnect, uint32_t doLogin, uint32_t doVerify, uint32_t* status)
{
    return NotAvailable("SetupSmtpServer");
}

int ZRK_VandraAgent::GetSmtpServerSetup(ZRK_ConfigObj** configObj)
{
    return NotAvailable("GetSmtpServerSetup");
}

int ZRK_VandraAgent::TestSmtpServer(uint32_t* status)
{
    return NotAvailable("TestSmtpServer");
}

int ZRK_VandraAgent::Suspend()
{
    return NotAvailable("Suspend");
}

int ZRK_VandraAgent::StartWebServer()
{
    return NotAvailable("StartWebServer");
}

int ZRK_VandraAgent::StopWebServer()
{
    return NotAvailable("StopWebServer");
}

int ZRK_VandraAgent::GetDiskVolumeList(ZRK_ConfigObj** diskListObj)
{
    return NotAvailable("GetDiskVolumeList");
}

int ZRK_VandraAgent::GetDirectory(const char* path, const char* filter, uint32_t flags, uint32_t level,
                                  uint32_t updateAttributes, uint32_t* statusCode, ZRK_ConfigObj** directoryObj)
{
    return NotAvailable("GetDirectory");
}

// The 0 result is a refusal and not a count of zero; *commandCount is left unset.
int ZRK_VandraAgent::GetCommandCount(uint32_t* commandCount)
{
    return NotAvailable("GetCommandCount");
}

int ZRK_VandraAgent::GetCommandInfo(uint32_t index, char* name, uint32_t* status)
{
    return NotAvailable("GetCommandInfo");
}

int ZRK_VandraAgent::GetCommandStatus(const char* name, uint32_t* status, uint32_t* taskId)
{
    return NotAvailable("GetCommandStatus");
}

int ZRK_VandraAgent::GetCommandStatusEx(const char* name, uint32_t* status, uint32_t* lastTaskId,
                                        uint32_t* lastReportId, uint32_t* totalFiles, uint32_t* errorCount)
{
    return NotAvailable("GetCommandStatusEx");
}

int ZRK_VandraAgent::GetCommandStatusFull(const char* name, uint32_t* status, uint32_t* lastTaskId,
                                          uint32_t* lastReportId, uint32_t* totalFiles, uint32_t* errorCount,
                                          uint32_t* perfMode, ZRK_ConfigObj** statusList)
{
    return NotAvailable("GetCommandStatusFull");
}

int ZRK_VandraAgent::GetCommandDebugStatus(const char* name, ZRK_ConfigObj** statusObj)
{
    return NotAvailable("GetCommandDebugStatus");
}

// A 0 result does not mean that the command is missing. The answer would be in *status, which is
// not written, so a caller that looks at it without checking the result reads its own old value.
int ZRK_VandraAgent::IsCommandExists(const char* name, uint32_t* status, uint32_t* commandId)
{
    return NotAvailable("IsCommandExists");
}

int ZRK_VandraAgent::CopyCommand(const char* name, const char* newName)
{
    return NotAvailable("CopyCommand");
}

int ZRK_VandraAgent::RenameCommand(const char* name, const char* newName)
{
    return NotAvailable("RenameCommand");
}

int ZRK_VandraAgent::GetCommandList(ZRK_ConfigObj** commandListObj)
{
    return NotAvailable("GetCommandList");
}

int ZRK_VandraAgent::GetCommandInfoList(ZRK_ConfigObj** commandListObj)
{
    return NotAvailable("GetCommandInfoList");
}

int ZRK_VandraAgent::GetCommandStatusList(uint32_t* commandsStatusId, ZRK_ConfigObj** statusListObj)
{
    return NotAvailable("GetCommandStatusList");
}

int ZRK_VandraAgent::AddCommand(const char* name)
{
    return NotAvailable("AddCommand");
}

int ZRK_VandraAgent::DeleteCommand(const char* name)
{
    return NotAvailable("DeleteCommand");
}

int ZRK_VandraAgent::MoveCommandUp(const char* name)
{
    return NotAvailable("MoveCommandUp");
}

int ZRK_VandraAgent::MoveCommandDown(const char* name)
{
    return NotAvailable("MoveCommandDown");
}

int ZRK_VandraAgent::GetCommandObj(const char* name, ZRK_ConfigObj** commandObj)
{
    return NotAvailable("GetCommandObj");
}

int ZRK_VandraAgent::SetCommandObj(const char* name, ZRK_ConfigObj* commandObj)
{
    return NotAvailable("SetCommandObj");
}

// No task is started and *taskId is not set, so there is no id to give to PauseTask, ResumeTask or
// StopTask.
int ZRK_VandraAgent::StartCommand(const char* name, uint32_t startMode, uint32_t debugLevel, uint32_t* taskId)
{
    return NotAvailable("StartCommand");
}

int ZRK_VandraAgent::PauseCommand(const char* name)
{
    return NotAvailable("PauseCommand");
}

int ZRK_VandraAgent::ResumeCommand(const char* name)
{
    return NotAvailable("ResumeCommand");
}

int ZRK_VandraAgent::StopCommand(const char* name)
{
    return NotAvailable("StopCommand");
}

int ZRK_VandraAgent::SetCommandPerfMode(const char* name, uint32_t perfMode)
{
    return NotAvailable("SetCommandPerfMode");
}

int ZRK_VandraAgent::GetTaskStatusLabels(uint32_t taskId, ZRK_ConfigObj** statusLabels)
{
    return NotAvailable("GetTaskStatusLabels");
}

int ZRK_VandraAgent::PauseTask(uint32_t taskId)
{
    return NotAvailable("PauseTask");
}

int ZRK_VandraAgent::ResumeTask(uint32_t taskId)
{
    return NotAvailable("ResumeTask");
}

int ZRK_VandraAgent::StopTask(uint32_t taskId)
{
    return NotAvailable("StopTask");
}

// Tasks that are running go on: the refusal touches none of them.
int ZRK_VandraAgent::StopAllTasks()
{
    return NotAvailable("StopAllTasks");
}

int ZRK_VandraAgent::GetCommandResultsObj(const char* commandName, ZRK_ConfigObj** resultsObj)
{
    return NotAvailable("GetCommandResultsObj");
}

int ZRK_VandraAgent::GetCommandErrorsObj(const char* commandName, ZRK_ConfigObj** errorsObj)
{
    return NotAvailable("GetCommandErrorsObj");
}

int ZRK_VandraAgent::GetCommandReportObj(const char* commandName, ZRK_ConfigObj** reportObj)
{
    return NotAvailable("GetCommandReportObj");
}

int ZRK_VandraAgent::GetReportIndexObj(uint32_t reportsMode, ZRK_ConfigObj** reportIndexObj)
{
    return NotAvailable("GetReportIndexObj");
}

int ZRK_VandraAgent::GetReportInfoObj(uint32_t reportId, ZRK_ConfigObj** reportInfoObj)
{
    return NotAvailable("GetReportInfoObj");
}

int ZRK_VandraAgent::GetReportObj(uint32_t reportsMode, uint32_t reportId, ZRK_ConfigObj** reportObj)
{
    return NotAvailable("GetReportObj");
}

// The buffer is not even terminated on refusal, so the caller must not print it after a 0.
int ZRK_VandraAgent::GetReportFileName(uint32_t reportId, char* reportFileName)
{
    return NotAvailable("GetReportFileName");
}

int ZRK_VandraAgent::GetNextReportFileName(char* reportFileName)
{
    return NotAvailable("GetNextReportFileName");
}

int ZRK_VandraAgent::IsReportExists(uint32_t reportsMode, const char* date, const char* time, const char* hostName,
                                    const char* label, const char* inputSignature, uint32_t* reportId)
{
    return NotAvailable("IsReportExists");
}

int ZRK_VandraAgent::GetReportInfo(uint32_t reportsMode, uint32_t reportId, uint32_t* status, char* date, char* time,
                                   uint32_t* totalFiles)
{
    return NotAvailable("GetReportInfo");
}

int ZRK_VandraAgent::AddReportObj(uint32_t reportsMode, ZRK_ConfigObj* reportObj, uint32_t* pStatus,
                                  uint32_t* pReportId)
{
    return NotAvailable("AddReportObj");
}

// The file name is not opened or looked up here, so a wrong name and a right one get the same
// refusal.
int ZRK_VandraAgent::ImportReport(uint32_t reportsMode, const char* fileName, uint32_t* pStatus, uint32_t* pReportId)
{
    return NotAvailable("ImportReport");
}

int ZRK_VandraAgent::DeleteReport(uint32_t reportsMode, uint32_t reportId)
{
    return NotAvailable("DeleteReport");
}

int ZRK_VandraAgent::AddReportView(uint32_t reportsMode, uint32_t filterActive, uint32_t filterMode,
                                   uint32_t filterOperator, const char* filterValue, uint32_t* viewId)
{
    return NotAvailable("AddReportView");
}

int ZRK_VandraAgent::AnalyzeReports(uint32_t viewId, uint32_t analysisMode)
{
    return NotAvailable("AnalyzeReports");
}

int ZRK_VandraAgent::GetReportViewObj(uint32_t viewId, ZRK_ConfigObj** viewObj)
{
    return NotAvailable("GetReportViewObj");
}

int ZRK_VandraAgent::DeleteReportView(uint32_t viewId)
{
    return NotAvailable("DeleteReportView");
}

// As with IsCommandExists, 0 stands for a refused question and says nothing about the job.
int ZRK_VandraAgent::IsPeriodicJobExists(const char* jobName, uint32_t* status)
{
    return NotAvailable("IsPeriodicJobExists");
}

int ZRK_VandraAgent::GetPeriodicJobsObj(ZRK_ConfigObj** periodicJobs)
{
    return NotAvailable("GetPeriodicJobsObj");
}

int ZRK_VandraAgent::AddPeriodicJobObj(const char* jobName, ZRK_ConfigObj* periodicJob)
{
    return NotAvailable("AddPeriodicJobObj");
}

int ZRK_VandraAgent::GetPeriodicJobObj(uint32_t jobId, ZRK_ConfigObj** periodicJob)
{
    return NotAvailable("GetPeriodicJobObj");
}

int ZRK_VandraAgent::SetPeriodicJobObj(uint32_t jobId, ZRK_ConfigObj* periodicJob)
{
    return NotAvailable("SetPeriodicJobObj");
}

int ZRK_VandraAgent::DeletePeriodicJob(uint32_t jobId)
{
    return NotAvailable("DeletePeriodicJob");
}

int ZRK_VandraAgent::DeleteAllPeriodicJobs()
{
    return NotAvailable("DeleteAllPeriodicJobs");
}

int ZRK_VandraAgent::GetBatchCommandsIndex(ZRK_ConfigObj** batchCommandsIndex)
{
    return NotAvailable("GetBatchCommandsIndex");
}

int ZRK_VandraAgent::IsBatchCommandExists(const char* commandName, uint32_t* status)
{
    return NotAvailable("IsBatchCommandExists");
}

int ZRK_VandraAgent::AddBatchCommandObj(const char* commandName, ZRK_ConfigObj* batchCommand)
{
    return NotAvailable("AddBatchCommandObj");
}

int ZRK_VandraAgent::GetBatchCommandObj(const char* commandName, ZRK_ConfigObj** batchCommand)
{
    return NotAvailable("GetBatchCommandObj");
}

int ZRK_VandraAgent::SetBatchCommandObj(const char* commandName, ZRK_ConfigObj* batchCommand)
{
    return NotAvailable("SetBatchCommandObj");
}

int ZRK_VandraAgent::StartBatchCommand(const char* commandName, ZRK_ConfigObj** taskListObj)
{
    return NotAvailable("StartBatchCommand");
}

int ZRK_VandraAgent::StopBatchCommand(const char* commandName)
{
    return NotAvailable("StopBatchCommand");
}

int ZRK_VandraAgent::GetBatchCommandTasks(const char* commandName, ZRK_ConfigObj** taskListObj)
{
    return NotAvailable("GetBatchCommandTasks");
}

// None of the six values is written, so zeros seen by a caller are the ones it set itself, not the
// state of a batch.
int ZRK_VandraAgent::GetBatchCommandStatus(const char* commandName, uint32_t* sessionId, uint32_t* processStatus,
                                           uint32_t* tasksStatus, uint32_t* submittedTasks, uint32_t* completedTasks,
                                           uint32_t* errorTasks)
{
    return NotAvailable("GetBatchCommandStatus");
}

int ZRK_VandraAgent::DeleteBatchCommand(const char* commandName)
{
    return NotAvailable("DeleteBatchCommand");
}

int ZRK_VandraAgent::DeleteAllBatchCommands()
{
    return NotAvailable("DeleteAllBatchCommands");
}

int ZRK_VandraAgent::GetSpaceMonitorListObj(ZRK_ConfigObj** spaceMonListObj)
{
    return NotAvailable("GetSpaceMonitorListObj");
}

int ZRK_VandraAgent::AddSpaceMonitorObj(ZRK_ConfigObj* spaceMonObj)
{
    return NotAvailable("AddSpaceMonitorObj");
}

int ZRK_VandraAgent::SetSpaceMonitorObj(uint32_t monitorId, ZRK_ConfigObj* spaceMonObj)
{
    return NotAvailable("SetSpaceMonitorObj");
}

int ZRK_VandraAgent::GetSpaceMonitorObj(uint32_t monitorId, ZRK_ConfigObj** spaceMonObj)
{
    return NotAvailable("GetSpaceMonitorObj");
}

int ZRK_VandraAgent::MoveSpaceMonitorUp(uint32_t monitorId)
{
    return NotAvailable("MoveSpaceMonitorUp");
}

int ZRK_VandraAgent::MoveSpaceMonitorDown(uint32_t monitorId)
{
    return NotAvailable("MoveSpaceMonitorDown");
}

int ZRK_VandraAgent::DeleteSpaceMonitor(uint32_t monitorId)
{
    return NotAvailable("DeleteSpaceMonitor");
}

int ZRK_VandraAgent::DeleteAllSpaceMonitors()
{
    return NotAvailable("DeleteAllSpaceMonitors");
}

int ZRK_VandraAgent::GetUserListObj(ZRK_ConfigObj** userListObj)
{
    return NotAvailable("GetUserListObj");
}

int ZRK_VandraAgent::IsUserExists(const char* userName, uint32_t* status)
{
    return NotAvailable("IsUserExists");
}

// No user is added and *userId stays unset. The password is dropped unread and is not reported.
int ZRK_VandraAgent::AddUser(const char* userName, const char* password, uint32_t permissions, uint32_t* userId)
{
    return NotAvailable("AddUser");
}

int ZRK_VandraAgent::GetUserObj(const char* userName, ZRK_ConfigObj** userObj)
{
    return NotAvailable("GetUserObj");
}

int ZRK_VandraAgent::SetUserObj(const char* userName, ZRK_ConfigObj* userObj)
{
    return NotAvailable("SetUserObj");
}

int ZRK_VandraAgent::MoveUserUp(const char* userName)
{
    return NotAvailable("MoveUserUp");
}

int ZRK_VandraAgent::MoveUserDown(const char* userName)
{
    return NotAvailable("MoveUserDown");
}

int ZRK_VandraAgent::DeleteUser(const char* userName)
{
    return NotAvailable("DeleteUser");
}

// The user list that LoginEx2 copies is left as it is, so the same users can still log in.
int ZRK_VandraAgent::DeleteAllUsers()
{
    return NotAvailable("DeleteAllUsers");
}
