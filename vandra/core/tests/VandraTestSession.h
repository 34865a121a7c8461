#pragma once
// A session object and factory of the tests' own: the session records every
// call with its inputs and answers with outputs derived from each argument's
// position, so a test can tell every field apart on both ends.
#include "ZRK_ConfigObj.h"
#include "ZRK_NetFileGate.h"
#include "ZRK_NetServerAgent.h"
#include "ZRK_NetTransport.h"
#include "ZRK_String.h"
#include "ZRK_VandraVirtual.h"
#include "ZRK_VandraVirtualFactory.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vdrtest
{

// What the session writes into an output at argument position pos.
inline uint32_t OutU32(int pos)
{
    return 1000u + uint32_t(pos);
}
inline uint64_t OutU64(int pos)
{
    return 5000000000ull + uint64_t(pos);
}
inline std::string OutText(int pos)
{
    return "out" + std::to_string(pos);
}
// What the test sends as an input at argument position pos.
inline uint32_t InU32(int pos)
{
    return 100u + uint32_t(pos);
}
inline std::string InText(int pos)
{
    return "in" + std::to_string(pos);
}

class TestSession : public ZRK_VandraVirtual
{
  public:
    // The session dies on its connection's thread; the lock orders that after
    // the test thread's last look at the calls (a socket is no ordering a
    // race detector sees).
    ~TestSession() override { std::lock_guard<std::mutex> guard(m_lock); }
    int IsServerSide() override { return 1; }

    std::atomic<int> result{1};
    // Runs before each call is answered (on the connection's thread).
    std::function<void(const std::string&)> onCall;

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.clear();
    }

    int GetDebugLog(uint32_t lastMessageId, uint32_t count, uint32_t* logSessionId,
                    ZRK_ConfigObj** debugLogObj) override
    {
        return Record("GetDebugLog", lastMessageId, count, logSessionId, debugLogObj);
    }
    int ClearDebugLog() override { return Record("ClearDebugLog"); }
    int LoginEx2(ZRK_ConfigObj* loginData, ZRK_ConfigObj** loginResults) override
    {
        return Record("LoginEx2", loginData, loginResults);
    }
    int GetStatus(uint32_t* status) override { return Record("GetStatus", status); }
    int GetStatusObj(ZRK_ConfigObj** statusObj) override { return Record("GetStatusObj", statusObj); }
    int GetStatusEx(ZRK_ConfigObj** serverStatus, ZRK_ConfigObj** commandsStatus,
                    ZRK_ConfigObj** monitorsStatus) override
    {
        return Record("GetStatusEx", serverStatus, commandsStatus, monitorsStatus);
    }
    int GetServerInfo(uint32_t* serverProductType, char* serverVersion, char* serverHostName) override
    {
        return Record("GetServerInfo", serverProductType, serverVersion, serverHostName);
    }
    int GetServerInfoEx(uint32_t* serverProductType, char* serverVersion, char* serverHostName, uint32_t* enableOsLogon,
                        uint32_t* serverLogonMode) override
    {
        return Record("GetServerInfoEx", serverProductType, serverVersion, serverHostName, enableOsLogon,
                      serverLogonMode);
    }
    int GetServerCounters(uint32_t* totalErrors, uint32_t* totalFiles, uint64_t* totalSpace) override
    {
        return Record("GetServerCounters", totalErrors, totalFiles, totalSpace);
    }
    int GetServiceInfo(char* serviceHostName, char* serviceUserName) override
    {
        return Record("GetServiceInfo", serviceHostName, serviceUserName);
    }
    int ResetTasksStatistics() override { return Record("ResetTasksStatistics"); }
    int GetProductConfig(ZRK_ConfigObj** config) override { return Record("GetProductConfig", config); }
    int SetProductConfig(ZRK_ConfigObj* config) override { return Record("SetProductConfig", config); }
    int GetUserConfig(ZRK_ConfigObj** config) override { return Record("GetUserConfig", config); }
    int SetUserConfig(ZRK_ConfigObj* config, uint32_t flags) override { return Record("SetUserConfig", config, flags); }
    int GetCustomRulesObj(ZRK_ConfigObj** ruleSetObj) override { return Record("GetCustomRulesObj", ruleSetObj); }
    int SetCustomRulesObj(ZRK_ConfigObj* ruleSetObj) override { return Record("SetCustomRulesObj", ruleSetObj); }
    int SetupSmtpServer(const char* serverName, const char* userName, const char* password, const char* sourceAddress,
                        uint32_t port, uint32_t connectMode, uint32_t secureConnect, uint32_t doLogin,
                        uint32_t doVerify, uint32_t* status) override
    {
        return Record("SetupSmtpServer", serverName, userName, password, sourceAddress, port, connectMode,
                      secureConnect, doLogin, doVerify, status);
    }
    int GetSmtpServerSetup(ZRK_ConfigObj** configObj) override { return Record("GetSmtpServerSetup", configObj); }
    int TestSmtpServer(uint32_t* status) override { return Record("TestSmtpServer", status); }
    int StopServer() override { return Record("StopServer"); }
    int RestartServer() override { return Record("RestartServer"); }
    int Suspend() override { return Record("Suspend"); }
    int StartWebServer() override { return Record("StartWebServer"); }
    int StopWebServer() override { return Record("StopWebServer"); }
    int GetDiskVolumeList(ZRK_ConfigObj** diskListObj) override { return Record("GetDiskVolumeList", diskListObj); }
    int GetDirectory(const char* path, const char* filter, uint32_t flags, uint32_t level, uint32_t updateAttributes,
                     uint32_t* statusCode, ZRK_ConfigObj** directoryObj) override
    {
        return Record("GetDirectory", path, filter, flags, level, updateAttributes, statusCode, directoryObj);
    }
    int GetCommandCount(uint32_t* commandCount) override { return Record("GetCommandCount", commandCount); }
    int GetCommandInfo(uint32_t index, char* name, uint32_t* status) override
    {
        return Record("GetCommandInfo", index, name, status);
    }
    int GetCommandStatus(const char* name, uint32_t* status, uint32_t* taskId) override
    {
        return Record("GetCommandStatus", name, status, taskId);
    }
    int GetCommandStatusEx(const char* name, uint32_t* status, uint32_t* lastTaskId, uint32_t* lastReportId,
                           uint32_t* totalFiles, uint32_t* errorCount) override
    {
        return Record("GetCommandStatusEx", name, status, lastTaskId, lastReportId, totalFiles, errorCount);
    }
    int GetCommandStatusFull(const char* name, uint32_t* status, uint32_t* lastTaskId, uint32_t* lastReportId,
                             uint32_t* totalFiles, uint32_t* errorCount, uint32_t* perfMode,
                             ZRK_ConfigObj** statusList) override
    {
        return Record("GetCommandStatusFull", name, status, lastTaskId, lastReportId, totalFiles, errorCount, perfMode,
                      statusList);
    }
    int GetCommandDebugStatus(const char* name, ZRK_ConfigObj** statusObj) override
    {
        return Record("GetCommandDebugStatus", name, statusObj);
    }
    int IsCommandExists(const char* name, uint32_t* status, uint32_t* commandId) override
    {
        return Record("IsCommandExists", name, status, commandId);
    }
    int CopyCommand(const char* name, const char* newName) override { return Record("CopyCommand", name, newName); }
    int RenameCommand(const char* name, const char* newName) override { return Record("RenameCommand", name, newName); }
    int GetCommandList(ZRK_ConfigObj** commandListObj) override { return Record("GetCommandList", commandListObj); }
    int GetCommandInfoList(ZRK_ConfigObj** commandListObj) override
    {
        return Record("GetCommandInfoList", commandListObj);
    }
    int GetCommandStatusList(uint32_t* commandsStatusId, ZRK_ConfigObj** statusListObj) override
    {
        return Record("GetCommandStatusList", commandsStatusId, statusListObj);
    }
    int AddCommand(const char* name) override { return Record("AddCommand", name); }
    int DeleteCommand(const char* name) override { return Record("DeleteCommand", name); }
    int MoveCommandUp(const char* name) override { return Record("MoveCommandUp", name); }
    int MoveCommandDown(const char* name) override { return Record("MoveCommandDown", name); }
    int GetCommandObj(const char* name, ZRK_ConfigObj** commandObj) override
    {
        return Record("GetCommandObj", name, commandObj);
    }
    int SetCommandObj(const char* name, ZRK_ConfigObj* commandObj) override
    {
        return Record("SetCommandObj", name, commandObj);
    }
    int StartCommand(const char* name, uint32_t startMode, uint32_t debugLevel, uint32_t* taskId) override
    {
        return Record("StartCommand", name, startMode, debugLevel, taskId);
    }
    int PauseCommand(const char* name) override { return Record("PauseCommand", name); }
    int ResumeCommand(const char* name) override { return Record("ResumeCommand", name); }
    int StopCommand(const char* name) override { return Record("StopCommand", name); }
    int SetCommandPerfMode(const char* name, uint32_t perfMode) override
    {
        return Record("SetCommandPerfMode", name, perfMode);
    }
    int GetTaskStatusLabels(uint32_t taskId, ZRK_ConfigObj** statusLabels) override
    {
        return Record("GetTaskStatusLabels", taskId, statusLabels);
    }
    int PauseTask(uint32_t taskId) override { return Record("PauseTask", taskId); }
    int ResumeTask(uint32_t taskId) override { return Record("ResumeTask", taskId); }
    int StopTask(uint32_t taskId) override { return Record("StopTask", taskId); }
    int StopAllTasks() override { return Record("StopAllTasks"); }
    int GetCommandResultsObj(const char* commandName, ZRK_ConfigObj** resultsObj) override
    {
        return Record("GetCommandResultsObj", commandName, resultsObj);
    }
    int GetCommandErrorsObj(const char* commandName, ZRK_ConfigObj** errorsObj) override
    {
        return Record("GetCommandErrorsObj", commandName, errorsObj);
    }
    int GetCommandReportObj(const char* commandName, ZRK_ConfigObj** reportObj) override
    {
        return Record("GetCommandReportObj", commandName, reportObj);
    }
    int GetReportIndexObj(uint32_t reportsMode, ZRK_ConfigObj** reportIndexObj) override
    {
        return Record("GetReportIndexObj", reportsMode, reportIndexObj);
    }
    int GetReportInfoObj(uint32_t reportId, ZRK_ConfigObj** reportInfoObj) override
    {
        return Record("GetReportInfoObj", reportId, reportInfoObj);
    }
    int GetReportObj(uint32_t reportsMode, uint32_t reportId, ZRK_ConfigObj** reportObj) override
    {
        return Record("GetReportObj", reportsMode, reportId, reportObj);
    }
    int GetReportFileName(uint32_t reportId, char* reportFileName) override
    {
        return Record("GetReportFileName", reportId, reportFileName);
    }
    int GetNextReportFileName(char* reportFileName) override { return Record("GetNextReportFileName", reportFileName); }
    int IsReportExists(uint32_t reportsMode, const char* date, const char* time, const char* hostName,
                       const char* label, const char* inputSignature, uint32_t* reportId) override
    {
        return Record("IsReportExists", reportsMode, date, time, hostName, label, inputSignature, reportId);
    }
    int GetReportInfo(uint32_t reportsMode, uint32_t reportId, uint32_t* status, char* date, char* time,
                      uint32_t* totalFiles) override
    {
        return Record("GetReportInfo", reportsMode, reportId, status, date, time, totalFiles);
    }
    int AddReportObj(uint32_t reportsMode, ZRK_ConfigObj* reportObj, uint32_t* pStatus, uint32_t* pReportId) override
    {
        return Record("AddReportObj", reportsMode, reportObj, pStatus, pReportId);
    }
    int ImportReport(uint32_t reportsMode, const char* fileName, uint32_t* pStatus, uint32_t* pReportId) override
    {
        return Record("ImportReport", reportsMode, fileName, pStatus, pReportId);
    }
    int DeleteReport(uint32_t reportsMode, uint32_t reportId) override
    {
        return Record("DeleteReport", reportsMode, reportId);
    }
    int AddReportView(uint32_t reportsMode, uint32_t filterActive, uint32_t filterMode, uint32_t filterOperator,
                      const char* filterValue, uint32_t* viewId) override
    {
        return Record("AddReportView", reportsMode, filterActive, filterMode, filterOperator, filterValue, viewId);
    }
    int AnalyzeReports(uint32_t viewId, uint32_t analysisMode) override
    {
        return Record("AnalyzeReports", viewId, analysisMode);
    }
    int GetReportViewObj(uint32_t viewId, ZRK_ConfigObj** viewObj) override
    {
        return Record("GetReportViewObj", viewId, viewObj);
    }
    int DeleteReportView(uint32_t viewId) override { return Record("DeleteReportView", viewId); }
    int ConnectNetworkDrive(const char* localName, const char* remoteName, const char* userName, const char* password,
                            uint32_t* status, char* errorMessage) override
    {
        return Record("ConnectNetworkDrive", localName, remoteName, userName, password, status, errorMessage);
    }
    int DisconnectNetworkDrive(const char* resourceName, uint32_t force, uint32_t* status, char* errorMessage) override
    {
        return Record("DisconnectNetworkDrive", resourceName, force, status, errorMessage);
    }
    int GetAvailableDiskLetters(ZRK_ConfigObj** letters) override { return Record("GetAvailableDiskLetters", letters); }
    int GetNetShareList(ZRK_ConfigObj** netShareListObj) override { return Record("GetNetShareList", netShareListObj); }
    int SetNetShareList(ZRK_ConfigObj* netShareListObj) override { return Record("SetNetShareList", netShareListObj); }
    int IsPeriodicJobExists(const char* jobName, uint32_t* status) override
    {
        return Record("IsPeriodicJobExists", jobName, status);
    }
    int GetPeriodicJobsObj(ZRK_ConfigObj** periodicJobs) override { return Record("GetPeriodicJobsObj", periodicJobs); }
    int AddPeriodicJobObj(const char* jobName, ZRK_ConfigObj* periodicJob) override
    {
        return Record("AddPeriodicJobObj", jobName, periodicJob);
    }
    int GetPeriodicJobObj(uint32_t jobId, ZRK_ConfigObj** periodicJob) override
    {
        return Record("GetPeriodicJobObj", jobId, periodicJob);
    }
    int SetPeriodicJobObj(uint32_t jobId, ZRK_ConfigObj* periodicJob) override
    {
        return Record("SetPeriodicJobObj", jobId, periodicJob);
    }
    int DeletePeriodicJob(uint32_t jobId) override { return Record("DeletePeriodicJob", jobId); }
    int DeleteAllPeriodicJobs() override { return Record("DeleteAllPeriodicJobs"); }
    int GetBatchCommandsIndex(ZRK_ConfigObj** batchCommandsIndex) override
    {
        return Record("GetBatchCommandsIndex", batchCommandsIndex);
    }
    int IsBatchCommandExists(const char* commandName, uint32_t* status) override
    {
        return Record("IsBatchCommandExists", commandName, status);
    }
    int AddBatchCommandObj(const char* commandName, ZRK_ConfigObj* batchCommand) override
    {
        return Record("AddBatchCommandObj", commandName, batchCommand);
    }
    int GetBatchCommandObj(const char* commandName, ZRK_ConfigObj** batchCommand) override
    {
        return Record("GetBatchCommandObj", commandName, batchCommand);
    }
    int SetBatchCommandObj(const char* commandName, ZRK_ConfigObj* batchCommand) override
    {
        return Record("SetBatchCommandObj", commandName, batchCommand);
    }
    int StartBatchCommand(const char* commandName, ZRK_ConfigObj** taskListObj) override
    {
        return Record("StartBatchCommand", commandName, taskListObj);
    }
    int StopBatchCommand(const char* commandName) override { return Record("StopBatchCommand", commandName); }
    int GetBatchCommandTasks(const char* commandName, ZRK_ConfigObj** taskListObj) override
    {
        return Record("GetBatchCommandTasks", commandName, taskListObj);
    }
    int GetBatchCommandStatus(const char* commandName, uint32_t* sessionId, uint32_t* processStatus,
                              uint32_t* tasksStatus, uint32_t* submittedTasks, uint32_t* completedTasks,
                              uint32_t* errorTasks) override
    {
        return Record("GetBatchCommandStatus", commandName, sessionId, processStatus, tasksStatus, submittedTasks,
                      completedTasks, errorTasks);
    }
    int DeleteBatchCommand(const char* commandName) override { return Record("DeleteBatchCommand", commandName); }
    int DeleteAllBatchCommands() override { return Record("DeleteAllBatchCommands"); }
    int GetSpaceMonitorListObj(ZRK_ConfigObj** spaceMonListObj) override
    {
        return Record("GetSpaceMonitorListObj", spaceMonListObj);
    }
    int AddSpaceMonitorObj(ZRK_ConfigObj* spaceMonObj) override { return Record("AddSpaceMonitorObj", spaceMonObj); }
    int SetSpaceMonitorObj(uint32_t monitorId, ZRK_ConfigObj* spaceMonObj) override
    {
        return Record("SetSpaceMonitorObj", monitorId, spaceMonObj);
    }
    int GetSpaceMonitorObj(uint32_t monitorId, ZRK_ConfigObj** spaceMonObj) override
    {
        return Record("GetSpaceMonitorObj", monitorId, spaceMonObj);
    }
    int MoveSpaceMonitorUp(uint32_t monitorId) override { return Record("MoveSpaceMonitorUp", monitorId); }
    int MoveSpaceMonitorDown(uint32_t monitorId) override { return Record("MoveSpaceMonitorDown", monitorId); }
    int DeleteSpaceMonitor(uint32_t monitorId) override { return Record("DeleteSpaceMonitor", monitorId); }
    int DeleteAllSpaceMonitors() override { return Record("DeleteAllSpaceMonitors"); }
    int GetUserListObj(ZRK_ConfigObj** userListObj) override { return Record("GetUserListObj", userListObj); }
    int IsUserExists(const char* userName, uint32_t* status) override
    {
        return Record("IsUserExists", userName, status);
    }
    int AddUser(const char* userName, const char* password, uint32_t permissions, uint32_t* userId) override
    {
        return Record("AddUser", userName, password, permissions, userId);
    }
    int GetUserObj(const char* userName, ZRK_ConfigObj** userObj) override
    {
        return Record("GetUserObj", userName, userObj);
    }
    int SetUserObj(const char* userName, ZRK_ConfigObj* userObj) override
    {
        return Record("SetUserObj", userName, userObj);
    }
    int MoveUserUp(const char* userName) override { return Record("MoveUserUp", userName); }
    int MoveUserDown(const char* userName) override { return Record("MoveUserDown", userName); }
    int DeleteUser(const char* userName) override { return Record("DeleteUser", userName); }
    int DeleteAllUsers() override { return Record("DeleteAllUsers"); }

  private:
    template <class... A> int Record(const char* name, A... args)
    {
        std::string log;
        int pos = 0;
        (Visit(log, pos++, args), ...);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_calls.push_back(std::string(name) + "(" + log + ")");
        }
        if (onCall) onCall(name);
        return result.load();
    }
    static void Visit(std::string& log, int, uint32_t v) { log += std::to_string(v) + ";"; }
    static void Visit(std::string& log, int, const char* v) { log += std::string(v) + ";"; }
    static void Visit(std::string& log, int, ZRK_ConfigObj* v)
    {
        char mark[ZRK_NAME_SIZE] = "?";
        v->GetField("Mark", mark, sizeof mark);
        log += std::string("obj:") + mark + ";";
    }
    static void Visit(std::string&, int pos, uint32_t* out) { *out = OutU32(pos); }
    static void Visit(std::string&, int pos, uint64_t* out) { *out = OutU64(pos); }
    static void Visit(std::string&, int pos, char* out) { snprintf(out, ZRK_NAME_SIZE, "%s", OutText(pos).c_str()); }
    static void Visit(std::string&, int pos, ZRK_ConfigObj** out)
    {
        *out = new ZRK_ConfigObj("NameOfTheSessionsChoosing");
        (*out)->AddField("Tag", OutText(pos).c_str(), 0);
    }

    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

