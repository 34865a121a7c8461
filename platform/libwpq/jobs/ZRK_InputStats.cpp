/*
 * Keeps statistics on the input of tasks: a record per task, per distinct network server and per
 * distinct share, plus running totals. Update supplies the current time to UpdateAt, which splits
 * the input paths, creates records for names that FindServer and FindShare do not know, and books
 * the task on each server and share it used. Names are compared without regard to case. The three
 * lists own their records; ClearAll frees them, and copying and Deserialize begin with it.
 * Serialize and Deserialize must agree on child and field names. Nothing here locks, so threads
 * sharing an object need their own lock.
 */
#include "jobs/ZRK_InputStats.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_OwnedValues.h"
#include "ZRK_Time.h"
#include "commands/WPQ_Command.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

namespace
{

// "//host/share/x" -> host "host", share "//host/share"; "//host" -> host
// only. False for a local path.
bool SplitNetworkPath(const char* path, std::string* host, std::string* share)
{
    // Needs two slashes followed by a host character: a null path, "//" and "///x" all count as
    // local.
    if (!path || path[0] != '/' || path[1] != '/' || path[2] == '/' || path[2] == '\0') return false;
    const char* h = path + 2;
    const char* slash = strchr(h, '/');
    *host = slash ? std::string(h, static_cast<size_t>(slash - h)) : std::string(h);
    share->clear();
    // The share part must not be empty: "//host/" and "//host//x" yield the host and an empty
    // share.
    if (slash && slash[1] && slash[1] != '/') {
        const char* end = strchr(slash + 1, '/');
        *share = "//" + *host + "/" + (end ? std::string(slash + 1, static_cast<size_t>(end - slash - 1)) : slash + 1);
    }
    return true;
}

} // namespace

ZRK_InputStats::~ZRK_InputStats()
{
    ClearAll();
}

ZRK_InputStats::ZRK_InputStats(const ZRK_InputStats& source) : ZRK_Object(source)
{
    if (!CopyFrom(source)) m_valid = 0;
}

ZRK_InputStats& ZRK_InputStats::operator=(const ZRK_InputStats& source)
{
    // CopyFrom clears the target first, so copying an object onto itself would wipe it.
    if (this != &source && !CopyFrom(source)) m_valid = 0;
    return *this;
}

// The counters are copied before the lists, so after a 0 they may describe records that were not
// copied. Both callers then clear m_valid, which is the only sign of the failure they give.
int ZRK_InputStats::CopyFrom(const ZRK_InputStats& source)
{
    ClearAll();
    m_nextTaskId = source.m_nextTaskId;
    m_nextServerId = source.m_nextServerId;
    m_nextShareId = source.m_nextShareId;
    m_totalTasks = source.m_totalTasks;
    m_totalFiles = source.m_totalFiles;
    m_totalSpace = source.m_totalSpace;
    m_firstTaskTime = source.m_firstTaskTime;
    m_lastTaskTime = source.m_lastTaskTime;
    return ZRK_CopyValues(source.m_tasks, m_tasks) && ZRK_CopyValues(source.m_servers, m_servers) &&
           ZRK_CopyValues(source.m_shares, m_shares);
}

int ZRK_InputStats::ClearAll()
{
    ZRK_DeleteValues(m_tasks);
    ZRK_DeleteValues(m_servers);
    ZRK_DeleteValues(m_shares);
    m_nextTaskId = m_nextServerId = m_nextShareId = 1;
    m_totalTasks = 0;
    m_totalFiles = m_totalSpace = 0;
    m_firstTaskTime = m_lastTaskTime = 0;
    return 1;
}

// Compares whole names, so a long host must first be cut to the length the record holds, as
// UpdateAt does, or it is not found.
ZRK_InputStatsServer* ZRK_InputStats::FindServer(const char* name) const
{
    for (auto* item = m_servers.GetHead(); item; item = item->GetNext())
        if (strcasecmp(item->GetValue()->GetServerName(), name) == 0) return item->GetValue();
    return nullptr;
}

