#pragma once
// One end of a control-protocol connection: sends and receives messages over a
// ZRK_NetLink and moves files over it.
//
// Client end (made without a link, then Connect): every SendMessageA is a
// request with a new correlation id, and WaitForMessage takes only the reply
// that carries that id, so the late reply of a request that timed out is
// dropped and never taken for the next request's. Server end (made by the
// server with an accepted link): WaitForMessage returns the next request and
// serves file downloads and uploads on the way; SendMessageA answers the last
// request.
//
// After a connect both ends hold the same four time stamps (client start and
// connect, server start and connect) and the server's login mode.
//
// Threads: one thread at a time; Shutdown may come from any thread while
// no other thread runs Connect, Disconnect or the destructor.
#include "ZRK_ConfigImage.h"
#include "ZRK_NetLink.h"
#include "ZRK_Object.h"

#include <cstdint>
#include <memory>
#include <string>

class ZRK_NetFileGate;
class ZRK_NetMessage;
class ZRK_ProgressObj;
class ZRK_SafeDir;
struct ZRK_NetFileTransfer;

constexpr uint32_t ZRK_NET_PROTOCOL_VERSION = 1;
constexpr size_t ZRK_NET_DEFAULT_MESSAGE_LIMIT = 256u << 20; // bytes of one message

class ZRK_NetTransport : public ZRK_Object
{
  public:
    // Takes ownership of link; null makes an unconnected (client) transport.
    explicit ZRK_NetTransport(std::unique_ptr<ZRK_NetLink> link = nullptr, bool serverEnd = false);
    ~ZRK_NetTransport() override; // ends the connection
    // Not copyable: a copy would share the link and close it twice.
    ZRK_NetTransport(const ZRK_NetTransport&) = delete;
    ZRK_NetTransport& operator=(const ZRK_NetTransport&) = delete;

    // Connects to host:port: TCP within connectMs (0: 10000), TLS, the pin of
    // the server's certificate (ZRK_ERR_CERT_CHANGED when it changed), and the
    // greeting that brings the server's login mode and time stamps. 1 when
    // connected; 0 with err, and a connection made earlier stays as it was.
    int Connect(const char* host, uint16_t port, uint32_t connectMs, uint32_t* err);
    // The same over the server's local (Unix domain) socket at path; the pin
    // is kept under "local:<path>".
    int ConnectLocal(const char* path, uint32_t connectMs, uint32_t* err);
    int IsConnected() const { return m_link != nullptr && !m_closed ? 1 : 0; }

    // Client: sends msg as a new request. Server: sends msg as the reply to
    // the last request. flags is kept for the callers' form and unused.
    // 1 when sent; 0 otherwise (GetLastError tells why).
    int SendMessageA(uint32_t flags, ZRK_NetMessage* msg);
    // Fills msg with the next message within ms milliseconds (see above).
    // 1 when it arrived; 0 on time-out (ZRK_ERR_TIMEOUT, the connection stays
    // usable) or when the connection failed or broke the protocol (it is
    // then closed).
    int WaitForMessage(uint32_t ms, ZRK_NetMessage* msg);

    // Client: copies the server file remote to the local path through a
    // temporary file of the same folder, renamed when whole. replace 0 keeps
    // an existing local file (err EEXIST). progress may be null.
    int DownloadFile(const char* remote, const char* local, int replace, uint32_t* err, ZRK_ProgressObj* progress);
    // Client: copies the local file to the server path remote; the server
    // writes a temporary file and renames it when whole. replace 0 keeps an
    // existing server file.
    int UploadFile(const char* local, const char* remote, int replace, uint32_t* err, ZRK_ProgressObj* progress);

