#include "session/ZRK_ClnSession.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "base/WPQ_Prompter.h"
#include "protocol/ZRK_VandraInterface.h"
#include "protocol/ZRK_VandraLoginRoute.h"
#include "session/ZRK_ClnConnectJob.h"
#include "session/ZRK_ClnPollJob.h"
#include "session/ZRK_ClnServerThread.h"

#include "window/WPQ_MainWindow.h"
#include <QPointer>
#include <QSocketNotifier>

#include <cstring>

namespace
{

QString Place(const ZRK_VandraLoginRoute& route)
{
    char place[4200] = "";
    route.Describe(place, sizeof place);
    return QString::fromUtf8(place);
}

} // namespace

ZRK_ClnSession::ZRK_ClnSession(WPQ_MainWindow* window, ZRK_ConfigObj* options)
    : QObject(window), m_window(window), m_options(options), m_thread(std::make_unique<ZRK_ClnServerThread>()),
      m_serverUserConfig(&m_serverConfig, options)
{
}

ZRK_ClnSession::~ZRK_ClnSession()
{
    // The connection's thread goes first: no job of it may outlive what it
    // uses. Work in hand ends soon (the transports are shut), and no job's
    // done runs any more (the serial moves on, and the thread object takes
    // its undelivered jobs with it).
    ++m_serial;
    if (m_server) m_server->GetNetTransport()->Shutdown();
    for (auto& dropped : m_dropped)
        dropped.second->GetNetTransport()->Shutdown();
    m_thread.reset();
    delete m_watch;
    m_watch = nullptr;
    m_server.reset();
    m_dropped.clear();
    m_link = Link::kDown;
}

// ---- the connection ----------------------------------------------------------------

int ZRK_ClnSession::WaitForConnection(int everyJob)
{
    // A poll in hand ends within its time-out; its result (maybe a dropped
    // connection) is taken before the answer. The window stays painted
    // meanwhile: the poll may be waiting for a server that stopped answering.
    // A request of a nested event loop may let a poll start once it went
    // first itself: the wait then goes round again.
    for (int round = 0; round < 3; ++round) {
        const bool poll = m_link == Link::kPolling || m_link == Link::kAwaited;
        const bool work = everyJob && (m_link == Link::kIdle || m_link == Link::kClaimed) && m_thread->IsBusy();
        if (!poll && !work) break;
        m_link = poll ? Link::kAwaited : Link::kClaimed;
        m_thread->Settle(int(kPollTimeoutMs) + 2000);
        switch (m_link) {
        case Link::kAwaited: m_link = Link::kPolling; return 0; // the poll did not end in time
        case Link::kClaimed: m_link = Link::kIdle; break;
        case Link::kDown:
        case Link::kIdle:
        case Link::kPolling:
        case Link::kLent: break;
        }
    }
    return m_link == Link::kIdle || m_link == Link::kClaimed ? 1 : 0;
}

int ZRK_ClnSession::CheckConnected(int showMessage)
{
    if (WaitForConnection(0)) return 1;
    // A lent connection is the other thread's until the loan ends.
    if (showMessage && m_link == Link::kDown)
        WPQ_Prompter::Information(m_window, "The Vandra Client GUI application is not connected.\nPress the 'Connect' "
                                            "button to connect to a server.");
    return 0;
}

int ZRK_ClnSession::ServerRequest(const Request& request)
{
    if (!CheckConnected(0)) return 0;
    ZRK_VandraInterface* server = m_server.get();
    const uint32_t serial = m_serial;
    if (m_watch) m_watch->setEnabled(false);
    int result = 0;
    // A drop meanwhile waits for the work (Drop); Cancel shuts down the
    // transport of this request's connection only, while it is the session's.
    int waited = m_thread->Run([server, &result, &request] { result = request(server); }, m_window,
                               QString("Waiting for Vandra Server @ %1 ...").arg(m_place),
                               [this, serial] {
                                   if (serial == m_serial && m_server) m_server->GetNetTransport()->Shutdown();
                               });
    if (!waited) {
        // Cut short: what the server did is not known (unless the connection
        // went meanwhile anyway).
        if (serial == m_serial) Drop(QString("The request to Vandra Server @ %1 was cancelled").arg(m_place));
        return 0;
    }
    // The request's own result, also when the connection went after it.
    if (serial == m_serial) ResumeWatch();
    return result;
}

