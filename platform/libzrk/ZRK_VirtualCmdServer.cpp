#include "ZRK_VirtualCmdServer.h"
#include "ZRK_StdMutex.h"

#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_NetServerAgent.h"
#include "ZRK_NetTlsContext.h"
#include "ZRK_NetTransport.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <unordered_map>

namespace
{
constexpr int kPollMs = 100; // how soon the process thread sees a stop
// Connections the kernel keeps for the process thread to accept (the most it
// allows, net.core.somaxconn): a burst of a crowd must not fill the queue,
// where the kernel drops a newcomer's handshake and its client tries again
// only a second or more later.
constexpr int kListenQueue = SOMAXCONN;

} // namespace

ZRK_VirtualCmdServer::ZRK_VirtualCmdServer(const char* version, uint16_t port, uint32_t* err,
                                           const ZRK_NetServerOptions* options)
    : ZRK_ThreadObj(0)
{
    if (!IsValidObject()) return;
    m_valid = 0;
    if (options) m_options = *options;
    m_budget = std::make_unique<ZRK_NetBudget>(m_options.messageBudget, m_options.accountBudget);
    ZRK_SetText(m_version, version);
    gethostname(m_hostName, sizeof m_hostName - 1);
    m_startTime = ZRK_GetAbsTime();
    if (m_options.fileFolder) m_fileFolder = m_options.fileFolder;
    const char* localSocket = m_options.localSocket;
    m_options.bindAddress = nullptr; // the pointers of the caller are not kept
    m_options.certFile = m_options.keyFile = m_options.fileFolder = m_options.localSocket = nullptr;

    uint32_t code = 0;
    m_tls.reset(ZRK_NetTlsContext::CreateServer(options ? options->certFile : nullptr,
                                                options ? options->keyFile : nullptr, &code));
    if (!m_tls) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "The server's certificate cannot be loaded: %s",
                                                  ZRK_GetErrorDescr(code));
        ZRK_SetErr(err, code);
        return;
    }
    if (!Listen(options ? options->bindAddress : nullptr, port, &code)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "The server cannot listen on port %u: %s",
                                                  unsigned(port), ZRK_GetErrorDescr(code));
        ZRK_SetErr(err, code);
        return;
    }
    if (localSocket && !ListenLocal(localSocket, &code)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "The server cannot listen on the local socket %s: %s", localSocket,
                                                  ZRK_GetErrorDescr(code));
        ZRK_SetErr(err, code);
        return;
    }
    m_valid = 1;
}

ZRK_VirtualCmdServer::~ZRK_VirtualCmdServer()
{
    StopAll();
}

int ZRK_VirtualCmdServer::Listen(const char* address, uint16_t port, uint32_t* err)
{
    // Any free port: the number the IPv6 socket got may already be taken for
    // IPv4 by another program; start again with a new number then.
    for (int attempt = 0;; ++attempt) {
        uint32_t code = 0;
        if (ListenOnce(address, port, &code)) return 1;
        m_listeners.clear();
        if (port != 0 || address || code != ZRK_ErrorFromErrno(EADDRINUSE) || attempt == 16) {
            ZRK_SetErr(err, code);
            return 0;
        }
    }
}

