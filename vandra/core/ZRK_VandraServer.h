#pragma once
// The request server of the control protocol: it registers one handler per
// request under the request's name and, for each request that a connection
// receives, runs the handler of its name. A handler reads the request's
// fields, asks the session factory for the connection's session object,
// calls the operation of the same name on it and writes its outputs into the
// reply, which it names "OK". A refused request (a missing field, no session,
// the session's 0) and an unknown name are answered "ERR".
//
// Ownership: the server program owns the server and the factory and deletes
// the server first; the server never frees the factory. Objects that a
// session hands out belong to the reply once linked (or are freed by the
// handler when the reply cannot take them).
//
// Threads: handlers run on connection threads, several at once, one request
// per connection at a time; the handler table is only read after construction.
#include "ZRK_NetServer.h"
#include "ZRK_VandraVirtual.h"
#include "ZRK_VandraVirtualFactory.h"
#include "ZRK_Version.h"

#include <cstdint>

#define ZRK_VANDRA_VERSION ZRK_PRODUCT_VERSION

class ZRK_VandraServer : public ZRK_NetServer<ZRK_VandraServer>
{
  public:
    // Listens on port (options: bind address, certificate, file folder, see
    // ZRK_NetServerOptions), registers the 112 requests and only then accepts
    // connections (with options->openLater, once its owner calls
    // OpenConnections). Valid flag 1 on success; err receives the listener's
    // error.
    ZRK_VandraServer(ZRK_VandraVirtualFactory* factory, uint16_t port, uint32_t* err,
                     const ZRK_NetServerOptions* options = nullptr);
    // Stops every connection (their disconnect events reach the factory
    // while it still exists), then frees the handler table.
    ~ZRK_VandraServer() override;
    ZRK_VandraServer(const ZRK_VandraServer&) = delete;
    ZRK_VandraServer& operator=(const ZRK_VandraServer&) = delete;

    void Destroy() override { delete this; }

    uint32_t GetLoginMode();
    // The factory's CreateAgent; 0 (the connection is closed) when it made no session.
    int ConnectEvent(ZRK_NetServerAgent* agent) override;
    // The factory's DeleteAgent; always 1.
    int DisconnectEvent(ZRK_NetServerAgent* agent) override;

    ZRK_VandraVirtualFactory* GetFactory() const { return m_factory; }

    // Server status, configuration and control.
    int GetDebugLog(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int ClearDebugLog(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int LoginEx2(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetStatus(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetStatusObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetStatusEx(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetServerInfo(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetServerInfoEx(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetServerCounters(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetServiceInfo(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int ResetTasksStatistics(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetProductConfig(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int SetProductConfig(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetUserConfig(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int SetUserConfig(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetCustomRulesObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int SetCustomRulesObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int SetupSmtpServer(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetSmtpServerSetup(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int TestSmtpServer(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int StopServer(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int RestartServer(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int Suspend(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int StartWebServer(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int StopWebServer(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetDiskVolumeList(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetDirectory(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);

    // Commands and tasks.
    int GetCommandCount(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetCommandInfo(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetCommandStatus(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetCommandStatusEx(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetCommandStatusFull(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetCommandDebugStatus(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int IsCommandExists(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int CopyCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int RenameCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetCommandList(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetCommandInfoList(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetCommandStatusList(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int AddCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int DeleteCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int MoveCommandUp(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int MoveCommandDown(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetCommandObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int SetCommandObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int StartCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int PauseCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int ResumeCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int StopCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int SetCommandPerfMode(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetTaskStatusLabels(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int PauseTask(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int ResumeTask(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int StopTask(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int StopAllTasks(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetCommandResultsObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetCommandErrorsObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetCommandReportObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);

    // Reports and report views.
    int GetReportIndexObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetReportInfoObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetReportObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetReportFileName(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetNextReportFileName(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int IsReportExists(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetReportInfo(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int AddReportObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int ImportReport(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int DeleteReport(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int AddReportView(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int AnalyzeReports(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetReportViewObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int DeleteReportView(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);

    // Network drives, shares and periodic jobs.
    int ConnectNetworkDrive(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int DisconnectNetworkDrive(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetAvailableDiskLetters(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetNetShareList(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int SetNetShareList(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int IsPeriodicJobExists(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetPeriodicJobsObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int AddPeriodicJobObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetPeriodicJobObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int SetPeriodicJobObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int DeletePeriodicJob(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int DeleteAllPeriodicJobs(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);

    // Batch commands, space monitors and users.
    int GetBatchCommandsIndex(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int IsBatchCommandExists(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int AddBatchCommandObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetBatchCommandObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int SetBatchCommandObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int StartBatchCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int StopBatchCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetBatchCommandTasks(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetBatchCommandStatus(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int DeleteBatchCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int DeleteAllBatchCommands(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetSpaceMonitorListObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int AddSpaceMonitorObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int SetSpaceMonitorObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetSpaceMonitorObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int MoveSpaceMonitorUp(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int MoveSpaceMonitorDown(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int DeleteSpaceMonitor(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int DeleteAllSpaceMonitors(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetUserListObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int IsUserExists(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int AddUser(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int GetUserObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int SetUserObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int MoveUserUp(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int MoveUserDown(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int DeleteUser(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    int DeleteAllUsers(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);

  private:
    // One handler's work; the arguments after the operation describe its
    // fields in order (ZRK_VandraServer.cpp).
    template <class Op, class... Fields>
    int Serve(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply, Op op, Fields&&... fields);

    ZRK_VandraVirtualFactory* m_factory = nullptr;
};
