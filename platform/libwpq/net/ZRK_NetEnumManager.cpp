/*
 * Runs a network search as a queue of tasks shared by up to 16 workers. The Enum calls queue the
 * first tasks and StartProcess starts the workers; a task taken with TakeTask is carried out by
 * RunTask, and a network search queues a share listing for each new server. m_openTasks counts the
 * unfinished tasks, and the one that brings it to 0 in TaskDone ends the run. Servers and status
 * text are shared under m_lock, which is not held during network requests. ClearAll does nothing
 * during a run, so StopAll comes first.
 */
#include "net/ZRK_NetEnumManager.h"

#include "ZRK_Error.h"
#include "ZRK_OwnedValues.h"
#include "ZRK_Report.h"
#include "base/WPQ_NetworkPath.h"
#include "net/WPQ_MdnsBrowser.h"
#include "net/WPQ_SmbClient.h"
#include "net/WPQ_SmbLogins.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <strings.h>

namespace
{

constexpr uint32_t kMaxThreads = 16;

// "//nas:445/", "\\\\nas" and "nas" all name the host "nas"; 0 when what is
// left is not a host (with an optional port).
int NormalizeHost(const char* text, std::string* host)
{
    std::string h = text ? text : "";
    size_t start = h.find_first_not_of("/\\");
    h = start == std::string::npos ? "" : h.substr(start);
    while (!h.empty() && (h.back() == '/' || h.back() == '\\'))
        h.pop_back();
    WPQ_NetworkPath path;
    // A separator left inside means that a share or folder follows, so "nas/data" is refused. The
    // added slashes make a bare name a network path for Parse.
    if (h.empty() || h.find_first_of("/\\") != std::string::npos || !path.Parse(("//" + h).c_str())) return 0;
    *host = path.HostKey();
    return 1;
}

bool Stopped(ZRK_Event* stop)
{
    return stop && stop->Wait(0) == ZRK_WAIT_OK;
}

} // namespace

ZRK_NetEnumManager::ZRK_NetEnumManager() : m_tasks(4096)
{
    m_valid = m_lock.GetValidFlag() == 1 && m_tasks.GetValidFlag() == 1 && m_log.GetValidFlag() == 1 ? 1 : 0;
}

ZRK_NetEnumManager::~ZRK_NetEnumManager()
{
    // Workers hold a pointer to this manager, so they go before the data they use; ClearAll would
    // also refuse to work during a run.
    StopAll();
    ClearAll();
}

int ZRK_NetEnumManager::Queue(ZRK_NetEnumTask::Kind kind, const std::string& host)
{
    if (IsRunning()) return 0;
    auto* task = new (std::nothrow) ZRK_NetEnumTask(kind, host);
    if (!task) return 0;
    m_openTasks.fetch_add(1);
    m_totalTasks.fetch_add(1);
    if (!m_tasks.PushItem(task)) {
        m_openTasks.fetch_sub(1);
        m_totalTasks.fetch_sub(1);
        delete task;
        return 0;
    }
    return 1;
}

int ZRK_NetEnumManager::EnumNetwork()
{
    return Queue(ZRK_NetEnumTask::kSearchNetwork, std::string());
}

int ZRK_NetEnumManager::EnumServers()
{
    return Queue(ZRK_NetEnumTask::kSearchServers, std::string());
}

int ZRK_NetEnumManager::EnumShares(const char* host)
{
    std::string name;
    if (!NormalizeHost(host, &name)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR, "ZRK_NetEnumManager::EnumShares: invalid host name - %s", host ? host : "");
        return 0;
    }
    return Queue(ZRK_NetEnumTask::kListShares, name);
}

