#pragma once
// One network server that classification tasks used: how many of its shares
// and how many tasks, first and last time. A record of ZRK_InputStats.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_InputStatsServer : public ZRK_Object
{
  public:
    uint32_t GetServerId() const { return m_serverId; }
    void SetServerId(uint32_t v) { m_serverId = v; }
    const char* GetServerName() const { return m_serverName; }
    void SetServerName(const char* t) { ZRK_StrnCpy(m_serverName, t, sizeof(m_serverName)); }
    uint32_t GetTotalShares() const { return m_totalShares; }
    void SetTotalShares(uint32_t v) { m_totalShares = v; }
    void AddShare() { ++m_totalShares; }
    uint32_t GetTotalTasks() const { return m_totalTasks; }
    void SetTotalTasks(uint32_t v) { m_totalTasks = v; }
    void AddTask() { ++m_totalTasks; }
    uint64_t GetFirstTaskTime() const { return m_firstTaskTime; }
    void SetFirstTaskTime(uint64_t v) { m_firstTaskTime = v; }
    uint64_t GetLastTaskTime() const { return m_lastTaskTime; }
    void SetLastTaskTime(uint64_t v) { m_lastTaskTime = v; }

  private:
    uint32_t m_serverId = 0;
    char m_serverName[ZRK_DATE_SIZE] = "";
    uint32_t m_totalShares = 0;
    uint32_t m_totalTasks = 0;
    uint64_t m_firstTaskTime = 0;
    uint64_t m_lastTaskTime = 0;
};
