#include "ZRK_NetServerAgent.h"

#include "ZRK_Error.h"
#include "ZRK_NetMessage.h"
#include "ZRK_NetTransport.h"
#include "ZRK_Report.h"
#include "ZRK_VirtualCmdServer.h"

#include <system_error>

namespace
{
constexpr uint32_t kPollMs = 100; // how soon a stop is seen by an idle connection
}

ZRK_NetServerAgent::ZRK_NetServerAgent(ZRK_VirtualCmdServer* server, ZRK_NetTransport* transport)
    : m_transport(transport), m_server(server)
{
    m_valid = m_startEvent.IsValidObject() && transport ? 1 : 0;
}

ZRK_NetServerAgent::~ZRK_NetServerAgent()
{
    Unlock(__FILE__);
    delete m_transport;
}

int ZRK_NetServerAgent::Lock(uint32_t* err)
{
    if (m_thread.joinable()) {
        if (err) *err = ZRK_ERR_ALREADY_RUNNING;
        return 0;
    }
    try {
        m_thread = std::thread([this] { ThreadFunc(); });
    } catch (const std::system_error& e) {
        if (err) *err = ZRK_ErrorFromErrno(e.code().value());
        return 0;
    }
    return 1;
}

int ZRK_NetServerAgent::Start()
{
    m_startEvent.Set();
    return 1;
}

void ZRK_NetServerAgent::RequestStop()
{
    m_stop.store(true);
    m_startEvent.Set();
    std::lock_guard<std::mutex> guard(m_linkLock);
    m_transport->Shutdown();
}

int ZRK_NetServerAgent::Unlock(const char* caller)
{
    (void)caller;
    if (!m_thread.joinable()) return 0;
    RequestStop();
    m_thread.join();
    return 1;
}

uint32_t ZRK_NetServerAgent::ThreadFunc()
{
    m_startEvent.Wait(ZRK_INFINITE);
    if (!m_stop.load()) Serve();
    {
        std::lock_guard<std::mutex> guard(m_linkLock);
        m_transport->Disconnect();
    }
    m_finished.store(true);
    return 0;
}

void ZRK_NetServerAgent::Serve()
{
    uint32_t err = 0;
    if (!m_transport->GetLink() || !m_transport->GetLink()->AcceptHandshake(m_server->GetHandshakeMs(), &err) ||
        !m_transport->ReadHello(m_server->GetHandshakeMs(), &err)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_DEBUG, "ZRK_NetServerAgent: handshake failed - %s (ERR:%u)",
                                                  m_transport->GetPeerName(), err);
        return;
    }
    if (!m_server->ConnectEvent(this)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING,
                                                  "ZRK_NetServerAgent: no session for connection %u - %s; closed", m_id,
                                                  m_transport->GetPeerName());
        m_server->DisconnectEvent(this);
        return;
    }
    if (m_transport->SendWelcome(m_server->GetServerLoginMode(), &err)) {
        ZRK_NetMessage request, reply;
        while (!m_stop.load()) {
            if (!m_transport->WaitForMessage(kPollMs, &request)) {
                if (m_transport->GetLastError() == ZRK_ERR_TIMEOUT) continue;
                uint32_t why = m_transport->GetLastError();
                if (why != ZRK_ERR_DISCONNECTED && why != ZRK_ERR_CANCELED)
                    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING,
                                                              "ZRK_NetServerAgent: connection %u closed - %s: %s", m_id,
                                                              m_transport->GetPeerName(), ZRK_GetErrorDescr(why));
                break;
            }
            reply.Init("ERR");
            if (!m_server->DoCommand(this, &request, &reply)) reply.Init("ERR");
            if (!m_transport->SendMessageA(0, &reply)) {
                // A reply that cannot be imaged is refused, never dropped.
                if (!m_transport->IsConnected()) break;
                reply.Init("ERR");
                if (!m_transport->SendMessageA(0, &reply)) break;
            }
        }
    }
    m_server->DisconnectEvent(this);
}