void ZRK_NetEnumManager::SetHostList(const char* hosts)
{
    // Search copies m_hostList without a lock, so the list has to be set before StartProcess.
    m_hostList.clear();
    std::string text = hosts ? hosts : "";
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of(";, ", at);
        if (end == std::string::npos) end = text.size();
        std::string host;
        // Empty pieces between separators and names that do not normalize are skipped: "nas1,
        // nas2;;" gives two hosts.
        if (end > at && NormalizeHost(text.substr(at, end - at).c_str(), &host)) m_hostList.push_back(host);
        at = end + 1;
    }
}

int ZRK_NetEnumManager::StartProcess(uint32_t mode, uint32_t threads, const char* text)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (GetProcessStatus() != ZRK_STATUS_IDLE) {
        report(ZRK_LEVEL_ERROR, "ZRK_NetEnumManager::StartProcess: already running.");
        return 0;
    }
    if (m_openTasks.load() == 0) {
        report(ZRK_LEVEL_ERROR, "ZRK_NetEnumManager::StartProcess: nothing to enumerate.");
        return 0;
    }
    m_processMode = mode;
    // A request for 0 threads becomes 1 and one for 40 becomes 16.
    m_threadCount = threads == 0 ? 1 : (threads > kMaxThreads ? kMaxThreads : threads);
    // The counts and the status are set before the first worker exists: it may finish the run
    // while the loop below still starts others, and later writes would cover what TaskDone
    // recorded.
    m_doneTasks = 0;
    m_failedTasks = 0;
    SetProgress(0);
    SetStatusString(text);
    SetProcessStatus(11);
    for (uint32_t i = 0; i < m_threadCount; ++i) {
        auto* worker = new (std::nothrow) ZRK_NetEnumWorker(this);
        uint32_t err = 0;
        if (!worker || !m_workers.AddItemToTail(worker)) {
            delete worker;
            err = ZRK_ERR_NO_MEMORY;
        } else if (!worker->Lock(&err)) {
            // Taken out of the list before it is deleted, or StopAll would walk to a dead pointer.
            m_workers.DeleteTailItem();
            delete worker;
        } else {
            continue;
        }
        if (i > 0) break; // fewer workers do the same work
        report(ZRK_LEVEL_ERROR, "ZRK_NetEnumManager::StartProcess: cannot start worker (ERR:%" PRIu32 ")", err);
        SetProcessStatus(0);
        SetStatusString("Operation Failed");
        return 0;
    }
    Log(ZRK_LEVEL_INFO, "%s", text && *text ? text : "Searching ...");
    return 1;
}

int ZRK_NetEnumManager::StopAll()
{
    // WPQ_MdnsBrowser::Browse is given this flag, so that a stop can reach a worker waiting for
    // announcements. It goes back to false only after the workers are gone, ready for the next
    // run.
    m_stopping = true;
    for (auto* item = m_workers.GetHead(); item; item = item->GetNext()) {
        item->GetValue()->Unlock("ZRK_NetEnumManager::StopAll");
        delete item->GetValue();
    }
    m_workers.Clear();
    DropQueuedTasks();
    m_stopping = false;
    SetProcessStatus(10);
    return 1;
}

void ZRK_NetEnumManager::DropQueuedTasks()
{
    ZRK_NetEnumTask* task = nullptr;
    while (m_tasks.PopItem(&task, 0))
        delete task;
    // Right only with no task in work: TaskDone would still subtract that task and take the count
    // below 0. StopAll therefore removes the workers first, and ClearAll checks IsRunning.
    m_openTasks = 0;
}

void ZRK_NetEnumManager::DeleteServers()
{
    ZRK_MutexLock lock(m_lock);
    ZRK_DeleteValues(m_servers);
}

void ZRK_NetEnumManager::ClearAll()
{
    // A running search still uses the tables, so the call then changes nothing. The host list
    // survives a clear.
    if (IsRunning()) return;
    DropQueuedTasks();
    DeleteServers();
    m_log.ClearAll();
    m_totalTasks = 0;
    m_totalNetworks = 0;
    m_totalShares = 0;
    m_doneTasks = 0;
    m_failedTasks = 0;
    SetProgress(0);
}

