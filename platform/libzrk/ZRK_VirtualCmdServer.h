#pragma once
// The listening server base of the control protocol: it listens on a TCP port
// (IPv6 and IPv4), accepts each connection on its process thread and gives it
// a connection object (ZRK_NetServerAgent) with a thread of its own, whose
// requests reach the concrete server's DoCommand.
//
// Construction window: the constructor binds the port (clients that come
// early wait in the listen queue); the process thread starts only when the
// concrete server calls OpenConnections at the end of its own constructor, so
// no thread, event or request ever meets a half-built server. The concrete
// server's destructor calls StopAll first for the same reason.
//
// Before a login: a connection is "pending" until its session admits it
// (ZRK_NetServerAgent::Admit, when a login is accepted). A pending
// connection gets the small pending limits for its messages, must be
// admitted within loginDeadlineMs of its accept or is closed, and one client
// address may hold only maxPendingPerAddress of them; the last localReserve
// slots of maxConnections are kept for the local socket. When every slot is
// taken, a newcomer takes the place of a pending connection rather than
// being refused: a network connection before a local one (a network
// newcomer never takes a local one's place), one of the address that holds
// the most pending connections, one still in its TLS handshake or greeting
// before one that has greeted, the oldest first; never a logged-in
// connection nor one whose login is being checked. So a crowd that never
// logs in, from however many addresses, cannot keep a login out.
//
// After a login: one account holds at most maxLoggedInPerAccount admitted
// connections and one address maxLoggedInPerAddress (every account
// together), and the logins of ordinary accounts leave privilegedReserve
// slots (beside the local socket's) to the privileged ones: root, the
// server's own account and its administrator, whom no cap holds back. A
// session that may send no request with a large body reads its messages
// within plainLimits, the others within admittedLimits.
//
// Memory: every message of every connection takes its memory from one
// budget (messageBudget), the messages of one account (of one address before
// a login) at most accountBudget of it, so many large messages at once are
// refused rather than taking the server's memory and one account never
// takes what the others need; a message must arrive whole within
// messageDeadlineMs of its first bytes, or its connection is closed and its
// memory given back. Refusals and the failures of connections before a
// login are reported once a minute per address with a count.
//
// Threads: ConnectEvent, DisconnectEvent, GetServerLoginMode and DoCommand run
// on connection threads, several at once; DoCommand of one connection runs
// one request at a time.
#include "ZRK_ConfigImage.h"
#include "ZRK_Fd.h"
#include "ZRK_NetBudget.h"
#include "ZRK_NetServerAgent.h"
#include "ZRK_ReportThrottle.h"
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadObj.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class ZRK_NetMessage;
class ZRK_NetTlsContext;