int ZRK_VirtualCmdServer::ListenOnce(const char* address, uint16_t port, uint32_t* err)
{
    // One socket per family, IPv6 first: the IPv4 socket then takes the port
    // that the IPv6 one got when port 0 asked for any free port.
    struct Want {
        int family;
        bool any;
    };
    std::vector<Want> wants;
    sockaddr_storage fixed{};
    socklen_t fixedLen = 0;
    if (address) {
        auto* a6 = reinterpret_cast<sockaddr_in6*>(&fixed);
        auto* a4 = reinterpret_cast<sockaddr_in*>(&fixed);
        if (inet_pton(AF_INET6, address, &a6->sin6_addr) == 1) {
            a6->sin6_family = AF_INET6;
            fixedLen = sizeof *a6;
        } else if (inet_pton(AF_INET, address, &a4->sin_addr) == 1) {
            a4->sin_family = AF_INET;
            fixedLen = sizeof *a4;
        } else {
            ZRK_SetErr(err, ZRK_ERR_INVALID_ARG);
            return 0;
        }
        wants.push_back({fixed.ss_family, false});
    } else {
        wants = {{AF_INET6, true}, {AF_INET, true}};
    }
    uint16_t bound = port;
    for (const Want& want : wants) {
        ZRK_Fd socketFd(socket(want.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        const int fd = socketFd.Get();
        if (fd < 0) {
            if (want.any && want.family == AF_INET6) continue; // a host without IPv6
            ZRK_SetErr(err, ZRK_ErrorFromErrno());
            return 0;
        }
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_storage addr{};
        socklen_t len;
        if (!want.any) {
            addr = fixed;
            len = fixedLen;
        } else if (want.family == AF_INET6) {
            setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
            auto* a6 = reinterpret_cast<sockaddr_in6*>(&addr);
            a6->sin6_family = AF_INET6;
            a6->sin6_addr = in6addr_any;
            len = sizeof *a6;
        } else {
            auto* a4 = reinterpret_cast<sockaddr_in*>(&addr);
            a4->sin_family = AF_INET;
            a4->sin_addr.s_addr = htonl(INADDR_ANY);
            len = sizeof *a4;
        }
        if (addr.ss_family == AF_INET6)
            reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port = htons(bound);
        else
            reinterpret_cast<sockaddr_in*>(&addr)->sin_port = htons(bound);
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, kListenQueue) != 0) {
            int e = errno;
            if (want.any && want.family == AF_INET6 && (e == EADDRNOTAVAIL || e == EAFNOSUPPORT)) continue;
            ZRK_SetErr(err, ZRK_ErrorFromErrno(e));
            return 0;
        }
        sockaddr_storage got{};
        socklen_t gotLen = sizeof got;
        getsockname(fd, reinterpret_cast<sockaddr*>(&got), &gotLen);
        bound = ntohs(got.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&got)->sin6_port
                                                : reinterpret_cast<sockaddr_in*>(&got)->sin_port);
        m_listeners.push_back(std::move(socketFd));
    }
    if (m_listeners.empty()) {
        ZRK_SetErr(err, ZRK_ERR_NOT_SUPPORTED);
        return 0;
    }
    m_port = bound;
    return 1;
}

int ZRK_VirtualCmdServer::ListenLocal(const char* path, uint32_t* err)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (!*path || !ZRK_StrCpyWhole(addr.sun_path, path, sizeof addr.sun_path)) {
        ZRK_SetErr(err, *path ? ZRK_ERR_PATH_TOO_LONG : ZRK_ERR_INVALID_ARG);
        return 0;
    }
    struct stat st = {};
    if (lstat(path, &st) == 0) {
        // Only a socket nobody answers on is a leftover that may go.
        if (!S_ISSOCK(st.st_mode)) {
            ZRK_SetErr(err, EEXIST);
            return 0;
        }
        ZRK_Fd probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        bool answered = probe.IsOpen() && connect(probe.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        int e = errno;
        probe.Reset();
        if (answered || e != ECONNREFUSED) {
            ZRK_SetErr(err, answered ? EADDRINUSE : ZRK_ErrorFromErrno(e));
            return 0;
        }
        unlink(path);
    }
    ZRK_Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.IsOpen()) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return ZRK_Fail(err, ZRK_ErrorFromErrno());
    if (chmod(path, 0666) != 0 || lstat(path, &st) != 0 || listen(fd.Get(), kListenQueue) != 0) {
        ZRK_SetErr(err, ZRK_ErrorFromErrno());
        unlink(path);
        return 0;
    }
    m_localSocket = path;
    m_localSocketInode = uint64_t(st.st_ino);
    m_listeners.push_back(std::move(fd));
    return 1;
}