std::string ZRK_NetEnumManager::GetStatusText()
{
    ZRK_MutexLock lock(m_lock);
    return m_statusString;
}

void ZRK_NetEnumManager::GetStatusString(char* buffer, uint32_t size)
{
    ZRK_MutexLock lock(m_lock);
    ZRK_StrnCpy(buffer, m_statusString, size);
}

void ZRK_NetEnumManager::SetStatusString(const char* text)
{
    ZRK_MutexLock lock(m_lock);
    ZRK_SetText(m_statusString, text ? text : "");
}

void ZRK_NetEnumManager::Log(uint32_t level, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_log.AddMessage(level, text);
    // The text goes through "%s", since a host or share name in it could contain a percent sign.
    if (level >= m_errorReportLevel) ZRK_GetReportFunction(__FILE__, __LINE__)(level, "%s", text);
}

int ZRK_NetEnumManager::TakeTask(ZRK_NetEnumTask** task, uint32_t ms)
{
    return m_tasks.PopItem(task, ms);
}

void ZRK_NetEnumManager::TaskDone(bool ok)
{
    // Failures are counted before m_doneTasks, and that before m_openTasks, so the task that finds
    // itself last sees the final counts of the others.
    if (!ok) m_failedTasks.fetch_add(1);
    uint32_t done = m_doneTasks.fetch_add(1) + 1, total = m_totalTasks.load();
    bool last = m_openTasks.fetch_sub(1) == 1;
    // With 3 tasks the first one done gives 33. Two tasks ending together can both be in done
    // while one is still open: 2 of 2 would be 100, so 99 is shown, as 100 belongs to the last
    // task.
    uint32_t percent = total ? done * 100 / total : 100;
    SetProgress(last ? 100 : (percent >= 100 ? 99 : percent));
    if (!last) return;
    // The last task: the enumeration has ended.
    bool failed = m_failedTasks.load() == m_doneTasks.load();
    uint32_t servers;
    {
        ZRK_MutexLock lock(m_lock);
        servers = m_servers.Count();
    }
    Log(ZRK_LEVEL_INFO, "Found %" PRIu32 " server%s and %" PRIu32 " share%s", servers, servers == 1 ? "" : "s",
        GetTotalShares(), GetTotalShares() == 1 ? "" : "s");
    // One successful task makes the run a success. RunTask counts a search as successful whatever
    // it finds, so only a run made of share listings alone can fail.
    SetStatusString(failed ? "Operation Failed" : "Operation Successfully Completed");
    // The status is set last: a poller that sees the run end finds the log line and the text in
    // place.
    SetProcessStatus(failed ? 0 : 1);
}

void ZRK_NetEnumManager::RunTask(ZRK_NetEnumTask* task, WPQ_SmbClient* client, ZRK_Event* stop)
{
    bool ok = true;
    // A task taken after a stop is skipped but still deleted and counted below; without its
    // TaskDone the open count would never reach 0.
    if (!Stopped(stop)) {
        if (task->GetKind() == ZRK_NetEnumTask::kListShares)
            ok = ListShares(task->GetHost(), client, stop);
        else
            Search(*task, client, stop);
    }
    delete task;
    TaskDone(ok);
}

// The caller holds m_lock. Names compare without regard to case, so "NAS" and "nas" are one
// server. added stays false for a server already known and also when memory runs out.
ZRK_NetEnumServer* ZRK_NetEnumManager::FindOrAddServer(const std::string& host, const char* provider, bool* added)
{
    *added = false;
    for (auto* item = m_servers.GetHead(); item; item = item->GetNext())
        if (strcasecmp(item->GetValue()->GetHostName(), host.c_str()) == 0) return item->GetValue();
    auto* server = new (std::nothrow) ZRK_NetEnumServer();
    if (!server) return nullptr;
    server->SetHostName(host.c_str());
    server->SetProvider(provider);
    if (!m_servers.AddItemToTail(server, server->GetHostName())) {
        delete server;
        return nullptr;
    }
    *added = true;
    return server;
}