    // Server: the folder that file transfers are confined to (resolved when
    // set); no transfer is served while none is set.
    void SetFileFolder(const char* folder);
    // Server: what allows each transfer (borrowed; null: none is served).
    void SetFileGate(ZRK_NetFileGate* gate) { m_gate = gate; }
    // Server: the limits of a request's field object (its image size, depth,
    // field count, text size); the link refuses a frame larger than the
    // image may be at once.
    void SetReceiveLimits(const ZRK_ConfigLimits& limits);
    const ZRK_ConfigLimits& GetReceiveLimits() const { return m_receiveLimits; }
    // Server: the memory all connections' requests share (borrowed; null:
    // only each request's own limits), and the account whose part of it
    // this connection's requests take from, from the next request on.
    void SetBudget(ZRK_NetBudget* budget, std::shared_ptr<ZRK_NetBudget::Account> account = nullptr)
    {
        m_budget = budget;
        m_account = std::move(account);
    }
    // Server: the least an upload must move: bytesPerSecond over each
    // window of windowMs, or the rest of its file within the window; an
    // upload whose end frame has not come one window after its last bytes
    // is too slow as well. A slower upload ends with ZRK_ERR_TOO_SLOW (told
    // to the gate) and closes the connection, which is then out of step.
    // 0 for either: no such bound (only the pause of one minute between
    // two frames).
    void SetUploadPace(uint32_t bytesPerSecond, uint32_t windowMs)
    {
        m_uploadRate = bytesPerSecond;
        m_uploadWindowMs = windowMs;
    }
    uint32_t GetUploadRate() const { return m_uploadRate; }
    uint32_t GetUploadWindowMs() const { return m_uploadWindowMs; }
    // Server: bytes of the last request's payload (what it cost to read).
    size_t GetLastMessageSize() const { return m_lastMessageSize; }

    // Server: reads the client's greeting within ms and answers it with the
    // login mode and the server's times. 1 when the connection is set up.
    int ReadHello(uint32_t ms, uint32_t* err);
    int SendWelcome(uint32_t loginMode, uint32_t* err);

    // Closes the connection now; the transport is then unconnected.
    void Disconnect();
    // Ends blocked and later reads and writes; safe from any thread.
    void Shutdown();

    uint32_t GetLastError() const { return m_lastErr; }
    ZRK_NetLink* GetLink() const { return m_link.get(); }
    const char* GetPeerName() const { return m_link ? m_link->GetPeerName() : ""; }
    // 1 when the connection runs over a local socket (see ZRK_NetLink).
    int IsLocal() const { return m_link && m_link->IsLocal() ? 1 : 0; }
    // Server end of a local socket: the peer process's account (ZRK_NetLink::GetPeerUid).
    int GetPeerUid(uint32_t* uid) const { return m_link ? m_link->GetPeerUid(uid) : 0; }

    void SetMaxMessageSize(size_t bytes) { m_maxMessage = bytes; }
    size_t GetMaxMessageSize() const { return m_maxMessage; }
    // The server's start time of this process's servers, and the time this
    // process first made a transport (the client start time).
    static uint64_t GetProcessStartTime();

    uint32_t GetMsgControlFlags() const { return m_msgControlFlags; }
    void SetMsgControlFlags(uint32_t flags) { m_msgControlFlags = flags; }
    uint32_t GetBlockRetryCount() const { return m_blockRetryCount; }
    void SetBlockRetryCount(uint32_t count) { m_blockRetryCount = count; }
    uint32_t GetServerLoginMode() const { return m_loginMode; }
    void SetServerLoginMode(uint32_t mode) { m_loginMode = mode; }
    uint64_t GetServerStartTime() const { return m_serverStart; }
    void SetServerStartTime(uint64_t t) { m_serverStart = t; }
    uint64_t GetServerConnectTime() const { return m_serverConnect; }
    void SetServerConnectTime(uint64_t t) { m_serverConnect = t; }
    uint64_t GetClientStartTime() const { return m_clientStart; }
    void SetClientStartTime(uint64_t t) { m_clientStart = t; }
    uint64_t GetClientConnectTime() const { return m_clientConnect; }
    void SetClientConnectTime(uint64_t t) { m_clientConnect = t; }

