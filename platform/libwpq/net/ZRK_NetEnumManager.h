#pragma once
// A network enumeration: finds servers and NAS devices and lists their shares
// with the disk space of each, on a few worker threads.
//
// Where servers come from (a search): the SMB browse service (workgroups and
// their servers; most networks have turned it off), multicast DNS
// announcements of "_smb._tcp" through Avahi, and the hosts the user has
// given: those of SetHostList and the servers of the process's share logins
// (WPQ_SmbLogins: the share list and the connections). Each is tried; one
// that answers nothing is no failure.
//
// Use: queue work (EnumNetwork, EnumServers, EnumShares), then
// StartProcess(mode, threads, text). While it runs, IsRunning() is 1 and
// GetProgress, GetStatusString and the log follow it; when every task is done
// the status becomes 1 ("Operation Successfully Completed") or 0 ("Operation
// Failed": no task succeeded). StopAll stops the workers (within the SMB
// time-out of a running request) and sets the status to 10; only then are
// the servers read. Process modes: kModeSpace (0) lists shares with the disk
// space of each, opening each share; kModeNoSpace (1) only lists shares.
//
// Ownership: the manager owns its servers (and they their shares), workers,
// queued tasks and log. Not copyable: it runs threads. Threads: configure,
// start, stop and read from one owning thread; the workers fill the server
// list under the manager's lock.
#include "ZRK_DataQueue.h"
#include "ZRK_List.h"
#include "ZRK_Mutex.h"
#include "ZRK_Object.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "net/ZRK_NetEnumLog.h"
#include "net/ZRK_NetEnumServer.h"
#include "net/ZRK_NetEnumTask.h"
#include "net/ZRK_NetEnumWorker.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class WPQ_SmbClient;

class ZRK_NetEnumManager : public ZRK_Object
{
  public:
    enum : uint32_t { kModeSpace = 0, kModeNoSpace = 1 };
    enum : uint32_t { kDefaultDiscoveryWaitMs = 3000 };

    ZRK_NetEnumManager();
    ~ZRK_NetEnumManager() override;
    ZRK_NetEnumManager(const ZRK_NetEnumManager&) = delete;
    ZRK_NetEnumManager& operator=(const ZRK_NetEnumManager&) = delete;

    // Work to do; 1 when queued. Only while no enumeration runs.
    int EnumNetwork();
    int EnumServers();
    // host: a name or address, optionally with ":port" (leading "//" or
    // "\\\\" is dropped). 0 for an empty or malformed host.
    int EnumShares(const char* host);
    // Hosts separated by ';', ',' or blanks that every search visits.
    void SetHostList(const char* hosts);

    // Starts threads workers (1 to 16) on the queued work; text becomes the
    // status string. 0 when running already, when nothing is queued, or when
    // no worker starts ("... already running." and the like at level 5).
    int StartProcess(uint32_t mode, uint32_t threads, const char* text);
    // Stops the workers and drops the tasks not taken; status 10. 1.
    int StopAll();
    // Drops the servers, the queued work and the log (not while running).
    void ClearAll();
    int IsRunning() const { return GetProcessStatus() == ZRK_STATUS_RUNNING; }