// The first source to name a server decides its provider and comment; later finds change nothing
// and queue no second listing.
void ZRK_NetEnumManager::FoundServer(const std::string& host, const char* provider, const char* comment,
                                     bool listShares)
{
    bool added = false;
    {
        ZRK_MutexLock lock(m_lock);
        ZRK_NetEnumServer* server = FindOrAddServer(host, provider, &added);
        if (server && added && comment && *comment) server->SetComment(comment);
    }
    if (!added) return;
    Log(ZRK_LEVEL_INFO, "Found server - %s (%s)", host.c_str(), provider);
    if (listShares) {
        // Queued from a worker while the run is on: the run ends only after it.
        auto* task = new (std::nothrow) ZRK_NetEnumTask(ZRK_NetEnumTask::kListShares, host);
        if (!task) return;
        // Counted before the push, since another worker may finish the task at once. The search
        // that runs this is itself still open, so the count is at least 2 here and the
        // TaskDone(false) below cannot end the run early.
        m_openTasks.fetch_add(1);
        m_totalTasks.fetch_add(1);
        if (!m_tasks.PushItem(task)) {
            delete task;
            TaskDone(false);
        }
    }
}

void ZRK_NetEnumManager::Search(const ZRK_NetEnumTask& task, WPQ_SmbClient* client, ZRK_Event* stop)
{
    const bool shares = task.GetKind() == ZRK_NetEnumTask::kSearchNetwork;
    Log(ZRK_LEVEL_INFO, "Searching servers and NAS storage devices ...");
    std::vector<std::string> browsed;
    uint32_t err = 0;
    if (client->BrowseServers(&browsed, &err) && !browsed.empty()) AddNetwork();
    for (const std::string& host : browsed) {
        std::string name;
        if (NormalizeHost(host.c_str(), &name)) FoundServer(name, "SMB", nullptr, shares);
    }
    if (Stopped(stop)) return;
    std::vector<WPQ_MdnsBrowser::Server> announced;
    if (WPQ_MdnsBrowser::Browse(m_discoveryWait, &m_stopping, &announced, &err)) {
        AddNetwork();
        for (const WPQ_MdnsBrowser::Server& s : announced)
            FoundServer(s.host, "mDNS", s.name.c_str(), shares);
    } else {
        Log(ZRK_LEVEL_DEBUG, "No multicast DNS service (%s)", ZRK_GetErrorDescr(err));
    }
    // A copy, so that the servers of the known logins can be added without changing m_hostList.
    // These hosts come last, so one that was also discovered keeps the provider of its discovery.
    std::vector<std::string> given = m_hostList;
    for (const std::string& known : WPQ_SmbLogins::Instance().GetKnownServers())
        given.push_back(known);
    if (!given.empty()) AddNetwork();
    for (const std::string& host : given)
        FoundServer(host, "Host List", nullptr, shares);
}

