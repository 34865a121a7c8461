#include "ZRK_VandraClient.h"

#include "ZRK_Error.h"
#include "ZRK_String.h"

#include <cstring>

namespace
{

// The fields of one request, in the order of the request's table: inputs are
// added to the request, outputs read from the reply.
struct InText {
    const char* name;
    const char* value;
};
struct InU32 {
    const char* name;
    uint32_t value;
};
struct InObj {
    const char* name;
    ZRK_ConfigObj* value;
};
struct OutU32 {
    const char* name;
    uint32_t* value;
};
struct OutU64 {
    const char* name;
    uint64_t* value;
};
struct OutText {
    const char* name;
    char* value;
};
struct OutObj {
    const char* name;
    ZRK_ConfigObj** value;
};

template <class F> constexpr bool IsOutput = false;
template <> constexpr bool IsOutput<OutU32> = true;
template <> constexpr bool IsOutput<OutU64> = true;
template <> constexpr bool IsOutput<OutText> = true;
template <> constexpr bool IsOutput<OutObj> = true;

// Step 2: inputs. Outputs add nothing.
int Add(ZRK_ConfigObj* data, const InText& f)
{
    return data->AddField(f.name, f.value ? f.value : "", 0);
}
int Add(ZRK_ConfigObj* data, const InU32& f)
{
    return data->AddField(f.name, f.value, 0);
}
int Add(ZRK_ConfigObj* data, const InObj& f)
{
    return f.value && data->AddField(f.name, f.value, 0);
}
template <class F> int Add(ZRK_ConfigObj*, const F&)
{
    static_assert(IsOutput<F>);
    return 1;
}

// Step 5a: numbers and texts, each written to the caller's output as it is read.
int Read(ZRK_ConfigObj* data, const OutU32& f)
{
    return f.value && data->GetField(f.name, f.value);
}
int Read(ZRK_ConfigObj* data, const OutU64& f)
{
    return f.value && data->GetField(f.name, f.value);
}
// A text longer than the caller's 260 bytes fails the call: a cut name or
// path could name another item.
int Read(ZRK_ConfigObj* data, const OutText& f)
{
    return f.value && data->GetTextField(f.name, f.value, ZRK_NAME_SIZE);
}
// Objects are only looked for here; they are handed over once every output is there.
int Read(ZRK_ConfigObj* data, const OutObj& f)
{
    ZRK_ConfigObj* found = nullptr;
    return f.value && data->GetField(f.name, &found) && found;
}
template <class F> int Read(ZRK_ConfigObj*, const F&)
{
    static_assert(!IsOutput<F>);
    return 1;
}

// Step 5b: the first child of the field's name leaves the reply for the caller.
void HandOver(ZRK_ConfigObj* data, const OutObj& f)
{
    ZRK_ConfigObj* found = nullptr;
    data->GetField(f.name, &found);
    data->RemoveField(f.name);
    *f.value = found;
}
template <class F> void HandOver(ZRK_ConfigObj*, const F&) {}

// Step 6: every lent object leaves the request again, whatever the outcome.
void Unlend(ZRK_ConfigObj* data, const InObj& f)
{
    if (!f.value || f.value->GetParent() != data) return;
    data->GetFieldList()->RemoveListItem(f.value);
    f.value->SetParent(nullptr);
}
template <class F> void Unlend(ZRK_ConfigObj*, const F&) {}

} // namespace

ZRK_VandraClient::ZRK_VandraClient()
{
    m_valid = 0;
    if (!m_transport.IsValidObject() || !m_request.IsValidObject() || !m_reply.IsValidObject()) return;
    m_valid = 1;
}

int ZRK_VandraClient::Connect(const char* host, uint16_t port, uint32_t limit, uint32_t* err)
{
    if (!host || strlen(host) >= sizeof m_host) {
        if (err) *err = host ? ZRK_ERR_TEXT_TOO_LONG : ZRK_ERR_INVALID_ARG;
        return 0;
    }
    if (!m_transport.Connect(host, port, limit, err)) return 0;
    m_port = port;
    ZRK_SetText(m_host, host);
    ZRK_Format(m_fullName, sizeof m_fullName, "%s:%u", host, unsigned(port));
    return 1;
}