ZRK_InputStatsShare* ZRK_InputStats::FindShare(const char* name) const
{
    for (auto* item = m_shares.GetHead(); item; item = item->GetNext())
        if (strcasecmp(item->GetValue()->GetShareName(), name) == 0) return item->GetValue();
    return nullptr;
}

int ZRK_InputStats::Update(const ZRK_List<uint32_t>* inputs, uint64_t totalFiles, uint64_t totalSpace)
{
    return UpdateAt(inputs, totalFiles, totalSpace, ZRK_GetAbsTime());
}

// Works in four steps: collect the distinct names, allocate records for the new ones, link the
// records, then fill them in and raise the totals. The totals and next-id counters move only in
// the last step, once all linking has succeeded. A null or empty inputs still counts as a task,
// with no servers, shares or directories.
int ZRK_InputStats::UpdateAt(const ZRK_List<uint32_t>* inputs, uint64_t totalFiles, uint64_t totalSpace,
                             uint64_t absTime)
{
    // Plan first: which servers and shares this task used, and which are new.
    std::vector<std::string> paths, hosts, shares;
    uint32_t dirs = 0;
    for (auto* item = inputs ? inputs->GetHead() : nullptr; item; item = item->GetNext()) {
        const char* path = item->GetName() ? item->GetName() : "";
        paths.emplace_back(path);
        std::string host, share;
        if (!SplitNetworkPath(path, &host, &share)) {
            // Local paths are counted one by one, repeats included, and an item without a name
            // counts as one too.
            ++dirs;
            continue;
        }
        // Names are kept as the records hold them (64 and 260 bytes).
        host = host.substr(0, ZRK_DATE_SIZE - 1);
        auto seen = [](const std::vector<std::string>& v, const std::string& s) {
            for (const std::string& x : v)
                if (strcasecmp(x.c_str(), s.c_str()) == 0) return true;
            return false;
        };
        // A host or share counts once per task: "//Srv/a/x", "//srv/A" and "/data" give one host
        // "Srv", one share "//Srv/a" and one directory.
        if (!seen(hosts, host)) hosts.push_back(host);
        // A share name too long for its record is left out, not cut, because a cut name would not
        // match in the lookups below. Its host still counts.
        if (!share.empty() && share.size() < ZRK_NAME_SIZE && !seen(shares, share)) shares.push_back(share);
    }

    ZRK_InputStatsTask* task = new (std::nothrow) ZRK_InputStatsTask();
    std::vector<ZRK_InputStatsServer*> newServers;
    std::vector<ZRK_InputStatsShare*> newShares;
    bool ok = task != nullptr;
    // New ids come from local copies. The members take them over only after linking has succeeded,
    // so a failed allocation uses up no id.
    uint32_t serverId = m_nextServerId, shareId = m_nextShareId;
    for (const std::string& h : hosts) {
        if (!ok || FindServer(h.c_str())) continue;
        ZRK_InputStatsServer* s = new (std::nothrow) ZRK_InputStatsServer();
        ok = s != nullptr;
        if (!ok) break;
        s->SetServerId(serverId++);
        s->SetServerName(h.c_str());
        s->SetFirstTaskTime(absTime);
        newServers.push_back(s);
    }
    for (const std::string& sh : shares) {
        if (!ok || FindShare(sh.c_str())) continue;
        ZRK_InputStatsShare* s = new (std::nothrow) ZRK_InputStatsShare();
        ok = s != nullptr;
        if (!ok) break;
        s->SetShareId(shareId++);
        s->SetShareName(sh.c_str());
        s->SetFirstTaskTime(absTime);
        newShares.push_back(s);
    }
    // Link everything; on a failure take back what was linked.
    size_t linkedServers = 0, linkedShares = 0;
    bool taskLinked = false;
    // The item id is the value that SetTaskId stores after linking, so m_nextTaskId must not move
    // in between or item and record would disagree.
    if (ok) taskLinked = ok = m_tasks.AddItemToTail(task, nullptr, m_nextTaskId) != 0;
    for (; ok && linkedServers < newServers.size(); ++linkedServers)
        ok = m_servers.AddItemToTail(newServers[linkedServers], nullptr, newServers[linkedServers]->GetServerId());
    for (; ok && linkedShares < newShares.size(); ++linkedShares)
        ok = m_shares.AddItemToTail(newShares[linkedShares], nullptr, newShares[linkedShares]->GetShareId());
    if (!ok) {
        if (taskLinked) m_tasks.DeleteTailItem();
        for (size_t i = 0; i < linkedServers; ++i)
            m_servers.DeleteTailItem();
        for (size_t i = 0; i < linkedShares; ++i)
            m_shares.DeleteTailItem();
        delete task;
        for (auto* s : newServers)
            delete s;
        for (auto* s : newShares)
            delete s;
        return 0;
    }

    task->SetTaskId(m_nextTaskId++);
    task->SetAbsTime(absTime);
    task->SetInputDirs(dirs);
    task->SetInputServers(static_cast<uint32_t>(hosts.size()));
    task->SetInputShares(static_cast<uint32_t>(shares.size()));
    task->SetTotalFiles(totalFiles);
    task->SetTotalSpace(totalSpace);
    char signature[ZRK_DATE_SIZE];
    // The signature is built from all the paths, local and repeated ones included, not from the
    // reduced host and share lists.
    WPQ_Command::BuildInputSignature(paths, signature, sizeof(signature));
    task->SetInputSignature(signature);
    m_nextServerId = serverId;
    m_nextShareId = shareId;
    task->SetNewServers(static_cast<uint32_t>(newServers.size()));
    for (const std::string& h : hosts) {
        // The lookup finds a record for each host: it was either known before or has just been
        // linked under the same cut name.
        FindServer(h.c_str())->RecordTask(absTime);
    }
    for (auto* s : newShares) {
        task->AddNewShare();
        std::string host, share;
        // A new share gets its server id here, by splitting its name again, because servers and
        // shares were collected separately. The share name holds the uncut host, hence the same
        // cut as above before the lookup. The servers must already be linked.
        SplitNetworkPath(s->GetShareName(), &host, &share);
        ZRK_InputStatsServer* server = FindServer(host.substr(0, ZRK_DATE_SIZE - 1).c_str());
        if (server) {
            s->SetServerId(server->GetServerId());
            // Runs for new shares only, so a server's total counts distinct shares, not the tasks
            // that used them.
            server->AddShare();
        }
    }
    for (const std::string& sh : shares) {
        FindShare(sh.c_str())->RecordTask(absTime);
    }
    ++m_totalTasks;
    m_totalFiles += totalFiles;
    m_totalSpace += totalSpace;
    // A first time of 0 stands for no task yet. Times need not arrive in order: 500 followed by
    // 300 gives first 300 and last 500.
    if (m_firstTaskTime == 0 || absTime < m_firstTaskTime) m_firstTaskTime = absTime;
    if (absTime > m_lastTaskTime) m_lastTaskTime = absTime;
    return 1;
}

