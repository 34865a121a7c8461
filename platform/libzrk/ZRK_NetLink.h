#pragma once
// One TLS stream of the control protocol and its framing.
//
// Wire format: every frame is a 16-byte header, little-endian,
//   magic "VND1" | type u8 | flags u8 | reserved u16 (0) | correlation id u32 | length u32
// followed by length bytes of payload, at most the link's frame limit. A
// message longer than one frame travels as several frames of its type, all
// but the last with ZRK_FRAME_MORE set. A frame with another magic, a
// reserved value other than 0, an unknown type or a length over the limit is
// a protocol violation: the reader fails and its owner closes the link.
//
// Threads: one thread reads and writes at a time (the link takes no lock);
// Shutdown may be called from any thread to end a blocked read or write.
#include "ZRK_Fd.h"
#include "ZRK_NetBudget.h"
#include "ZRK_Object.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ZRK_NetTlsContext;
typedef struct ssl_st SSL;

enum : uint8_t {
    // User messages: a request and its reply.
    ZRK_FRAME_REQUEST = 0,
    ZRK_FRAME_REPLY = 1,
    // Internal frames (the codes 2 to 10 of ZRK_NetServerAgent::IsInternalCommand).
    ZRK_FRAME_HELLO = 2,       // client -> server: version, client start and connect times
    ZRK_FRAME_WELCOME = 3,     // server -> client: version, login mode, server start and connect times
    ZRK_FRAME_FILE_GET = 4,    // client -> server: path of a file to download
    ZRK_FRAME_FILE_PUT = 5,    // client -> server: path and size of a file to upload
    ZRK_FRAME_FILE_DATA = 6,   // either way: a block of file content
    ZRK_FRAME_FILE_END = 7,    // either way: end of the content, with its size
    ZRK_FRAME_FILE_STATUS = 8, // server -> client: error code (0 = ready / done), size
    ZRK_FRAME_LAST = ZRK_FRAME_FILE_STATUS,

    ZRK_FRAME_MORE = 0x01, // flag: more frames of this message follow
};

constexpr uint32_t ZRK_FRAME_HEADER_SIZE = 16;
constexpr uint32_t ZRK_FRAME_DEFAULT_LIMIT = 1u << 20; // payload bytes of one frame

struct ZRK_NetFrame {
    uint8_t type = 0;
    uint8_t flags = 0;
    uint32_t correlationId = 0;
    std::vector<uint8_t> payload;
};

class ZRK_NetLink : public ZRK_Object
{
  public:
    ~ZRK_NetLink() override;
    ZRK_NetLink(const ZRK_NetLink&) = delete;
    ZRK_NetLink& operator=(const ZRK_NetLink&) = delete;

    // Connects to host:port over TCP (IPv4 or IPv6, as the name resolves)
    // within connectMs, then runs the TLS handshake within handshakeMs.
    // Null with err set on failure.
    static std::unique_ptr<ZRK_NetLink> Connect(const char* host, uint16_t port, uint32_t connectMs,
                                                uint32_t handshakeMs, uint32_t* err);
    // The same over the local (Unix domain) stream socket at path: the same
    // TLS and framing, so that both kinds of connection speak one protocol.
    static std::unique_ptr<ZRK_NetLink> ConnectLocal(const char* path, uint32_t connectMs, uint32_t handshakeMs,
                                                     uint32_t* err);

    // Takes an accepted socket for the server side; the link owns it from
    // now on, also when null is returned (err set: TLS cannot be set up).
    // AcceptHandshake then runs the TLS handshake; Shutdown ends it early.
    // A local socket's peer account is read here (see GetPeerUid).
    // A handshake (also the client's of Connect) fails with
    // ZRK_ERR_DISCONNECTED when the peer closed the connection before or
    // during it, ZRK_ERR_TLS when the peer broke the protocol,
    // ZRK_ERR_TIMEOUT when it did not end in time and ZRK_ERR_CANCELED
    // after a Shutdown.
    static std::unique_ptr<ZRK_NetLink> FromAccepted(ZRK_Fd fd, ZRK_NetTlsContext* tls, uint32_t* err);
    int AcceptHandshake(uint32_t timeoutMs, uint32_t* err);

    // Sends one frame; data longer than the frame limit is split into frames
    // with ZRK_FRAME_MORE. 1 when everything was written within the send
    // time-out; 0 with err set otherwise (the link is then unusable).
    int SendFrame(uint8_t type, uint32_t correlationId, const void* data, size_t size, uint32_t* err);

    // Reads the next frame within timeoutMs. 1 with the frame; 0 with err:
    // ZRK_ERR_TIMEOUT (nothing lost: a frame begun is kept for the next call),
    // ZRK_ERR_DISCONNECTED (the peer closed between frames), ZRK_ERR_TRUNCATED
    // (closed inside a frame), ZRK_ERR_PROTOCOL or ZRK_ERR_TOO_LARGE (a bad
    // header; the link is then unusable).
    int ReadFrame(uint32_t timeoutMs, ZRK_NetFrame* frame, uint32_t* err);

