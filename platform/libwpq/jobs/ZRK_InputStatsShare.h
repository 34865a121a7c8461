#pragma once
// One network share ("//host/share") that classification tasks used: its
// server's record id, how many tasks, first and last time.
#include "ZRK_String.h"
#include "jobs/WPQ_InputUse.h"

#include <cstdint>

class ZRK_InputStatsShare : public WPQ_InputUse
{
  public:
    uint32_t GetShareId() const { return m_shareId; }
    void SetShareId(uint32_t v) { m_shareId = v; }
    const char* GetShareName() const { return m_shareName; }
    void SetShareName(const char* t) { ZRK_StrnCpy(m_shareName, t, sizeof(m_shareName)); }
    uint32_t GetServerId() const { return m_serverId; }
    void SetServerId(uint32_t v) { m_serverId = v; }

  private:
    uint32_t m_shareId = 0;
    char m_shareName[ZRK_NAME_SIZE] = "";
    uint32_t m_serverId = 0;
};