    // 0 to 100: tasks done of tasks queued (99 at most while running); the
    // workers set it as tasks end.
    uint32_t GetProgress() const { return m_progress.load(); }
    void SetProgress(uint32_t percent) { m_progress.store(percent > 100 ? 100 : percent); }
    uint32_t GetProcessMode() const { return m_processMode; }
    void SetProcessMode(uint32_t mode) { m_processMode = mode; }
    uint32_t GetProcessStatus() const { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    // A copy of the status text (the workers change it).
    std::string GetStatusText();
    // The status text into buffer (size bytes).
    void GetStatusString(char* buffer, uint32_t size);
    void SetStatusString(const char* text);
    // Messages of this level or above also go to the process's reporter.
    uint32_t GetErrorReportLevel() const { return m_errorReportLevel; }
    void SetErrorReportLevel(uint32_t level) { m_errorReportLevel = level; }
    uint32_t GetTotalNetworks() const { return m_totalNetworks.load(); }
    void SetTotalNetworks(uint32_t n) { m_totalNetworks.store(n); }
    void AddNetwork() { m_totalNetworks.fetch_add(1); }
    uint32_t GetTotalShares() const { return m_totalShares.load(); }
    void SetTotalShares(uint32_t n) { m_totalShares.store(n); }
    // Milliseconds an SMB request may take, and a discovery waits for
    // announcements; set before StartProcess.
    uint32_t GetTimeout() const { return m_timeout; }
    void SetTimeout(uint32_t ms) { m_timeout = ms ? ms : 1; }
    void SetDiscoveryWait(uint32_t ms) { m_discoveryWait = ms; }

    // The records, for a caller that reads them once the run has stopped
    // (the workers change them no more): not under the analysis.
    ZRK_List<ZRK_NetEnumServer*>* GetServerList() ZRK_NO_THREAD_SAFETY_ANALYSIS { return &m_servers; }
    uint32_t GetServerCount() const
    {
        ZRK_MutexLock lock(m_lock);
        return m_servers.Count();
    }
    ZRK_NetEnumLog* GetNetEnumLog() { return &m_log; }
    // The first server whose item name (its host name) is exactly host.
    int GetServer(const char* host, ZRK_NetEnumServer** server) const;

    // Sort codes: 0/1 host name, 2/3 share count, 4/5 selected shares,
    // 6/7 total, 8/9 used, 10/11 free space (volumes counted once),
    // 12/13 free percent, 14/15 comment; even ascending, odd descending.
    // Equal keys keep their order. 0 for an unknown code.
    int SortServers(uint32_t code);
    void SelectAllServers(int select);
    void SelectAllShares(int select);
    // Selected shares over all servers.
    uint32_t GetSelectedShares() const;
    // Appends every share of every server (named with its network path); the
    // manager keeps the shares. 0 when an item cannot be added.
    int FillShareList(ZRK_List<ZRK_NetEnumShare*>* list) const;

    // The workers' side.
    int TakeTask(ZRK_NetEnumTask** task, uint32_t ms);
    void RunTask(ZRK_NetEnumTask* task, WPQ_SmbClient* client, ZRK_Event* stop);
    int IsFinished() const { return m_openTasks.load() == 0; }

  private:
    int Queue(ZRK_NetEnumTask::Kind kind, const std::string& host);
    void Search(const ZRK_NetEnumTask& task, WPQ_SmbClient* client, ZRK_Event* stop);
    bool ListShares(const std::string& host, WPQ_SmbClient* client, ZRK_Event* stop);
    void FoundServer(const std::string& host, const char* provider, const char* comment, bool listShares);
    ZRK_NetEnumServer* FindOrAddServer(const std::string& host, const char* provider, bool* added) ZRK_REQUIRES(m_lock);
    void TaskDone(bool ok);
    void Log(uint32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void DropQueuedTasks();
    void DeleteServers();

    std::atomic<uint32_t> m_processStatus{10};
    std::atomic<uint32_t> m_progress{0};
    std::atomic<bool> m_stopping{false}; // StopAll is ending the workers
    uint32_t m_processMode = kModeSpace;
    // The workers' counts: tasks queued in all, done, failed, not yet done.
    std::atomic<uint32_t> m_totalTasks{0};
    std::atomic<uint32_t> m_doneTasks{0};
    std::atomic<uint32_t> m_failedTasks{0};
    std::atomic<uint32_t> m_openTasks{0};
    uint32_t m_threadCount = 0;
    char m_statusString[ZRK_NAME_SIZE] ZRK_GUARDED_BY(m_lock) = "";
    uint32_t m_errorReportLevel = ZRK_LEVEL_ERROR;
    uint32_t m_timeout = 10000;
    uint32_t m_discoveryWait = kDefaultDiscoveryWaitMs;
    std::atomic<uint32_t> m_totalNetworks{0};
    std::atomic<uint32_t> m_totalShares{0};
    mutable ZRK_Mutex m_lock;
    ZRK_List<ZRK_NetEnumServer*> m_servers ZRK_GUARDED_BY(m_lock);
    ZRK_List<ZRK_NetEnumWorker*> m_workers;
    ZRK_DataQueue<ZRK_NetEnumTask*> m_tasks;
    ZRK_NetEnumLog m_log;
    std::vector<std::string> m_hostList;
};
