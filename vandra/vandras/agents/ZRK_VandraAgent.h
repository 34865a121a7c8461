#pragma once
// The server's session object for one control connection: the request server
// calls, for each request of the connection, the operation of the same name,
// and the agent carries it out against the controller's configurations,
// command list, task manager, report store, batch commands, monitors and
// users.
//
// Guards: every request first passes its guard (ZRK_VandraGuards: login and
// permission bit; docs/GUARDS.md). Default deny: a login name that is no
// server user holds no permission bit; only the server's own account (login
// mode 2) holds every bit.
//
// Login: ZRK_VandraLoginCheck decides it in the server's login mode. A login
// that fails ends the session's earlier login, so a failed repeated login
// never leaves the connection logged in under another user. Failed logins
// are slowed per client address and user name (the controller's throttle).
// The connection is admitted (no login deadline, larger message limits when
// the user's rights allow a request that carries an object) only while a
// login holds, and only when the server has a slot for the login's account
// (ZRK_NetServerAgent::Admit): a login refused one fails with the reason.
// Requests before a login are refused with the reason for the client and
// reported once a minute per address.
//
// File transfers: the agent is its connection's file gate. Nothing moves
// before a login; a download needs the right to view reports and names the
// file of a stored report; an upload needs the right to add reports, goes
// only to an upload name this session was given (GetNextReportFileName),
// never replaces a file, must fit the upload quota and its account's share
// of it, and keeps the transport's pace (ZRK_NetTransport::SetUploadPace).
// An upload belongs to the account that made it: only that account imports
// it. Every transfer is reported with user, address, file and size.
//
// Requests by family: this file's .cpp holds the life, login and guards;
// ZRK_VandraAgentServer.cpp status, configuration and control;
// ZRK_VandraAgentCommands.cpp commands and tasks; ZRK_VandraAgentReports.cpp
// reports and report views; ZRK_VandraAgentNetwork.cpp network drives and
// shares; ZRK_VandraAgentLists.cpp periodic jobs, batch commands, space
// monitors and users.
//
// Secrets: passwords never leave the server. User, share, SMTP and ODBC
// objects in replies carry "...Set" markers instead; an update that brings
// no password keeps the stored one.
//
// Ownership: every pointer is borrowed; the factory owns the agent.
// Threads: the connection's thread, one request at a time. The shared
// configuration is read and changed under the controller's configuration
// lock (ZRK_VandraCtrl::ConfigHold); long work (PAM, SMTP, waits for the
// task manager, report analysis) runs outside it.
#include "ZRK_NetFileGate.h"
#include "ZRK_String.h"
#include "agents/ZRK_VandraCtrl.h"
#include "protocol/ZRK_VandraVirtual.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_DebugLog;
class ZRK_Event;
class ZRK_BatchCommand;
class ZRK_NetServerAgent;
class ZRK_PeriodicJob;
class ZRK_SqlManager;
class ZRK_VandraCtrl;
class ZRK_VandraServer;

// Bytes that the uploads not yet imported may take in the reports folder
// together, and those of one account (a quarter).
constexpr uint64_t ZRK_VANDRA_UPLOAD_QUOTA = 4ull << 30;
constexpr uint64_t ZRK_VANDRA_UPLOAD_ACCOUNT_QUOTA = ZRK_VANDRA_UPLOAD_QUOTA / 4;
// What one GetDirectory may list: levels of sub-directories, entries read
// and bytes of names (ZRK_Directory::SetLimits).
constexpr uint32_t ZRK_VANDRA_DIRECTORY_DEPTH = 4;
constexpr uint32_t ZRK_VANDRA_DIRECTORY_ENTRIES = 100000;
constexpr uint64_t ZRK_VANDRA_DIRECTORY_BYTES = 16ull << 20;

class ZRK_VandraAgent : public ZRK_VandraVirtual, public ZRK_NetFileGate
{
  public:
    ZRK_VandraAgent(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_DebugLog* debugLog, ZRK_Event* stopEvent,
                    ZRK_VandraServer* server, ZRK_NetServerAgent* connection, ZRK_VandraCtrl* controller);
    // Reports "%s@%s - Disconnected" when the session logged in (it told
    // "Connected"); the end of a session whose login failed or was refused
    // is counted once a minute per address with the refused logins.
    ~ZRK_VandraAgent() override;
    ZRK_VandraAgent(const ZRK_VandraAgent&) = delete;
    ZRK_VandraAgent& operator=(const ZRK_VandraAgent&) = delete;

