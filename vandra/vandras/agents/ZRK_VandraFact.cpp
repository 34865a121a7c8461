/*
 * Makes one agent for a connection and keeps it in a map under the connection's id, which serves
 * as the session id. Lookup, deletion and counting go through that map under m_lock. The map owns
 * the agents: DeleteAgent or the destructor frees them, and the controller then drops the task
 * data kept for the session.
 */
#include "agents/ZRK_VandraFact.h"

#include "ZRK_NetServerAgent.h"
#include "ZRK_Report.h"
#include "agents/ZRK_VandraAgent.h"
#include "agents/ZRK_VandraCtrl.h"
#include "config/ZRK_ClsConfigUser.h"
#include "protocol/ZRK_VandraLogin.h"

#include <new>
#include <vector>

#define REPORT ZRK_GetReportFunction("ZRK_VandraFact", __LINE__)

ZRK_VandraFact::ZRK_VandraFact(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_DebugLog* debugLog,
                               ZRK_VandraCtrl* controller)
    : m_config(config), m_userConfig(userConfig), m_debugLog(debugLog), m_controller(controller)
{
    m_valid = m_stopEvent.IsValidObject() ? 1 : 0;
}

ZRK_VandraFact::~ZRK_VandraFact()
{
    // The agents are moved out under the lock and deleted after it is released, so their
    // destructors run without m_lock held.
    std::vector<ZRK_VandraAgent*> agents;
    {
        ZRK_StdLock guard(m_lock);
        for (const auto& entry : m_agents)
            agents.push_back(entry.second);
        m_agents.clear();
    }
    for (ZRK_VandraAgent* agent : agents) {
        m_controller->ReleaseTaskData(agent->GetSessionId());
        delete agent;
    }
}

ZRK_VandraVirtual* ZRK_VandraFact::CreateAgent(ZRK_NetServerAgent* connection)
{
    ZRK_VandraAgent* agent = new (std::nothrow) ZRK_VandraAgent(m_config, m_userConfig, m_debugLog, &m_stopEvent,
                                                                m_controlServer.load(), connection, m_controller);
    if (!ZRK_IsCreated(agent)) {
        REPORT(ZRK_LEVEL_ERROR, "No session can be made for the connection: not enough memory");
        delete agent;
        return nullptr;
    }
    uint32_t sessionId = connection->GetId();
    ZRK_StdLock guard(m_lock);
    // emplace refuses an id already in the map: the session that holds it stays and the new agent
    // is deleted.
    if (!m_agents.emplace(sessionId, agent).second) {
        REPORT(ZRK_LEVEL_ERROR, "No session can be made for the connection: not enough memory");
        delete agent;
        return nullptr;
    }
    agent->SetSessionId(sessionId);
    return agent;
}

// The agent stays owned by the map; the pointer is good only until DeleteAgent is called for the
// same id.
ZRK_VandraVirtual* ZRK_VandraFact::GetAgent(uint32_t sessionId)
{
    {
        ZRK_StdLock guard(m_lock);
        auto found = m_agents.find(sessionId);
        if (found != m_agents.end()) return found->second;
    }
    REPORT(ZRK_LEVEL_ERROR, "No session has the id %lu", (unsigned long)sessionId);
    return nullptr;
}

int ZRK_VandraFact::DeleteAgent(uint32_t sessionId)
{
    ZRK_VandraAgent* agent = nullptr;
    {
        ZRK_StdLock guard(m_lock);
        auto found = m_agents.find(sessionId);
        if (found != m_agents.end()) {
            agent = found->second;
            // Erased before the delete, so no lookup can return a dying agent and a second call
            // for the id gets 0.
            m_agents.erase(found);
        }
    }
    if (!agent) {
        REPORT(ZRK_LEVEL_ERROR, "No session has the id %lu", (unsigned long)sessionId);
        return 0;
    }
    delete agent;
    m_controller->ReleaseTaskData(sessionId);
    return 1;
}

uint32_t ZRK_VandraFact::GetServerLoginMode()
{
    ZRK_MutexLock config(m_controller->GetConfigLock());
    // With the OS logon disabled the configured mode is ignored and signature login applies.
    return m_userConfig->GetEnableOsLogon() ? m_userConfig->GetServerLogonMode() : ZRK_LOGIN_MODE_SIGNATURE;
}

uint32_t ZRK_VandraFact::GetAgentCount()
{
    ZRK_StdLock guard(m_lock);
    return uint32_t(m_agents.size());
}
