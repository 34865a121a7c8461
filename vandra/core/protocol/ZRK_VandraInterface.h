#pragma once
// The client programs' object for one server connection: the client proxy
// (ZRK_VandraClient) plus the login and the typed methods, which exchange
// whole data objects with the server without the caller handling the
// configuration objects that the requests carry.
//
// Use: Connect (or ConnectLocal), Login, GetServerInfo, then any request.
//
// Contracts of the typed methods:
// - int 1 on success, 0 on failure; every failure is reported at level 5
//   (the texts name the method), except where a method says it reports none.
// - The caller's data objects stay the caller's: a method fills or reads
//   them and never frees them. After a failed conversion the caller's object
//   may be partly filled (the conversions are those of the data classes).
// - Everything a method creates or receives is freed on every path; an object
//   lent to a request is unlinked from it whatever the outcome (the proxy's
//   rule), so the caller may free its object at once.
// - Nothing is kept between calls: the facade holds no login state; the
//   caller keeps the status, user id and permissions that Login returns.
//
// Threads: as the proxy: no lock, one call at a time per object.
#include "ZRK_List.h"
#include "protocol/ZRK_VandraClient.h"

#include <cstddef>
#include <cstdint>

class WPQ_Config;
class ZRK_BatchCommand;
class ZRK_BatchTaskList;
class ZRK_ClsCommand;
class ZRK_ClsCommandList;
class ZRK_ClsConfigUser;
class ZRK_ClsReport;
class ZRK_ClsReportIndex;
class ZRK_ClsReportInfo;
class ZRK_ClsReportView;
class ZRK_DebugLog;
class ZRK_Directory;
class ZRK_DiskVolumeList;
class ZRK_NetShareList;
class ZRK_PeriodicJob;
class ZRK_PeriodicJobs;
class ZRK_ProcessLog;
class ZRK_SearchRuleSet;
class ZRK_SpaceMon;
class ZRK_SpaceMonList;
class ZRK_WpqUserList;

// GetDirectory's status code when the listing arrived but could not be read.
constexpr uint32_t ZRK_VANDRA_DIRECTORY_UNREADABLE = 100144;

class ZRK_VandraInterface : public ZRK_VandraClient
{
  public:
    ZRK_VandraInterface();
    ~ZRK_VandraInterface() override = default;
    void Destroy() override { delete this; }

    // The proxy's requests stay reachable beside the typed methods of the same name.
    using ZRK_VandraClient::GetBatchCommandTasks;
    using ZRK_VandraClient::GetCommandInfoList;
    using ZRK_VandraClient::GetCommandList;
    using ZRK_VandraClient::GetDebugLog;
    using ZRK_VandraClient::GetDirectory;
    using ZRK_VandraClient::GetDiskVolumeList;
    using ZRK_VandraClient::GetNetShareList;
    using ZRK_VandraClient::GetProductConfig;
    using ZRK_VandraClient::GetReportInfoObj;
    using ZRK_VandraClient::GetUserConfig;
    using ZRK_VandraClient::SetNetShareList;
    using ZRK_VandraClient::SetProductConfig;
    using ZRK_VandraClient::SetUserConfig;
    using ZRK_VandraClient::StartBatchCommand;

    // Logs the connection in, in the login mode that the server announced:
    // mode 0 checks the operating-system account here first (ZRK_LogonUser)
    // and sends no password (the server takes the account of the local peer,
    // so it works over ConnectLocal only); mode 1 sends the password sealed;
    // mode 2 sends a signature over it. The login data and results are sealed
    // under the two key texts of the connection (ZRK_VandraLogin).
    // 1 when the server's results were read: *loginStatus 1 is an accepted
    // login, 0 a refused one. 0 when nothing came back (the outputs are then
    // untouched): the account failed the local check (mode 0), an unknown
    // mode, a user name or password too long to send or sign (refused before
    // anything is sent), no answer, or results that cannot be opened or lack
    // a field.
    int Login(const char* user, const char* password, uint32_t* loginStatus, uint32_t* clientUserId,
              uint32_t* permissions);
    // Logs in as the account this process runs as, without a password, over a
    // connection made with ConnectLocal: the login data asks the server to
    // take the kernel's word on who the peer is, whatever its login mode.
    // Results as Login; 0 (reported) also when the connection is not local
    // or when the process's account has no name.
    int LoginAsProcessAccount(uint32_t* loginStatus, uint32_t* clientUserId, uint32_t* permissions);
    // The login name of the account this process runs as (effective user).
    // 1 when it has one that fits.
    static int GetProcessAccountName(char* buffer, size_t size);