// Works in three steps: mark the server under m_lock, ask the network without it, then store the
// result under it. Readers are thus not held up by a slow host and never see a half-filled share
// list.
bool ZRK_NetEnumManager::ListShares(const std::string& host, WPQ_SmbClient* client, ZRK_Event* stop)
{
    bool added = false;
    {
        ZRK_MutexLock lock(m_lock);
        ZRK_NetEnumServer* server = FindOrAddServer(host, "Host List", &added);
        if (!server) return false;
        server->SetStatus(ZRK_NetEnumServer::kStatusListing);
    }
    if (added) Log(ZRK_LEVEL_INFO, "Server - %s", host.c_str());
    WPQ_NetworkPath path;
    path.Parse(("//" + host).c_str());
    std::vector<WPQ_SmbClient::Share> found;
    uint32_t err = 0;
    if (!client->ListShares(path, &found, &err)) {
        Log(ZRK_LEVEL_ERROR, "Cannot list the shares of %s (%s)", host.c_str(), ZRK_GetErrorDescr(err));
        // GetServer takes m_lock again while it is held here, so this relies on a mutex that one
        // thread can lock twice.
        ZRK_MutexLock lock(m_lock);
        ZRK_NetEnumServer* server = nullptr;
        if (GetServer(host.c_str(), &server)) {
            server->SetStatus(ZRK_NetEnumServer::kStatusFailed);
            server->SetErrorCode(err);
        }
        return false;
    }
    // Disk shares only: pipes, printers and devices hold no files to count.
    std::vector<ZRK_NetEnumShare> shares;
    for (const WPQ_SmbClient::Share& s : found) {
        if (s.type != WPQ_SmbClient::kShareDisk) continue;
        ZRK_NetEnumShare share;
        std::string networkPath = "//" + host + "/" + s.name;
        if (!share.SetNetworkPath(networkPath.c_str())) {
            Log(ZRK_LEVEL_WARNING, "Share path too long - %s", networkPath.c_str());
            continue;
        }
        share.SetShareName(s.name.c_str());
        share.SetComment(s.comment.c_str());
        share.SetShareType(s.type);
        share.SetAccessible(1);
        // In kModeNoSpace a share is accessible because the server listed it, not because it was
        // opened. After a stop the remaining shares are kept in the same way, which spares the
        // requests.
        if (m_processMode != kModeNoSpace && !Stopped(stop)) {
            WPQ_NetworkPath sharePath;
            uint64_t total = 0, free = 0;
            uint32_t shareErr = 0;
            // The space query doubles as the test whether the share can be opened.
            if (sharePath.Parse(networkPath.c_str()) && client->GetShareSpace(sharePath, &total, &free, &shareErr)) {
                share.SetDiskSpace(total, free);
                share.SetStatus(ZRK_NetEnumShare::kStatusReady);
            } else {
                share.SetAccessible(0);
                share.SetStatus(ZRK_NetEnumShare::kStatusFailed);
                share.SetErrorCode(shareErr);
                Log(ZRK_LEVEL_WARNING, "Cannot open share %s (%s)", networkPath.c_str(), ZRK_GetErrorDescr(shareErr));
            }
        }
        shares.push_back(share);
    }
    uint32_t failedShares = 0;
    {
        ZRK_MutexLock lock(m_lock);
        ZRK_NetEnumServer* server = nullptr;
        if (!GetServer(host.c_str(), &server)) return false;
        server->GetShareList()->ClearAll();
        for (const ZRK_NetEnumShare& share : shares) {
            if (!server->GetShareList()->AddShare(share, nullptr)) continue;
            if (!share.IsAccessible()) ++failedShares;
        }
        // One share of five that cannot be opened makes the server partial; kStatusFailed is left
        // for a listing that failed as a whole.
        server->SetStatus(failedShares ? ZRK_NetEnumServer::kStatusPartial : ZRK_NetEnumServer::kStatusReady);
        server->SetErrorCode(0);
    }
    m_totalShares.fetch_add(uint32_t(shares.size()));
    Log(ZRK_LEVEL_INFO, "%s: %zu share%s", host.c_str(), shares.size(), shares.size() == 1 ? "" : "s");
    return true;
}

int ZRK_NetEnumManager::GetServer(const char* host, ZRK_NetEnumServer** server) const
{
    if (!host) return 0;
    // The lock is released on return, so the pointer is good only until ClearAll deletes the
    // servers.
    ZRK_MutexLock lock(m_lock);
    return m_servers.GetItem(host, server);
}

