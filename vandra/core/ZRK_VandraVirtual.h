#pragma once
// The request interface of the control protocol: every request that a client
// can make of the server, as one operation named after its request.
//
// Two kinds of object implement it with the same meaning: the client proxy
// (ZRK_VandraClient), which turns each call into one exchange with the
// server, and the server's session object of each connection, which carries
// the request out. The name of an operation is the name of its request
// message and of the server's handler.
//
// Shape of every request: int 1 on success, 0 on failure; inputs first
// (text as const char*, numbers as uint32_t, objects as ZRK_ConfigObj* that
// stay the caller's), outputs after them (uint32_t*, uint64_t*, char* buffers
// of 260 bytes, ZRK_ConfigObj** that the caller receives and frees). After a 0
// the caller uses none of the outputs.
//
// Threads: an object serves one thread at a time.
#include "ZRK_ConfigObj.h"
#include "ZRK_Object.h"

#include <cstdint>

class ZRK_VandraVirtual : public ZRK_Object
{
  public:
    ~ZRK_VandraVirtual() override = default;

    // 1 for the server's session objects, 0 for the client proxy; no exchange.
    virtual int IsServerSide() { return 0; }

    // Server status, configuration and control.
    virtual int GetDebugLog(uint32_t lastMessageId, uint32_t count, uint32_t* logSessionId,
                            ZRK_ConfigObj** debugLogObj) = 0;
    virtual int ClearDebugLog() = 0;
    virtual int LoginEx2(ZRK_ConfigObj* loginData, ZRK_ConfigObj** loginResults) = 0;
    virtual int GetStatus(uint32_t* status) = 0;
    virtual int GetStatusObj(ZRK_ConfigObj** statusObj) = 0;
    virtual int GetStatusEx(ZRK_ConfigObj** serverStatus, ZRK_ConfigObj** commandsStatus,
                            ZRK_ConfigObj** monitorsStatus) = 0;
    virtual int GetServerInfo(uint32_t* serverProductType, char* serverVersion, char* serverHostName) = 0;
    virtual int GetServerInfoEx(uint32_t* serverProductType, char* serverVersion, char* serverHostName,
                                uint32_t* enableOsLogon, uint32_t* serverLogonMode) = 0;
    virtual int GetServerCounters(uint32_t* totalErrors, uint32_t* totalFiles, uint64_t* totalSpace) = 0;
    virtual int GetServiceInfo(char* serviceHostName, char* serviceUserName) = 0;
    virtual int ResetTasksStatistics() = 0;
    virtual int GetProductConfig(ZRK_ConfigObj** config) = 0;
    virtual int SetProductConfig(ZRK_ConfigObj* config) = 0;
    virtual int GetUserConfig(ZRK_ConfigObj** config) = 0;
    virtual int SetUserConfig(ZRK_ConfigObj* config, uint32_t flags) = 0;
    virtual int GetCustomRulesObj(ZRK_ConfigObj** ruleSetObj) = 0;
    virtual int SetCustomRulesObj(ZRK_ConfigObj* ruleSetObj) = 0;
    virtual int SetupSmtpServer(const char* serverName, const char* userName, const char* password,
                                const char* sourceAddress, uint32_t port, uint32_t connectMode, uint32_t secureConnect,
                                uint32_t doLogin, uint32_t doVerify, uint32_t* status) = 0;
    virtual int GetSmtpServerSetup(ZRK_ConfigObj** configObj) = 0;
    virtual int TestSmtpServer(uint32_t* status) = 0;
    virtual int StopServer() = 0;
    virtual int RestartServer() = 0;
    virtual int Suspend() = 0;
    virtual int StartWebServer() = 0;
    virtual int StopWebServer() = 0;
    virtual int GetDiskVolumeList(ZRK_ConfigObj** diskListObj) = 0;
    virtual int GetDirectory(const char* path, const char* filter, uint32_t flags, uint32_t level,
                             uint32_t updateAttributes, uint32_t* statusCode, ZRK_ConfigObj** directoryObj) = 0;

