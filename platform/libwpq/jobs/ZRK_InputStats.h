#pragma once
// How the classification tasks of a program used network inputs: one record
// per task, per server and per share, and the totals over all tasks. Part of
// the user configuration.
//
// Inputs are paths: "//host/share/..." is a share of a server, "//host" a
// whole server, anything else a local directory or file. Host names compare
// without regard to ASCII case, as the network does.
//
// Ownership: the object owns its records; a copy is deep. No lock.
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "jobs/ZRK_InputStatsServer.h"
#include "jobs/ZRK_InputStatsShare.h"
#include "jobs/ZRK_InputStatsTask.h"

#include <cstdint>
#include <cstdio>

class ZRK_ConfigObj;

class ZRK_InputStats : public ZRK_Object
{
  public:
    ZRK_InputStats() = default;
    ~ZRK_InputStats() override;
    ZRK_InputStats(const ZRK_InputStats& source);
    ZRK_InputStats& operator=(const ZRK_InputStats& source);

    // Records one finished task with its inputs (item names are the paths),
    // at the current time. 1 on success, 0 when memory runs out (the
    // statistics then stay as they were).
    int Update(const ZRK_List<uint32_t>* inputs, uint64_t totalFiles, uint64_t totalSpace);
    // The same at a given time (100-ns ticks since 1601 UTC).
    int UpdateAt(const ZRK_List<uint32_t>* inputs, uint64_t totalFiles, uint64_t totalSpace, uint64_t absTime);
    // Empties the statistics; 1.
    int ClearAll();
    // Prints the statistics to out (standard output when null); 1.
    int Show(FILE* out = nullptr) const;

    // Children "Task", "Server", "Share" and the totals; Deserialize
    // replaces the statistics and returns 0 on a malformed record.
    int Serialize(ZRK_ConfigObj* obj) const;
    int Deserialize(ZRK_ConfigObj* obj);

    ZRK_List<ZRK_InputStatsTask*>* GetTasks() { return &m_tasks; }
    ZRK_List<ZRK_InputStatsServer*>* GetServers() { return &m_servers; }
    ZRK_List<ZRK_InputStatsShare*>* GetShares() { return &m_shares; }
    uint32_t GetTotalServers() const { return m_servers.Count(); }
    uint32_t GetTotalShares() const { return m_shares.Count(); }
    uint32_t GetTotalTasks() const { return m_totalTasks; }
    void SetTotalTasks(uint32_t v) { m_totalTasks = v; }
    uint64_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint64_t v) { m_totalFiles = v; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t v) { m_totalSpace = v; }
    uint64_t GetFirstTaskTime() const { return m_firstTaskTime; }
    void SetFirstTaskTime(uint64_t v) { m_firstTaskTime = v; }
    uint64_t GetLastTaskTime() const { return m_lastTaskTime; }
    void SetLastTaskTime(uint64_t v) { m_lastTaskTime = v; }

  private:
    int CopyFrom(const ZRK_InputStats& source);
    ZRK_InputStatsServer* FindServer(const char* name) const;
    ZRK_InputStatsShare* FindShare(const char* name) const;

    ZRK_List<ZRK_InputStatsTask*> m_tasks;
    ZRK_List<ZRK_InputStatsServer*> m_servers;
    ZRK_List<ZRK_InputStatsShare*> m_shares;
    uint32_t m_nextTaskId = 1;
    uint32_t m_nextServerId = 1;
    uint32_t m_nextShareId = 1;
    uint32_t m_totalTasks = 0;
    uint64_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
    uint64_t m_firstTaskTime = 0;
    uint64_t m_lastTaskTime = 0;
};