int ZRK_InputStats::Show(FILE* out) const
{
    if (!out) out = stdout;
    char first[160] = "-", last[160] = "-", date[64], time[64];
    // Leaves the "-" in the buffer when the time is 0 or cannot be formatted. The 160 must match
    // the size of first and last; two texts of at most 63 characters, a space and the terminator
    // need 128.
    auto stamp = [&](uint64_t t, char* buffer) {
        if (t && ZRK_FormatLocalDate(t, date, sizeof(date)) && ZRK_FormatLocalTime(t, time, sizeof(time)))
            ZRK_Format(buffer, 160, "%s %s", date, time);
    };
    stamp(m_firstTaskTime, first);
    stamp(m_lastTaskTime, last);
    fprintf(out, "Input Statistics\n");
    fprintf(out, "  Tasks: %" PRIu32 ", Files: %" PRIu64 ", Space: %" PRIu64 " bytes\n", m_totalTasks, m_totalFiles,
            m_totalSpace);
    fprintf(out, "  Servers: %" PRIu32 ", Shares: %" PRIu32 "\n", GetTotalServers(), GetTotalShares());
    fprintf(out, "  First Task: %s, Last Task: %s\n", first, last);
    for (auto* item = m_servers.GetHead(); item; item = item->GetNext()) {
        const ZRK_InputStatsServer* s = item->GetValue();
        fprintf(out, "  Server %s: %" PRIu32 " shares, %" PRIu32 " tasks\n", s->GetServerName(), s->GetTotalShares(),
                s->GetTotalTasks());
    }
    for (auto* item = m_shares.GetHead(); item; item = item->GetNext()) {
        const ZRK_InputStatsShare* s = item->GetValue();
        fprintf(out, "  Share %s: %" PRIu32 " tasks\n", s->GetShareName(), s->GetTotalTasks());
    }
    return 1;
}