    int IsServerSide() override { return 1; }
    // GetStatusEx: the reply imaged once by the status build that answers
    // it, for every connection it answers. GetCommandList: the reply imaged
    // straight from the commands, fresh for each request.
    int GetSharedReply(const char* request, uint16_t imageVersion,
                       std::shared_ptr<const std::vector<uint8_t>>* image) override;

    // The connection's file gate (see the class comment).
    int AllowFileTransfer(ZRK_NetFileTransfer* transfer, uint32_t* code) override;
    void FileTransferred(const ZRK_NetFileTransfer& transfer, uint64_t bytes, uint32_t err) override;

    uint32_t GetSessionId() const { return m_sessionId; }
    void SetSessionId(uint32_t id) { m_sessionId = id; }
    uint32_t GetClientUserId() const { return m_clientUserId; }
    uint32_t GetPermissions() const { return m_permissions; }
    int IsLoggedIn();
    // Reports an information message (level 3, cut at 4095 bytes). 1.
    int AddMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Every request of the table (ZRK_VandraRequests.h); each body first
    // passes Guard(__func__).
    ZRK_VANDRA_REQUESTS(ZRK_VANDRA_OVERRIDE)

    // Fills container with one child per classification command (their
    // status for the status poll) and, when commandsStatusId is given, the
    // command list's change counter read with the same rows. The locks are
    // held only while the rows are copied. 0 (reported) when a child cannot
    // be added; the container stays the caller's.
    int BuildCommandStatusList(ZRK_ConfigObj* container, uint32_t* commandsStatusId = nullptr);

  private:
    // The status of the server, its commands and its monitors, as the polls
    // answer it (through the controller's ZRK_StatusShare).
    int BuildStatus(ZRK_StatusShare::Snapshot* snapshot);
    // The GetStatusEx reply's image of a built snapshot; made without any lock.
    static int ImageStatusReply(ZRK_StatusShare::Snapshot* snapshot);
    std::shared_ptr<const ZRK_StatusShare::Snapshot> SharedStatus();
    // The replies GetSharedReply serves, as it hands them out.
    int ShareStatusReply(uint16_t imageVersion, std::shared_ptr<const std::vector<uint8_t>>* image);
    int ImageCommandListReply(uint16_t imageVersion, std::shared_ptr<const std::vector<uint8_t>>* image);
    // What a request needs of a command, copied under the configuration lock.
    struct CommandInfo {
        uint32_t id = 0xFFFFFFFF;
        uint32_t lastTaskId = 0xFFFFFFFF;
        uint32_t lastReportId = 0xFFFFFFFF;
        uint32_t totalFiles = 0;
        uint64_t totalSpace = 0;
        uint32_t inputDirs = 0;
        uint32_t processMode = 0;
        char name[ZRK_NAME_SIZE] = "";
        char lastStartDate[ZRK_DATE_SIZE] = "";
        char lastStartTime[ZRK_DATE_SIZE] = "";
    };
    // What a request needs of a command's live task (none when the command's
    // last task id is 0xFFFFFFFF or the task list no longer holds it).
    struct TaskInfo {
        int live = 0;
        uint32_t taskId = 0xFFFFFFFF;
        uint32_t status = 10;
        std::string failure; // why a run ended failed after its walk (ZRK_ClsTask::GetFailure)
    };

