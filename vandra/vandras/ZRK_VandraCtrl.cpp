#include "agents/ZRK_VandraCtrl.h"

#include "ZRK_Console.h"
#include "ZRK_Error.h"
#include "ZRK_Home.h"
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "agents/ZRK_ServiceNotify.h"
#include "agents/ZRK_VandraAccount.h"
#include "agents/ZRK_VandraAdminAccount.h"
#include "agents/ZRK_VandraConfigReset.h"
#include "agents/ZRK_VandraFact.h"
#include "agents/ZRK_VandrasOptions.h"
#include "net/WPQ_SmbLogins.h"
#include "protocol/ZRK_VandraServer.h"
#include "volumes/ZRK_NetShareList.h"
#include "web/ZRK_ClsWebSrv.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <string>
#include <utility>
#include <vector>

#define REPORT ZRK_GetReportFunction("ZRK_VandraCtrl", __LINE__)

namespace
{

enum : uint32_t { kSystemLogSize = 272, kEscKey = 27, kLoginTimeoutSeconds = 10 };
// The clients' requests run below the runs: fifty clients asking for the
// status in a loop otherwise took a third more time from a classification
// than it needed alone; at nice 10 a request still gets its slice at once on
// a core the runs leave, and about a tenth of one they all want.
constexpr int kConnectionNiceness = 10;

} // namespace

ZRK_VandraCtrl::ZRK_VandraCtrl()
{
    m_valid = m_taskManager.IsValidObject() && m_reportManager.IsValidObject() && m_spaceMonCtrl.IsValidObject() &&
                      m_mailer.IsValidObject() && m_debugLog.IsValidObject()
                  ? 1
                  : 0;
}

ZRK_VandraCtrl::~ZRK_VandraCtrl()
{
    StopProcess();
    // A run that ended by itself (StopServer) left its thread to be collected.
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock("ZRK_VandraCtrl");
    StopServices();
}

// ---- start-up ----------------------------------------------------------------

int ZRK_VandraCtrl::ParseCommandLine(int argc, char** argv)
{
    std::string why;
    if (ZRK_VandrasOptions::Parse(argc, argv, &m_options, &why)) return 1;
    REPORT(ZRK_LEVEL_ERROR, "Invalid command line: %s", why.c_str());
    return 0;
}

int ZRK_VandraCtrl::Init(int argc, char** argv, uint32_t* code)
{
    uint32_t unused = 0;
    uint32_t& result = code ? *code : unused;
    ZRK_GetHostName(m_hostName, sizeof m_hostName);
    std::string why;
    if (!ParseCommandLine(argc, argv)) {
        ZRK_VandrasOptions::PrintUsage(stderr);
        result = ZRK_START_BAD_COMMAND_LINE;
        return 0;
    }
    if (!ZRK_VandrasOptions::Check(&m_options, &why)) {
        REPORT(ZRK_LEVEL_ERROR, "Invalid command line: %s", why.c_str());
        ZRK_VandrasOptions::PrintUsage(stderr);
        result = ZRK_START_BAD_COMMAND_LINE;
        return 0;
    }
    m_console = m_options.IsFieldExists("console") ? 1 : 0;
    char name[ZRK_NAME_SIZE] = "vandrag";
    char given[ZRK_VANDRA_OPTION_SIZE];
    if (m_options.GetField("conf_name", given, sizeof given) && !ZRK_StrCpyWhole(name, given, sizeof name)) name[0] = 0;
    if (!name[0] || !m_config.Init(name) || !m_config.LoadConfig()) {
        REPORT(ZRK_LEVEL_ERROR, "Unable to load product configuration.");
        result = ZRK_START_PRODUCT_CONFIG;
        return 0;
    }
    return LoadUserConfig(code);
}

int ZRK_VandraCtrl::LoadUserConfig(uint32_t* code)
{
    uint32_t unused = 0;
    uint32_t& result = code ? *code : unused;
    ZRK_MutexLock config(m_configLock);
    if (!m_userConfig.Init(&m_config, "")) {
        REPORT(ZRK_LEVEL_ERROR, "Unable to load user configuration file.");
        result = ZRK_START_USER_CONFIG;
        return 0;
    }
    uint32_t err = 0;
    if (m_userConfig.LoadConfig(&m_config, &err)) {
        ZRK_VandraAdminAccount::Ensure(&m_userConfig);
        return 1;
    }
    if (!ZRK_IsDamageError(err)) {
        // Unreadable (permission, I/O) is not damaged: nothing is reset, the
        // start fails with the reason.
        REPORT(ZRK_LEVEL_ERROR, "Unable to load user configuration file. %s", ZRK_GetErrorDescr(err));
        result = ZRK_START_USER_CONFIG;
        return 0;
    }
    // Two messages: a console and the journal show a line break inside a
    // message as "\x0A", like any control byte of a text from outside.
    REPORT(ZRK_LEVEL_WARNING, "User configuration file is corrupted.");
    REPORT(ZRK_LEVEL_WARNING, "Reseting the current user profile to the default configuration.");
    if (ZRK_VandraConfigReset::Run(&m_config, &m_userConfig)) return 1;
    result = ZRK_START_USER_CONFIG_RESET;
    return 0;
}

