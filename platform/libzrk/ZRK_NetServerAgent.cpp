#include "ZRK_NetServerAgent.h"

#include "ZRK_StdMutex.h"

#include "ZRK_Error.h"
#include "ZRK_NetMessage.h"
#include "ZRK_NetTransport.h"
#include "ZRK_Report.h"
#include "ZRK_ReportCapture.h"
#include "ZRK_Time.h"
#include "ZRK_VirtualCmdServer.h"

#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr uint32_t kPollMs = 100; // how soon a stop is seen by an idle connection
// A request larger than this leaves enough freed heap behind to give back.
constexpr size_t kTrimAfterBytes = 8u << 20;
} // namespace

ZRK_NetServerAgent::ZRK_NetServerAgent(ZRK_VirtualCmdServer* server, std::unique_ptr<ZRK_NetTransport> transport)
    : ZRK_ThreadObj(0), m_transport(std::move(transport)), m_server(server), m_pendingSinceMs(ZRK_MonotonicMs())
{
    if (!m_startEvent.IsValidObject() || !m_transport) m_valid = 0;
    if (m_transport && m_transport->GetLink()) {
        m_address = m_transport->GetLink()->GetPeerAddress();
        m_local = m_transport->GetLink()->IsLocal() != 0;
        m_transport->GetLink()->SetReadDeadline(m_pendingSinceMs.load() + server->GetLoginDeadlineMs());
        m_transport->SetBudget(server->GetBudget(), server->GetBudget()->Join("address\n" + m_address));
    }
}

int ZRK_NetServerAgent::Admit(const std::string& account, int privileged, int largeBodies, std::string* why)
{
    // A session without a network connection (one driven in process) has
    // no slot, limits or budget to take.
    if (!m_transport->GetLink()) return 1;
    MakePending();
    if (!m_server->Admit(this, {account, privileged != 0}, why)) return 0;
    m_transport->GetLink()->SetReadDeadline(0);
    m_transport->SetBudget(m_server->GetBudget(), m_server->GetBudget()->Join("account\n" + account));
    m_admitted.store(true);
    m_largeBodies = !largeBodies; // so that the limits are set
    SetLargeBodies(largeBodies);
    return 1;
}

void ZRK_NetServerAgent::SetAdmitted(int admitted)
{
    std::string why;
    if (admitted)
        Admit("", 1, 1, &why);
    else
        MakePending();
}

void ZRK_NetServerAgent::SetLargeBodies(int largeBodies)
{
    if (!IsAdmitted() || m_largeBodies == (largeBodies != 0)) return;
    m_largeBodies = largeBodies != 0;
    m_transport->SetReceiveLimits(m_largeBodies ? m_server->GetAdmittedLimits() : m_server->GetPlainLimits());
}

void ZRK_NetServerAgent::RefuseRequest(const char* why)
{
    if (IsAdmitted()) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s", why);
        return;
    }
    ZRK_ReportCapture::Offer(ZRK_LEVEL_ERROR, why);
    ReportThrottled("request refused before a login");
}

void ZRK_NetServerAgent::ReportThrottled(const char* text, int quiet)
{
    m_server->ReportThrottled(text, m_address.c_str(), quiet);
}

void ZRK_NetServerAgent::MakePending()
{
    if (!IsAdmitted() || !m_transport->GetLink()) return;
    m_server->Unadmit(this);
    m_admitted.store(false);
    m_transport->SetReceiveLimits(m_server->GetPendingLimits());
    m_pendingSinceMs.store(ZRK_MonotonicMs());
    m_transport->GetLink()->SetReadDeadline(m_pendingSinceMs.load() + m_server->GetLoginDeadlineMs());
    m_transport->SetBudget(m_server->GetBudget(), m_server->GetBudget()->Join("address\n" + m_address));
}

bool ZRK_NetServerAgent::LoginTimeOver()
{
    if (IsAdmitted() || ZRK_MonotonicMs() - m_pendingSinceMs.load() < m_server->GetLoginDeadlineMs()) return false;
    ReportThrottled("connection closed: no login in time");
    return true;
}

void ZRK_NetServerAgent::ForgetRequest(ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    const bool large = m_transport->GetLastMessageSize() > kTrimAfterBytes;
    request->Init("");
    reply->Init("");
    // The freed tree of a large request stays in this thread's heap arena
    // unless it is handed back: many such requests would keep it all.
    if (large) malloc_trim(0);
}

int ZRK_NetServerAgent::Drop()
{
    int expected = kFree;
    if (IsAdmitted() || !m_hold.compare_exchange_strong(expected, kDropped)) return 0;
    // A login admitted between the look and the mark stays: it finished
    // its request (the hold was free again) after the admission.
    if (IsAdmitted()) {
        m_hold.store(kFree);
        return 0;
    }
    return 1;
}

bool ZRK_NetServerAgent::HoldForRequest()
{
    for (;;) {
        int expected = kFree;
        if (m_hold.compare_exchange_strong(expected, kServing)) return true;
        // Dropped: for good, unless the dropper marked a connection that a
        // login admitted just before, which it gives back at once.
        if (!IsAdmitted()) return false;
        std::this_thread::yield();
    }
}