int ZRK_InputStats::Serialize(ZRK_ConfigObj* obj) const
{
    if (!obj) return 0;
    // The chain stops at the first field that fails, and ok then keeps the loops below from
    // running. A result of 0 can therefore leave obj partly filled.
    int ok = obj->AddField("NextTaskId", m_nextTaskId, 0) && obj->AddField("NextServerId", m_nextServerId, 0) &&
             obj->AddField("NextShareId", m_nextShareId, 0) && obj->AddField("TotalTasks", m_totalTasks, 0) &&
             obj->AddField("TotalFiles", m_totalFiles, 0) && obj->AddField("TotalSpace", m_totalSpace, 0) &&
             obj->AddField("FirstTaskTime", m_firstTaskTime, 0) && obj->AddField("LastTaskTime", m_lastTaskTime, 0);
    for (auto* item = m_tasks.GetHead(); ok && item; item = item->GetNext()) {
        const ZRK_InputStatsTask* t = item->GetValue();
        ZRK_ConfigObj* c = obj->AddConfigObj("Task");
        ok = c && c->AddField("TaskId", t->GetTaskId(), 0) && c->AddField("AbsTime", t->GetAbsTime(), 0) &&
             c->AddField("InputServers", t->GetInputServers(), 0) &&
             c->AddField("InputShares", t->GetInputShares(), 0) && c->AddField("InputDirs", t->GetInputDirs(), 0) &&
             c->AddField("InputSignature", t->GetInputSignature(), 0) &&
             c->AddField("NewServers", t->GetNewServers(), 0) && c->AddField("NewShares", t->GetNewShares(), 0) &&
             c->AddField("TotalFiles", t->GetTotalFiles(), 0) && c->AddField("TotalSpace", t->GetTotalSpace(), 0);
    }
    for (auto* item = m_servers.GetHead(); ok && item; item = item->GetNext()) {
        const ZRK_InputStatsServer* s = item->GetValue();
        ZRK_ConfigObj* c = obj->AddConfigObj("Server");
        ok = c && c->AddField("ServerId", s->GetServerId(), 0) && c->AddField("ServerName", s->GetServerName(), 0) &&
             c->AddField("TotalShares", s->GetTotalShares(), 0) && s->WriteUse(c);
    }
    for (auto* item = m_shares.GetHead(); ok && item; item = item->GetNext()) {
        const ZRK_InputStatsShare* s = item->GetValue();
        ZRK_ConfigObj* c = obj->AddConfigObj("Share");
        ok = c && c->AddField("ShareId", s->GetShareId(), 0) && c->AddField("ShareName", s->GetShareName(), 0) &&
             c->AddField("ServerId", s->GetServerId(), 0) && s->WriteUse(c);
    }
    return ok ? 1 : 0;
}