void ZRK_ClnSession::StartRequest(QObject* context, Request request, Done done)
{
    // A connection lent to another thread is not shared.
    if (m_link == Link::kDown || m_link == Link::kLent) {
        done(0, 0);
        return;
    }
    // The work owns what it fills: the session may drop the connection (and
    // the context go) before its done runs. A drop ends the work first
    // (Drop), and a loan waits for it (Lend), so the interface outlives it.
    struct Outcome {
        int result = 0;
        int answered = 0;
        int timedOut = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    ZRK_VandraInterface* server = m_server.get();
    const uint32_t serial = m_serial;
    QPointer<QObject> guard(context);
    if (m_watch) m_watch->setEnabled(false);
    m_thread->Start(
        [server, outcome, request = std::move(request)] {
            outcome->result = request(server);
            outcome->answered = server->WasAnswered();
            outcome->timedOut =
                !outcome->answered && server->GetNetTransport()->GetLastError() == ZRK_ERR_TIMEOUT ? 1 : 0;
        },
        [this, guard, serial, outcome, done = std::move(done)] {
            if (serial == m_serial) ResumeWatch();
            if (!guard) return;
            if (serial == m_serial && outcome->timedOut) LoseServer(1);
            if (serial != m_serial) {
                done(0, 0);
                return;
            }
            done(outcome->result, outcome->answered);
        });
}

void ZRK_ClnSession::ResumeWatch()
{
    // The poll and a loan read the connection themselves.
    if (m_watch && (m_link == Link::kIdle || m_link == Link::kClaimed)) m_watch->setEnabled(true);
}

int ZRK_ClnSession::Attach(ZRK_ClnConnectJob* job)
{
    if (IsConnected()) Drop();
    m_server = std::move(job->server);
    m_link = Link::kIdle;
    ++m_serial;
    m_trouble.clear();
    const ZRK_VandraLoginRoute& route = job->GetRoute();
    m_login = job->login;
    m_serverSystemAccount = strcmp(m_login.serviceUserName, "SYSTEM") == 0 ? 1 : 0;
    // Copies lent to a dialog stay as they are until it has ended.
    m_pendingConfig = std::make_unique<WPQ_Config>(job->config);
    m_pendingUserConfig.reset(job->userConfig.release());
    if (m_borrowCount == 0) TakePendingCopies();
    char thisHost[260] = "";
    m_localServer = ZRK_GetHostName(thisHost, sizeof thisHost) && strcmp(thisHost, m_login.hostName) == 0 ? 1 : 0;
    ZRK_SetText(m_serverProductName, WPQ_GetProductName(m_login.productType));
    m_place = Place(route);
    m_loginUser = QString::fromUtf8(route.GetUser());
    m_localLogin = route.IsLocal();
    SetState("ready_16px.png", QString("Connected To: %1@%2").arg(m_loginUser, QString::fromUtf8(route.GetHost())));
    WatchConnection();
    return 1;
}

void ZRK_ClnSession::TakePendingCopies()
{
    if (!m_pendingConfig) return;
    m_serverConfig = *m_pendingConfig;
    if (m_pendingUserConfig) m_serverUserConfig.SetConfig(&m_serverConfig, m_pendingUserConfig.get(), WPQ_CFG_PART_ALL);
    m_pendingConfig.reset();
    m_pendingUserConfig.reset();
}

int ZRK_ClnSession::Drop(const QString& state)
{
    const uint32_t serial = m_serial++;
    delete m_watch;
    m_watch = nullptr;
    if (m_server) {
        // Work in hand uses the connection: it ends now, and its result is
        // no longer the session's (the serial moved on).
        m_server->GetNetTransport()->Shutdown();
        if (m_link == Link::kLent) {
            // The thread it is lent to may still be in it: it goes when the
            // loan ends.
            m_dropped.emplace_back(serial, std::move(m_server));
        } else {
            if (m_thread->IsBusy()) m_thread->Finish(0xFFFFFFFF);
            m_server.reset();
        }
    }
    m_link = Link::kDown;
    m_login = ZRK_ClnConnectJob::Login();
    m_login.clientUserId = 0xFFFFFFFF;
    m_localServer = 0;
    m_localLogin = 0;
    if (m_trouble.isEmpty())
        m_trouble = state.isEmpty() ? QString("The client is not connected to Vandra Server") : state;
    SetState(state.isEmpty() ? nullptr : "error_16px.png", state);
    emit Dropped();
    return 1;
}

int ZRK_ClnSession::LoadServerConfig()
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
    m_serverConfig = *config;
    return m_serverUserConfig.SetConfig(&m_serverConfig, user.get(), WPQ_CFG_PART_ALL);
}

