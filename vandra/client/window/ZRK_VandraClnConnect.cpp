// The main window's connection: the values and the way of a login, the
// connect attempts (automatic, on the connection's thread; from the connect
// dialog, waited for), what a failure tells, dropping the connection, and
// the requests of the actions.
#include "ZRK_Error.h"
#include "ZRK_NetKnownHosts.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "base/WPQ_Prompter.h"
#include "dialogs/ZRK_ClientConnectDlg.h"
#include "engine/WPQ_Product.h"
#include "protocol/ZRK_VandraInterface.h"
#include "protocol/ZRK_VandraLoginRoute.h"
#include "update/WPQ_UpdateManager.h"
#include "widgets/ZRK_ClientLogView.h"
#include "window/ZRK_ClnConnectJob.h"
#include "window/ZRK_ClnServerThread.h"
#include "window/ZRK_ClsCmdView.h"
#include "window/ZRK_VandraCln.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <cstdlib>
#include <cstring>
#include <strings.h>

struct ZRK_VandraCln::ConnectValues {
    char host[260] = "";
    uint16_t port = 0;
    char user[260] = "";
    char password[260] = "";
    ~ConnectValues() { explicit_bzero(password, sizeof password); }
};

namespace
{

// An option of the command line with a value that fits.
int GetClientOption(ZRK_ConfigObj* options, const char* name, char* buffer, uint32_t size)
{
    return options->GetTextField(name, buffer, size) && buffer[0] ? 1 : 0;
}

QString Place(const ZRK_VandraLoginRoute& route)
{
    char place[4200] = "";
    route.Describe(place, sizeof place);
    return QString::fromUtf8(place);
}

} // namespace

// ---- values and the way of a login -----------------------------------------

void ZRK_VandraCln::GetConnectValues(ConnectValues* v)
{
    // Each value from the command line, else the last one used.
    if (!GetClientOption(&commandLine, "host", v->host, sizeof v->host))
        ZRK_StrnCpy(v->host, userConfig.GetConnectHostName(), sizeof v->host);
    char port[32] = "";
    if (GetClientOption(&commandLine, "port", port, sizeof port)) v->port = uint16_t(strtoul(port, nullptr, 10));
    if (!v->port) v->port = userConfig.GetConnectControlPort();
    if (!v->port) v->port = uint16_t(productConfig.GetControlPort());
    if (!GetClientOption(&commandLine, "user", v->user, sizeof v->user))
        ZRK_StrnCpy(v->user, userConfig.GetConnectUserName(), sizeof v->user);
    if (!GetClientOption(&commandLine, "password", v->password, sizeof v->password))
        ZRK_StrnCpy(v->password, userConfig.GetConnectPassword(), sizeof v->password);
}

std::unique_ptr<ZRK_ClnConnectJob> ZRK_VandraCln::MakeConnectJob(const ConnectValues& v, uint32_t limit,
                                                                 int* needsPassword)
{
    *needsPassword = 0;
    ZRK_VandraLoginRoute route;
    if (!route.Choose(v.host, v.port, v.user, v.password[0] != 0)) return nullptr;
    char password[260] = "";
    ZRK_StrCpyWhole(password, v.password, sizeof password);
    // A login over TCP without a password of its own takes the
    // environment's, as the command-line tool does.
    if (!route.IsLocal() && !password[0] &&
        !ZRK_VandraLoginRoute::GetEnvironmentPassword(password, sizeof password, nullptr))
        *needsPassword = 1;
    auto job = std::make_unique<ZRK_ClnConnectJob>(route, password, limit);
    explicit_bzero(password, sizeof password);
    return job;
}

// ---- connecting ----------------------------------------------------------------

void ZRK_VandraCln::DefaultConnect()
{
    StartConnect();
}