  private:
    // Pins the server's certificate under the name server, then exchanges
    // the greeting; takes link and keeps it only on success.
    int Greet(std::unique_ptr<ZRK_NetLink> link, const char* server, uint32_t* err);
    int Fail(uint32_t err);
    // Gives the budget back what the last request took.
    void ReleaseBudget();
    // Takes from the budget what reading a request's image into objects
    // costs (its node count from the header). 1 when it fits.
    int TakeDecodeCost(const std::vector<uint8_t>& payload);
    // The receive limits for a request: the first form of the image only.
    ZRK_ConfigLimits RequestLimits() const;
    int ReceiveClient(uint32_t ms, ZRK_NetMessage* msg);
    int ReceiveServer(uint32_t ms, ZRK_NetMessage* msg);
    int ServeDownload(const ZRK_NetFrame& request);
    int ServeUpload(const ZRK_NetFrame& request);
    // Asks the gate about a transfer; 0 with the code to answer when refused.
    int AllowTransfer(ZRK_NetFileTransfer* transfer, uint32_t* code);
    int SendStatus(uint32_t id, uint32_t code, uint64_t size);
    // Sends at most size bytes of the open file fd as the data frames of
    // transfer id (a file that grew is sent as it was when announced);
    // *sent counts them, *readErr gets a read error (the data then end
    // early). 0 with *linkErr when the link failed.
    int SendFileData(uint32_t id, int fd, uint64_t size, uint64_t* sent, uint32_t* readErr, uint32_t* linkErr,
                     ZRK_ProgressObj* progress);
    // The end frame of transfer id: the sender's error and the bytes sent.
    int SendFileEnd(uint32_t id, uint32_t readErr, uint64_t sent, uint32_t* linkErr);
    // ms: the longest wait for the frame.
    int ReadFileFrame(uint32_t id, ZRK_NetFrame* frame, uint32_t* err, uint32_t ms);
    // Whether a client end may transfer between these two paths now; else 0
    // with err (not connected, or a path that is no path text).
    int CanTransfer(const char* remote, const char* local, uint32_t* err);
    // The server's answer to a transfer request (a status frame): 1 when it
    // goes ahead, with the file's size when size is given (a download); else
    // 0 with err, the server's refusal or a protocol error.
    int TakeFileStatus(const ZRK_NetFrame& frame, uint64_t* size, uint32_t* err);
    // Takes a file's data frames and its end frame, writing the data to fd
    // unless *fileErr is already set. *fileErr gets the first write or sender
    // error, or ZRK_ERR_TRUNCATED when the data do not add up to size; *got
    // counts the bytes received. 0 with *linkErr when the link failed or the
    // stream was malformed: the connection is then out of step.
    int ReceiveFileData(uint32_t id, int fd, uint64_t size, uint32_t* fileErr, uint64_t* got, uint32_t* linkErr,
                        ZRK_ProgressObj* progress);
    // Opens the folder of path for a transfer, confined to the file folder:
    // path lies below it, and no component after it is a symbolic link or
    // "..". name points at path's last component (a plain name). 0 with the
    // code to answer (EACCES outside the folder, ZRK_ERR_UNSAFE_PATH for a
    // link, the system's code for a missing folder).
    int OpenConfined(const char* path, ZRK_SafeDir* parent, const char** name, uint32_t* code);

    std::unique_ptr<ZRK_NetLink> m_link;
    bool m_serverEnd;
    bool m_closed = false;  // server end: the link failed and only waits for its owner to end it
    uint32_t m_nextId = 0;  // client: id of the last request sent
    uint32_t m_replyTo = 0; // server: id of the last request received
    uint16_t m_replyVersion = ZRK_ConfigImage::kVersion; // server: the image version that request reads
    uint32_t m_lastErr = 0;
    size_t m_maxMessage = ZRK_NET_DEFAULT_MESSAGE_LIMIT;
    std::string m_fileFolder;
    ZRK_NetFileGate* m_gate = nullptr;
    ZRK_ConfigLimits m_receiveLimits;
    ZRK_NetBudget* m_budget = nullptr;
    std::shared_ptr<ZRK_NetBudget::Account> m_account;
    ZRK_NetBudget::Claim m_claim; // what the request being served took from the budget
    uint32_t m_uploadRate = 0;    // server: see SetUploadPace
    uint32_t m_uploadWindowMs = 0;
    size_t m_lastMessageSize = 0;

    uint32_t m_loginMode = 0;
    uint64_t m_serverStart = 0;
    uint64_t m_serverConnect = 0;
    uint64_t m_clientStart = 0;
    uint64_t m_clientConnect = 0;
    uint32_t m_msgControlFlags = 0;
    uint32_t m_blockRetryCount = 0;
};
