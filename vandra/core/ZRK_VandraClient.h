#pragma once
// The client end of the control protocol: one object is one connection to one
// server. Every request operation is one exchange: the request message named
// after the operation carries the inputs as fields, the reply is awaited up
// to the reply time-out (60000 ms), a reply named "ERR" is a refusal, and the
// outputs are read from the reply's fields.
//
// Objects: an input object is lent for one exchange: it takes the field name
// as its name, is linked into the request, and is unlinked again in every
// outcome, so the caller keeps and frees it. An output object is handed to the
// caller (who frees it) only when the call returns 1.
//
// Threads: no lock; one call at a time per object (a thread of its own uses
// an object of its own). Not copyable: a copy would share the connection.
#include "ZRK_NetMessage.h"
#include "ZRK_NetTransport.h"
#include "ZRK_VandraVirtual.h"

#include <cstdint>

constexpr uint32_t ZRK_VANDRA_REPLY_TIMEOUT = 60000;

class ZRK_VandraClient : public ZRK_VandraVirtual
{
  public:
    ZRK_VandraClient();
    ~ZRK_VandraClient() override = default;
    ZRK_VandraClient(const ZRK_VandraClient&) = delete;
    ZRK_VandraClient& operator=(const ZRK_VandraClient&) = delete;

    // Connects the transport (limit goes to it unchanged: its connect time-out
    // in ms). On 1 stores the host, the port and the full name "%s:%u"; on 0
    // changes nothing and err tells why. A host longer than 31 characters is
    // refused before connecting (ZRK_ERR_TEXT_TOO_LONG).
    int Connect(const char* host, uint16_t port, uint32_t limit, uint32_t* err);
    // Connects over the server's local socket at path (ZRK_NetServerOptions::
    // localSocket), where the server learns this process's account from the
    // kernel: the only connection on which login mode 0 is accepted. On 1
    // the host is "local", the port 0xFFFF and the full name "local:<path>";
    // on 0 nothing changes.
    int ConnectLocal(const char* path, uint32_t limit, uint32_t* err);

    const char* GetName() const { return m_host; }
    const char* GetFullName() const { return m_fullName; }
    uint16_t GetPort() const { return m_port; }
    ZRK_NetTransport* GetNetTransport() { return &m_transport; }
    uint32_t GetReplyTimeout() const { return m_replyTimeout; }
    // How long the next requests wait for their reply (ZRK_VANDRA_REPLY_TIMEOUT
    // unless set): a status poll waits less, so that a server that stops
    // answering is noticed soon. A reply that comes later is dropped.
    void SetReplyTimeout(uint32_t ms) { m_replyTimeout = ms; }

    // Server status, configuration and control.
    int GetDebugLog(uint32_t lastMessageId, uint32_t count, uint32_t* logSessionId,
                    ZRK_ConfigObj** debugLogObj) override;
    int ClearDebugLog() override;
    int LoginEx2(ZRK_ConfigObj* loginData, ZRK_ConfigObj** loginResults) override;
    int GetStatus(uint32_t* status) override;
    int GetStatusObj(ZRK_ConfigObj** statusObj) override;
    int GetStatusEx(ZRK_ConfigObj** serverStatus, ZRK_ConfigObj** commandsStatus,
                    ZRK_ConfigObj** monitorsStatus) override;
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
    int StopServer() override;
    int RestartServer() override;
    int Suspend() override;
    int StartWebServer() override;
    int StopWebServer() override;
    int GetDiskVolumeList(ZRK_ConfigObj** diskListObj) override;
    int GetDirectory(const char* path, const char* filter, uint32_t flags, uint32_t level, uint32_t updateAttributes,
                     uint32_t* statusCode, ZRK_ConfigObj** directoryObj) override;

    // Commands and tasks.
    int GetCommandCount(uint32_t* commandCount) override;
    int GetCommandInfo(uint32_t index, char* name, uint32_t* status) override;
    int GetCommandStatus(const char* name, uint32_t* status, uint32_t* taskId) override;
    int GetCommandStatusEx(const char* name, uint32_t* status, uint32_t* lastTaskId, uint32_t* lastReportId,
                           uint32_t* totalFiles, uint32_t* errorCount) override;
    int GetCommandStatusFull(const char* name, uint32_t* status, uint32_t* lastTaskId, uint32_t* lastReportId,
                             uint32_t* totalFiles, uint32_t* errorCount, uint32_t* perfMode,
                             ZRK_ConfigObj** statusList) override;
    int GetCommandDebugStatus(const char* name, ZRK_ConfigObj** statusObj) override;
    int IsCommandExists(const char* name, uint32_t* status, uint32_t* commandId) override;
    int CopyCommand(const char* name, const char* newName) override;
    int RenameCommand(const char* name, const char* newName) override;
    int GetCommandList(ZRK_ConfigObj** commandListObj) override;
    int GetCommandInfoList(ZRK_ConfigObj** commandListObj) override;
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

    // Reports and report views.
    int GetReportIndexObj(uint32_t reportsMode, ZRK_ConfigObj** reportIndexObj) override;
    int GetReportInfoObj(uint32_t reportId, ZRK_ConfigObj** reportInfoObj) override;
    int GetReportObj(uint32_t reportsMode, uint32_t reportId, ZRK_ConfigObj** reportObj) override;
    int GetReportFileName(uint32_t reportId, char* reportFileName) override;
    int GetNextReportFileName(char* reportFileName) override;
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

    // Network drives, shares and periodic jobs.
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

    // Batch commands, space monitors and users.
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

    // Why the server refused the last request (its "ErrorText"); empty when
    // it said nothing or the last request succeeded.
    const char* GetServerError() const { return m_serverError; }
    // 1 when the server answered the last request (OK or ERR); 0 when no
    // reply came (the connection failed or the reply time-out passed).
    int WasAnswered() const { return m_answered; }

  protected:
    // The exchange of one request; the arguments describe its fields in order
    // (ZRK_VandraClient.cpp).
    template <class... Fields> int Exchange(const char* request, Fields... fields);

    // The messages of the last exchange, as it left them.
    ZRK_NetMessage* GetRequestMessage() { return &m_request; }
    ZRK_NetMessage* GetReplyMessage() { return &m_reply; }

  private:
    uint32_t m_replyTimeout = ZRK_VANDRA_REPLY_TIMEOUT;
    ZRK_NetTransport m_transport;
    ZRK_NetMessage m_request;
    ZRK_NetMessage m_reply;
    char m_serverError[1024] = "";
    int m_answered = 0;
    char m_host[32] = "";
    char m_fullName[260] = "";
    uint16_t m_port = 0xFFFF;
};