    // Reads the frames of one message (a first frame and its ZRK_FRAME_MORE
    // followers, whose type and id must match) into one payload of at most
    // maxSize bytes. Errors as ReadFrame, and ZRK_ERR_TOO_LARGE over maxSize.
    // With a claim, the payload's bytes are taken through it before each
    // frame is added (the caller releases them when done with the message,
    // also after a failure): ENOBUFS when they do not fit. A message whose
    // first bytes came longer ago than the message deadline fails with
    // ETIMEDOUT, however it trickles.
    int ReadMessage(uint32_t timeoutMs, size_t maxSize, ZRK_NetFrame* frame, uint32_t* err,
                    ZRK_NetBudget::Claim* claim = nullptr);

    // Writes bytes as they are, without a frame: for peers that build their
    // own frames (and for tests that send broken ones).
    int WriteRaw(const void* data, size_t size, uint32_t* err);

    // Ends blocked and later reads and writes of this link; safe from any thread.
    void Shutdown();

    // SHA-256 fingerprint of the peer's certificate (see ZRK_NetTlsContext).
    int GetPeerFingerprint(char* text, size_t size) const;

    // Text "address:port" of the peer ("local uid N" over a local socket), for messages.
    const char* GetPeerName() const { return m_peer; }

    // The socket, for a watcher that only waits for it to become readable
    // while no exchange runs (the peer sent something unasked or closed the
    // connection); only this object reads, writes or closes it.
    int GetSocket() const { return m_fd.Get(); }

    // 1 when the link runs over a local (Unix domain) socket.
    int IsLocal() const { return m_local ? 1 : 0; }
    // Server end of a local socket: the account (uid) of the peer process, as
    // the kernel recorded it when the peer connected (SO_PEERCRED). 0 over TCP,
    // or when the kernel did not tell.
    int GetPeerUid(uint32_t* uid) const;

    // The largest frame sent, and received (a larger header is refused).
    void SetFrameLimit(uint32_t bytes) { m_frameLimit = m_readLimit = bytes; }
    uint32_t GetFrameLimit() const { return m_frameLimit; }
    // The largest frame received alone, at most the frame limit: a
    // connection not yet logged in is refused a large frame before its
    // payload takes memory.
    void SetReadLimit(uint32_t bytes) { m_readLimit = bytes < m_frameLimit ? bytes : m_frameLimit; }
    uint32_t GetReadLimit() const { return m_readLimit; }
    // No read waits past this time of ZRK_MonotonicMs (0: no such bound),
    // also not for the followers of a message begun: a connection that must
    // log in by then cannot stretch its time with a slow message.
    void SetReadDeadline(uint64_t monotonicMs) { m_readDeadlineMs = monotonicMs; }
    // A message (ReadMessage) must be whole within ms of its first bytes
    // (0: no such bound): a peer that trickles a large message cannot hold
    // the memory it took for long.
    void SetMessageDeadline(uint32_t ms) { m_messageDeadlineMs = ms; }
    // Text "address" of the peer without its port ("local uid N" over a
    // local socket): what counts the connections of one client.
    const char* GetPeerAddress() const { return m_address; }
    void SetSendTimeout(uint32_t ms) { m_sendTimeoutMs = ms; }

  private:
    ZRK_NetLink(ZRK_Fd fd, SSL* ssl);
    // Runs the client's TLS handshake on a connected socket (owned from now on).
    static std::unique_ptr<ZRK_NetLink> StartClient(ZRK_Fd fd, const char* serverName, uint32_t handshakeMs,
                                                    uint32_t* err);
    int Handshake(bool server, uint32_t timeoutMs, uint32_t* err);
    // Waits until the TLS layer can go on after a WANT_READ / WANT_WRITE.
    int WaitSocket(int sslError, int64_t deadlineMs, uint32_t* err);
    int Fill(int64_t deadlineMs, uint32_t* err);
    int ParseHeader(ZRK_NetFrame* frame, uint32_t* length, uint32_t* err);
    // timeoutMs, cut to what is left of the message deadline of a message begun.
    uint32_t BoundedByMessage(uint32_t timeoutMs) const;

    ZRK_Fd m_fd;
    SSL* m_ssl;
    std::atomic<bool> m_shutdown{false};
    bool m_broken = false;
    // Bytes read but not yet taken as frames. Growing it for a read must not
    // zero the block the read fills (256 KiB for every request otherwise).
    template <class T> struct UninitializedAllocator : std::allocator<T> {
        template <class U> struct rebind {
            using other = UninitializedAllocator<U>;
        };
        template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <class U, class... A> void construct(U* p, A&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
        }
    };
    std::vector<uint8_t, UninitializedAllocator<uint8_t>> m_in;
    size_t m_inStart = 0;
    uint32_t m_frameLimit = ZRK_FRAME_DEFAULT_LIMIT;
    uint32_t m_readLimit = ZRK_FRAME_DEFAULT_LIMIT;
    uint64_t m_readDeadlineMs = 0;
    uint32_t m_messageDeadlineMs = 0;
    uint64_t m_messageStartMs = 0; // when the first bytes of the message being read came (0: none yet)
    uint32_t m_sendTimeoutMs = 60000;
    char m_peer[80] = "";
    char m_address[80] = "";
    bool m_local = false;
    bool m_hasPeerUid = false;
    uint32_t m_peerUid = 0;
};