// What a server may set beyond its port; the defaults serve a normal start.
struct ZRK_NetServerOptions {
    const char* bindAddress = nullptr; // null: every address (IPv6 and IPv4); else one numeric address
    const char* certFile = nullptr;    // both null: the self-signed certificate of the configuration folder
    const char* keyFile = nullptr;
    const char* fileFolder = nullptr; // folder that file transfers are confined to; null: none served
    // Path of a local (Unix domain) socket to listen on as well; null: none.
    // Anyone on the machine may connect (mode 0666): what a peer may do is
    // the login's business, which learns the peer's account from the kernel.
    // A stale socket left by an ended server is replaced; any other file at
    // the path, or a socket that a running server answers on, is refused.
    const char* localSocket = nullptr;
    // The concrete server's constructor leaves OpenConnections to its owner:
    // the port is taken at once, and clients wait in the listen queue until
    // what they need is ready.
    bool openLater = false;
    uint32_t maxConnections = 1000;        // beyond: a newcomer takes a pending one's place, or is closed
    uint32_t handshakeMs = 10000;          // TLS handshake and greeting of a new connection
    uint32_t loginDeadlineMs = 10000;      // a pending connection is closed this long after its accept
    uint32_t maxPendingPerAddress = 16;    // pending connections of one client address (the port left out)
    uint32_t localReserve = 16;            // slots of maxConnections that only the local socket may take
    uint64_t messageBudget = 1ull << 30;   // bytes of all messages in flight together
    uint64_t accountBudget = 256ull << 20; // of them, the messages of one account (a quarter)
    uint32_t messageDeadlineMs = 60000;    // a message is whole this long after its first bytes
    // An upload moves at least uploadMinRate bytes a second over each
    // window of uploadWindowMs (or the rest of its file in it, and ends in
    // the window after its last bytes), or it is ended with its connection:
    // a trickle never holds what it announced for long.
    uint32_t uploadMinRate = 64u << 10;
    uint32_t uploadWindowMs = 60000;
    // Admitted connections of one ordinary account, and of one address
    // (every account together: twice an account's, so that one account
    // never fills what its address may hold).
    uint32_t maxLoggedInPerAccount = 32;
    uint32_t maxLoggedInPerAddress = 64;
    // Slots of maxConnections (beside localReserve) that only a privileged
    // login may take: more than one address's pending connections, so that
    // a crowd of one address never takes them.
    uint32_t privilegedReserve = 32;
    // The nice value (0 to 19) each connection's thread takes before it
    // serves: a server whose own work (runs) must come before its clients'
    // requests asks for a higher one, so that clients polling in a loop take
    // the cores only that work leaves. Threads a connection starts inherit it.
    int connectionNiceness = 0;
    // A pending connection's messages: a login needs a few hundred bytes.
    ZRK_ConfigLimits pendingLimits{16u << 10, 8, 256, 16u << 10};
    // An admitted connection's messages: whole reports and configurations.
    ZRK_ConfigLimits admittedLimits{};
    // An admitted connection whose session may send no request with a body
    // (an object): a few names, numbers and paths.
    ZRK_ConfigLimits plainLimits{64u << 10, 8, 1024, 16u << 10};
};

class ZRK_VirtualCmdServer : public ZRK_ThreadObj
{
  public:
    // Keeps the version text, binds and listens on the port (0: a free port,
    // see GetPort) and loads the TLS certificate. Valid flag 1 on success;
    // 0 with err (and a level 5 report) otherwise.
    ZRK_VirtualCmdServer(const char* version, uint16_t port, uint32_t* err,
                         const ZRK_NetServerOptions* options = nullptr);
    ~ZRK_VirtualCmdServer() override;
    ZRK_VirtualCmdServer(const ZRK_VirtualCmdServer&) = delete;
    ZRK_VirtualCmdServer& operator=(const ZRK_VirtualCmdServer&) = delete;

    // Lock and Unlock (of ZRK_ThreadObj) start and stop the process thread;
    // the concrete server starts it last (ZRK_NetServer::OpenConnections).
    // Stops the listener and every connection; each open connection's
    // DisconnectEvent has run when it returns. Idempotent.
    void StopAll();

    uint32_t GetAgentCount();
    const char* GetServerHostName() const { return m_hostName; }
    const char* GetServerVersion() const { return m_version; }
    uint16_t GetPort() const { return m_port; }
    uint64_t GetServerStartTime() const { return m_startTime; }
    const char* GetFileFolder() const { return m_fileFolder.c_str(); }
    // The folder file transfers are confined to (as fileFolder of the
    // options); only before OpenConnections.
    void SetFileFolder(const char* folder) { m_fileFolder = folder ? folder : ""; }
    // The local socket's path; empty when none is served.
    const char* GetLocalSocket() const { return m_localSocket.c_str(); }