void ZRK_VandraCln::StartConnect()
{
    if (serverInterface || m_connectRunning) return;
    ConnectValues values;
    GetConnectValues(&values);
    int needsPassword = 0;
    std::shared_ptr<ZRK_ClnConnectJob> job = MakeConnectJob(values, kAutoConnectLimit, &needsPassword);
    if (!job) {
        autoReconnect = 0;
        ShowConnectionState("error_16px.png", "The host or user name to connect with is too long: press the "
                                              "'Connect' button to connect to Vandra Server");
        return;
    }
    if (needsPassword) {
        // Nothing to log in with here: the connect dialog asks. The next try
        // looks again (a server started on this machine opens its socket).
        ShowConnectionState(nullptr, QString("Press the 'Connect' button to log in to Vandra Server @ %1 as %2")
                                         .arg(Place(job->GetRoute()), QString::fromUtf8(job->GetRoute().GetUser())));
        return;
    }
    if (m_lastFailure.isEmpty())
        ShowConnectionState("idle_16px.png",
                            QString("Connecting to Vandra Server @ %1 ...").arg(Place(job->GetRoute())));
    m_connectRunning = 1;
    const uint32_t serial = m_serial;
    m_serverThread->Start([job] { job->Run(); },
                          [this, job, serial] {
                              m_connectRunning = 0;
                              // A connect made meanwhile (the dialog) wins.
                              if (serial == m_serial && !serverInterface) FinishConnect(job.get(), 0);
                          });
}

int ZRK_VandraCln::DoConnect(const char* host, uint16_t port, const char* user, const char* password, int showFailure,
                             uint32_t connectLimit)
{
    serverHostName[0] = 0;
    if (serverInterface) DropConnection();
    // An automatic attempt still in hand is no longer the window's.
    ++m_serial;
    ConnectValues values;
    ZRK_StrnCpy(values.host, host ? host : "", sizeof values.host);
    values.port = port;
    ZRK_StrnCpy(values.user, user ? user : "", sizeof values.user);
    if (password && !ZRK_StrCpyWhole(values.password, password, sizeof values.password)) values.password[0] = 0;
    int needsPassword = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::shared_ptr<ZRK_ClnConnectJob> job = MakeConnectJob(values, connectLimit, &needsPassword);
        if (!job) {
            if (showFailure) WPQ_Prompter::Critical(this, "The host or user name is too long.");
            return 0;
        }
        const uint32_t serial = m_serial;
        m_connectRunning = 1;
        // A connect cannot be cut short: Cancel only stops the waiting; the
        // attempt goes on alone (the work owns the job) and is left unused.
        int waited =
            m_serverThread->Run([job] { job->Run(); }, this,
                                QString("Connecting to Vandra Server @ %1 ...").arg(Place(job->GetRoute())), nullptr);
        m_connectRunning = 0;
        if (!waited || serial != m_serial) {
            ++m_serial;
            return 0;
        }
        // A server whose certificate changed is tried once more when the
        // user trusts the new one.
        if (job->GetStage() == ZRK_ClnConnectJob::kCertificateChanged && attempt == 0 &&
            AskNewCertificate(job->GetRoute()))
            continue;
        return FinishConnect(job.get(), showFailure);
    }
    return 0;
}

int ZRK_VandraCln::FinishConnect(ZRK_ClnConnectJob* job, int showFailure)
{
    if (job->GetStage() != ZRK_ClnConnectJob::kConnected) {
        TellConnectFailure(job, showFailure);
        return 0;
    }
    if (serverInterface) DropConnection();
    serverInterface = job->server.release();
    ++m_serial;
    m_lastFailure.clear();
    m_slowShown = 0;
    const ZRK_VandraLoginRoute& route = job->GetRoute();
    clientUserId = job->clientUserId;
    userPermissions = job->permissions;
    serverProductType = job->productType;
    ZRK_SetText(serverVersion, job->version);
    ZRK_SetText(serverHostName, job->hostName);
    ZRK_SetText(serviceHostName, job->serviceHostName);
    ZRK_SetText(serviceUserName, job->serviceUserName);
    serverSystemAccount = strcmp(serviceUserName, "SYSTEM") == 0 ? 1 : 0;
    serverConfig = job->config;
    serverUserConfig.SetConfig(&serverConfig, job->userConfig.get(), WPQ_CFG_PART_ALL);
    char thisHost[260] = "";
    localServer = ZRK_GetHostName(thisHost, sizeof thisHost) && strcmp(thisHost, serverHostName) == 0 ? 1 : 0;
    ZRK_SetText(serverProductName, WPQ_GetProductName(serverProductType));
    serverPlace = Place(route);
    loginUser = QString::fromUtf8(route.GetUser());
    localLogin = route.IsLocal();
    ShowConnectionState("ready_16px.png",
                        QString("Connected To: %1@%2").arg(loginUser, QString::fromUtf8(route.GetHost())));
    lastDebugMessageId = 0xFFFFFFFF;
    logView->ClearDebugLog();
    StartUpdateCheck();
    autoReconnect = 1;
    if (job->commands) {
        FillCommandList(job->commands.get());
        commandsStatusId = job->commandsStatusId;
    }
    WatchConnection();
    return 1;
}