int ZRK_VandraClient::ConnectLocal(const char* path, uint32_t limit, uint32_t* err)
{
    char fullName[sizeof m_fullName];
    if (!path || !ZRK_Format(fullName, sizeof fullName, "local:%s", path)) {
        if (err) *err = path ? ZRK_ERR_PATH_TOO_LONG : ZRK_ERR_INVALID_ARG;
        return 0;
    }
    if (!m_transport.ConnectLocal(path, limit, err)) return 0;
    m_port = 0xFFFF;
    ZRK_SetText(m_host, "local");
    ZRK_SetText(m_fullName, fullName);
    return 1;
}

template <class... Fields> int ZRK_VandraClient::Exchange(const char* request, Fields... fields)
{
    m_request.Init(request);
    m_reply.Init("ERR");
    ZRK_ConfigObj* sent = m_request.GetData();
    ZRK_ConfigObj* got = m_reply.GetData();
    (void)sent; // requests without fields use neither
    (void)got;
    int ok = (Add(sent, fields) && ...);
    ok = ok && m_transport.SendMessageA(0, &m_request) && m_transport.WaitForMessage(m_replyTimeout, &m_reply);
    const int answered = ok;
    m_answered = answered;
    ok = ok && memcmp(m_reply.GetCommandName(), "ERR", 4) != 0;
    m_serverError[0] = 0;
    // A reason longer than the buffer is shown cut: it is only read.
    if (answered && !ok) m_reply.GetData()->GetField(ZRK_NET_ERROR_TEXT_FIELD, m_serverError, sizeof m_serverError);
    ok = ok && (Read(got, fields) && ...);
    if (ok) (HandOver(got, fields), ...);
    (Unlend(sent, fields), ...);
    return ok;
}

int ZRK_VandraClient::GetDebugLog(uint32_t lastMessageId, uint32_t count, uint32_t* logSessionId,
                                  ZRK_ConfigObj** debugLogObj)
{
    return Exchange("GetDebugLog", InU32{"LastMessageId", lastMessageId}, InU32{"Count", count},
                    OutU32{"LogSessionId", logSessionId}, OutObj{"DebugLogObj", debugLogObj});
}

int ZRK_VandraClient::ClearDebugLog()
{
    return Exchange("ClearDebugLog");
}

int ZRK_VandraClient::LoginEx2(ZRK_ConfigObj* loginData, ZRK_ConfigObj** loginResults)
{
    return Exchange("LoginEx2", InObj{"LoginData", loginData}, OutObj{"LoginResults", loginResults});
}

int ZRK_VandraClient::GetStatus(uint32_t* status)
{
    return Exchange("GetStatus", OutU32{"Status", status});
}

int ZRK_VandraClient::GetStatusObj(ZRK_ConfigObj** statusObj)
{
    return Exchange("GetStatusObj", OutObj{"StatusObj", statusObj});
}

int ZRK_VandraClient::GetStatusEx(ZRK_ConfigObj** serverStatus, ZRK_ConfigObj** commandsStatus,
                                  ZRK_ConfigObj** monitorsStatus)
{
    return Exchange("GetStatusEx", OutObj{"ServerStatus", serverStatus}, OutObj{"CommandsStatus", commandsStatus},
                    OutObj{"MonitorsStatus", monitorsStatus});
}

int ZRK_VandraClient::GetServerInfo(uint32_t* serverProductType, char* serverVersion, char* serverHostName)
{
    return Exchange("GetServerInfo", OutU32{"ServerProductType", serverProductType},
                    OutText{"ServerVersion", serverVersion}, OutText{"ServerHostName", serverHostName});
}

int ZRK_VandraClient::GetServerInfoEx(uint32_t* serverProductType, char* serverVersion, char* serverHostName,
                                      uint32_t* enableOsLogon, uint32_t* serverLogonMode)
{
    return Exchange("GetServerInfoEx", OutU32{"ServerProductType", serverProductType},
                    OutText{"ServerVersion", serverVersion}, OutText{"ServerHostName", serverHostName},
                    OutU32{"EnableOsLogon", enableOsLogon}, OutU32{"ServerLogonMode", serverLogonMode});
}