void ZRK_ClnSession::ShowSystemAccountWarning(QWidget* parent)
{
    WPQ_Prompter::Warning(parent, "Vandra Server is currently running under a local system account,\n"
                                  "which does not have permissions to access network shares.\n\n"
                                  "In order to enable Vandra Server to access network shares,\n"
                                  "open the system services control panel and setup the Vandra\n"
                                  "service to run under a user account with required permissions.\n");
}

// ---- the state -----------------------------------------------------------------------

void ZRK_ClnSession::SetState(const char* icon, const QString& text)
{
    m_stateIcon = icon;
    m_stateText = text;
    emit StateChanged();
}

QString ZRK_ClnSession::GetStateText() const
{
    return m_stateText.isEmpty() ? QString("Press the 'Connect' button to connect to Vandra Server") : m_stateText;
}

// ---- the poll ------------------------------------------------------------------------

int ZRK_ClnSession::StartPoll(uint32_t lastDebugMessageId)
{
    if (m_link != Link::kIdle) return 0;
    auto job = std::make_shared<ZRK_ClnPollJob>(m_server.get(), lastDebugMessageId, kPollTimeoutMs);
    const uint32_t serial = m_serial;
    m_link = Link::kPolling;
    m_pollClock.start();
    if (m_watch) m_watch->setEnabled(false);
    // Queued behind the requests of dialogs in hand: the clock counts their
    // time too, which is time the server has not answered in.
    m_thread->Start([job] { job->Run(); },
                    [this, job, serial] {
                        if (serial != m_serial) return;
                        PollEnded();
                        FinishPoll(job.get(), serial);
                    });
    return 1;
}

void ZRK_ClnSession::PollEnded()
{
    switch (m_link) {
    case Link::kPolling: m_link = Link::kIdle; return;
    case Link::kAwaited: m_link = Link::kClaimed; return;
    case Link::kDown:
    case Link::kIdle:
    case Link::kClaimed:
    case Link::kLent: return;
    }
}

int ZRK_ClnSession::PollNow(uint32_t lastDebugMessageId)
{
    if (!CheckConnected(1)) return 0;
    auto job = std::make_shared<ZRK_ClnPollJob>(m_server.get(), lastDebugMessageId, kPollTimeoutMs);
    const uint32_t serial = m_serial;
    if (!ServerRequest([job](ZRK_VandraInterface*) {
            job->Run();
            return 1;
        }))
        return 0;
    return FinishPoll(job.get(), serial);
}

void ZRK_ClnSession::LoseServer(int timedOut)
{
    const QString state = timedOut ? QString("Vandra Server @ %1 is not responding").arg(m_place)
                                   : QString("The connection to Vandra Server @ %1 was lost").arg(m_place);
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING, "%s", state.toUtf8().constData());
    m_trouble = state;
    // The window connects again.
    Drop(state);
}