// ---- the controller thread -----------------------------------------------------

int ZRK_VandraCtrl::StartProcess()
{
    if (m_state.load() != ZRK_THREAD_IDLE) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_VandraCtrl::StartProcess: already running");
        return 0;
    }
    m_state.store(ZRK_THREAD_RUNNING);
    uint32_t err = 0;
    if (!Lock(&err)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_VandraCtrl::StartProcess: cannot start process thread (ERR:%lu)",
               (unsigned long)err);
        m_state.store(0);
        return 0;
    }
    return 1;
}

int ZRK_VandraCtrl::StopProcess()
{
    if (m_state.load() != ZRK_THREAD_RUNNING) return 1;
    Unlock("ZRK_VandraCtrl");
    m_state.store(ZRK_THREAD_IDLE);
    return 1;
}

uint32_t ZRK_VandraCtrl::ThreadFunc()
{
    int ok = Run();
    m_state.store(ok ? 1 : 0);
    return ok ? 1 : 0;
}

int ZRK_VandraCtrl::EscPressed()
{
    if (!m_console || !ZRK_KbHit()) return 0;
    int key = ZRK_GetChar();
    if (key != kEscKey) return 0;
    // Esc followed at once by more bytes is a key's escape sequence (an
    // arrow, a function key), not Esc itself.
    int sequence = 0;
    while (ZRK_KbHit()) {
        ZRK_GetChar();
        sequence = 1;
    }
    return sequence ? 0 : 1;
}

int ZRK_VandraCtrl::Run()
{
    if (!StartServices()) {
        StopServices();
        return 0;
    }
    ZRK_ServiceNotify::Ready(m_controlPort.load(), m_webPort.load());
    int ok = ServeRequests();
    ZRK_ServiceNotify::Stopping();
    StopServices();
    if (!ok) return 0;
    SaveUserConfig();
    return 1;
}

ZRK_VandraCtrl::ConfigHold::ConfigHold(ZRK_VandraCtrl* controller, int monitors) : m_controller(controller)
{
    m_controller->m_configLock.Lock(ZRK_INFINITE);
    if (!monitors) return;
    m_monitors = m_controller->m_userConfig.GetSpaceMonitors()->GetReady();
    m_monitors->Wait(ZRK_INFINITE);
}

ZRK_VandraCtrl::ConfigHold::~ConfigHold()
{
    if (m_monitors) m_monitors->Set();
    m_controller->m_configLock.Unlock();
}

int ZRK_VandraCtrl::SaveUserConfig(int monitorsHeld)
{
    ConfigHold hold(this, monitorsHeld ? 0 : 1);
    if (m_userConfig.SaveConfig()) return 1;
    REPORT(ZRK_LEVEL_ERROR, "Unable to save configuration.");
    return 0;
}

// The 100 ms loop. 0 when a restart could not start the services again.
int ZRK_VandraCtrl::ServeRequests()
{
    if (m_factory->GetStopEvent()->Wait(100) == ZRK_WAIT_OK) return 1;
    while (GetStopEvent()->Wait(0) != ZRK_WAIT_OK && !EscPressed()) {
        if (m_restartRequest.exchange(0)) {
            REPORT(ZRK_LEVEL_WARNING, "------------ SERVER RESTART COMMAND ------------");
            ZRK_Sleep(1000);
            ZRK_ServiceNotify::Reloading();
            StopServices();
            if (!StartServices()) return 0;
            ZRK_ServiceNotify::Ready(m_controlPort.load(), m_webPort.load());
        }
        if (m_webStartRequest.exchange(0)) StartWebServer();
        if (m_webStopRequest.exchange(0)) StopWebServer();
        ReportDue();
        if (m_factory->GetStopEvent()->Wait(100) == ZRK_WAIT_OK) break;
    }
    return 1;
}

// ---- services --------------------------------------------------------------

void ZRK_VandraCtrl::ReportFailure(const char* text, uint32_t value)
{
    if (m_console)
        REPORT(ZRK_LEVEL_ERROR, text, (unsigned long)value);
    else
        SystemLogMessage(ZRK_LEVEL_ERROR, text, (unsigned long)value);
}

uint16_t ZRK_VandraCtrl::ReadPortOption(const char* name, uint16_t fallback)
{
    return uint16_t(ReadNumberOption(name, fallback));
}