    // Receiving methods: the request, then the received object converted into
    // the caller's object.
    int GetProductConfig(WPQ_Config* config);
    int GetUserConfig(WPQ_Config* productConfig, ZRK_ClsConfigUser* userConfig);
    int GetCustomRules(ZRK_SearchRuleSet* rules);
    // Reports nothing when only the conversion fails.
    int GetDiskVolumeList(ZRK_DiskVolumeList* volumes);
    // Reports nothing. 0 with *statusCode set when the request failed (0 when
    // no status came back), when the server could not read the folder (its
    // error code), or when the listing could not be read
    // (ZRK_VANDRA_DIRECTORY_UNREADABLE); *statusCode is written only on 0.
    int GetDirectory(const char* path, const char* filter, uint32_t flags, uint32_t level, uint32_t updateAttributes,
                     uint32_t* statusCode, ZRK_Directory* directory);
    // Reports nothing when only the conversion fails.
    int GetDebugLog(uint32_t lastMessageId, uint32_t count, uint32_t* logSessionId, ZRK_DebugLog* log);
    // Reports nothing when only the conversion fails.
    int GetCommand(const char* name, ZRK_ClsCommand* command);
    // The caller's object takes over the fields of the results object.
    int GetCommandResults(const char* name, ZRK_ConfigObj* results);
    int GetReportIndex(uint32_t reportsMode, ZRK_ClsReportIndex* index);
    int GetReportInfoObj(uint32_t reportId, ZRK_ClsReportInfo* info);
    int GetReport(uint32_t reportsMode, uint32_t reportId, ZRK_ClsReport* report);
    int GetReportView(uint32_t viewId, ZRK_ClsReportView* view);
    int GetCommandErrors(const char* name, ZRK_ProcessLog* log);
    // Empties the caller's list first, so it is empty after a failed request.
    int GetPeriodicJobs(ZRK_PeriodicJobs* jobs);
    int GetPeriodicJob(uint32_t jobId, ZRK_PeriodicJob* job);
    int GetNetShareList(ZRK_NetShareList* shares);
    int GetBatchCommand(const char* name, ZRK_BatchCommand* command);
    int StartBatchCommand(const char* name, ZRK_BatchTaskList* tasks);
    int GetBatchCommandTasks(const char* name, ZRK_BatchTaskList* tasks);
    int GetSpaceMonitorList(ZRK_SpaceMonList* monitors);
    int GetSpaceMonitor(uint32_t monitorId, ZRK_SpaceMon* monitor);
    int GetUserList(ZRK_WpqUserList* users);

    // Sending methods: the caller's object serialised into an object built
    // for the call, then the request.
    int SetProductConfig(WPQ_Config* config);
    // Sends the parts of flags (WPQ_CFG_PART_*) with only the passwords that
    // hold a value (WPQ_SECRETS_GIVEN): the server keeps its own for the rest.
    int SetUserConfig(ZRK_ClsConfigUser* userConfig, uint32_t flags);
    int SetCustomRules(ZRK_SearchRuleSet* rules);
    int SetCommand(const char* name, ZRK_ClsCommand* command);
    int AddReport(uint32_t reportsMode, ZRK_ClsReport* report, uint32_t* status, uint32_t* reportId);
    int AddPeriodicJob(const char* name, ZRK_PeriodicJob* job);
    int SetPeriodicJob(uint32_t jobId, ZRK_PeriodicJob* job);
    int SetNetShareList(ZRK_NetShareList* shares);
    int AddBatchCommand(const char* name, ZRK_BatchCommand* command);
    int SetBatchCommand(const char* name, ZRK_BatchCommand* command);
    int AddSpaceMonitor(ZRK_SpaceMon* monitor);
    int SetSpaceMonitor(uint32_t monitorId, ZRK_SpaceMon* monitor);

    // Brings one stored report of the server into the caller's report: the
    // server file's name, a download over this connection to
    // "<pid>_<reportId>.qzc" in the private temporary folder
    // (ZRK_GetTempDir), a load, and the temporary file deleted again on every
    // path. Two downloads of one report at once in one process would share
    // that file: the report loader makes one at a time.
    int GetLocalReport(uint32_t reportId, ZRK_ClsReport* report);
    // The last report of a named command (GetCommandStatusEx, then GetLocalReport).
    int GetCommandReport(const char* name, ZRK_ClsReport* report);
    // Empties the caller's list, then adds one item per command of the
    // server, in the server's order: named by the command's name, valued by
    // its id, with no item id. A record without a readable id or name is
    // left out.
    int GetCommandInfoList(ZRK_List<uint32_t>* list);
    // The server's commands into list (replaced whole; left as it was on 0).
    // The reply is read in place: a list of a thousand commands is 2.4 MB,
    // and no configuration objects are made for it on the way.
    int GetCommandList(ZRK_ClsCommandList* list);

  private:
    // Seals the login data, sends LoginEx2 and opens the results (Login's
    // outputs and result).
    int ExchangeLogin(ZRK_ConfigObj* login, uint32_t* loginStatus, uint32_t* clientUserId, uint32_t* permissions);
};
