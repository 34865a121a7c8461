#pragma once
// How often and when classification tasks used one network input (a server
// or a share): the part both records of ZRK_InputStats share, with its three
// fields ("TotalTasks", "FirstTaskTime", "LastTaskTime") in the statistics
// object.
#include "ZRK_Object.h"

#include <cstdint>

class ZRK_ConfigObj;

class WPQ_InputUse : public ZRK_Object
{
  public:
    uint32_t GetTotalTasks() const { return m_totalTasks; }
    void SetTotalTasks(uint32_t v) { m_totalTasks = v; }
    void AddTask() { ++m_totalTasks; }
    uint64_t GetFirstTaskTime() const { return m_firstTaskTime; }
    void SetFirstTaskTime(uint64_t v) { m_firstTaskTime = v; }
    uint64_t GetLastTaskTime() const { return m_lastTaskTime; }
    void SetLastTaskTime(uint64_t v) { m_lastTaskTime = v; }

    // One more task at absTime (the tasks come in time order).
    void RecordTask(uint64_t absTime)
    {
        AddTask();
        SetLastTaskTime(absTime);
    }
    // Appends the three fields to the record's object; 1 on success.
    int WriteUse(ZRK_ConfigObj* object) const;
    // Takes those of the three the object holds; the others stay.
    void ReadUse(const ZRK_ConfigObj* object);

  private:
    uint32_t m_totalTasks = 0;
    uint64_t m_firstTaskTime = 0;
    uint64_t m_lastTaskTime = 0;
};
