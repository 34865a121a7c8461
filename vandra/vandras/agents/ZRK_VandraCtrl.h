#pragma once
// The root object of the server process: it owns the product and user
// configurations, the command-line options, the debug log and every service
// of the server, starts the services in a fixed order, serves restart and
// web-server requests every 100 ms until it is told to stop, then stops the
// services in the reverse order and saves the user configuration.
//
// Start order: report store, task manager (and the mail worker beside it),
// session factory, control server (TLS over TCP on the control port and the
// local socket), web server when enabled, network share connections, space
// monitor. Stop order: the reverse, then the final save.
//
// States: 10 idle, 11 running, 1 the run ended (stop event, Esc, StopServer),
// 0 the run failed (services did not start, or a restart could not start
// them again). In console mode Run is called on the main thread and the state
// stays 10.
//
// Start-up codes (Init): 104 malformed command line, 105 product
// configuration, 107 user configuration unreadable, 108 damaged user
// configuration that cannot be reset. The process shell adds 101 to 103 and
// 106 (ZRK_VandraProcess).
//
// Threads: the controller thread (or the main thread in console mode) alone
// starts and stops services. The request flags are atomics set by agent and
// web threads. The configurations, the command, job, monitor and user lists
// and the batch commands are shared by the agents, the web pages, the task
// manager and the space monitor: every thread that reads or changes them
// holds the configuration lock (GetConfigLock, recursive; ConfigHold) for as
// long as it uses them; it comes before the task manager's own lock (see
// ZRK_ClsTaskManager). The space monitor list is also held by its ready
// event, the one lock of the monitor thread: whoever touches the monitors
// takes the configuration lock first, then that event (ConfigHold with
// monitors 1). One lock, not snapshots: a reader never sees a half-changed
// list, and a writer changes the object everybody reads. The debug log
// locks itself.
#include "ZRK_ConfigObj.h"
#include "ZRK_Mutex.h"
#include "ZRK_ReportThrottle.h"
#include "ZRK_String.h"
#include "ZRK_ThreadObj.h"
#include "agents/ZRK_ClsMailer.h"
#include "agents/ZRK_ClsSpaceMonCtrl.h"
#include "agents/ZRK_ClsTaskManager.h"
#include "agents/ZRK_StatusShare.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "http/WPQ_LoginThrottle.h"
#include "jobs/ZRK_BatchCommandList.h"
#include "jobs/ZRK_DebugLog.h"
#include "net/ZRK_NetShareCtrl.h"
#include "reports/ZRK_ClsReportManager.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class ZRK_ClsWebSrv;
class ZRK_VandraFact;
class ZRK_VandraServer;

enum : uint32_t {
    ZRK_START_CONTROLLER_EXISTS = 101,
    ZRK_START_CONTROLLER_INVALID = 102,
    ZRK_START_THREAD_FAILED = 103,
    ZRK_START_BAD_COMMAND_LINE = 104,
    ZRK_START_PRODUCT_CONFIG = 105,
    ZRK_START_SERVICES_FAILED = 106,
    ZRK_START_USER_CONFIG = 107,
    ZRK_START_USER_CONFIG_RESET = 108,
};

enum : uint32_t {
    ZRK_VANDRA_SERVER_PRODUCT = 116,
    ZRK_VANDRA_DEBUG_LOG_SIZE = 500,
    ZRK_VANDRA_OPTION_SIZE = 1040, // one option's joined value, terminator included
};

class ZRK_VandraCtrl : public ZRK_ThreadObj
{
  public:
    // Holds the shared configuration for its life: the configuration lock,
    // and with monitors 1 also the space monitor list after it. May be nested
    // across calls (the lock is recursive; the monitors only once per
    // thread). A capability of the thread-safety analysis: what the lock
    // guards may be used while a ConfigHold lives.
    class ZRK_SCOPED_CAPABILITY ConfigHold
    {
      public:
        explicit ConfigHold(ZRK_VandraCtrl* controller, int monitors = 0) ZRK_ACQUIRE(controller->m_configLock);
        ~ConfigHold() ZRK_RELEASE();
        ConfigHold(const ConfigHold&) = delete;
        ConfigHold& operator=(const ConfigHold&) = delete;