void ZRK_VirtualCmdServer::RemoveLocalSocket()
{
    // Removes the socket only while it is still the one this server made:
    // a later server may already listen at the path.
    struct stat st = {};
    if (!m_localSocket.empty() && lstat(m_localSocket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
        uint64_t(st.st_ino) == m_localSocketInode)
        unlink(m_localSocket.c_str());
    m_localSocketInode = 0;
}

uint32_t ZRK_VirtualCmdServer::ThreadFunc()
{
    std::vector<pollfd> polls;
    for (const ZRK_Fd& fd : m_listeners)
        polls.push_back({fd.Get(), POLLIN, 0});
    while (GetStopEvent()->Wait(0) != ZRK_WAIT_OK) {
        ReapFinished();
        ReportDue();
        int r = poll(polls.data(), polls.size(), kPollMs);
        if (r <= 0) continue;
        for (const pollfd& p : polls)
            if (p.revents & POLLIN) AcceptOne(p.fd);
    }
    return 0;
}

void ZRK_VirtualCmdServer::ReportThrottled(const char* text, const char* address, int quiet)
{
    uint32_t count = 0;
    if (!(quiet ? m_quietReports : m_reports).Note(std::string(text) + "\n" + address, &count)) return;
    ZRK_GetReportFunction(__FILE__, __LINE__)(quiet ? ZRK_LEVEL_DEBUG : ZRK_LEVEL_WARNING,
                                              "%s - %s (%u in the last minute)", text, address, count);
}

void ZRK_VirtualCmdServer::ReportDue()
{
    for (int quiet = 0; quiet < 2; ++quiet)
        for (const auto& [key, count] : (quiet ? m_quietReports : m_reports).TakeDue()) {
            const size_t split = key.find('\n');
            ZRK_GetReportFunction(__FILE__, __LINE__)(
                quiet ? ZRK_LEVEL_DEBUG : ZRK_LEVEL_WARNING, "%s - %s (%u more in the last minute)",
                key.substr(0, split).c_str(), key.substr(split + 1).c_str(), count);
        }
}

const char* ZRK_VirtualCmdServer::Admission(const char* address, bool local)
{
    ZRK_NetServerAgent* dropped = nullptr;
    {
        ZRK_StdLock guard(m_agentsLock);
        uint32_t all = 0, pending = 0;
        for (const auto& agent : m_agents) {
            if (agent->IsFinished() || agent->IsDropped()) continue;
            ++all;
            if (!agent->IsAdmitted() && agent->GetAddress() == address) ++pending;
        }
        if (pending >= m_options.maxPendingPerAddress) return "connection refused: too many connections not logged in";
        // The last slots are the local socket's: a crowd on the network
        // port never locks the administrator on this machine out.
        const uint32_t reserve = local ? 0 : m_options.localReserve;
        if (all + reserve < m_options.maxConnections) return nullptr;
        dropped = DropForNewcomer(local);
        if (!dropped) return "connection refused: no free slot";
    }
    // Not under the agents lock (the stop takes the link lock); only this
    // thread reaps agents, so the dropped one lives until it is reaped.
    const std::string where = dropped->GetAddress();
    dropped->RequestStop();
    ReportThrottled("connection dropped before a login: a newer one took its slot", where.c_str());
    return nullptr;
}

ZRK_NetServerAgent* ZRK_VirtualCmdServer::DropForNewcomer(bool local)
{
    // A full table refuses nobody while connections wait for their login:
    // one of those goes, so that a crowd that never logs in cannot keep a
    // login out. A network connection goes before a local one (a network
    // newcomer never takes a local one's slot), then one of the address
    // that holds the most of them (a flood loses its own connections
    // first), one that has not finished its TLS handshake and greeting
    // before one that has, the oldest first. Logged-in connections and one
    // whose login is being checked never go.
    std::unordered_map<std::string, uint32_t> pendingOf;
    for (const auto& agent : m_agents)
        if (!agent->IsFinished() && !agent->IsDropped() && !agent->IsAdmitted()) ++pendingOf[agent->GetAddress()];
    struct Candidate {
        ZRK_NetServerAgent* agent;
        int local;
        uint32_t pendingOfAddress;
        int greeted;
        uint64_t since;
        bool Before(const Candidate& other) const
        {
            if (local != other.local) return local < other.local;
            if (pendingOfAddress != other.pendingOfAddress) return pendingOfAddress > other.pendingOfAddress;
            if (greeted != other.greeted) return greeted < other.greeted;
            return since < other.since;
        }
    };
    std::vector<Candidate> candidates;
    candidates.reserve(m_agents.size());
    for (const auto& agent : m_agents) {
        if (agent->IsFinished() || agent->IsDropped() || agent->IsAdmitted() || (!local && agent->IsLocal())) continue;
        candidates.push_back({agent.get(), agent->IsLocal(), pendingOf[agent->GetAddress()], agent->IsGreeted(),
                              agent->GetPendingSinceMs()});
    }
    // The first in that order goes, unless it is being served just now:
    // then the next (one pass each, as that is rare).
    while (!candidates.empty()) {
        auto first = std::min_element(candidates.begin(), candidates.end(),
                                      [](const Candidate& a, const Candidate& b) { return a.Before(b); });
        if (first->agent->Drop()) return first->agent;
        *first = candidates.back();
        candidates.pop_back();
    }
    return nullptr;
}

void ZRK_VirtualCmdServer::AcceptOne(int listenFd)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    ZRK_Fd fd(accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC));
    if (!fd.IsOpen()) return; // another thread took it, or the client gave up
    uint32_t err = 0;
    std::unique_ptr<ZRK_NetLink> link = ZRK_NetLink::FromAccepted(std::move(fd), m_tls.get(), &err);
    if (!link) return;
    const bool local = link->IsLocal() != 0;
    if (const char* why = Admission(link->GetPeerAddress(), local)) {
        ReportThrottled(why, link->GetPeerAddress());
        return;
    }
    link->SetMessageDeadline(m_options.messageDeadlineMs);
    auto transport = std::make_unique<ZRK_NetTransport>(std::move(link), true);
    transport->SetServerStartTime(m_startTime);
    transport->SetFileFolder(m_fileFolder.c_str());
    transport->SetUploadPace(m_options.uploadMinRate, m_options.uploadWindowMs);
    transport->SetReceiveLimits(m_options.pendingLimits);
    auto agent = std::make_unique<ZRK_NetServerAgent>(this, std::move(transport));
    uint32_t id = m_nextId.fetch_add(1) + 1;
    agent->SetId(id);
    if (!ZRK_IsCreated(agent.get()) || !agent->Lock(&err)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "No thread can be started for the connection from %s: %s",
                                                  agent->GetAddress().c_str(), ZRK_GetErrorDescr(err));
        return;
    }
    ZRK_NetServerAgent* started = agent.get();
    {
        ZRK_StdLock guard(m_agentsLock);
        m_agents.push_back(std::move(agent));
    }
    started->Start();
}

