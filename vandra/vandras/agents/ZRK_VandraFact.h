#pragma once
// The server's session factory: one session object (ZRK_VandraAgent) per
// control connection, kept by the connection's session id, deleted when the
// connection ends. It announces the login mode to clients and carries the
// event on which the controller's run loop waits, so that a client's
// StopServer request ends the server's run.
//
// The controller makes one factory each time it starts its services and
// deletes it, after the control server, when it stops them; agents left then
// are deleted with it and their reply records released in the task manager.
//
// Threads: CreateAgent, GetAgent and DeleteAgent run on connection threads,
// several at once; the agent list is under the factory's lock. An agent
// handed out by GetAgent is used by its own connection thread, which is also
// the only one that deletes it.
#include "ZRK_Event.h"
#include "ZRK_Object.h"
#include "ZRK_StdMutex.h"
#include "protocol/ZRK_VandraVirtualFactory.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_DebugLog;
class ZRK_VandraAgent;
class ZRK_VandraCtrl;
class ZRK_VandraServer;

class ZRK_VandraFact : public ZRK_VandraVirtualFactory, public ZRK_Object
{
  public:
    // Borrowed pointers; valid flag 0 when the stop event cannot be made.
    ZRK_VandraFact(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_DebugLog* debugLog,
                   ZRK_VandraCtrl* controller);
    ~ZRK_VandraFact() override;
    ZRK_VandraFact(const ZRK_VandraFact&) = delete;
    ZRK_VandraFact& operator=(const ZRK_VandraFact&) = delete;

    ZRK_VandraVirtual* CreateAgent(ZRK_NetServerAgent* connection) override;
    ZRK_VandraVirtual* GetAgent(uint32_t sessionId) override;
    int DeleteAgent(uint32_t sessionId) override;
    // The user configuration's logon mode when operating-system logons are
    // enabled, else 2 (signature against the server's users).
    uint32_t GetServerLoginMode() override;

    ZRK_Event* GetStopEvent() { return &m_stopEvent; }
    // Set once the control server runs, while connections may already be
    // made (hence atomic).
    void SetControlServer(ZRK_VandraServer* server) { m_controlServer.store(server); }
    uint32_t GetAgentCount();

  private:
    ZRK_Event m_stopEvent{0, 0};
    std::atomic<ZRK_VandraServer*> m_controlServer{nullptr};
    ZRK_StdMutex m_lock;
    // By session id: every request looks its agent up, so no list walk.
    std::unordered_map<uint32_t, ZRK_VandraAgent*> m_agents ZRK_GUARDED_BY(m_lock);
    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_userConfig;
    ZRK_DebugLog* m_debugLog;
    ZRK_VandraCtrl* m_controller;
};