int ZRK_VandraClient::GetServerCounters(uint32_t* totalErrors, uint32_t* totalFiles, uint64_t* totalSpace)
{
    return Exchange("GetServerCounters", OutU32{"TotalErrors", totalErrors}, OutU32{"TotalFiles", totalFiles},
                    OutU64{"TotalSpace", totalSpace});
}

int ZRK_VandraClient::GetServiceInfo(char* serviceHostName, char* serviceUserName)
{
    return Exchange("GetServiceInfo", OutText{"ServiceHostName", serviceHostName},
                    OutText{"ServiceUserName", serviceUserName});
}

int ZRK_VandraClient::ResetTasksStatistics()
{
    return Exchange("ResetTasksStatistics");
}

int ZRK_VandraClient::GetProductConfig(ZRK_ConfigObj** config)
{
    return Exchange("GetProductConfig", OutObj{"Config", config});
}

int ZRK_VandraClient::SetProductConfig(ZRK_ConfigObj* config)
{
    return Exchange("SetProductConfig", InObj{"Config", config});
}

int ZRK_VandraClient::GetUserConfig(ZRK_ConfigObj** config)
{
    return Exchange("GetUserConfig", OutObj{"Config", config});
}

int ZRK_VandraClient::SetUserConfig(ZRK_ConfigObj* config, uint32_t flags)
{
    return Exchange("SetUserConfig", InObj{"Config", config}, InU32{"Flags", flags});
}

int ZRK_VandraClient::GetCustomRulesObj(ZRK_ConfigObj** ruleSetObj)
{
    return Exchange("GetCustomRulesObj", OutObj{"RuleSetObj", ruleSetObj});
}

int ZRK_VandraClient::SetCustomRulesObj(ZRK_ConfigObj* ruleSetObj)
{
    return Exchange("SetCustomRulesObj", InObj{"RuleSetObj", ruleSetObj});
}

int ZRK_VandraClient::SetupSmtpServer(const char* serverName, const char* userName, const char* password,
                                      const char* sourceAddress, uint32_t port, uint32_t connectMode,
                                      uint32_t secureConnect, uint32_t doLogin, uint32_t doVerify, uint32_t* status)
{
    return Exchange("SetupSmtpServer", InText{"ServerName", serverName}, InText{"UserName", userName},
                    InText{"Password", password}, InText{"SourceAddress", sourceAddress}, InU32{"Port", port},
                    InU32{"ConnectMode", connectMode}, InU32{"SecureConnect", secureConnect}, InU32{"DoLogin", doLogin},
                    InU32{"DoVerify", doVerify}, OutU32{"Status", status});
}

int ZRK_VandraClient::GetSmtpServerSetup(ZRK_ConfigObj** configObj)
{
    return Exchange("GetSmtpServerSetup", OutObj{"ConfigObj", configObj});
}

int ZRK_VandraClient::TestSmtpServer(uint32_t* status)
{
    return Exchange("TestSmtpServer", OutU32{"Status", status});
}

int ZRK_VandraClient::StopServer()
{
    return Exchange("StopServer");
}

int ZRK_VandraClient::RestartServer()
{
    return Exchange("RestartServer");
}

int ZRK_VandraClient::Suspend()
{
    return Exchange("Suspend");
}

int ZRK_VandraClient::StartWebServer()
{
    return Exchange("StartWebServer");
}

int ZRK_VandraClient::StopWebServer()
{
    return Exchange("StopWebServer");
}

int ZRK_VandraClient::GetDiskVolumeList(ZRK_ConfigObj** diskListObj)
{
    return Exchange("GetDiskVolumeList", OutObj{"DiskListObj", diskListObj});
}

int ZRK_VandraClient::GetDirectory(const char* path, const char* filter, uint32_t flags, uint32_t level,
                                   uint32_t updateAttributes, uint32_t* statusCode, ZRK_ConfigObj** directoryObj)
{
    return Exchange("GetDirectory", InText{"Path", path}, InText{"Filter", filter}, InU32{"Flags", flags},
                    InU32{"Level", level}, InU32{"UpdateAttributes", updateAttributes},
                    OutU32{"StatusCode", statusCode}, OutObj{"DirectoryObj", directoryObj});
}