      private:
        ZRK_VandraCtrl* m_controller;
        ZRK_Event* m_monitors = nullptr;
    };

    ZRK_VandraCtrl();
    // Stops the controller thread (and so every service) when it runs.
    ~ZRK_VandraCtrl() override;
    ZRK_VandraCtrl(const ZRK_VandraCtrl&) = delete;
    ZRK_VandraCtrl& operator=(const ZRK_VandraCtrl&) = delete;

    // Reads the options and loads both configurations. 0 with the start-up
    // code (104, 105, 107, 108) in code; nothing is started.
    int Init(int argc, char** argv, uint32_t* code);
    // Fills "Params": "-name word word" gives the field name with the words
    // joined by blanks. 0 for a word before the first option and for a value
    // longer than ZRK_VANDRA_OPTION_SIZE - 1 (refused, never cut).
    int ParseCommandLine(int argc, char** argv);

    // Starts the controller thread (state 10 only). 1 on success.
    int StartProcess();
    // Stops the controller thread, which stops the services and saves the
    // user configuration; the state becomes 10. 1.
    int StopProcess();
    uint32_t ThreadFunc() override;

    // Starts the services and serves requests until stopped (stop event,
    // Esc in console mode, StopServer). 1 when it ended normally.
    int Run();
    int StartServices();
    int StopServices();
    // The web server slot: started on the web port when enabled.
    int StartWebServer();
    int StopWebServer();
    // Saves the user configuration under the configuration lock and the
    // monitors (level 5 "Unable to save configuration." on failure); a caller
    // that holds both already (ConfigHold with monitors) says so with
    // monitorsHeld 1. 1 on success.
    int SaveUserConfig(int monitorsHeld = 0);
    // The task manager forgets the reply records of a disconnected client.
    int ReleaseTaskData(uint32_t callerId);
    // Formats into 272 bytes (a longer text is cut) and writes it to the
    // system's log, which is the journal when the server runs under systemd.
    int SystemLogMessage(uint32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Requests that the controller thread serves within 100 ms.
    void RequestRestart() { m_restartRequest.store(1); }
    void RequestWebStart() { m_webStartRequest.store(1); }
    void RequestWebStop() { m_webStopRequest.store(1); }

    uint32_t GetProcessState() const { return m_state.load(); }
    int IsConsole() const { return m_console; }
    const char* GetHostName() const { return m_hostName; }
    // The port option name ("control_port", "web_access_port") of the
    // command line, else fallback.
    uint16_t ReadPortOption(const char* name, uint16_t fallback);
    // The port the control server listens on; 0 while it does not run.
    uint16_t GetControlPort() const { return m_controlPort.load(); }
    // The port the web server listens on; 0 while it does not run.
    uint16_t GetWebPort() const { return m_webPort.load(); }
    // Seconds a client may take to log in on the control port or to send a
    // request's head to the web server (-login_timeout, 10 by default).
    uint32_t GetLoginTimeoutSeconds();
    // The local socket's path (empty while the control server does not run).
    const char* GetLocalSocket() const { return m_localSocket; }

    // The shared configurations and batch commands: only under the
    // configuration lock (ConfigHold), and so is whatever a caller keeps of
    // them (members that keep one say so: ZRK_PT_GUARDED_BY(GetConfigLock())).
    WPQ_Config* GetConfig() ZRK_REQUIRES(m_configLock) { return &m_config; }
    ZRK_ClsConfigUser* GetUserConfig() ZRK_REQUIRES(m_configLock) { return &m_userConfig; }
    ZRK_ConfigObj* GetOptions() { return &m_options; }
    ZRK_DebugLog* GetDebugLog() { return &m_debugLog; }
    ZRK_ClsTaskManager* GetTaskManager() { return &m_taskManager; }
    ZRK_ClsReportManager* GetReportManager() { return &m_reportManager; }
    ZRK_BatchCommandList* GetBatchCommands() ZRK_REQUIRES(m_configLock) { return &m_batchCommands; }
    ZRK_ClsSpaceMonCtrl* GetSpaceMonCtrl() { return &m_spaceMonCtrl; }
    ZRK_ClsMailer* GetMailer() { return &m_mailer; }
    // The status that the agents' polls share (built by one of them at a time).
    ZRK_StatusShare* GetStatusShare() { return &m_statusShare; }
    // The share connections of the share list (statuses for GetNetShareList).
    ZRK_NetShareCtrl* GetNetShareCtrl() { return &m_netShareCtrl; }
    ZRK_VandraFact* GetFactory() const { return m_factory; }
    ZRK_VandraServer* GetControlServer() const { return m_controlServer; }
    ZRK_Mutex& GetConfigLock() ZRK_RETURN_CAPABILITY(m_configLock) { return m_configLock; }
    // Failed logins of the control protocol, per client address: after a few,
    // each further try waits (growing, up to five minutes); a success clears
    // the address. Another address is never held back.
    WPQ_LoginThrottle* GetLoginThrottle() { return &m_loginThrottle; }
    // Reports a refused login (level 4: "<channel> login: <what> from
    // <address>: <why>") at most once a minute per channel, what and
    // address, with the count of those since; the count of a burst that
    // stopped follows within a second (ReportDue, the run's loop). channel
    // names the door ("control", "web"); why may name the user. Never give
    // it a password.
    void ReportRefusedLogin(const char* channel, const char* what, const char* address, const char* why);
    // Tells the counts of refused logins whose minute has ended.
    void ReportDue();

  private:
    int LoadUserConfig(uint32_t* code);
    // Binds the control port and the local socket; connections are served
    // from OpenControlServer on.
    int StartControlServer(uint16_t port);
    int OpenControlServer();
    // A numeric option (its range checked by Init), else fallback.
    uint32_t ReadNumberOption(const char* name, uint32_t fallback);
    int ServeRequests();
    int EscPressed();
    void ReportFailure(const char* text, uint32_t value);

    WPQ_Config m_config{ZRK_VANDRA_SERVER_PRODUCT};
    ZRK_ConfigObj m_options{"Params"};
    ZRK_ClsConfigUser m_userConfig{&m_config, &m_options};
    int m_console = 0;
    std::atomic<int> m_restartRequest{0};
    std::atomic<int> m_webStartRequest{0};
    std::atomic<int> m_webStopRequest{0};
    std::atomic<uint32_t> m_state{ZRK_THREAD_IDLE};
    char m_hostName[ZRK_NAME_SIZE] = "";
    // The lock order of the server: the configuration lock before the task
    // manager's lock and the report store's, never after.
    ZRK_Mutex m_configLock ZRK_ACQUIRED_BEFORE(m_taskManager.m_lock, m_reportManager.m_lock);
    WPQ_LoginThrottle m_loginThrottle;
    ZRK_ReportThrottle m_refusedLogins;
    ZRK_DebugLog m_debugLog{ZRK_VANDRA_DEBUG_LOG_SIZE};
    ZRK_ClsTaskManager m_taskManager{&m_config, &m_userConfig, &m_options, this};
    ZRK_ClsReportManager m_reportManager{&m_config, &m_userConfig, &m_options};
    ZRK_BatchCommandList m_batchCommands;
    ZRK_NetShareCtrl m_netShareCtrl;
    ZRK_ClsSpaceMonCtrl m_spaceMonCtrl{&m_config, &m_userConfig, &m_options, this};
    ZRK_ClsMailer m_mailer{this};
    ZRK_StatusShare m_statusShare;
    ZRK_VandraFact* m_factory = nullptr;
    ZRK_VandraServer* m_controlServer = nullptr;
    ZRK_ClsWebSrv* m_webServer = nullptr;
    std::atomic<uint16_t> m_controlPort{0};
    std::atomic<uint16_t> m_webPort{0};
    char m_localSocket[ZRK_PATH_SIZE] = "";
};