    // Commands and tasks.
    virtual int GetCommandCount(uint32_t* commandCount) = 0;
    virtual int GetCommandInfo(uint32_t index, char* name, uint32_t* status) = 0;
    virtual int GetCommandStatus(const char* name, uint32_t* status, uint32_t* taskId) = 0;
    virtual int GetCommandStatusEx(const char* name, uint32_t* status, uint32_t* lastTaskId, uint32_t* lastReportId,
                                   uint32_t* totalFiles, uint32_t* errorCount) = 0;
    virtual int GetCommandStatusFull(const char* name, uint32_t* status, uint32_t* lastTaskId, uint32_t* lastReportId,
                                     uint32_t* totalFiles, uint32_t* errorCount, uint32_t* perfMode,
                                     ZRK_ConfigObj** statusList) = 0;
    virtual int GetCommandDebugStatus(const char* name, ZRK_ConfigObj** statusObj) = 0;
    virtual int IsCommandExists(const char* name, uint32_t* status, uint32_t* commandId) = 0;
    virtual int CopyCommand(const char* name, const char* newName) = 0;
    virtual int RenameCommand(const char* name, const char* newName) = 0;
    virtual int GetCommandList(ZRK_ConfigObj** commandListObj) = 0;
    virtual int GetCommandInfoList(ZRK_ConfigObj** commandListObj) = 0;
    virtual int GetCommandStatusList(uint32_t* commandsStatusId, ZRK_ConfigObj** statusListObj) = 0;
    virtual int AddCommand(const char* name) = 0;
    virtual int DeleteCommand(const char* name) = 0;
    virtual int MoveCommandUp(const char* name) = 0;
    virtual int MoveCommandDown(const char* name) = 0;
    virtual int GetCommandObj(const char* name, ZRK_ConfigObj** commandObj) = 0;
    virtual int SetCommandObj(const char* name, ZRK_ConfigObj* commandObj) = 0;
    virtual int StartCommand(const char* name, uint32_t startMode, uint32_t debugLevel, uint32_t* taskId) = 0;
    virtual int PauseCommand(const char* name) = 0;
    virtual int ResumeCommand(const char* name) = 0;
    virtual int StopCommand(const char* name) = 0;
    virtual int SetCommandPerfMode(const char* name, uint32_t perfMode) = 0;
    virtual int GetTaskStatusLabels(uint32_t taskId, ZRK_ConfigObj** statusLabels) = 0;
    virtual int PauseTask(uint32_t taskId) = 0;
    virtual int ResumeTask(uint32_t taskId) = 0;
    virtual int StopTask(uint32_t taskId) = 0;
    virtual int StopAllTasks() = 0;
    virtual int GetCommandResultsObj(const char* commandName, ZRK_ConfigObj** resultsObj) = 0;
    virtual int GetCommandErrorsObj(const char* commandName, ZRK_ConfigObj** errorsObj) = 0;
    virtual int GetCommandReportObj(const char* commandName, ZRK_ConfigObj** reportObj) = 0;

    // Reports and report views.
    virtual int GetReportIndexObj(uint32_t reportsMode, ZRK_ConfigObj** reportIndexObj) = 0;
    virtual int GetReportInfoObj(uint32_t reportId, ZRK_ConfigObj** reportInfoObj) = 0;
    virtual int GetReportObj(uint32_t reportsMode, uint32_t reportId, ZRK_ConfigObj** reportObj) = 0;
    virtual int GetReportFileName(uint32_t reportId, char* reportFileName) = 0;
    virtual int GetNextReportFileName(char* reportFileName) = 0;
    virtual int IsReportExists(uint32_t reportsMode, const char* date, const char* time, const char* hostName,
                               const char* label, const char* inputSignature, uint32_t* reportId) = 0;
    virtual int GetReportInfo(uint32_t reportsMode, uint32_t reportId, uint32_t* status, char* date, char* time,
                              uint32_t* totalFiles) = 0;
    virtual int AddReportObj(uint32_t reportsMode, ZRK_ConfigObj* reportObj, uint32_t* pStatus,
                             uint32_t* pReportId) = 0;
    virtual int ImportReport(uint32_t reportsMode, const char* fileName, uint32_t* pStatus, uint32_t* pReportId) = 0;
    virtual int DeleteReport(uint32_t reportsMode, uint32_t reportId) = 0;
    virtual int AddReportView(uint32_t reportsMode, uint32_t filterActive, uint32_t filterMode, uint32_t filterOperator,
                              const char* filterValue, uint32_t* viewId) = 0;
    virtual int AnalyzeReports(uint32_t viewId, uint32_t analysisMode) = 0;
    virtual int GetReportViewObj(uint32_t viewId, ZRK_ConfigObj** viewObj) = 0;
    virtual int DeleteReportView(uint32_t viewId) = 0;