int ZRK_VandraClient::GetCommandCount(uint32_t* commandCount)
{
    return Exchange("GetCommandCount", OutU32{"CommandCount", commandCount});
}

int ZRK_VandraClient::GetCommandInfo(uint32_t index, char* name, uint32_t* status)
{
    return Exchange("GetCommandInfo", InU32{"Index", index}, OutText{"Name", name}, OutU32{"Status", status});
}

int ZRK_VandraClient::GetCommandStatus(const char* name, uint32_t* status, uint32_t* taskId)
{
    return Exchange("GetCommandStatus", InText{"Name", name}, OutU32{"Status", status}, OutU32{"TaskId", taskId});
}

int ZRK_VandraClient::GetCommandStatusEx(const char* name, uint32_t* status, uint32_t* lastTaskId,
                                         uint32_t* lastReportId, uint32_t* totalFiles, uint32_t* errorCount)
{
    return Exchange("GetCommandStatusEx", InText{"Name", name}, OutU32{"Status", status},
                    OutU32{"LastTaskId", lastTaskId}, OutU32{"LastReportId", lastReportId},
                    OutU32{"TotalFiles", totalFiles}, OutU32{"ErrorCount", errorCount});
}

int ZRK_VandraClient::GetCommandStatusFull(const char* name, uint32_t* status, uint32_t* lastTaskId,
                                           uint32_t* lastReportId, uint32_t* totalFiles, uint32_t* errorCount,
                                           uint32_t* perfMode, ZRK_ConfigObj** statusList)
{
    return Exchange("GetCommandStatusFull", InText{"Name", name}, OutU32{"Status", status},
                    OutU32{"LastTaskId", lastTaskId}, OutU32{"LastReportId", lastReportId},
                    OutU32{"TotalFiles", totalFiles}, OutU32{"ErrorCount", errorCount}, OutU32{"PerfMode", perfMode},
                    OutObj{"StatusList", statusList});
}

int ZRK_VandraClient::GetCommandDebugStatus(const char* name, ZRK_ConfigObj** statusObj)
{
    return Exchange("GetCommandDebugStatus", InText{"Name", name}, OutObj{"StatusObj", statusObj});
}

int ZRK_VandraClient::IsCommandExists(const char* name, uint32_t* status, uint32_t* commandId)
{
    return Exchange("IsCommandExists", InText{"Name", name}, OutU32{"Status", status}, OutU32{"CommandId", commandId});
}

int ZRK_VandraClient::CopyCommand(const char* name, const char* newName)
{
    return Exchange("CopyCommand", InText{"Name", name}, InText{"NewName", newName});
}

int ZRK_VandraClient::RenameCommand(const char* name, const char* newName)
{
    return Exchange("RenameCommand", InText{"Name", name}, InText{"NewName", newName});
}

int ZRK_VandraClient::GetCommandList(ZRK_ConfigObj** commandListObj)
{
    return Exchange("GetCommandList", OutObj{"CommandListObj", commandListObj});
}

int ZRK_VandraClient::GetCommandInfoList(ZRK_ConfigObj** commandListObj)
{
    return Exchange("GetCommandInfoList", OutObj{"CommandListObj", commandListObj});
}

int ZRK_VandraClient::GetCommandStatusList(uint32_t* commandsStatusId, ZRK_ConfigObj** statusListObj)
{
    return Exchange("GetCommandStatusList", OutU32{"CommandsStatusId", commandsStatusId},
                    OutObj{"StatusListObj", statusListObj});
}

int ZRK_VandraClient::AddCommand(const char* name)
{
    return Exchange("AddCommand", InText{"Name", name});
}

int ZRK_VandraClient::DeleteCommand(const char* name)
{
    return Exchange("DeleteCommand", InText{"Name", name});
}

int ZRK_VandraClient::MoveCommandUp(const char* name)
{
    return Exchange("MoveCommandUp", InText{"Name", name});
}

int ZRK_VandraClient::MoveCommandDown(const char* name)
{
    return Exchange("MoveCommandDown", InText{"Name", name});
}

int ZRK_VandraClient::GetCommandObj(const char* name, ZRK_ConfigObj** commandObj)
{
    return Exchange("GetCommandObj", InText{"Name", name}, OutObj{"CommandObj", commandObj});
}