    virtual int DoCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply) = 0;
    // 0 refuses the connection, which is then closed.
    virtual int ConnectEvent(ZRK_NetServerAgent* agent) = 0;
    virtual int DisconnectEvent(ZRK_NetServerAgent* agent) = 0;
    virtual uint32_t GetServerLoginMode() = 0;

    // The body of the process thread.
    uint32_t ThreadFunc() override;

    uint32_t GetHandshakeMs() const { return m_options.handshakeMs; }
    int GetConnectionNiceness() const { return m_options.connectionNiceness; }
    uint32_t GetLoginDeadlineMs() const { return m_options.loginDeadlineMs; }
    const ZRK_ConfigLimits& GetPendingLimits() const { return m_options.pendingLimits; }
    const ZRK_ConfigLimits& GetAdmittedLimits() const { return m_options.admittedLimits; }
    const ZRK_ConfigLimits& GetPlainLimits() const { return m_options.plainLimits; }
    ZRK_NetBudget* GetBudget() { return m_budget.get(); }
    // What a logged-in session is counted as: its account (the login's user
    // name) and whether it is privileged (see the class comment).
    struct Login {
        std::string account;
        bool privileged = false;
    };
    // Counts agent's connection as a logged-in connection of login, or says
    // why not (0 with *why: the account, the address or the ordinary
    // logins hold all they may). Any thread; once per login.
    int Admit(ZRK_NetServerAgent* agent, const Login& login, std::string* why);
    // The connection is no longer logged in.
    void Unadmit(ZRK_NetServerAgent* agent);
    // Reports an event of a connection (text and the client's address) at
    // most once a minute per address and text, with the count: level 4 for
    // what an administrator should see, level 2 (quiet 1) for what a client
    // does in the normal run of things, such as giving up a connection
    // before its TLS handshake ended.
    void ReportThrottled(const char* text, const char* address, int quiet = 0);

  private:
    int Listen(const char* address, uint16_t port, uint32_t* err);
    // One attempt of Listen; the sockets it made stay in m_listeners on failure.
    int ListenOnce(const char* address, uint16_t port, uint32_t* err);
    int ListenLocal(const char* path, uint32_t* err);
    void RemoveLocalSocket();
    void AcceptOne(int listenFd);
    // Why a new connection from address may not be served (null: it may,
    // also after a pending connection was dropped to make room for it).
    const char* Admission(const char* address, bool local);
    // Drops the pending connection whose slot a newcomer takes when every
    // slot is taken (see the class comment); null when none may go.
    ZRK_NetServerAgent* DropForNewcomer(bool local) ZRK_REQUIRES(m_agentsLock);
    void ReapFinished();
    // Why login may not take a slot now (null: it may); under the agents lock.
    const char* LoginRefusal(const Login& login, const std::string& address, uint32_t* count)
        ZRK_REQUIRES(m_agentsLock);
    void ReportDue();

    char m_hostName[260] = "";
    char m_version[64] = "";
    uint16_t m_port = 0;
    uint64_t m_startTime = 0;
    ZRK_NetServerOptions m_options;
    std::string m_fileFolder;
    std::string m_localSocket;
    uint64_t m_localSocketInode = 0; // the socket file this server made, removed when it stops
    std::unique_ptr<ZRK_NetTlsContext> m_tls;
    std::vector<ZRK_Fd> m_listeners;
    std::unique_ptr<ZRK_NetBudget> m_budget;
    ZRK_ReportThrottle m_reports;      // level 4
    ZRK_ReportThrottle m_quietReports; // level 2

    std::atomic<uint32_t> m_nextId{0};
    // One StopAll at a time; it takes the agents' lock after it (and then
    // each agent's link lock, ZRK_NetServerAgent::RequestStop).
    ZRK_StdMutex m_stopLock ZRK_ACQUIRED_BEFORE(m_agentsLock, ZRK_NetServerAgent::m_linkLock);
    ZRK_StdMutex m_agentsLock;
    // The open connections, owned; a finished one is reaped (its ended thread
    // joined) by the process thread, the rest by StopAll.
    std::vector<std::unique_ptr<ZRK_NetServerAgent>> m_agents ZRK_GUARDED_BY(m_agentsLock);
    // The logged-in connections of m_agents and what each is counted as.
    std::unordered_map<const ZRK_NetServerAgent*, Login> m_logins ZRK_GUARDED_BY(m_agentsLock);
};