    // The guard of the request called request (ZRK_VandraGuards): its login
    // and permission checks, each reported at level 5 when refused. 1: go on.
    int Guard(const char* request);
    // 1 when the session's user holds bit now (see the class comment); else
    // the denial is reported at level 5, the client is told the right it
    // lacks ("access denied: this account may not ...") and the result is 0.
    int CheckPermission(uint32_t bit);
    // The same without a report; found (may be null) says whether the
    // session's user is still listed.
    int HasPermission(uint32_t bit, int* found = nullptr);
    // What setting or starting a command of the process mode needs beyond
    // the request's own bit (ZRK_VandraGuards::CommandPermission); the
    // denial is reported with the command's name. 1: go on.
    int CheckCommandAction(const char* request, const char* name, uint32_t processMode);
    // The same for every command a periodic job starts (under the
    // configuration lock).
    int CheckJobCommands(const char* request, ZRK_PeriodicJob* job);
    // The same for the commands a batch command runs over its shares.
    int CheckBatchCommands(const char* request, ZRK_BatchCommand* batch);
    // The key of the login throttle: the client's address without its port.
    const char* ClientAddress() const;
    // Ends the session's login: the connection is pending again (see the
    // class comment).
    void LogOut();
    // An upload name this session was given, taken out of its list: 1 when
    // path is one.
    int TakeUploadName(const char* path);

    // The command called name (the first match); 0 without a report.
    int FindCommand(const char* name, CommandInfo* info);
    // FindCommand that reports a name no command has ("Invalid command name -
    // <name>").
    int KnownCommand(const char* name, CommandInfo* info);
    // The task of taskId in the task manager's list (TaskInfo::live 0: none).
    TaskInfo FindTask(uint32_t taskId);
    // Saves the user configuration (the controller's guarded save). 1 on success.
    int SaveUserConfig();
    // The end of a request that changed the configuration: saved before the
    // answer, so an OK survives a crash; a save that fails makes the answer
    // ERR (reported with the request's name; the change stays in memory
    // until the server stops). monitorsHeld: the caller holds the monitors.
    int Commit(const char* request, int monitorsHeld = 0);
    // A new reply object, or null when it cannot be made.
    static ZRK_ConfigObj* NewReplyObject(const char* name);

    // Shared bodies of the command and task requests (request: the name in
    // the messages).
    int CommandStatus(const char* request, const char* name, uint32_t* status, uint32_t* lastTaskId,
                      uint32_t* lastReportId, uint32_t* totalFiles, uint32_t* errorCount, uint32_t* perfMode,
                      ZRK_ConfigObj* statusList);
    int MoveCommand(const char* name, int up);
    // Pause (2), resume (3) or stop (0) the live task of a command, or the
    // task of an id; a task in a status the operation does not act on
    // succeeds with nothing done.
    int CommandTaskOperation(const char* request, const char* name, uint32_t code);
    int TaskIdOperation(const char* request, uint32_t taskId, uint32_t code);
    // One exchange with the task manager under the session's id, waiting
    // the short time; failure (with the task id) is reported when it fails.
    int TaskOperation(uint32_t taskId, uint32_t code, const char* failure);
    // A connection to the report database of the user configuration's ODBC
    // settings; null (reported) when none is configured or it cannot be made.
    std::unique_ptr<ZRK_SqlManager> ConnectReportDatabase();
    // The id of the batch command called commandName; 0 when there is none.
    int FindBatchCommand(const char* commandName, uint32_t* id);

    uint32_t m_sessionId = 0xFFFFFFFF;
    uint32_t m_clientUserId = 0xFFFFFFFF;
    // The permissions the login granted; the only ones of a session whose
    // user id is 0xFFFFFFFF (see CheckPermission).
    uint32_t m_permissions = 0;
    // The controller's configurations: used only under its configuration lock.
    WPQ_Config* m_config ZRK_PT_GUARDED_BY(m_controller->GetConfigLock());
    ZRK_ClsConfigUser* m_userConfig ZRK_PT_GUARDED_BY(m_controller->GetConfigLock());
    ZRK_DebugLog* m_debugLog;
    ZRK_Event* m_stopEvent;
    ZRK_VandraServer* m_server;
    ZRK_NetServerAgent* m_connection;
    ZRK_VandraCtrl* m_controller;
    int m_loggedIn = 0;
    int m_connectedTold = 0; // "Connected" was reported: its end is too
    std::string m_address;   // the client's (ZRK_NetServerAgent::GetAddress)
    char m_hostName[ZRK_NAME_SIZE] = "";
    char m_userName[ZRK_NAME_SIZE] = "";
    // The upload names given to this session and not yet uploaded to, the
    // newest last (the oldest go beyond a few).
    std::deque<std::string> m_uploadNames;
    // The upload of this session under way (its reservation ends with it).
    std::string m_uploading;
};