void ZRK_VandraCln::TellConnectFailure(ZRK_ClnConnectJob* job, int showFailure)
{
    const ZRK_VandraLoginRoute& route = job->GetRoute();
    const QString place = Place(route);
    const QString user = QString::fromUtf8(route.GetUser());
    QString text;
    uint32_t level = ZRK_LEVEL_ERROR;
    switch (job->GetStage()) {
    case ZRK_ClnConnectJob::kConnected: return;
    case ZRK_ClnConnectJob::kUnreachable:
        // An unreachable server is tried again by the tick.
        text = QString("Cannot connect to Vandra Server @ %1: %2").arg(place, ZRK_GetErrorDescr(job->GetError()));
        if (!showFailure) level = ZRK_LEVEL_WARNING;
        break;
    case ZRK_ClnConnectJob::kCertificateChanged:
        text = QString("Vandra Server @ %1 presented another certificate than the one recorded at the first "
                       "connection: not connected")
                   .arg(place);
        break;
    case ZRK_ClnConnectJob::kLoginFailed:
        text = QString("Cannot login to Vandra Server @ %1 as %2").arg(place, user);
        break;
    case ZRK_ClnConnectJob::kLoginRefused:
        text = QString("Cannot login to Vandra Server @ %1 as '%2'").arg(place, user);
        break;
    case ZRK_ClnConnectJob::kNoServerInfo: text = "Cannot get server info"; break;
    case ZRK_ClnConnectJob::kNoServiceInfo: text = QString("Cannot get Vandra server info from - %1").arg(place); break;
    case ZRK_ClnConnectJob::kNoProductConfig: text = "Cannot load server product configuration"; break;
    case ZRK_ClnConnectJob::kNoUserConfig: text = "Cannot load server user configuration"; break;
    }
    // A server that answered but refused, or presented a changed
    // certificate, is not tried again by itself.
    if (job->GetStage() != ZRK_ClnConnectJob::kUnreachable) autoReconnect = 0;
    if (serverInterface) DropConnection();
    ShowConnectionState("error_16px.png", text);
    // The reason is told once: repeated tries that fail alike add nothing.
    if (showFailure || text != m_lastFailure)
        ZRK_GetReportFunction(__FILE__, __LINE__)(level, "%s", text.toUtf8().constData());
    m_lastFailure = text;
    if (showFailure) WPQ_Prompter::Critical(this, text);
    // The automatic connect asks at once; the connect dialog's has asked
    // before it comes here (DoConnect).
    if (!showFailure && job->GetStage() == ZRK_ClnConnectJob::kCertificateChanged && AskNewCertificate(route)) {
        autoReconnect = 1;
        QTimer::singleShot(0, this, &ZRK_VandraCln::DefaultConnect);
    }
}

int ZRK_VandraCln::AskNewCertificate(const ZRK_VandraLoginRoute& route)
{
    // The pin is kept under the name the transport gives the server.
    char name[4200] = "";
    if (route.IsLocal())
        ZRK_Format(name, sizeof name, "local:%s", route.GetSocket());
    else
        ZRK_Format(name, sizeof name, strchr(route.GetHost(), ':') ? "[%s]:%u" : "%s:%u", route.GetHost(),
                   unsigned(route.GetPort()));
    QString question =
        QString("Vandra Server @ %1 presented another certificate than the one recorded when this client first "
                "connected to it.\n\nThis happens when the server was given a new certificate, but also when "
                "another program pretends to be the server. Trust the new certificate only when you know that the "
                "server's certificate was changed.\n\nTrust the new certificate and connect?")
            .arg(Place(route));
    if (WPQ_Prompter::Ask(this, QMessageBox::Warning, "Warning", question, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::No) != QMessageBox::Yes)
        return 0;
    uint32_t err = 0;
    ZRK_NetKnownHosts::Forget(name, &err);
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING,
                                              "The new certificate of Vandra Server @ %s is trusted.", name);
    return 1;
}