void ZRK_ClnSession::CheckSlowPoll()
{
    if (!IsPollRunning() || !m_trouble.isEmpty() || m_pollClock.elapsed() <= kSlowPollMs) return;
    m_trouble = QString("Vandra Server @ %1 is not responding").arg(m_place);
    SetState("warning_16px.png", QString("Vandra Server @ %1 is not responding ...").arg(m_place));
}

int ZRK_ClnSession::FinishPoll(ZRK_ClnPollJob* job, uint32_t serial)
{
    // A poll of a connection dropped meanwhile tells nothing.
    if (serial != m_serial || !m_server) return 0;
    if (!job->ok) {
        LoseServer(job->timedOut);
        return 0;
    }
    // It answered: the server responds again.
    if (!m_trouble.isEmpty()) {
        m_trouble.clear();
        SetState("ready_16px.png", QString("Connected To: %1@%2").arg(m_loginUser, m_place));
    }
    emit Polled(job);
    if (serial == m_serial) ResumeWatch();
    return 1;
}

// ---- the watch of the connection ------------------------------------------------------

void ZRK_ClnSession::WatchConnection()
{
    delete m_watch;
    m_watch = nullptr;
    ZRK_NetLink* link = m_server ? m_server->GetNetTransport()->GetLink() : nullptr;
    if (!link || link->GetSocket() < 0) return;
    // The server says nothing unasked: data or the end of the connection
    // between two polls mean that it went (or a late reply came). A poll at
    // once tells which, so a stopped server shows within moments.
    m_watch = new QSocketNotifier(link->GetSocket(), QSocketNotifier::Read, this);
    connect(m_watch, &QSocketNotifier::activated, this, &ZRK_ClnSession::ConnectionActivity);
}

void ZRK_ClnSession::ConnectionActivity()
{
    if (m_watch) m_watch->setEnabled(false);
    // At most a few extra polls a second; the next poll turns the watch on again.
    if (m_lastActivity.isValid() && m_lastActivity.elapsed() < 250) return;
    m_lastActivity.start();
    emit Activity();
}

// ---- borrows and loans -----------------------------------------------------------------

ZRK_ClnSession::Borrow::Borrow(ZRK_ClnSession* session) : m_session(session), m_serial(session->m_serial)
{
    ++m_session->m_borrowCount;
}

ZRK_ClnSession::Borrow::~Borrow()
{
    if (--m_session->m_borrowCount == 0) m_session->TakePendingCopies();
}

int ZRK_ClnSession::Borrow::IsSameConnection() const
{
    return m_session->m_server && m_session->m_serial == m_serial ? 1 : 0;
}

ZRK_ClnSession::Loan::Loan(ZRK_ClnSession* session) : m_session(session)
{
    m_lent = m_session->Lend(&m_serial) == 1;
}

ZRK_ClnSession::Loan::~Loan()
{
    if (m_lent) m_session->EndLoan(m_serial);
}

ZRK_VandraInterface* ZRK_ClnSession::Loan::GetServer() const
{
    return m_lent ? m_session->LentServer(m_serial) : nullptr;
}

int ZRK_ClnSession::Lend(uint32_t* serial)
{
    // The thread it goes to is alone on the connection: the poll and every
    // request in hand end first.
    if (!WaitForConnection(1) || m_link != Link::kIdle || m_thread->IsBusy()) return 0;
    m_link = Link::kLent;
    *serial = m_serial;
    // The other thread reads the connection: what comes is its own.
    if (m_watch) m_watch->setEnabled(false);
    return 1;
}

void ZRK_ClnSession::EndLoan(uint32_t serial)
{
    if (serial == m_serial && m_link == Link::kLent) {
        m_link = Link::kIdle;
        ResumeWatch();
        return;
    }
    // Dropped while lent: no thread holds it any more.
    std::erase_if(m_dropped, [serial](const auto& dropped) { return dropped.first == serial; });
}

ZRK_VandraInterface* ZRK_ClnSession::LentServer(uint32_t serial) const
{
    return serial == m_serial && m_link == Link::kLent ? m_server.get() : nullptr;
}
