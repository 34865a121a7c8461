#pragma once
// The server's object for one accepted connection: its session id, its end of
// the connection and the thread that serves it.
//
// The connection thread runs the TLS handshake and the greeting, reports the
// connection to the server (ConnectEvent; a connection the server refuses is
// closed), then takes one request at a time: the reply is named "ERR" before
// the server's DoCommand runs and is sent whatever DoCommand returns, so a
// refused or unknown request is answered at once. When the connection ends,
// the thread reports it (DisconnectEvent) exactly once.
//
// Until the session admits it (Admit, when a login is accepted) the
// connection is pending: its messages are read within the server's pending
// limits, take from its address's part of the message budget, and it is
// closed when the server's login deadline has passed since its accept. An
// admitted connection is counted for its account and address (the server
// may refuse it a slot), reads within the admitted limits (the plain ones
// when its session may send no request with a large body) and takes from
// its account's part of the budget. A session whose login ends (a refused
// second login) makes it pending again, with a new deadline. While every
// slot of the server is taken, a pending connection may be dropped for a
// newer one (Drop), but never while one of its requests (a login) is being
// served.
//
// Ownership: the server (ZRK_VirtualCmdServer) makes, starts, stops and
// deletes its agents; the agent owns its transport.
#include "ZRK_Event.h"
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadObj.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class ZRK_NetMessage;
class ZRK_NetTransport;
class ZRK_VirtualCmdServer;

class ZRK_NetServerAgent : public ZRK_ThreadObj
{
  public:
    // transport: the server end of the accepted connection (owned from now on).
    ZRK_NetServerAgent(ZRK_VirtualCmdServer* server, std::unique_ptr<ZRK_NetTransport> transport);
    ~ZRK_NetServerAgent() override; // stops the thread, frees the transport
    ZRK_NetServerAgent(const ZRK_NetServerAgent&) = delete;
    ZRK_NetServerAgent& operator=(const ZRK_NetServerAgent&) = delete;

    uint32_t GetId() const { return m_id; }
    int SetId(uint32_t id)
    {
        m_id = id;
        return 1;
    }
    ZRK_NetTransport* GetTransport() const { return m_transport.get(); }
    // The client's address without its port ("local uid N" over the local
    // socket); fixed at the accept.
    const std::string& GetAddress() const { return m_address; }

    // The session's word on its login (connection thread): admits the
    // connection as a logged-in connection of account (privileged 1: root,
    // the server's own account, its administrator), whose messages may be
    // large when largeBodies is 1. 1 when admitted; 0 with *why when the
    // server has no slot for it (it stays pending).
    int Admit(const std::string& account, int privileged, int largeBodies, std::string* why);
    // 1 admits the connection as a privileged one with large messages (a
    // server that knows no accounts); 0 makes it pending again.
    void SetAdmitted(int admitted);
    // Whether an admitted session may send requests with large bodies (its
    // rights changed); no effect on a pending connection.
    void SetLargeBodies(int largeBodies);
    // Refuses the request being served (connection thread): why becomes the
    // reply's reason (ZRK_ReportCapture). An admitted session's refusal is
    // reported at level 5 as any; before a login a flood of refusals is
    // reported once a minute per address with a count.
    void RefuseRequest(const char* why);
    // Reports text with the client's address, once a minute per address and
    // text with the count (ZRK_VirtualCmdServer::ReportThrottled; quiet 1:
    // at level 2).
    void ReportThrottled(const char* text, int quiet = 0);
    // Any thread.
    int IsAdmitted() const { return m_admitted.load() ? 1 : 0; }
    // 1 once the connection has finished its TLS handshake and greeting
    // (any thread).
    int IsGreeted() const { return m_greeted.load() ? 1 : 0; }
    // 1 over the server's local socket (fixed at the accept).
    int IsLocal() const { return m_local ? 1 : 0; }
    // When the connection became pending (its accept, or the end of its
    // last login), in ZRK_MonotonicMs; any thread.
    uint64_t GetPendingSinceMs() const { return m_pendingSinceMs.load(); }
    // Takes the connection out of the table for a newer one (the server's
    // process thread, when every slot is taken): 1 when it was pending and
    // not serving a request (a login being checked), and is now dropped;
    // the caller then stops it (RequestStop). 0 leaves it as it was.
    int Drop();
    int IsDropped() const { return m_hold.load() == kDropped ? 1 : 0; }

    // 1 for the codes 2 to 10: the internal frames of the transport
    // (greeting and file transfer), which never reach DoCommand.
    static int IsInternalCommand(uint32_t code) { return code >= 2 && code <= 10 ? 1 : 0; }

    // Lock (of ZRK_ThreadObj) starts the connection thread, which waits for
    // Start before it serves; Unlock ends the connection and waits for the
    // thread, and DisconnectEvent has been reported when it returns (if
    // ConnectEvent was).
    int Start();
    // Asks the thread to end without waiting (any thread).
    void RequestStop() ZRK_EXCLUDES(m_linkLock);
    // 1 once the thread has ended (the server then reaps the agent).
    int IsFinished() const { return m_finished.load() ? 1 : 0; }

    // The body of the connection thread.
    uint32_t ThreadFunc() override ZRK_EXCLUDES(m_linkLock);

  private:
    // StopAll holds the server's stop lock while it stops each agent: its
    // order names the link lock.
    friend class ZRK_VirtualCmdServer;

    void Serve();
    // Takes the server's connection niceness for this thread.
    void LowerPriority();
    bool Stopping() const;
    // 1 when a pending connection's time to log in is over (reported).
    bool LoginTimeOver();
    // Marks the request that has come as being served, so that no newer
    // connection drops this one meanwhile: 0 when it was dropped already.
    bool HoldForRequest();
    void ReleaseHold();
    // Frees the memory of a large request now, so the heap shrinks back.
    void ForgetRequest(ZRK_NetMessage* request, ZRK_NetMessage* reply);
    // Reads the pending connection's messages as such again.
    void MakePending();
    // Why a connection ended before it was set up (failure: the step, err:
    // its error): a client that closed it is no failure of the protocol.
    void ReportUnopened(const char* failure, uint32_t err);
    // Why the connection ended (err), when it is worth telling.
    void ReportClosed(uint32_t err);

    uint32_t m_id = 0;
    ZRK_Event m_startEvent{1, 0};
    std::unique_ptr<ZRK_NetTransport> m_transport;
    ZRK_VirtualCmdServer* m_server;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_admitted{false};
    std::atomic<bool> m_greeted{false};
    // Whether a request is being served (the connection thread) or the
    // connection was dropped (the process thread): whichever comes first.
    enum : int { kFree, kServing, kDropped };
    std::atomic<int> m_hold{kFree};
    bool m_largeBodies = false;             // connection thread
    std::atomic<uint64_t> m_pendingSinceMs; // the accept, or the end of the last login
    bool m_local = false;
    std::string m_address;
    // Orders a stop from another thread (the transport's Shutdown) against
    // the end of the connection (its Disconnect): the link is never shut
    // down while it is being freed. The connection's own thread uses the
    // transport without it otherwise (and is the only one that frees the
    // link), so m_transport carries no guard of the analysis. Taken after
    // the server's stop lock (ZRK_VirtualCmdServer::StopAll), never with
    // the server's agents lock held.
    ZRK_StdMutex m_linkLock;
};