void ZRK_VirtualCmdServer::ReapFinished()
{
    // Taken out under the lock, destroyed (their ended threads joined)
    // outside it.
    std::vector<std::unique_ptr<ZRK_NetServerAgent>> done;
    {
        ZRK_StdLock guard(m_agentsLock);
        auto finished = std::stable_partition(m_agents.begin(), m_agents.end(),
                                              [](const auto& agent) { return !agent->IsFinished(); });
        std::move(finished, m_agents.end(), std::back_inserter(done));
        m_agents.erase(finished, m_agents.end());
        for (const auto& agent : done)
            m_logins.erase(agent.get());
    }
}

const char* ZRK_VirtualCmdServer::LoginRefusal(const Login& login, const std::string& address, uint32_t* count)
{
    if (login.privileged) return nullptr;
    uint32_t ordinary = 0, account = 0, fromAddress = 0;
    for (const auto& [agent, counted] : m_logins) {
        if (agent->IsFinished() || counted.privileged) continue;
        ++ordinary;
        account += counted.account == login.account;
        fromAddress += agent->GetAddress() == address;
    }
    if (account >= m_options.maxLoggedInPerAccount) {
        *count = account;
        return "account";
    }
    if (fromAddress >= m_options.maxLoggedInPerAddress) {
        *count = fromAddress;
        return "address";
    }
    // What is left is for the local socket and the privileged logins.
    if (ordinary + m_options.privilegedReserve + m_options.localReserve >= m_options.maxConnections) {
        *count = ordinary;
        return "server";
    }
    return nullptr;
}

int ZRK_VirtualCmdServer::Admit(ZRK_NetServerAgent* agent, const Login& login, std::string* why)
{
    uint32_t count = 0;
    const char* full = nullptr;
    {
        ZRK_StdLock guard(m_agentsLock);
        // A connection that a stop has taken out of the list is not counted.
        if (std::none_of(m_agents.begin(), m_agents.end(), [&](const auto& open) { return open.get() == agent; })) {
            *why = "the server is stopping";
            return 0;
        }
        full = LoginRefusal(login, agent->GetAddress(), &count);
        if (!full) {
            m_logins[agent] = login;
            return 1;
        }
    }
    const std::string held = std::to_string(count);
    if (!strcmp(full, "account"))
        *why = login.account + " already holds " + held + " logged-in connections";
    else if (!strcmp(full, "address"))
        *why = "the address already holds " + held + " logged-in connections";
    else
        *why = "every connection slot for a login is taken (the rest are kept for the administrator)";
    ReportThrottled(("login refused: " + *why).c_str(), agent->GetAddress().c_str());
    return 0;
}

void ZRK_VirtualCmdServer::Unadmit(ZRK_NetServerAgent* agent)
{
    ZRK_StdLock guard(m_agentsLock);
    m_logins.erase(agent);
}

void ZRK_VirtualCmdServer::StopAll()
{
    ZRK_StdLock stopGuard(m_stopLock);
    Unlock(__FILE__);
    std::vector<std::unique_ptr<ZRK_NetServerAgent>> all;
    {
        ZRK_StdLock guard(m_agentsLock);
        all.swap(m_agents);
        m_logins.clear();
    }
    for (const auto& agent : all)
        agent->RequestStop(); // all connections end in parallel
    all.clear();              // each one's thread joined
    m_listeners.clear();
    RemoveLocalSocket();
}

uint32_t ZRK_VirtualCmdServer::GetAgentCount()
{
    ZRK_StdLock guard(m_agentsLock);
    return uint32_t(m_agents.size());
}
