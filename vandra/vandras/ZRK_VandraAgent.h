/*
 * Gives one control connection its own object with the state that must last from one request to
 * the next: whether it is logged in, as whom, and with which permission bits. LoginEx2 writes that
 * state and IsLoggedIn reads it for the requests that need a login. Results follow one convention,
 * 1 for carried out and 0 for refused or failed, so output parameters count only after a 1. The
 * login fields have no lock of their own and rely on the connection's requests coming one at a
 * time. The configuration, the stop event and the controller are reached through borrowed
 * pointers.
 */
#pragma once
// The server's session object for one control connection: the request server
// calls, for each request of the connection, the operation of the same name.
//
// This server answers the login (LoginEx2) and the requests a client asks
// before and around it: GetServerInfo and GetStatus without a login,
// StopServer and RestartServer for a logged-in session. Every other request
// is refused (the reply stays "ERR") with a level 5 message that names it as
// not available in this version.
//
// Login: ZRK_VandraLoginCheck decides it in the server's login mode. A login
// that fails ends the session's earlier login, so a failed repeated login
// never leaves the connection logged in under another user.
//
// Ownership: every pointer is borrowed; the factory owns the agent.
// Threads: the connection's thread, one request at a time; the configuration
// is read under the controller's configuration lock.
#include "ZRK_String.h"
#include "ZRK_VandraVirtual.h"

#include <cstdint>

// Declarations are enough, because the class holds and takes these types only by pointer. The
// source file includes the full definitions where it calls them.
class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_DebugLog;
class ZRK_Event;
class ZRK_NetServerAgent;
class ZRK_VandraCtrl;
class ZRK_VandraServer;

// The requests override virtual methods of ZRK_VandraVirtual, so a changed signature has to be
// changed in the base as well; the override keyword turns a mismatch into a compile error.
class ZRK_VandraAgent : public ZRK_VandraVirtual
{
  public:
    // The pointers are stored without a null check and used by later requests, so the objects
    // behind them must live as long as requests can arrive. The destructor follows none of them;
    // it reads only the two names.
    ZRK_VandraAgent(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_DebugLog* debugLog, ZRK_Event* stopEvent,
                    ZRK_VandraServer* server, ZRK_NetServerAgent* connection, ZRK_VandraCtrl* controller);
    // Reports "%s@%s - Disconnected" when a login named the user and host.
    ~ZRK_VandraAgent() override;
    // A copy would carry the login over to a second object and report the Disconnected line twice,
    // once for each destructor.
    ZRK_VandraAgent(const ZRK_VandraAgent&) = delete;
    ZRK_VandraAgent& operator=(const ZRK_VandraAgent&) = delete;

    // A constant that lets code holding only the base type tell that the requests are carried out
    // in the server itself.
    int IsServerSide() override { return 1; }