int ZRK_VandraClient::SetCommandObj(const char* name, ZRK_ConfigObj* commandObj)
{
    return Exchange("SetCommandObj", InText{"Name", name}, InObj{"CommandObj", commandObj});
}

int ZRK_VandraClient::StartCommand(const char* name, uint32_t startMode, uint32_t debugLevel, uint32_t* taskId)
{
    return Exchange("StartCommand", InText{"Name", name}, InU32{"StartMode", startMode},
                    InU32{"DebugLevel", debugLevel}, OutU32{"TaskId", taskId});
}

int ZRK_VandraClient::PauseCommand(const char* name)
{
    return Exchange("PauseCommand", InText{"Name", name});
}

int ZRK_VandraClient::ResumeCommand(const char* name)
{
    return Exchange("ResumeCommand", InText{"Name", name});
}

int ZRK_VandraClient::StopCommand(const char* name)
{
    return Exchange("StopCommand", InText{"Name", name});
}

int ZRK_VandraClient::SetCommandPerfMode(const char* name, uint32_t perfMode)
{
    return Exchange("SetCommandPerfMode", InText{"Name", name}, InU32{"PerfMode", perfMode});
}

int ZRK_VandraClient::GetTaskStatusLabels(uint32_t taskId, ZRK_ConfigObj** statusLabels)
{
    return Exchange("GetTaskStatusLabels", InU32{"TaskId", taskId}, OutObj{"StatusLabels", statusLabels});
}

int ZRK_VandraClient::PauseTask(uint32_t taskId)
{
    return Exchange("PauseTask", InU32{"TaskId", taskId});
}

int ZRK_VandraClient::ResumeTask(uint32_t taskId)
{
    return Exchange("ResumeTask", InU32{"TaskId", taskId});
}

int ZRK_VandraClient::StopTask(uint32_t taskId)
{
    return Exchange("StopTask", InU32{"TaskId", taskId});
}

int ZRK_VandraClient::StopAllTasks()
{
    return Exchange("StopAllTasks");
}

int ZRK_VandraClient::GetCommandResultsObj(const char* commandName, ZRK_ConfigObj** resultsObj)
{
    return Exchange("GetCommandResultsObj", InText{"CommandName", commandName}, OutObj{"ResultsObj", resultsObj});
}

int ZRK_VandraClient::GetCommandErrorsObj(const char* commandName, ZRK_ConfigObj** errorsObj)
{
    return Exchange("GetCommandErrorsObj", InText{"CommandName", commandName}, OutObj{"ErrorsObj", errorsObj});
}

int ZRK_VandraClient::GetCommandReportObj(const char* commandName, ZRK_ConfigObj** reportObj)
{
    return Exchange("GetCommandReportObj", InText{"CommandName", commandName}, OutObj{"ReportObj", reportObj});
}

int ZRK_VandraClient::GetReportIndexObj(uint32_t reportsMode, ZRK_ConfigObj** reportIndexObj)
{
    return Exchange("GetReportIndexObj", InU32{"ReportsMode", reportsMode}, OutObj{"ReportIndexObj", reportIndexObj});
}

int ZRK_VandraClient::GetReportInfoObj(uint32_t reportId, ZRK_ConfigObj** reportInfoObj)
{
    return Exchange("GetReportInfoObj", InU32{"ReportId", reportId}, OutObj{"ReportInfoObj", reportInfoObj});
}

int ZRK_VandraClient::GetReportObj(uint32_t reportsMode, uint32_t reportId, ZRK_ConfigObj** reportObj)
{
    return Exchange("GetReportObj", InU32{"ReportsMode", reportsMode}, InU32{"ReportId", reportId},
                    OutObj{"ReportObj", reportObj});
}

int ZRK_VandraClient::GetReportFileName(uint32_t reportId, char* reportFileName)
{
    return Exchange("GetReportFileName", InU32{"ReportId", reportId}, OutText{"ReportFileName", reportFileName});
}

int ZRK_VandraClient::GetNextReportFileName(char* reportFileName)
{
    return Exchange("GetNextReportFileName", OutText{"ReportFileName", reportFileName});
}

