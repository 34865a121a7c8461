#include "ZRK_NetLink.h"

#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_NetTlsContext.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

const uint8_t kMagic[4] = {'V', 'N', 'D', '1'};
constexpr size_t kReadBlock = 256 * 1024;

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool SetNonBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Why a TLS call of a handshake failed (sslError from SSL_get_error, e the
// errno right after the call): a peer that closed the connection before or
// during the handshake (the end of the stream, a reset, a broken pipe) is
// ZRK_ERR_DISCONNECTED, a client that gave up and no failed handshake; a
// message that breaks the protocol is ZRK_ERR_TLS.
uint32_t HandshakeFailure(int sslError, int e)
{
    const unsigned long queued = ERR_peek_last_error();
    switch (sslError) {
    case SSL_ERROR_ZERO_RETURN: return ZRK_ERR_DISCONNECTED;
    case SSL_ERROR_SYSCALL:
        if (queued == 0 && (e == 0 || e == EPIPE || e == ECONNRESET)) return ZRK_ERR_DISCONNECTED;
        break;
    case SSL_ERROR_SSL:
        if (ERR_GET_LIB(queued) == ERR_LIB_SSL && ERR_GET_REASON(queued) == SSL_R_UNEXPECTED_EOF_WHILE_READING)
            return ZRK_ERR_DISCONNECTED;
        break;
    default: break;
    }
    return ZRK_ERR_TLS;
}

void SetNoDelay(int fd)
{
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// "address:port" ("[address]:port" for IPv6) into text, the address alone
// into address.
void DescribePeer(int fd, char* text, size_t size, char* address, size_t addressSize)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
    char host[INET6_ADDRSTRLEN] = "";
    unsigned port = 0;
    if (addr.ss_family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
        port = ntohs(a->sin_port);
        ZRK_Format(text, size, "%s:%u", host, port);
    } else if (addr.ss_family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
        port = ntohs(a->sin6_port);
        ZRK_Format(text, size, "[%s]:%u", host, port);
    }
    ZRK_Format(address, addressSize, "%s", host);
}

// A non-blocking connect to one address, finished within the deadline;
// no descriptor when it fails.
ZRK_Fd ConnectOne(const addrinfo* ai, int64_t deadline, uint32_t* err)
{
    ZRK_Fd fd(socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol));
    if (!fd.IsOpen()) {
        ZRK_SetErr(err, ZRK_ErrorFromErrno());
        return fd;
    }
    if (connect(fd.Get(), ai->ai_addr, ai->ai_addrlen) == 0) return fd;
    if (errno != EINPROGRESS) {
        ZRK_SetErr(err, ZRK_ErrorFromErrno());
        return ZRK_Fd();
    }
    pollfd p{fd.Get(), POLLOUT, 0};
    for (;;) {
        int64_t left = deadline - int64_t(ZRK_MonotonicMs());
        if (left <= 0) {
            ZRK_SetErr(err, ZRK_ERR_TIMEOUT);
            return ZRK_Fd();
        }
        int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        int soErr = 0;
        socklen_t len = sizeof soErr;
        getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &soErr, &len);
        if (soErr == 0) return fd;
        ZRK_SetErr(err, ZRK_ErrorFromErrno(soErr));
        return ZRK_Fd();
    }
}

// A socket BIO whose writes never raise SIGPIPE: a peer that went away must
// fail one write, not end the process, and a library may not change the
// process's signal handling.
int QuietWrite(BIO* bio, const char* data, int length)
{
    int fd = -1;
    BIO_get_fd(bio, &fd);
    BIO_clear_retry_flags(bio);
    ssize_t r = send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_write(bio);
    return static_cast<int>(r);
}

BIO_METHOD* QuietSocketMethod()
{
    static BIO_METHOD* method = [] {
        const BIO_METHOD* base = BIO_s_socket();
        BIO_METHOD* m = BIO_meth_new(BIO_TYPE_SOCKET, "vandra socket");
        if (!m) return m;
        BIO_meth_set_write(m, QuietWrite);
        BIO_meth_set_read(m, BIO_meth_get_read(base));
        BIO_meth_set_puts(m, BIO_meth_get_puts(base));
        BIO_meth_set_ctrl(m, BIO_meth_get_ctrl(base));
        BIO_meth_set_create(m, BIO_meth_get_create(base));
        BIO_meth_set_destroy(m, BIO_meth_get_destroy(base));
        return m;
    }();
    return method;
}