    // The id is given from outside through SetSessionId and reads 0xFFFFFFFF until then. A login
    // neither sets nor changes it.
    uint32_t GetSessionId() const { return m_sessionId; }
    void SetSessionId(uint32_t id) { m_sessionId = id; }
    // Holds the id of the accepted user after a login. The value alone does not tell whether
    // anyone is logged in, since it has a start value too; IsLoggedIn answers that.
    uint32_t GetClientUserId() const { return m_clientUserId; }
    // A set of bits, 0 before the first login and after a refused one.
    uint32_t GetPermissions() const { return m_permissions; }
    // Reports at level 5 when the answer is 0, so call it where a request is to be refused and not
    // as a repeated poll.
    int IsLoggedIn();
    // Reports an information message (level 3, cut at 4095 bytes). 1.
    int AddMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int GetDebugLog(uint32_t lastMessageId, uint32_t count, uint32_t* logSessionId,
                    ZRK_ConfigObj** debugLogObj) override;
    int ClearDebugLog() override;
    // Can be called again on the same connection. A second accepted login replaces the user, the
    // host and the permissions of the first.
    int LoginEx2(ZRK_ConfigObj* loginData, ZRK_ConfigObj** loginResults) override;
    int GetStatus(uint32_t* status) override;
    int GetStatusObj(ZRK_ConfigObj** statusObj) override;
    int GetStatusEx(ZRK_ConfigObj** serverStatus, ZRK_ConfigObj** commandsStatus,
                    ZRK_ConfigObj** monitorsStatus) override;
    // Both text parameters must point to at least ZRK_NAME_SIZE bytes; the signature carries no
    // sizes, so nothing checks this.
    int GetServerInfo(uint32_t* serverProductType, char* serverVersion, char* serverHostName) override;
    int GetServerInfoEx(uint32_t* serverProductType, char* serverVersion, char* serverHostName, uint32_t* enableOsLogon,
                        uint32_t* serverLogonMode) override;
    int GetServerCounters(uint32_t* totalErrors, uint32_t* totalFiles, uint64_t* totalSpace) override;
    int GetServiceInfo(char* serviceHostName, char* serviceUserName) override;
    int ResetTasksStatistics() override;
    int GetProductConfig(ZRK_ConfigObj** config) override;
    int SetProductConfig(ZRK_ConfigObj* config) override;
    int GetUserConfig(ZRK_ConfigObj** config) override;
    int SetUserConfig(ZRK_ConfigObj* config, uint32_t flags) override;
    int GetCustomRulesObj(ZRK_ConfigObj** ruleSetObj) override;
    int SetCustomRulesObj(ZRK_ConfigObj* ruleSetObj) override;
    int SetupSmtpServer(const char* serverName, const char* userName, const char* password, const char* sourceAddress,
                        uint32_t port, uint32_t connectMode, uint32_t secureConnect, uint32_t doLogin,
                        uint32_t doVerify, uint32_t* status) override;
    int GetSmtpServerSetup(ZRK_ConfigObj** configObj) override;
    int TestSmtpServer(uint32_t* status) override;
    // Returns before the server has stopped, so a client must not take the 1 as the end of the
    // run.
    int StopServer() override;
    // Needs a login like StopServer. Without one the result is 0 and the controller is not asked.
    int RestartServer() override;
    int Suspend() override;
    int StartWebServer() override;
    int StopWebServer() override;
    int GetDiskVolumeList(ZRK_ConfigObj** diskListObj) override;
    int GetDirectory(const char* path, const char* filter, uint32_t flags, uint32_t level, uint32_t updateAttributes,
                     uint32_t* statusCode, ZRK_ConfigObj** directoryObj) override;
    int GetCommandCount(uint32_t* commandCount) override;
    int GetCommandInfo(uint32_t index, char* name, uint32_t* status) override;
    int GetCommandStatus(const char* name, uint32_t* status, uint32_t* taskId) override;
    int GetCommandStatusEx(const char* name, uint32_t* status, uint32_t* lastTaskId, uint32_t* lastReportId,
                           uint32_t* totalFiles, uint32_t* errorCount) override;
    // Takes the fields of GetCommandStatusEx and adds the performance mode and a status list.
    int GetCommandStatusFull(const char* name, uint32_t* status, uint32_t* lastTaskId, uint32_t* lastReportId,
                             uint32_t* totalFiles, uint32_t* errorCount, uint32_t* perfMode,
                             ZRK_ConfigObj** statusList) override;
    int GetCommandDebugStatus(const char* name, ZRK_ConfigObj** statusObj) override;
    int IsCommandExists(const char* name, uint32_t* status, uint32_t* commandId) override;
    int CopyCommand(const char* name, const char* newName) override;
    int RenameCommand(const char* name, const char* newName) override;
    int GetCommandList(ZRK_ConfigObj** commandListObj) override;
    int GetCommandInfoList(ZRK_ConfigObj** commandListObj) override;
    // The id belongs to the list returned with it; ZRK_StatusShare::Snapshot keeps the same kind
    // of stamp in commandsStatusId.
    int GetCommandStatusList(uint32_t* commandsStatusId, ZRK_ConfigObj** statusListObj) override;
    int AddCommand(const char* name) override;
    int DeleteCommand(const char* name) override;
    int MoveCommandUp(const char* name) override;
    int MoveCommandDown(const char* name) override;
    int GetCommandObj(const char* name, ZRK_ConfigObj** commandObj) override;
    int SetCommandObj(const char* name, ZRK_ConfigObj* commandObj) override;
    int StartCommand(const char* name, uint32_t startMode, uint32_t debugLevel, uint32_t* taskId) override;
    int PauseCommand(const char* name) override;
    int ResumeCommand(const char* name) override;
    int StopCommand(const char* name) override;
    int SetCommandPerfMode(const char* name, uint32_t perfMode) override;
    int GetTaskStatusLabels(uint32_t taskId, ZRK_ConfigObj** statusLabels) override;
    int PauseTask(uint32_t taskId) override;
    int ResumeTask(uint32_t taskId) override;
    int StopTask(uint32_t taskId) override;
    int StopAllTasks() override;
    int GetCommandResultsObj(const char* commandName, ZRK_ConfigObj** resultsObj) override;
    int GetCommandErrorsObj(const char* commandName, ZRK_ConfigObj** errorsObj) override;
    int GetCommandReportObj(const char* commandName, ZRK_ConfigObj** reportObj) override;
    int GetReportIndexObj(uint32_t reportsMode, ZRK_ConfigObj** reportIndexObj) override;
    int GetReportInfoObj(uint32_t reportId, ZRK_ConfigObj** reportInfoObj) override;
    int GetReportObj(uint32_t reportsMode, uint32_t reportId, ZRK_ConfigObj** reportObj) override;
    int GetReportFileName(uint32_t reportId, char* reportFileName) override;
    int GetNextReportFileName(char* reportFileName) override;
    // Existence is meant to come back through a parameter and not through the result, which says
    // only whether the request was carried out.
    int IsReportExists(uint32_t reportsMode, const char* date, const char* time, const char* hostName,
                       const char* label, const char* inputSignature, uint32_t* reportId) override;
    int GetReportInfo(uint32_t reportsMode, uint32_t reportId, uint32_t* status, char* date, char* time,
                      uint32_t* totalFiles) override;
    int AddReportObj(uint32_t reportsMode, ZRK_ConfigObj* reportObj, uint32_t* pStatus, uint32_t* pReportId) override;
    int ImportReport(uint32_t reportsMode, const char* fileName, uint32_t* pStatus, uint32_t* pReportId) override;
    int DeleteReport(uint32_t reportsMode, uint32_t reportId) override;
    int AddReportView(uint32_t reportsMode, uint32_t filterActive, uint32_t filterMode, uint32_t filterOperator,
                      const char* filterValue, uint32_t* viewId) override;
    int AnalyzeReports(uint32_t viewId, uint32_t analysisMode) override;
    int GetReportViewObj(uint32_t viewId, ZRK_ConfigObj** viewObj) override;
    int DeleteReportView(uint32_t viewId) override;
    int ConnectNetworkDrive(const char* localName, const char* remoteName, const char* userName, const char* password,
                            uint32_t* status, char* errorMessage) override;
    int DisconnectNetworkDrive(const char* resourceName, uint32_t force, uint32_t* status, char* errorMessage) override;
    int GetAvailableDiskLetters(ZRK_ConfigObj** letters) override;
    int GetNetShareList(ZRK_ConfigObj** netShareListObj) override;
    int SetNetShareList(ZRK_ConfigObj* netShareListObj) override;
    int IsPeriodicJobExists(const char* jobName, uint32_t* status) override;
    int GetPeriodicJobsObj(ZRK_ConfigObj** periodicJobs) override;
    int AddPeriodicJobObj(const char* jobName, ZRK_ConfigObj* periodicJob) override;
    int GetPeriodicJobObj(uint32_t jobId, ZRK_ConfigObj** periodicJob) override;
    int SetPeriodicJobObj(uint32_t jobId, ZRK_ConfigObj* periodicJob) override;
    int DeletePeriodicJob(uint32_t jobId) override;
    int DeleteAllPeriodicJobs() override;
    int GetBatchCommandsIndex(ZRK_ConfigObj** batchCommandsIndex) override;
    int IsBatchCommandExists(const char* commandName, uint32_t* status) override;
    int AddBatchCommandObj(const char* commandName, ZRK_ConfigObj* batchCommand) override;
    int GetBatchCommandObj(const char* commandName, ZRK_ConfigObj** batchCommand) override;
    int SetBatchCommandObj(const char* commandName, ZRK_ConfigObj* batchCommand) override;
    int StartBatchCommand(const char* commandName, ZRK_ConfigObj** taskListObj) override;
    int StopBatchCommand(const char* commandName) override;
    int GetBatchCommandTasks(const char* commandName, ZRK_ConfigObj** taskListObj) override;
    int GetBatchCommandStatus(const char* commandName, uint32_t* sessionId, uint32_t* processStatus,
                              uint32_t* tasksStatus, uint32_t* submittedTasks, uint32_t* completedTasks,
                              uint32_t* errorTasks) override;
    int DeleteBatchCommand(const char* commandName) override;
    int DeleteAllBatchCommands() override;
    int GetSpaceMonitorListObj(ZRK_ConfigObj** spaceMonListObj) override;
    int AddSpaceMonitorObj(ZRK_ConfigObj* spaceMonObj) override;
    int SetSpaceMonitorObj(uint32_t monitorId, ZRK_ConfigObj* spaceMonObj) override;
    int GetSpaceMonitorObj(uint32_t monitorId, ZRK_ConfigObj** spaceMonObj) override;
    int MoveSpaceMonitorUp(uint32_t monitorId) override;
    int MoveSpaceMonitorDown(uint32_t monitorId) override;
    int DeleteSpaceMonitor(uint32_t monitorId) override;
    int DeleteAllSpaceMonitors() override;
    int GetUserListObj(ZRK_ConfigObj** userListObj) override;
    int IsUserExists(const char* userName, uint32_t* status) override;
    int AddUser(const char* userName, const char* password, uint32_t permissions, uint32_t* userId) override;
    int GetUserObj(const char* userName, ZRK_ConfigObj** userObj) override;
    int SetUserObj(const char* userName, ZRK_ConfigObj* userObj) override;
    int MoveUserUp(const char* userName) override;
    int MoveUserDown(const char* userName) override;
    int DeleteUser(const char* userName) override;
    int DeleteAllUsers() override;