int ZRK_VandraClient::IsReportExists(uint32_t reportsMode, const char* date, const char* time, const char* hostName,
                                     const char* label, const char* inputSignature, uint32_t* reportId)
{
    return Exchange("IsReportExists", InU32{"ReportsMode", reportsMode}, InText{"Date", date}, InText{"Time", time},
                    InText{"HostName", hostName}, InText{"Label", label}, InText{"InputSignature", inputSignature},
                    OutU32{"ReportId", reportId});
}

int ZRK_VandraClient::GetReportInfo(uint32_t reportsMode, uint32_t reportId, uint32_t* status, char* date, char* time,
                                    uint32_t* totalFiles)
{
    return Exchange("GetReportInfo", InU32{"ReportsMode", reportsMode}, InU32{"ReportId", reportId},
                    OutU32{"Status", status}, OutText{"Date", date}, OutText{"Time", time},
                    OutU32{"TotalFiles", totalFiles});
}

int ZRK_VandraClient::AddReportObj(uint32_t reportsMode, ZRK_ConfigObj* reportObj, uint32_t* pStatus,
                                   uint32_t* pReportId)
{
    return Exchange("AddReportObj", InU32{"ReportsMode", reportsMode}, InObj{"ReportObj", reportObj},
                    OutU32{"pStatus", pStatus}, OutU32{"pReportId", pReportId});
}

int ZRK_VandraClient::ImportReport(uint32_t reportsMode, const char* fileName, uint32_t* pStatus, uint32_t* pReportId)
{
    return Exchange("ImportReport", InU32{"ReportsMode", reportsMode}, InText{"FileName", fileName},
                    OutU32{"pStatus", pStatus}, OutU32{"pReportId", pReportId});
}

int ZRK_VandraClient::DeleteReport(uint32_t reportsMode, uint32_t reportId)
{
    return Exchange("DeleteReport", InU32{"ReportsMode", reportsMode}, InU32{"ReportId", reportId});
}

int ZRK_VandraClient::AddReportView(uint32_t reportsMode, uint32_t filterActive, uint32_t filterMode,
                                    uint32_t filterOperator, const char* filterValue, uint32_t* viewId)
{
    return Exchange("AddReportView", InU32{"ReportsMode", reportsMode}, InU32{"FilterActive", filterActive},
                    InU32{"FilterMode", filterMode}, InU32{"FilterOperator", filterOperator},
                    InText{"FilterValue", filterValue}, OutU32{"ViewId", viewId});
}

int ZRK_VandraClient::AnalyzeReports(uint32_t viewId, uint32_t analysisMode)
{
    return Exchange("AnalyzeReports", InU32{"ViewId", viewId}, InU32{"AnalysisMode", analysisMode});
}

int ZRK_VandraClient::GetReportViewObj(uint32_t viewId, ZRK_ConfigObj** viewObj)
{
    return Exchange("GetReportViewObj", InU32{"ViewId", viewId}, OutObj{"ViewObj", viewObj});
}

int ZRK_VandraClient::DeleteReportView(uint32_t viewId)
{
    return Exchange("DeleteReportView", InU32{"ViewId", viewId});
}

int ZRK_VandraClient::ConnectNetworkDrive(const char* localName, const char* remoteName, const char* userName,
                                          const char* password, uint32_t* status, char* errorMessage)
{
    return Exchange("ConnectNetworkDrive", InText{"LocalName", localName}, InText{"RemoteName", remoteName},
                    InText{"UserName", userName}, InText{"Password", password}, OutU32{"Status", status},
                    OutText{"ErrorMessage", errorMessage});
}

int ZRK_VandraClient::DisconnectNetworkDrive(const char* resourceName, uint32_t force, uint32_t* status,
                                             char* errorMessage)
{
    return Exchange("DisconnectNetworkDrive", InText{"ResourceName", resourceName}, InU32{"Force", force},
                    OutU32{"Status", status}, OutText{"ErrorMessage", errorMessage});
}

int ZRK_VandraClient::GetAvailableDiskLetters(ZRK_ConfigObj** letters)
{
    return Exchange("GetAvailableDiskLetters", OutObj{"Letters", letters});
}