int ZRK_NetEnumManager::SortServers(uint32_t code)
{
    // code / 2 selects the key and code % 2 the direction: 7 sorts by total disk space,
    // descending. 14 and 15 reach the default case, the comment.
    if (code > 15) return 0;
    using Key = std::function<bool(const ZRK_NetEnumServer*, const ZRK_NetEnumServer*)>;
    auto byNumber = [](auto get) -> Key {
        return [get](const ZRK_NetEnumServer* a, const ZRK_NetEnumServer* b) { return get(a) < get(b); };
    };
    auto byText = [](auto get) -> Key {
        return [get](const ZRK_NetEnumServer* a, const ZRK_NetEnumServer* b) { return strcasecmp(get(a), get(b)) < 0; };
    };
    Key less;
    switch (code / 2) {
    case 0: less = byText([](const ZRK_NetEnumServer* s) { return s->GetHostName(); }); break;
    case 1: less = byNumber([](const ZRK_NetEnumServer* s) { return s->GetShareCount(); }); break;
    case 2: less = byNumber([](const ZRK_NetEnumServer* s) { return s->GetSelectedShareCount(); }); break;
    case 3: less = byNumber([](const ZRK_NetEnumServer* s) { return s->GetTotalDiskSpace(1); }); break;
    case 4: less = byNumber([](const ZRK_NetEnumServer* s) { return s->GetUsedDiskSpace(1); }); break;
    case 5: less = byNumber([](const ZRK_NetEnumServer* s) { return s->GetFreeDiskSpace(1); }); break;
    case 6: less = byNumber([](const ZRK_NetEnumServer* s) { return s->GetFreeSpacePercent(); }); break;
    default: less = byText([](const ZRK_NetEnumServer* s) { return s->GetComment(); }); break;
    }
    const bool descending = code % 2 == 1;
    ZRK_MutexLock lock(m_lock);
    std::vector<ZRK_ListItem<ZRK_NetEnumServer*>*> items;
    for (auto* item = m_servers.GetHead(); item; item = item->GetNext())
        items.push_back(item);
    // Descending swaps the arguments instead of negating less, which keeps the comparison strict,
    // as the sort requires, and leaves equal servers in their old order.
    std::stable_sort(items.begin(), items.end(), [&](auto* a, auto* b) {
        return descending ? less(b->GetValue(), a->GetValue()) : less(a->GetValue(), b->GetValue());
    });
    // The items are moved, not copied: names and ids stay with their servers.
    for (auto* item : items)
        m_servers.RemoveListItem(item);
    for (auto* item : items)
        m_servers.AppendListItem(item);
    return 1;
}

void ZRK_NetEnumManager::SelectAllServers(int select)
{
    ZRK_MutexLock lock(m_lock);
    for (auto* item = m_servers.GetHead(); item; item = item->GetNext())
        item->GetValue()->SetSelected(select);
}

void ZRK_NetEnumManager::SelectAllShares(int select)
{
    ZRK_MutexLock lock(m_lock);
    for (auto* item = m_servers.GetHead(); item; item = item->GetNext())
        item->GetValue()->SelectAllShares(select);
}

uint32_t ZRK_NetEnumManager::GetSelectedShares() const
{
    uint32_t count = 0;
    ZRK_MutexLock lock(m_lock);
    for (auto* item = m_servers.GetHead(); item; item = item->GetNext())
        count += item->GetValue()->GetSelectedShareCount();
    return count;
}

int ZRK_NetEnumManager::FillShareList(ZRK_List<ZRK_NetEnumShare*>* list) const
{
    if (!list) return 0;
    ZRK_MutexLock lock(m_lock);
    // Appends pointers to the shares the servers hold, not copies, so the caller must be done with
    // them before ClearAll or a new listing of the server. After a 0 the shares added before the
    // failure remain in list.
    for (auto* item = m_servers.GetHead(); item; item = item->GetNext())
        for (auto* s = item->GetValue()->GetShareList()->GetHead(); s; s = s->GetNext())
            if (!list->AddItemToTail(s->GetValue(), s->GetValue()->GetNetworkPath())) return 0;
    return 1;
}
