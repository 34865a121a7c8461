#pragma once
// One network server that classification tasks used: how many of its shares
// and how many tasks, first and last time. A record of ZRK_InputStats.
#include "ZRK_String.h"
#include "jobs/WPQ_InputUse.h"

#include <cstdint>

class ZRK_InputStatsServer : public WPQ_InputUse
{
  public:
    uint32_t GetServerId() const { return m_serverId; }
    void SetServerId(uint32_t v) { m_serverId = v; }
    const char* GetServerName() const { return m_serverName; }
    void SetServerName(const char* t) { ZRK_StrnCpy(m_serverName, t, sizeof(m_serverName)); }
    uint32_t GetTotalShares() const { return m_totalShares; }
    void SetTotalShares(uint32_t v) { m_totalShares = v; }
    void AddShare() { ++m_totalShares; }

  private:
    uint32_t m_serverId = 0;
    char m_serverName[ZRK_DATE_SIZE] = "";
    uint32_t m_totalShares = 0;
};