    // Network drives, shares and periodic jobs.
    virtual int ConnectNetworkDrive(const char* localName, const char* remoteName, const char* userName,
                                    const char* password, uint32_t* status, char* errorMessage) = 0;
    virtual int DisconnectNetworkDrive(const char* resourceName, uint32_t force, uint32_t* status,
                                       char* errorMessage) = 0;
    virtual int GetAvailableDiskLetters(ZRK_ConfigObj** letters) = 0;
    virtual int GetNetShareList(ZRK_ConfigObj** netShareListObj) = 0;
    virtual int SetNetShareList(ZRK_ConfigObj* netShareListObj) = 0;
    virtual int IsPeriodicJobExists(const char* jobName, uint32_t* status) = 0;
    virtual int GetPeriodicJobsObj(ZRK_ConfigObj** periodicJobs) = 0;
    virtual int AddPeriodicJobObj(const char* jobName, ZRK_ConfigObj* periodicJob) = 0;
    virtual int GetPeriodicJobObj(uint32_t jobId, ZRK_ConfigObj** periodicJob) = 0;
    virtual int SetPeriodicJobObj(uint32_t jobId, ZRK_ConfigObj* periodicJob) = 0;
    virtual int DeletePeriodicJob(uint32_t jobId) = 0;
    virtual int DeleteAllPeriodicJobs() = 0;

    // Batch commands, space monitors and users.
    virtual int GetBatchCommandsIndex(ZRK_ConfigObj** batchCommandsIndex) = 0;
    virtual int IsBatchCommandExists(const char* commandName, uint32_t* status) = 0;
    virtual int AddBatchCommandObj(const char* commandName, ZRK_ConfigObj* batchCommand) = 0;
    virtual int GetBatchCommandObj(const char* commandName, ZRK_ConfigObj** batchCommand) = 0;
    virtual int SetBatchCommandObj(const char* commandName, ZRK_ConfigObj* batchCommand) = 0;
    virtual int StartBatchCommand(const char* commandName, ZRK_ConfigObj** taskListObj) = 0;
    virtual int StopBatchCommand(const char* commandName) = 0;
    virtual int GetBatchCommandTasks(const char* commandName, ZRK_ConfigObj** taskListObj) = 0;
    virtual int GetBatchCommandStatus(const char* commandName, uint32_t* sessionId, uint32_t* processStatus,
                                      uint32_t* tasksStatus, uint32_t* submittedTasks, uint32_t* completedTasks,
                                      uint32_t* errorTasks) = 0;
    virtual int DeleteBatchCommand(const char* commandName) = 0;
    virtual int DeleteAllBatchCommands() = 0;
    virtual int GetSpaceMonitorListObj(ZRK_ConfigObj** spaceMonListObj) = 0;
    virtual int AddSpaceMonitorObj(ZRK_ConfigObj* spaceMonObj) = 0;
    virtual int SetSpaceMonitorObj(uint32_t monitorId, ZRK_ConfigObj* spaceMonObj) = 0;
    virtual int GetSpaceMonitorObj(uint32_t monitorId, ZRK_ConfigObj** spaceMonObj) = 0;
    virtual int MoveSpaceMonitorUp(uint32_t monitorId) = 0;
    virtual int MoveSpaceMonitorDown(uint32_t monitorId) = 0;
    virtual int DeleteSpaceMonitor(uint32_t monitorId) = 0;
    virtual int DeleteAllSpaceMonitors() = 0;
    virtual int GetUserListObj(ZRK_ConfigObj** userListObj) = 0;
    virtual int IsUserExists(const char* userName, uint32_t* status) = 0;
    virtual int AddUser(const char* userName, const char* password, uint32_t permissions, uint32_t* userId) = 0;
    virtual int GetUserObj(const char* userName, ZRK_ConfigObj** userObj) = 0;
    virtual int SetUserObj(const char* userName, ZRK_ConfigObj* userObj) = 0;
    virtual int MoveUserUp(const char* userName) = 0;
    virtual int MoveUserDown(const char* userName) = 0;
    virtual int DeleteUser(const char* userName) = 0;
    virtual int DeleteAllUsers() = 0;

  protected:
    ZRK_VandraVirtual() = default;
};