// Gives ssl the socket through the quiet BIO; 1 on success.
int AttachSocket(SSL* ssl, int fd)
{
    BIO_METHOD* method = QuietSocketMethod();
    BIO* bio = method ? BIO_new(method) : nullptr;
    if (!bio) return 0;
    BIO_set_fd(bio, fd, BIO_NOCLOSE);
    SSL_set_bio(ssl, bio, bio);
    return 1;
}

} // namespace

ZRK_NetLink::ZRK_NetLink(ZRK_Fd fd, SSL* ssl) : m_fd(std::move(fd)), m_ssl(ssl)
{
    sockaddr_storage self{};
    socklen_t len = sizeof self;
    m_local = getsockname(m_fd.Get(), reinterpret_cast<sockaddr*>(&self), &len) == 0 && self.ss_family == AF_UNIX;
    if (!m_local) {
        DescribePeer(m_fd.Get(), m_peer, sizeof m_peer, m_address, sizeof m_address);
        return;
    }
    // The kernel records the connecting process's account; a peer cannot
    // claim another one.
    ucred cred{};
    socklen_t credLen = sizeof cred;
    m_hasPeerUid = getsockopt(m_fd.Get(), SOL_SOCKET, SO_PEERCRED, &cred, &credLen) == 0 && credLen == sizeof cred;
    m_peerUid = m_hasPeerUid ? uint32_t(cred.uid) : 0;
    ZRK_Format(m_peer, sizeof m_peer, m_hasPeerUid ? "local uid %u" : "local", unsigned(m_peerUid));
    memcpy(m_address, m_peer, sizeof m_address);
}

int ZRK_NetLink::GetPeerUid(uint32_t* uid) const
{
    if (!m_local || !m_hasPeerUid || !uid) return 0;
    *uid = m_peerUid;
    return 1;
}

ZRK_NetLink::~ZRK_NetLink()
{
    if (m_ssl) {
        // A quiet close: a close_notify when the stream is still healthy; no wait for the peer's.
        if (!m_broken && !m_shutdown.load()) SSL_shutdown(m_ssl);
        SSL_free(m_ssl);
    }
    // m_fd closes after the TLS stream that used it is gone.
}

std::unique_ptr<ZRK_NetLink> ZRK_NetLink::Connect(const char* host, uint16_t port, uint32_t connectMs,
                                                  uint32_t handshakeMs, uint32_t* err)
{
    if (!host || !*host) {
        ZRK_SetErr(err, ZRK_ERR_INVALID_ARG);
        return nullptr;
    }
    ZRK_NetTlsContext* tls = ZRK_NetTlsContext::GetClient(err);
    if (!tls) return nullptr;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    char service[8];
    ZRK_Format(service, sizeof service, "%u", unsigned(port));
    addrinfo* list = nullptr;
    int gai = getaddrinfo(host, service, &hints, &list);
    if (gai != 0) {
        // Loopback names resolve without AI_ADDRCONFIG on hosts with no other address.
        hints.ai_flags = AI_NUMERICSERV;
        gai = getaddrinfo(host, service, &hints, &list);
    }
    if (gai != 0) {
        ZRK_SetErr(err, ZRK_ERR_NOT_FOUND);
        return nullptr;
    }
    int64_t deadline = int64_t(ZRK_MonotonicMs()) + connectMs;
    ZRK_Fd fd;
    ZRK_SetErr(err, ZRK_ERR_NOT_FOUND);
    for (addrinfo* ai = list; ai && !fd.IsOpen(); ai = ai->ai_next)
        fd = ConnectOne(ai, deadline, err);
    freeaddrinfo(list);
    if (!fd.IsOpen()) return nullptr;
    SetNoDelay(fd.Get());
    return StartClient(std::move(fd), host, handshakeMs, err);
}

std::unique_ptr<ZRK_NetLink> ZRK_NetLink::ConnectLocal(const char* path, uint32_t connectMs, uint32_t handshakeMs,
                                                       uint32_t* err)
{
    sockaddr_un addr{};
    if (!path || !*path) {
        ZRK_SetErr(err, ZRK_ERR_INVALID_ARG);
        return nullptr;
    }
    // A socket path that does not fit is refused, never cut.
    if (!ZRK_StrCpyWhole(addr.sun_path, path, sizeof addr.sun_path)) {
        ZRK_SetErr(err, ZRK_ERR_PATH_TOO_LONG);
        return nullptr;
    }
    addr.sun_family = AF_UNIX;
    addrinfo ai{};
    ai.ai_family = AF_UNIX;
    ai.ai_socktype = SOCK_STREAM;
    ai.ai_addr = reinterpret_cast<sockaddr*>(&addr);
    ai.ai_addrlen = sizeof addr;
    ZRK_Fd fd = ConnectOne(&ai, int64_t(ZRK_MonotonicMs()) + connectMs, err);
    if (!fd.IsOpen()) return nullptr;
    return StartClient(std::move(fd), nullptr, handshakeMs, err);
}

