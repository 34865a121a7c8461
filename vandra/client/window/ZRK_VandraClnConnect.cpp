// The main window's connection: the values and the way of a login, the
// connect attempts (automatic, on the connection's thread; from the connect
// dialog, waited for), what a failure tells, and the views emptied when the
// session drops the connection.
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
#include "session/ZRK_ClnConnectJob.h"
#include "session/ZRK_ClnServerThread.h"
#include "session/ZRK_ClnSession.h"
#include "update/WPQ_UpdateManager.h"
#include "widgets/ZRK_ClientLogView.h"
#include "window/ZRK_ClsCmdView.h"
#include "window/ZRK_VandraCln.h"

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
    // A connection lent to another thread is one in hand too.
    if (m_session->IsConnected() || m_connectRunning) return;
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
    const uint32_t serial = m_session->GetSerial();
    m_session->GetThread()->Start([job] { job->Run(); },
                                  [this, job, serial] {
                                      m_connectRunning = 0;
                                      // A connect made meanwhile (the dialog) wins.
                                      if (serial == m_session->GetSerial() && !m_session->IsConnected())
                                          FinishConnect(job.get(), 0);
                                  });
}

int ZRK_VandraCln::DoConnect(const char* host, uint16_t port, const char* user, const char* password, int showFailure,
                             uint32_t connectLimit)
{
    if (m_session->IsConnected()) DropConnection();
    // An automatic attempt still in hand is no longer the window's.
    m_session->ForgetJobs();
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
        const uint32_t serial = m_session->GetSerial();
        m_connectRunning = 1;
        // A connect cannot be cut short: Cancel only stops the waiting; the
        // attempt goes on alone (the work owns the job) and is left unused.
        int waited = m_session->GetThread()->Run(
            [job] { job->Run(); }, this, QString("Connecting to Vandra Server @ %1 ...").arg(Place(job->GetRoute())),
            nullptr);
        m_connectRunning = 0;
        if (!waited || serial != m_session->GetSerial()) {
            m_session->ForgetJobs();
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
    m_lastFailure.clear();
    m_session->Attach(job);
    lastDebugMessageId = 0xFFFFFFFF;
    logView->ClearDebugLog();
    StartUpdateCheck();
    autoReconnect = 1;
    if (job->commands) {
        FillCommandList(job->commands.get());
        commandsStatusId = job->commandsStatusId;
    }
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
    if (m_session->IsConnected()) DropConnection();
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
        userConfig.SetConnectUserName(IsLocalLogin() ? "" : user);
        userConfig.SetConnectPassword(IsLocalLogin() ? "" : password);
    }
    explicit_bzero(password, sizeof password);
}

// ---- dropping and the session's state -------------------------------------------

int ZRK_VandraCln::DropConnection(const QString& state)
{
    return m_session->Drop(state);
}

void ZRK_VandraCln::ClearServerViews()
{
    StopUpdateCheck();
    for (QTreeWidgetItem* row :
         {commandsItem, reportsItem, jobsItem, tasksItem, runningItem, pendingItem, completedItem, failedItem})
        if (row) row->setText(2, "");
    if (updateButton) updateButton->hide();
    if (commandView) commandView->clear();
    if (logView) logView->ClearDebugLog();
    commandsStatusId = 0xFFFFFFFF;
    if (monitorsView) monitorsView->ForgetStatus();
}

int ZRK_VandraCln::CheckConnected(int showMessage)
{
    return m_session->CheckConnected(showMessage);
}

int ZRK_VandraCln::ServerRequest(const std::function<int(ZRK_VandraInterface*)>& request)
{
    return m_session->ServerRequest(request);
}

int ZRK_VandraCln::LoadServerConfig()
{
    return m_session->LoadServerConfig();
}

int ZRK_VandraCln::IsLocalLogin() const
{
    return m_session->IsLocalLogin();
}

// ---- the server's update check and the connection's watch ------------------

void ZRK_VandraCln::StartUpdateCheck()
{
    StopUpdateCheck();
    // The check's thread reads its own copies: the window's may be replaced
    // while it runs.
    m_updateConfig = std::make_unique<WPQ_Config>(*m_session->GetServerConfig());
    m_updateUserConfig.reset(m_session->GetServerUserConfig()->Clone(m_updateConfig.get()));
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