void ZRK_VandraCln::ConnectToServer()
{
    ConnectValues values;
    GetConnectValues(&values);
    // Shown as whom the login goes: without a stored name, the calling
    // account on this machine (no password asked), else the server's
    // administrative account.
    ZRK_VandraLoginRoute route;
    route.Choose(values.host, values.port, values.user, values.password[0] != 0);
    connectDialogOpen = 1;
    char host[260] = "", user[260] = "", password[260] = "";
    uint16_t port = 0;
    int accepted = 0;
    {
        ZRK_ClientConnectDlg dialog(this, "Connect to Vandra Server", ":/images/connect_48px.png", values.host,
                                    values.port, values.user[0] ? values.user : route.GetUser(), values.password);
        accepted = dialog.exec() == QDialog::Accepted && dialog.GetData(host, &port, user, password);
    }
    connectDialogOpen = 0;
    if (!accepted) {
        explicit_bzero(password, sizeof password);
        return;
    }
    if (DoConnect(host, port, user, password, 1, kDialogConnectLimit)) {
        // Remembered for the next start (written at exit); the password
        // only when it was the login's, sealed in the file.
        userConfig.SetConnectHostName(host);
        userConfig.SetConnectControlPort(port);
        userConfig.SetConnectUserName(localLogin ? "" : user);
        userConfig.SetConnectPassword(localLogin ? "" : password);
    }
    explicit_bzero(password, sizeof password);
}

// ---- dropping and checking -----------------------------------------------------

int ZRK_VandraCln::DropConnection(const QString& state)
{
    ++m_serial;
    delete m_watch;
    m_watch = nullptr;
    if (m_pollRunning && serverInterface) {
        // The poll in hand uses the connection: it ends now, and its result
        // is no longer the window's (the serial moved on).
        serverInterface->GetNetTransport()->Shutdown();
        m_serverThread->Finish(0xFFFFFFFF);
    }
    delete serverInterface;
    serverInterface = nullptr;
    StopUpdateCheck();
    ShowConnectionState(state.isEmpty() ? nullptr : "error_16px.png", state);
    for (QTreeWidgetItem* row :
         {commandsItem, reportsItem, jobsItem, tasksItem, runningItem, pendingItem, completedItem, failedItem})
        if (row) row->setText(2, "");
    if (updateButton) updateButton->hide();
    if (commandView) commandView->clear();
    if (logView) logView->ClearDebugLog();
    commandsStatusId = 0xFFFFFFFF;
    monitorsStatusId = 0xFFFFFFFF;
    serverHostName[0] = 0;
    localServer = 0;
    localLogin = 0;
    userPermissions = 0;
    clientUserId = 0xFFFFFFFF;
    m_slowShown = 0;
    return 1;
}

int ZRK_VandraCln::CheckConnected(int showMessage)
{
    // A poll in hand ends within its time-out; its result (maybe a dropped
    // connection) is taken before the answer. The window stays painted
    // meanwhile: the poll may be waiting for a server that stopped answering.
    if (m_pollRunning) m_serverThread->Settle(int(kPollTimeoutMs) + 2000);
    if (serverInterface && !m_pollRunning) return 1;
    if (showMessage)
        WPQ_Prompter::Information(this, "The Vandra Client GUI application is not connected.\nPress the 'Connect' "
                                        "button to connect to a server.");
    return 0;
}

int ZRK_VandraCln::ServerRequest(const std::function<int(ZRK_VandraInterface*)>& request)
{
    if (!CheckConnected(0)) return 0;
    ZRK_VandraInterface* server = serverInterface;
    if (m_watch) m_watch->setEnabled(false);
    int result = 0;
    int waited = m_serverThread->Run([server, &result, &request] { result = request(server); }, this,
                                     QString("Waiting for Vandra Server @ %1 ...").arg(serverPlace),
                                     [server] { server->GetNetTransport()->Shutdown(); });
    if (!waited) {
        // Cut short: what the server did is not known.
        DropConnection(QString("The request to Vandra Server @ %1 was cancelled").arg(serverPlace));
        return 0;
    }
    if (m_watch) m_watch->setEnabled(true);
    return result;
}

