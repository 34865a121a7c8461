#pragma once
// ZRK_NetServer<T>: the request server template. It keeps a table of handlers
// by request name (256 buckets by the byte sum of the name) and dispatches
// each request that a connection receives to the handler of its name, a
// member operation of the concrete server T.
//
// Contracts:
// - Handlers are registered while T is being constructed; afterwards the table
//   is only read, so connection threads look up without a lock.
// - T provides ConnectEvent, DisconnectEvent and GetLoginMode; the template
//   forwards the events of the server base to them.
// - T's constructor calls OpenConnections as its last step and its destructor
//   calls StopAll as its first (see ZRK_VirtualCmdServer).
#include "ZRK_Error.h"
#include "ZRK_NameHashTable.h"
#include "ZRK_NetMessage.h"
#include "ZRK_NetServerAgent.h"
#include "ZRK_Report.h"
#include "ZRK_VirtualCmdServer.h"

#include <cstdint>
#include <string>

template <class T> class ZRK_NetServer : public ZRK_VirtualCmdServer
{
  public:
    using Handler = int (T::*)(ZRK_NetServerAgent*, ZRK_NetMessage*, ZRK_NetMessage*);

    // Builds the server base; valid flag as the base's, err receives only the
    // base's error. The process thread starts in OpenConnections.
    ZRK_NetServer(T* server, const char* version, uint16_t port, uint32_t* err,
                  const ZRK_NetServerOptions* options = nullptr)
        : ZRK_VirtualCmdServer(version, port, err, options)
    {
        if (!IsValidObject()) return;
        m_server = server;
    }

    // Starts the process thread, which accepts and serves connections: the
    // last step of T's constructor, so that no thread ever sees a half-built
    // server. On failure the level 5 report and valid flag 0; 1 on success.
    int OpenConnections()
    {
        if (!IsValidObject()) return 0;
        uint32_t threadErr = 0;
        if (Lock(&threadErr)) return 1;
        m_valid = 0;
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "The server's thread cannot be started: %s",
                                                  ZRK_GetErrorDescr(threadErr));
        return 0;
    }
    ~ZRK_NetServer() override { StopAll(); }
    ZRK_NetServer(const ZRK_NetServer&) = delete;
    ZRK_NetServer& operator=(const ZRK_NetServer&) = delete;

    // 0 (and a level 5 report) for a null handler; 1 otherwise, also when a
    // null name or a failed allocation registers nothing. A name registered
    // twice keeps its first handler.
    int RegisterCommand(const char* name, Handler handler)
    {
        if (!handler) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "A request without a handler is refused - %s",
                                                      name ? name : "(no name)");
            return 0;
        }
        if (name) m_handlers.AddItem(handler, name);
        return 1;
    }

    // Runs the handler of the request's name; an unknown name is refused
    // (ZRK_NetServerAgent::RefuseRequest) and gives 0. The reply is the
    // handler's business.
    int DoCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply) override
    {
        Handler handler = nullptr;
        if (!m_handlers.GetItem(request->GetCommandName(), &handler)) {
            agent->RefuseRequest((std::string("Unknown request - ") + request->GetCommandName()).c_str());
            return 0;
        }
        return (m_server->*handler)(agent, request, reply);
    }

    int ConnectEvent(ZRK_NetServerAgent* agent) override { return m_server->ConnectEvent(agent); }
    int DisconnectEvent(ZRK_NetServerAgent* agent) override { return m_server->DisconnectEvent(agent); }
    uint32_t GetServerLoginMode() override { return m_server->GetLoginMode(); }

    const ZRK_NameHashTable<Handler>& GetHandlerTable() const { return m_handlers; }

  private:
    T* m_server = nullptr;
    ZRK_NameHashTable<Handler> m_handlers;
};