uint32_t ZRK_VandraCtrl::ReadNumberOption(const char* name, uint32_t fallback)
{
    return ZRK_VandrasOptions::ReadNumber(&m_options, name, fallback);
}

int ZRK_VandraCtrl::StartServices()
{
    uint16_t configured = 0;
    {
        ZRK_MutexLock config(m_configLock);
        // A user configuration without a port of its own takes the product's.
        configured =
            m_userConfig.GetServerControlPort() ? m_userConfig.GetServerControlPort() : m_config.GetControlPort();
    }
    uint16_t port = ReadPortOption("control_port", configured);
    m_factory = new (std::nothrow) ZRK_VandraFact(&m_config, &m_userConfig, &m_debugLog, this);
    if (!ZRK_IsCreated(m_factory)) {
        ReportFailure("Cannot create server factory", 0);
        delete m_factory;
        m_factory = nullptr;
        return 0;
    }
    // The ports first: a second server that meets this one there fails
    // before it touches the report store (whose start tidies the folder).
    // Clients wait in the listen queue until the store is ready.
    if (!StartControlServer(port)) {
        ReportFailure("Cannot start server on port - %lu", port);
        return 0;
    }
    m_factory->SetControlServer(m_controlServer);
    if (!m_reportManager.Init()) {
        ReportFailure("Cannot initialize report manager.", 0);
        return 0;
    }
    // Reading the index of a large store leaves freed heap behind (the
    // file's object tree, the checking threads' arenas): give it back, so an
    // idle server holds little more than its index.
    malloc_trim(0);
    if (!m_taskManager.StartProcess() || !m_mailer.StartProcess()) {
        ReportFailure("Cannot start task manager.", 0);
        return 0;
    }
    if (!OpenControlServer()) {
        ReportFailure("Cannot start server on port - %lu", port);
        return 0;
    }
    REPORT(ZRK_LEVEL_INFO, "%s v%s Started on - %s:%lu", m_config.GetProductName(), ZRK_VANDRA_VERSION, m_hostName,
           (unsigned long)m_controlPort.load());
    int enableWeb = 0;
    {
        ZRK_MutexLock config(m_configLock);
        enableWeb = m_userConfig.GetEnableWebServer();
    }
    if (enableWeb)
        StartWebServer();
    else if (m_options.IsFieldExists("web_access_port"))
        // The port alone does not switch the web interface on: say so where
        // the administrator looks (the console, the journal).
        REPORT(ZRK_LEVEL_WARNING,
               "The web interface is switched off: -web_access_port is not used. Switch it on with \"vandras "
               "-setup -web on\" while the server is stopped.");
    {
        // The list's logins serve every share it names; its auto-connect
        // shares are connected on the connector's own thread.
        ZRK_MutexLock config(m_configLock);
        ZRK_NetShareList* shares = m_userConfig.GetNetShares();
        shares->SetSharesStatus(10);
        WPQ_SmbLogins::Instance().SetShareList(shares);
        if (shares->GetAutoConnectShareCount() != 0) m_netShareCtrl.ConnectNetworkShares(shares, 0);
    }
    uint32_t err = 0;
    if (!m_spaceMonCtrl.StartProcess(1000, &err))
        REPORT(ZRK_LEVEL_ERROR, "ZRK_VandraCtrl::StartServices: cannot start the space monitor (ERR:%lu)",
               (unsigned long)err);
    REPORT(ZRK_LEVEL_INFO, "%s Initialization Completed", m_config.GetProductName());
    return 1;
}

int ZRK_VandraCtrl::StartControlServer(uint16_t port)
{
    ZRK_NetServerOptions options;
    options.openLater = true; // OpenControlServer, once the report store is ready
    options.loginDeadlineMs = GetLoginTimeoutSeconds() * 1000;
    options.maxConnections = ReadNumberOption("max_connections", options.maxConnections);
    options.uploadMinRate = ReadNumberOption("upload_rate", options.uploadMinRate / 1024) * 1024;
    options.uploadWindowMs = ReadNumberOption("upload_window", options.uploadWindowMs / 1000) * 1000;
    options.connectionNiceness = kConnectionNiceness;
    uint32_t err = 0;
    char account[ZRK_VANDRA_OPTION_SIZE] = "";
    m_options.GetField("account", account, sizeof account);
    std::string note;
    if (ZRK_VandraAccount::GetServerSocket(account, m_localSocket, sizeof m_localSocket, &note, &err))
        options.localSocket = m_localSocket;
    else
        REPORT(ZRK_LEVEL_WARNING, "ZRK_VandraCtrl: no local socket (%s): logins of the local account are not available",
               ZRK_GetErrorDescr(err));
    if (!note.empty()) REPORT(ZRK_LEVEL_WARNING, "%s", note.c_str());
    m_controlServer = new (std::nothrow) ZRK_VandraServer(m_factory, port, &err, &options);
    if (!ZRK_IsCreated(m_controlServer)) {
        delete m_controlServer;
        m_controlServer = nullptr;
        m_localSocket[0] = 0;
        return 0;
    }
    m_controlPort.store(m_controlServer->GetPort());
    return 1;
}

