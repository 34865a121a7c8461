#pragma once
// One network share ("//host/share") that classification tasks used: its
// server's record id, how many tasks, first and last time.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_InputStatsShare : public ZRK_Object
{
  public:
    uint32_t GetShareId() const { return m_shareId; }
    void SetShareId(uint32_t v) { m_shareId = v; }
    const char* GetShareName() const { return m_shareName; }
    void SetShareName(const char* t) { ZRK_StrnCpy(m_shareName, t, sizeof(m_shareName)); }
    uint32_t GetServerId() const { return m_serverId; }
    void SetServerId(uint32_t v) { m_serverId = v; }
    uint32_t GetTotalTasks() const { return m_totalTasks; }
    void SetTotalTasks(uint32_t v) { m_totalTasks = v; }
    void AddTask() { ++m_totalTasks; }
    uint64_t GetFirstTaskTime() const { return m_firstTaskTime; }
    void SetFirstTaskTime(uint64_t v) { m_firstTaskTime = v; }
    uint64_t GetLastTaskTime() const { return m_lastTaskTime; }
    void SetLastTaskTime(uint64_t v) { m_lastTaskTime = v; }

  private:
    uint32_t m_shareId = 0;
    char m_shareName[ZRK_NAME_SIZE] = "";
    uint32_t m_serverId = 0;
    uint32_t m_totalTasks = 0;
    uint64_t m_firstTaskTime = 0;
    uint64_t m_lastTaskTime = 0;
};