int ZRK_VandraClient::GetNetShareList(ZRK_ConfigObj** netShareListObj)
{
    return Exchange("GetNetShareList", OutObj{"NetShareListObj", netShareListObj});
}

int ZRK_VandraClient::SetNetShareList(ZRK_ConfigObj* netShareListObj)
{
    return Exchange("SetNetShareList", InObj{"NetShareListObj", netShareListObj});
}

int ZRK_VandraClient::IsPeriodicJobExists(const char* jobName, uint32_t* status)
{
    return Exchange("IsPeriodicJobExists", InText{"JobName", jobName}, OutU32{"Status", status});
}

int ZRK_VandraClient::GetPeriodicJobsObj(ZRK_ConfigObj** periodicJobs)
{
    return Exchange("GetPeriodicJobsObj", OutObj{"PeriodicJobs", periodicJobs});
}

int ZRK_VandraClient::AddPeriodicJobObj(const char* jobName, ZRK_ConfigObj* periodicJob)
{
    return Exchange("AddPeriodicJobObj", InText{"JobName", jobName}, InObj{"PeriodicJob", periodicJob});
}

int ZRK_VandraClient::GetPeriodicJobObj(uint32_t jobId, ZRK_ConfigObj** periodicJob)
{
    return Exchange("GetPeriodicJobObj", InU32{"JobId", jobId}, OutObj{"PeriodicJob", periodicJob});
}

int ZRK_VandraClient::SetPeriodicJobObj(uint32_t jobId, ZRK_ConfigObj* periodicJob)
{
    return Exchange("SetPeriodicJobObj", InU32{"JobId", jobId}, InObj{"PeriodicJob", periodicJob});
}

int ZRK_VandraClient::DeletePeriodicJob(uint32_t jobId)
{
    return Exchange("DeletePeriodicJob", InU32{"JobId", jobId});
}

int ZRK_VandraClient::DeleteAllPeriodicJobs()
{
    return Exchange("DeleteAllPeriodicJobs");
}

int ZRK_VandraClient::GetBatchCommandsIndex(ZRK_ConfigObj** batchCommandsIndex)
{
    return Exchange("GetBatchCommandsIndex", OutObj{"BatchCommandsIndex", batchCommandsIndex});
}

int ZRK_VandraClient::IsBatchCommandExists(const char* commandName, uint32_t* status)
{
    return Exchange("IsBatchCommandExists", InText{"CommandName", commandName}, OutU32{"Status", status});
}

int ZRK_VandraClient::AddBatchCommandObj(const char* commandName, ZRK_ConfigObj* batchCommand)
{
    return Exchange("AddBatchCommandObj", InText{"CommandName", commandName}, InObj{"BatchCommand", batchCommand});
}

int ZRK_VandraClient::GetBatchCommandObj(const char* commandName, ZRK_ConfigObj** batchCommand)
{
    return Exchange("GetBatchCommandObj", InText{"CommandName", commandName}, OutObj{"BatchCommand", batchCommand});
}

int ZRK_VandraClient::SetBatchCommandObj(const char* commandName, ZRK_ConfigObj* batchCommand)
{
    return Exchange("SetBatchCommandObj", InText{"CommandName", commandName}, InObj{"BatchCommand", batchCommand});
}

int ZRK_VandraClient::StartBatchCommand(const char* commandName, ZRK_ConfigObj** taskListObj)
{
    return Exchange("StartBatchCommand", InText{"CommandName", commandName}, OutObj{"TaskListObj", taskListObj});
}

int ZRK_VandraClient::StopBatchCommand(const char* commandName)
{
    return Exchange("StopBatchCommand", InText{"CommandName", commandName});
}

int ZRK_VandraClient::GetBatchCommandTasks(const char* commandName, ZRK_ConfigObj** taskListObj)
{
    return Exchange("GetBatchCommandTasks", InText{"CommandName", commandName}, OutObj{"TaskListObj", taskListObj});
}