uint32_t ZRK_VandraCtrl::GetLoginTimeoutSeconds()
{
    return ReadNumberOption("login_timeout", kLoginTimeoutSeconds);
}

int ZRK_VandraCtrl::OpenControlServer()
{
    char reports[ZRK_PATH_SIZE] = "";
    {
        ZRK_MutexLock config(m_configLock);
        ZRK_StrCpyWhole(reports, m_userConfig.GetReportsDir(), sizeof reports);
    }
    // Report downloads and uploads are confined to the reports folder (the
    // store has chosen it by now).
    m_controlServer->SetFileFolder(reports);
    return m_controlServer->OpenConnections();
}

int ZRK_VandraCtrl::StopServices()
{
    m_spaceMonCtrl.StopAll();
    m_netShareCtrl.StopAll();
    StopWebServer();
    // The connections end first, so no connection thread reaches a deleted factory.
    delete m_controlServer;
    m_controlServer = nullptr;
    m_controlPort.store(0);
    m_localSocket[0] = 0;
    delete m_factory;
    m_factory = nullptr;
    m_taskManager.StopProcess();
    m_taskManager.SetState(ZRK_TASK_MANAGER_IDLE);
    m_mailer.StopAll();
    m_reportManager.ClearAll();
    return 1;
}

int ZRK_VandraCtrl::StartWebServer()
{
    StopWebServer();
    uint16_t configured = 0;
    {
        ZRK_MutexLock config(m_configLock);
        configured = m_userConfig.GetWebAccessPort() ? m_userConfig.GetWebAccessPort() : m_config.GetWebAccessPort();
    }
    uint16_t port = ReadPortOption("web_access_port", configured);
    auto* server = new (std::nothrow) ZRK_ClsWebSrv(this);
    uint32_t err = 0;
    if (!ZRK_IsCreated(server) || !server->InitCommands() || !server->Configure(&err) ||
        !server->StartProcess(port, &err)) {
        delete server;
        // The other services go on without the web interface.
        REPORT(ZRK_LEVEL_ERROR, "Cannot start web server on port - %lu", (unsigned long)port);
        return 0;
    }
    m_webServer = server;
    m_webPort.store(server->GetPort());
    REPORT(ZRK_LEVEL_INFO, "Web server started on port - %lu (%s)", (unsigned long)server->GetPort(),
           server->IsSecure() ? "HTTPS" : "HTTP");
    return 1;
}

int ZRK_VandraCtrl::StopWebServer()
{
    if (!m_webServer) return 1;
    // The destructor waits for the requests in progress and the web tasks.
    delete m_webServer;
    m_webServer = nullptr;
    m_webPort.store(0);
    REPORT(ZRK_LEVEL_INFO, "Web server stopped");
    return 1;
}

void ZRK_VandraCtrl::ReportRefusedLogin(const char* channel, const char* what, const char* address, const char* why)
{
    // One line per address and kind of refusal a minute: a guesser fills
    // no log, and the count still says how hard it tried.
    uint32_t count = 0;
    const std::string key = std::string(channel) + "\n" + what + "\n" + address;
    if (m_refusedLogins.Note(key, &count))
        REPORT(ZRK_LEVEL_WARNING, "%s login: %s from %s: %s (%lu in the last minute)", channel, what, address, why,
               (unsigned long)count);
}

void ZRK_VandraCtrl::ReportDue()
{
    for (const auto& [key, count] : m_refusedLogins.TakeDue()) {
        const size_t first = key.find('\n'), second = key.find('\n', first + 1);
        REPORT(ZRK_LEVEL_WARNING, "%s login: %s from %s: %lu more in the last minute", key.substr(0, first).c_str(),
               key.substr(first + 1, second - first - 1).c_str(), key.substr(second + 1).c_str(), (unsigned long)count);
    }
}

int ZRK_VandraCtrl::ReleaseTaskData(uint32_t callerId)
{
    return m_taskManager.ReleaseTaskData(callerId);
}

int ZRK_VandraCtrl::SystemLogMessage(uint32_t level, const char* format, ...)
{
    char text[kSystemLogSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The process's sink is the system's log in service mode: the journal
    // (standard error under systemd) and the debug log.
    ZRK_GetReportFunction("ZRK_VandraCtrl", __LINE__)(level, "%s", text);
    return 1;
}