int ZRK_VandraCln::LoadServerConfig()
{
    auto config = std::make_unique<WPQ_Config>(WPQ_PRODUCT_SERVER);
    auto user = std::make_unique<ZRK_ClsConfigUser>(config.get(), nullptr);
    int stage = 0;
    int read = ServerRequest([&](ZRK_VandraInterface* server) {
        stage = 1;
        if (!server->GetProductConfig(config.get())) return 0;
        stage = 2;
        return server->GetUserConfig(config.get(), user.get());
    });
    if (!read) {
        auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
        if (stage == 1) report(ZRK_LEVEL_ERROR, "Cannot load server product configuration");
        if (stage == 2) report(ZRK_LEVEL_ERROR, "Cannot load server user configuration");
        return 0;
    }
    serverConfig = *config;
    return serverUserConfig.SetConfig(&serverConfig, user.get(), WPQ_CFG_PART_ALL);
}

int ZRK_VandraCln::ShowSystemAccountWarning(QWidget* parent)
{
    WPQ_Prompter::Warning(parent, "Vandra Server is currently running under a local system account,\n"
                                  "which does not have permissions to access network shares.\n\n"
                                  "In order to enable Vandra Server to access network shares,\n"
                                  "open the system services control panel and setup the Vandra\n"
                                  "service to run under a user account with required permissions.\n");
    return 1;
}

ZRK_VandraCln::Borrow::Borrow(ZRK_VandraCln* window) : m_window(window), m_serial(window->m_serial)
{
    ++m_window->m_borrowCount;
}

ZRK_VandraCln::Borrow::~Borrow()
{
    --m_window->m_borrowCount;
}

int ZRK_VandraCln::Borrow::IsSameConnection() const
{
    return m_window->serverInterface && m_window->m_serial == m_serial ? 1 : 0;
}

// ---- the server's update check and the connection's watch ------------------

void ZRK_VandraCln::StartUpdateCheck()
{
    StopUpdateCheck();
    // The check's thread reads its own copies: the window's may be replaced
    // while it runs.
    m_updateConfig = std::make_unique<WPQ_Config>(serverConfig);
    m_updateUserConfig.reset(serverUserConfig.Clone(m_updateConfig.get()));
    if (!m_updateUserConfig) return;
    auto* manager = new WPQ_UpdateManager(m_updateConfig.get(), m_updateUserConfig.get());
    if (!ZRK_IsCreated(manager)) {
        delete manager;
        return;
    }
    updateInfo = WPQ_Update();
    updateInfo.SetRemoteFileName(productConfig.GetUpdateResourceName());
    updateManager = manager;
    manager->GetUpdateEx(&updateInfo);
}

void ZRK_VandraCln::StopUpdateCheck()
{
    if (updateManager) {
        updateManager->StopAll();
        delete updateManager;
        updateManager = nullptr;
    }
    m_updateUserConfig.reset();
    m_updateConfig.reset();
}

void ZRK_VandraCln::WatchConnection()
{
    delete m_watch;
    m_watch = nullptr;
    ZRK_NetLink* link = serverInterface ? serverInterface->GetNetTransport()->GetLink() : nullptr;
    if (!link || link->GetSocket() < 0) return;
    // The server says nothing unasked: data or the end of the connection
    // between two polls mean that it went (or a late reply came). A poll at
    // once tells which, so a stopped server shows within moments.
    m_watch = new QSocketNotifier(link->GetSocket(), QSocketNotifier::Read, this);
    connect(m_watch, &QSocketNotifier::activated, this, &ZRK_VandraCln::ConnectionActivity);
}

void ZRK_VandraCln::ConnectionActivity()
{
    if (m_watch) m_watch->setEnabled(false);
    // At most a few extra polls a second; the tick's poll turns the watch on again.
    if (m_lastActivityPoll.isValid() && m_lastActivityPoll.elapsed() < 250) return;
    m_lastActivityPoll.start();
    if (!modalBusy) StartPoll();
}