std::unique_ptr<ZRK_NetLink> ZRK_NetLink::StartClient(ZRK_Fd fd, const char* serverName, uint32_t handshakeMs,
                                                      uint32_t* err)
{
    ZRK_NetTlsContext* tls = ZRK_NetTlsContext::GetClient(err);
    SSL* ssl = tls ? SSL_new(tls->GetContext()) : nullptr;
    if (!ssl || AttachSocket(ssl, fd.Get()) != 1) {
        if (ssl) SSL_free(ssl);
        if (tls) ZRK_SetErr(err, ZRK_ERR_TLS);
        return nullptr;
    }
    if (serverName) SSL_set_tlsext_host_name(ssl, serverName);
    std::unique_ptr<ZRK_NetLink> link(new ZRK_NetLink(std::move(fd), ssl));
    if (!link->Handshake(false, handshakeMs, err)) return nullptr;
    return link;
}

std::unique_ptr<ZRK_NetLink> ZRK_NetLink::FromAccepted(ZRK_Fd fd, ZRK_NetTlsContext* tls, uint32_t* err)
{
    SSL* ssl = tls ? SSL_new(tls->GetContext()) : nullptr;
    if (!ssl || !SetNonBlocking(fd.Get()) || AttachSocket(ssl, fd.Get()) != 1) {
        if (ssl) SSL_free(ssl);
        ZRK_SetErr(err, ZRK_ERR_TLS);
        return nullptr;
    }
    SetNoDelay(fd.Get());
    return std::unique_ptr<ZRK_NetLink>(new ZRK_NetLink(std::move(fd), ssl));
}

int ZRK_NetLink::AcceptHandshake(uint32_t timeoutMs, uint32_t* err)
{
    return Handshake(true, timeoutMs, err);
}

int ZRK_NetLink::Handshake(bool server, uint32_t timeoutMs, uint32_t* err)
{
    int64_t deadline = int64_t(ZRK_MonotonicMs()) + timeoutMs;
    for (;;) {
        ERR_clear_error();
        errno = 0;
        int r = server ? SSL_accept(m_ssl) : SSL_connect(m_ssl);
        const int callErrno = errno;
        if (r == 1) return 1;
        int e = SSL_get_error(m_ssl, r);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
            m_broken = true;
            const uint32_t why = m_shutdown.load() ? uint32_t(ZRK_ERR_CANCELED) : HandshakeFailure(e, callErrno);
            ERR_clear_error();
            ZRK_SetErr(err, why);
            return 0;
        }
        if (!WaitSocket(e, deadline, err)) return 0;
    }
}