// Reads in place, not into a temporary object: the old statistics are gone at once, even for a
// null obj, and a failure leaves the object empty. A caller that may still need the old values
// must copy them first.
int ZRK_InputStats::Deserialize(ZRK_ConfigObj* obj)
{
    ClearAll();
    if (!obj) return 0;
    obj->GetField("NextTaskId", &m_nextTaskId);
    obj->GetField("NextServerId", &m_nextServerId);
    obj->GetField("NextShareId", &m_nextShareId);
    obj->GetField("TotalTasks", &m_totalTasks);
    obj->GetField("TotalFiles", &m_totalFiles);
    obj->GetField("TotalSpace", &m_totalSpace);
    obj->GetField("FirstTaskTime", &m_firstTaskTime);
    obj->GetField("LastTaskTime", &m_lastTaskTime);
    for (uint32_t i = 0; i < obj->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        obj->GetFieldByIndex(i, &field);
        ZRK_ConfigObj* c = field->AsConfigObj();
        const char* kind = field->GetName();
        // The plain fields read above turn up again in this loop and are skipped here. Child
        // objects of an unknown kind are passed over too, since ok stays true for them.
        if (!c || !kind) continue;
        uint32_t u = 0;
        uint64_t q = 0;
        char text[ZRK_NAME_SIZE] = "";
        bool ok = true;
        if (strcmp(kind, "Task") == 0) {
            auto* t = new (std::nothrow) ZRK_InputStatsTask();
            ok = t && c->GetField("TaskId", &u);
            if (ok) {
                t->SetTaskId(u);
                // u and q are reused from field to field, so each setter runs only when its own
                // GetField succeeded; otherwise it could store the value of an earlier field. Only
                // TaskId is required.
                if (c->GetField("AbsTime", &q)) t->SetAbsTime(q);
                if (c->GetField("InputServers", &u)) t->SetInputServers(u);
                if (c->GetField("InputShares", &u)) t->SetInputShares(u);
                if (c->GetField("InputDirs", &u)) t->SetInputDirs(u);
                if (c->GetField("InputSignature", text, ZRK_DATE_SIZE)) t->SetInputSignature(text);
                if (c->GetField("NewServers", &u)) t->SetNewServers(u);
                if (c->GetField("NewShares", &u)) t->SetNewShares(u);
                if (c->GetField("TotalFiles", &q)) t->SetTotalFiles(q);
                if (c->GetField("TotalSpace", &q)) t->SetTotalSpace(q);
                ok = m_tasks.AddItemToTail(t, nullptr, t->GetTaskId()) != 0;
            }
            // With ok false the task is not in the list, so nothing else would free it. After a
            // failed allocation t is null and the delete does nothing.
            if (!ok) delete t;
        } else if (strcmp(kind, "Server") == 0) {
            auto* s = new (std::nothrow) ZRK_InputStatsServer();
            // A server without an id or with an empty name fails the whole read; the name is what
            // FindServer goes by.
            ok = s && c->GetField("ServerId", &u) && c->GetField("ServerName", text, sizeof(text)) && text[0];
            if (ok) {
                s->SetServerId(u);
                s->SetServerName(text);
                if (c->GetField("TotalShares", &u)) s->SetTotalShares(u);
                s->ReadUse(c);
                ok = m_servers.AddItemToTail(s, nullptr, s->GetServerId()) != 0;
            }
            if (!ok) delete s;
        } else if (strcmp(kind, "Share") == 0) {
            auto* s = new (std::nothrow) ZRK_InputStatsShare();
            ok = s && c->GetField("ShareId", &u) && c->GetField("ShareName", text, sizeof(text)) && text[0];
            if (ok) {
                s->SetShareId(u);
                s->SetShareName(text);
                if (c->GetField("ServerId", &u)) s->SetServerId(u);
                s->ReadUse(c);
                ok = m_shares.AddItemToTail(s, nullptr, s->GetShareId()) != 0;
            }
            if (!ok) delete s;
        }
        if (!ok) {
            ClearAll();
            return 0;
        }
    }
    return 1;
}
