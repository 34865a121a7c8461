#include "ZRK_NetServerAgent.h"

#include "ZRK_StdMutex.h"

#include "ZRK_Error.h"
#include "ZRK_NetMessage.h"
#include "ZRK_NetTransport.h"
#include "ZRK_Report.h"
#include "ZRK_ReportCapture.h"
#include "ZRK_VirtualCmdServer.h"

namespace
{
constexpr uint32_t kPollMs = 100; // how soon a stop is seen by an idle connection
}

ZRK_NetServerAgent::ZRK_NetServerAgent(ZRK_VirtualCmdServer* server, std::unique_ptr<ZRK_NetTransport> transport)
    : ZRK_ThreadObj(0), m_transport(std::move(transport)), m_server(server)
{
    if (!m_startEvent.IsValidObject() || !m_transport) m_valid = 0;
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
    if (!Stopping()) Serve();
    {
        ZRK_StdLock guard(m_linkLock);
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
        while (!Stopping()) {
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
        }
    }
    m_server->DisconnectEvent(this);
}