int ZRK_NetLink::WaitSocket(int sslError, int64_t deadlineMs, uint32_t* err)
{
    pollfd p{m_fd.Get(), static_cast<short>(sslError == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
    for (;;) {
        if (m_shutdown.load()) {
            m_broken = true;
            ZRK_SetErr(err, ZRK_ERR_CANCELED);
            return 0;
        }
        int64_t left = deadlineMs - int64_t(ZRK_MonotonicMs());
        if (left <= 0) {
            ZRK_SetErr(err, ZRK_ERR_TIMEOUT);
            return 0;
        }
        int r = poll(&p, 1, static_cast<int>(left < 1000 ? left : 1000));
        if (r > 0) return 1; // readiness or a hang-up: the TLS call tells which
        if (r < 0 && errno != EINTR) {
            m_broken = true;
            ZRK_SetErr(err, ZRK_ErrorFromErrno());
            return 0;
        }
    }
}

int ZRK_NetLink::WriteRaw(const void* data, size_t size, uint32_t* err)
{
    if (m_broken || m_shutdown.load()) {
        ZRK_SetErr(err, ZRK_ERR_DISCONNECTED);
        return 0;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    int64_t deadline = int64_t(ZRK_MonotonicMs()) + m_sendTimeoutMs;
    while (size > 0) {
        ERR_clear_error();
        int chunk = size > (1u << 30) ? (1 << 30) : static_cast<int>(size);
        int r = SSL_write(m_ssl, p, chunk);
        if (r > 0) {
            p += r;
            size -= static_cast<size_t>(r);
            continue;
        }
        int e = SSL_get_error(m_ssl, r);
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
            if (!WaitSocket(e, deadline, err)) {
                m_broken = true; // part of a frame may be out: the stream cannot go on
                return 0;
            }
            continue;
        }
        ERR_clear_error();
        m_broken = true;
        ZRK_SetErr(err, ZRK_ERR_DISCONNECTED);
        return 0;
    }
    return 1;
}

int ZRK_NetLink::SendFrame(uint8_t type, uint32_t correlationId, const void* data, size_t size, uint32_t* err)
{
    // A payload up to this size goes out in one write with its header, one
    // TLS record for a small frame; a larger one is written from where it
    // lies, after its header: a copy of half a megabyte of reply took longer
    // than the header's own small record.
    constexpr size_t kCopiedPayload = 64u << 10;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> out;
    do {
        size_t part = size > m_frameLimit ? m_frameLimit : size;
        uint8_t flags = part < size ? ZRK_FRAME_MORE : 0;
        const bool copied = part <= kCopiedPayload;
        out.resize(ZRK_FRAME_HEADER_SIZE + (copied ? part : 0));
        memcpy(out.data(), kMagic, 4);
        out[4] = type;
        out[5] = flags;
        out[6] = out[7] = 0;
        PutU32(&out[8], correlationId);
        PutU32(&out[12], static_cast<uint32_t>(part));
        if (copied && part) memcpy(&out[ZRK_FRAME_HEADER_SIZE], p, part);
        if (!WriteRaw(out.data(), out.size(), err) || (!copied && !WriteRaw(p, part, err))) return 0;
        p += part;
        size -= part;
    } while (size > 0);
    return 1;
}

int ZRK_NetLink::Fill(int64_t deadlineMs, uint32_t* err)
{
    if (m_inStart > 0 && m_inStart == m_in.size()) {
        m_in.clear();
        m_inStart = 0;
    } else if (m_inStart > kReadBlock) {
        m_in.erase(m_in.begin(), m_in.begin() + static_cast<long>(m_inStart));
        m_inStart = 0;
    }
    size_t old = m_in.size();
    m_in.resize(old + kReadBlock);
    for (;;) {
        ERR_clear_error();
        int r = SSL_read(m_ssl, m_in.data() + old, static_cast<int>(kReadBlock));
        if (r > 0) {
            m_in.resize(old + static_cast<size_t>(r));
            return 1;
        }
        int e = SSL_get_error(m_ssl, r);
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
            if (!WaitSocket(e, deadlineMs, err)) break;
            continue;
        }
        ERR_clear_error();
        m_broken = true;
        ZRK_SetErr(err, ZRK_ERR_DISCONNECTED);
        break;
    }
    m_in.resize(old);
    return 0;
}

int ZRK_NetLink::ParseHeader(ZRK_NetFrame* frame, uint32_t* length, uint32_t* err)
{
    const uint8_t* h = m_in.data() + m_inStart;
    if (memcmp(h, kMagic, 4) != 0 || h[6] != 0 || h[7] != 0 || h[4] > ZRK_FRAME_LAST || (h[5] & ~ZRK_FRAME_MORE) != 0) {
        m_broken = true;
        ZRK_SetErr(err, ZRK_ERR_PROTOCOL);
        return 0;
    }
    *length = GetU32(h + 12);
    if (*length > m_readLimit) {
        m_broken = true;
        ZRK_SetErr(err, ZRK_ERR_TOO_LARGE);
        return 0;
    }
    frame->type = h[4];
    frame->flags = h[5];
    frame->correlationId = GetU32(h + 8);
    return 1;
}

int ZRK_NetLink::ReadFrame(uint32_t timeoutMs, ZRK_NetFrame* frame, uint32_t* err)
{
    if (m_broken) {
        ZRK_SetErr(err, ZRK_ERR_DISCONNECTED);
        return 0;
    }
    int64_t deadline = int64_t(ZRK_MonotonicMs()) + timeoutMs;
    if (m_readDeadlineMs && deadline > int64_t(m_readDeadlineMs)) deadline = int64_t(m_readDeadlineMs);
    uint32_t length = 0;
    for (;;) {
        size_t have = m_in.size() - m_inStart;
        // A bad header is refused as soon as it is complete, before its payload is awaited.
        if (have >= ZRK_FRAME_HEADER_SIZE) {
            if (!ParseHeader(frame, &length, err)) return 0;
            if (have >= ZRK_FRAME_HEADER_SIZE + length) break;
        }
        uint32_t fillErr = 0;
        if (!Fill(deadline, &fillErr)) {
            if (fillErr == ZRK_ERR_DISCONNECTED && have > 0) fillErr = ZRK_ERR_TRUNCATED;
            ZRK_SetErr(err, fillErr);
            return 0;
        }
    }
    const uint8_t* body = m_in.data() + m_inStart + ZRK_FRAME_HEADER_SIZE;
    frame->payload.assign(body, body + length);
    m_inStart += ZRK_FRAME_HEADER_SIZE + length;
    return 1;
}

int ZRK_NetLink::ReadMessage(uint32_t timeoutMs, size_t maxSize, ZRK_NetFrame* frame, uint32_t* err,
                             ZRK_NetBudget::Claim* claim)
{
    const uint64_t now = ZRK_MonotonicMs();
    int64_t deadline = int64_t(now) + timeoutMs;
    // A message begins with its first bytes, which an earlier call may have
    // read as part of a frame: from then on the whole message has its time.
    if (m_messageDeadlineMs && !m_messageStartMs && m_in.size() > m_inStart) m_messageStartMs = now;
    auto fail = [&](uint32_t code) {
        m_broken = true;
        ZRK_SetErr(err, code);
        return 0;
    };
    auto late = [&] { return m_messageStartMs && ZRK_MonotonicMs() >= m_messageStartMs + m_messageDeadlineMs; };
    if (late()) return fail(ETIMEDOUT);
    if (!ReadFrame(BoundedByMessage(timeoutMs), frame, err)) {
        // Its first bytes came while this call waited, not when it began:
        // counting from the call's start would cut the message short.
        if (m_messageDeadlineMs && !m_messageStartMs && m_in.size() > m_inStart) m_messageStartMs = ZRK_MonotonicMs();
        if (!m_broken && late()) return fail(ETIMEDOUT);
        return 0;
    }
    if (m_messageDeadlineMs && !m_messageStartMs) m_messageStartMs = ZRK_MonotonicMs();
    // Each frame's bytes come out of the budget before the message grows by them.
    if (claim && !claim->Take(frame->payload.size())) return fail(ENOBUFS);
    ZRK_NetFrame part;
    while (frame->flags & ZRK_FRAME_MORE) {
        int64_t left = deadline - int64_t(ZRK_MonotonicMs());
        // The followers of a message begun are awaited at least a little, so a
        // time-out never leaves half a message behind as the next one's start.
        if (!ReadFrame(BoundedByMessage(static_cast<uint32_t>(left > 10000 ? left : 10000)), &part, err)) {
            m_broken = true;
            if (late()) ZRK_SetErr(err, ETIMEDOUT);
            return 0;
        }
        if (part.type != frame->type || part.correlationId != frame->correlationId) return fail(ZRK_ERR_PROTOCOL);
        if (frame->payload.size() + part.payload.size() > maxSize) return fail(ZRK_ERR_TOO_LARGE);
        if (claim && !claim->Take(part.payload.size())) return fail(ENOBUFS);
        frame->payload.insert(frame->payload.end(), part.payload.begin(), part.payload.end());
        frame->flags = part.flags;
    }
    if (frame->payload.size() > maxSize) return fail(ZRK_ERR_TOO_LARGE);
    // The next message's time starts with its own first bytes.
    m_messageStartMs = m_messageDeadlineMs && m_in.size() > m_inStart ? ZRK_MonotonicMs() : 0;
    return 1;
}

uint32_t ZRK_NetLink::BoundedByMessage(uint32_t timeoutMs) const
{
    if (!m_messageStartMs) return timeoutMs;
    const uint64_t end = m_messageStartMs + m_messageDeadlineMs, now = ZRK_MonotonicMs();
    const uint64_t left = end > now ? end - now : 0;
    return left < timeoutMs ? uint32_t(left) : timeoutMs;
}

void ZRK_NetLink::Shutdown()
{
    m_shutdown.store(true);
    if (m_fd.IsOpen()) ::shutdown(m_fd.Get(), SHUT_RDWR);
}

int ZRK_NetLink::GetPeerFingerprint(char* text, size_t size) const
{
    return ZRK_NetTlsContext::GetPeerFingerprint(m_ssl, text, size);
}