  private:
    // The refusal of a request this server does not carry out yet.
    int NotAvailable(const char* request);
    // The permission guard: 1 when the session's user holds bit (a user not
    // in the server's list, client user id 0xFFFFFFFF, holds every bit);
    // else the denial is reported at level 5 and the result is 0.
    int CheckPermission(uint32_t bit);

    // Stays at this start value until SetSessionId is called; nothing else in the class writes it.
    uint32_t m_sessionId = 0xFFFFFFFF;
    // Written by LoginEx2 alone: reset at the start of an attempt and set again when the check
    // accepts the user.
    uint32_t m_clientUserId = 0xFFFFFFFF;
    // Reset and set together with m_clientUserId, so the bits belong to the user of that id.
    uint32_t m_permissions = 0;
    // Asked by GetServerInfo for the product type.
    WPQ_Config* m_config;
    // Source of the user list, the logon mode and the server's own account. LoginEx2 reads it
    // under the lock from m_controller->GetConfigLock() and works on copies afterwards.
    ZRK_ClsConfigUser* m_userConfig;
    ZRK_DebugLog* m_debugLog;
    // Shared with the controller's run loop, which waits for it. StopServer sets it; the agent
    // never resets it.
    ZRK_Event* m_stopEvent;
    ZRK_VandraServer* m_server;
    // Supplies the transport that the login check works with, so it must be valid whenever
    // LoginEx2 can be called.
    ZRK_NetServerAgent* m_connection;
    // Used for two things: the configuration lock during a login, and RequestRestart.
    ZRK_VandraCtrl* m_controller;
    // The only field that IsLoggedIn looks at. It becomes 1 at the end of an accepted login and 0
    // on a refused one. A plain int is enough while one thread serves the connection.
    int m_loggedIn = 0;
    // Empty until a login attempt names a host. With m_userName it decides whether the destructor
    // reports anything.
    char m_hostName[ZRK_NAME_SIZE] = "";
    // The name from the latest attempt that gave one, so it is not proof of a login; check
    // m_loggedIn for that.
    char m_userName[ZRK_NAME_SIZE] = "";
};