// The file gate of the tests' servers, which have no logins: every transfer
// the transport's folder allows goes.
class OpenFileGate : public ZRK_NetFileGate
{
  public:
    int AllowFileTransfer(ZRK_NetFileTransfer*, uint32_t*) override { return 1; }
    void FileTransferred(const ZRK_NetFileTransfer&, uint64_t, uint32_t) override {}
};

// What a test server does for a new connection in place of a login: the
// connection is admitted (no login deadline, the large message limits) and
// may move files.
inline void AdmitWithoutLogin(ZRK_NetServerAgent* agent)
{
    static OpenFileGate gate;
    agent->SetAdmitted(1);
    agent->GetTransport()->SetFileGate(&gate);
}

class TestFactory : public ZRK_VandraVirtualFactory
{
  public:
    ~TestFactory() override
    {
        for (auto& s : m_sessions)
            delete s.second;
    }
    ZRK_VandraVirtual* CreateAgent(ZRK_NetServerAgent* agent) override
    {
        ++creates;
        if (failCreate) return nullptr;
        AdmitWithoutLogin(agent);
        TestSession* session = make ? make(agent) : new TestSession;
        if (onCreate) onCreate(*session);
        std::lock_guard<std::mutex> guard(m_lock);
        m_sessions[agent->GetId()] = session;
        return session;
    }
    ZRK_VandraVirtual* GetAgent(uint32_t id) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_sessions.find(id);
        return it == m_sessions.end() ? nullptr : it->second;
    }
    int DeleteAgent(uint32_t id) override
    {
        ++deletes;
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_sessions.find(id);
        if (it == m_sessions.end()) return 0;
        delete it->second;
        m_sessions.erase(it);
        return 1;
    }
    uint32_t GetServerLoginMode() override { return loginMode.load(); }

    // The one session of a test that connects one client.
    TestSession* Only()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sessions.size() == 1 ? m_sessions.begin()->second : nullptr;
    }
    size_t Live()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sessions.size();
    }

    std::atomic<bool> failCreate{false};
    std::atomic<int> creates{0};
    std::atomic<int> deletes{0};
    std::function<void(TestSession&)> onCreate; // set before clients connect
    // Makes the session of a new connection (a session of the test's own kind); set before clients connect.
    std::function<TestSession*(ZRK_NetServerAgent*)> make;
    std::atomic<uint32_t> loginMode{2};

  private:
    std::mutex m_lock;
    std::map<uint32_t, TestSession*> m_sessions;
};

} // namespace vdrtest