int ZRK_VandraClient::GetBatchCommandStatus(const char* commandName, uint32_t* sessionId, uint32_t* processStatus,
                                            uint32_t* tasksStatus, uint32_t* submittedTasks, uint32_t* completedTasks,
                                            uint32_t* errorTasks)
{
    return Exchange("GetBatchCommandStatus", InText{"CommandName", commandName}, OutU32{"SessionId", sessionId},
                    OutU32{"ProcessStatus", processStatus}, OutU32{"TasksStatus", tasksStatus},
                    OutU32{"SubmittedTasks", submittedTasks}, OutU32{"CompletedTasks", completedTasks},
                    OutU32{"ErrorTasks", errorTasks});
}

int ZRK_VandraClient::DeleteBatchCommand(const char* commandName)
{
    return Exchange("DeleteBatchCommand", InText{"CommandName", commandName});
}

int ZRK_VandraClient::DeleteAllBatchCommands()
{
    return Exchange("DeleteAllBatchCommands");
}

int ZRK_VandraClient::GetSpaceMonitorListObj(ZRK_ConfigObj** spaceMonListObj)
{
    return Exchange("GetSpaceMonitorListObj", OutObj{"SpaceMonListObj", spaceMonListObj});
}

int ZRK_VandraClient::AddSpaceMonitorObj(ZRK_ConfigObj* spaceMonObj)
{
    return Exchange("AddSpaceMonitorObj", InObj{"SpaceMonObj", spaceMonObj});
}

int ZRK_VandraClient::SetSpaceMonitorObj(uint32_t monitorId, ZRK_ConfigObj* spaceMonObj)
{
    return Exchange("SetSpaceMonitorObj", InU32{"MonitorId", monitorId}, InObj{"SpaceMonObj", spaceMonObj});
}

int ZRK_VandraClient::GetSpaceMonitorObj(uint32_t monitorId, ZRK_ConfigObj** spaceMonObj)
{
    return Exchange("GetSpaceMonitorObj", InU32{"MonitorId", monitorId}, OutObj{"SpaceMonObj", spaceMonObj});
}

int ZRK_VandraClient::MoveSpaceMonitorUp(uint32_t monitorId)
{
    return Exchange("MoveSpaceMonitorUp", InU32{"MonitorId", monitorId});
}

int ZRK_VandraClient::MoveSpaceMonitorDown(uint32_t monitorId)
{
    return Exchange("MoveSpaceMonitorDown", InU32{"MonitorId", monitorId});
}

int ZRK_VandraClient::DeleteSpaceMonitor(uint32_t monitorId)
{
    return Exchange("DeleteSpaceMonitor", InU32{"MonitorId", monitorId});
}

int ZRK_VandraClient::DeleteAllSpaceMonitors()
{
    return Exchange("DeleteAllSpaceMonitors");
}

int ZRK_VandraClient::GetUserListObj(ZRK_ConfigObj** userListObj)
{
    return Exchange("GetUserListObj", OutObj{"UserListObj", userListObj});
}

int ZRK_VandraClient::IsUserExists(const char* userName, uint32_t* status)
{
    return Exchange("IsUserExists", InText{"UserName", userName}, OutU32{"Status", status});
}

int ZRK_VandraClient::AddUser(const char* userName, const char* password, uint32_t permissions, uint32_t* userId)
{
    return Exchange("AddUser", InText{"UserName", userName}, InText{"Password", password},
                    InU32{"Permissions", permissions}, OutU32{"UserId", userId});
}

int ZRK_VandraClient::GetUserObj(const char* userName, ZRK_ConfigObj** userObj)
{
    return Exchange("GetUserObj", InText{"UserName", userName}, OutObj{"UserObj", userObj});
}

int ZRK_VandraClient::SetUserObj(const char* userName, ZRK_ConfigObj* userObj)
{
    return Exchange("SetUserObj", InText{"UserName", userName}, InObj{"UserObj", userObj});
}

int ZRK_VandraClient::MoveUserUp(const char* userName)
{
    return Exchange("MoveUserUp", InText{"UserName", userName});
}

int ZRK_VandraClient::MoveUserDown(const char* userName)
{
    return Exchange("MoveUserDown", InText{"UserName", userName});
}

int ZRK_VandraClient::DeleteUser(const char* userName)
{
    return Exchange("DeleteUser", InText{"UserName", userName});
}

int ZRK_VandraClient::DeleteAllUsers()
{
    return Exchange("DeleteAllUsers");
}