void ZRK_NetServerAgent::ReleaseHold()
{
    int expected = kServing;
    m_hold.compare_exchange_strong(expected, kFree);
}

bool ZRK_NetServerAgent::Stopping() const
{
    return GetStopEvent()->Wait(0) == ZRK_WAIT_OK;
}

ZRK_NetServerAgent::~ZRK_NetServerAgent()
{
    RequestStop();
    Unlock(__FILE__);
    m_transport.reset(); // after the thread: it used the transport
}

int ZRK_NetServerAgent::Start()
{
    m_startEvent.Set();
    return 1;
}

void ZRK_NetServerAgent::RequestStop()
{
    GetStopEvent()->Set();
    m_startEvent.Set();
    ZRK_StdLock guard(m_linkLock);
    m_transport->Shutdown();
}

uint32_t ZRK_NetServerAgent::ThreadFunc()
{
    m_startEvent.Wait(ZRK_INFINITE);
    LowerPriority();
    if (!Stopping()) Serve();
    // The session is gone (DisconnectEvent): nothing may ask it about a
    // transfer any more.
    m_transport->SetFileGate(nullptr);
    {
        ZRK_StdLock guard(m_linkLock);
        m_transport->Disconnect();
    }
    m_finished.store(true);
    return 0;
}

void ZRK_NetServerAgent::LowerPriority()
{
    const int niceness = m_server->GetConnectionNiceness();
    if (niceness <= 0) return;
    // Linux keeps a nice value per thread: PRIO_PROCESS with a thread id
    // changes this thread alone. Raising it needs no privilege; a failure
    // leaves the connection served at the process's priority.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness) != 0)
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_DEBUG, "A connection's thread was refused the nice value %d: %s", niceness, strerror(errno));
}

void ZRK_NetServerAgent::Serve()
{
    uint32_t err = 0;
    if (!m_transport->GetLink() || !m_transport->GetLink()->AcceptHandshake(m_server->GetHandshakeMs(), &err)) {
        ReportUnopened("TLS handshake failed", err);
        return;
    }
    if (!m_transport->ReadHello(m_server->GetHandshakeMs(), &err)) {
        ReportUnopened("no greeting", err);
        return;
    }
    m_greeted.store(true);
    if (!m_server->ConnectEvent(this)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING,
                                                  "The connection from %s was closed: no session could be made for it",
                                                  m_transport->GetPeerName());
        m_server->DisconnectEvent(this);
        return;
    }
    if (m_transport->SendWelcome(m_server->GetServerLoginMode(), &err)) {
        ZRK_NetMessage request, reply;
        while (!Stopping() && !LoginTimeOver()) {
            if (!m_transport->WaitForMessage(kPollMs, &request)) {
                if (m_transport->GetLastError() == ZRK_ERR_TIMEOUT) continue;
                ReportClosed(m_transport->GetLastError());
                break;
            }
            // A connection being served (its login checked) is not dropped
            // for a newer one; one dropped already ends here.
            if (!HoldForRequest()) break;
            reply.Init("ERR");
            // A refused request tells the client why: the last error its
            // handler reported on this thread (no message holds a secret).
            ZRK_ReportCapture reason;
            if (!m_server->DoCommand(this, &request, &reply)) {
                reply.Init("ERR");
                if (!reason.GetText().empty())
                    reply.GetData()->AddField(ZRK_NET_ERROR_TEXT_FIELD, reason.GetText().c_str(), 0);
            }
            if (!m_transport->SendMessageA(0, &reply)) {
                // A reply that cannot be imaged is refused, never dropped.
                if (!m_transport->IsConnected()) break;
                reply.Init("ERR");
                if (!m_transport->SendMessageA(0, &reply)) break;
            }
            ReleaseHold();
            ForgetRequest(&request, &reply);
        }
    }
    m_server->Unadmit(this);
    m_server->DisconnectEvent(this);
}

void ZRK_NetServerAgent::ReportUnopened(const char* failure, uint32_t err)
{
    switch (err) {
    case ZRK_ERR_CANCELED: return; // the server stops or dropped it
    case ZRK_ERR_DISCONNECTED:
        // A client that gave up before the connection was set up, such as
        // one whose own time-out ended while the server was busy: no
        // failure of the server's, told only in the debug messages.
        ReportThrottled("connection closed by the client before it was set up", 1);
        return;
    default:
        // A port scanner or a client that speaks no TLS: one line a minute
        // per address, however many come.
        ReportThrottled((std::string("connection closed: ") + failure + " (" + ZRK_GetErrorDescr(err) + ")").c_str());
        return;
    }
}

void ZRK_NetServerAgent::ReportClosed(uint32_t err)
{
    if (err == ZRK_ERR_DISCONNECTED || err == ZRK_ERR_CANCELED) return;
    // Before a login a flood of broken connections is told once a minute.
    const std::string why = std::string("connection closed: ") + ZRK_GetErrorDescr(err);
    if (!IsAdmitted())
        ReportThrottled((why + " (before a login)").c_str());
    else
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING, "The connection from %s was closed: %s",
                                                  m_transport->GetPeerName(), ZRK_GetErrorDescr(err));
}
