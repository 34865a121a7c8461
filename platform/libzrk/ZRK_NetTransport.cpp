#include "ZRK_NetTransport.h"

#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_NetBudget.h"
#include "ZRK_NetFileGate.h"
#include "ZRK_NetKnownHosts.h"
#include "ZRK_NetMessage.h"
#include "ZRK_ProgressObj.h"
#include "ZRK_Report.h"
#include "ZRK_SafeDir.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr uint32_t kHandshakeMs = 10000;
// What one record of a request's image costs once read into objects (the
// largest node, which holds short texts itself, and its heap block's
// overhead; longer texts are counted with the payload): the budget takes it
// before the image is read.
constexpr uint64_t kNodeCost = sizeof(ZRK_ConfigObj) + 16;
constexpr uint32_t kFileFrameMs = 60000; // the longest pause inside a file transfer
constexpr size_t kFileBlock = 256 * 1024;

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads little-endian values from a frame payload; any read past its end
// makes Ok() false.
class Reader
{
  public:
    explicit Reader(const std::vector<uint8_t>& data) : m_p(data.data()), m_left(data.size()) {}
    uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
    uint64_t U64() { return Take(8); }
    std::string Rest()
    {
        std::string s(reinterpret_cast<const char*>(m_p), m_left);
        m_left = 0;
        return s;
    }
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_left == 0; }

  private:
    uint64_t Take(size_t n)
    {
        if (m_left < n) {
            m_ok = false;
            m_left = 0;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= uint64_t(m_p[i]) << (8 * i);
        m_p += n;
        m_left -= n;
        return v;
    }
    const uint8_t* m_p;
    size_t m_left;
    bool m_ok = true;
};

// The pace an upload must keep (ZRK_NetTransport::SetUploadPace), checked
// at the end of each window against what the window moved.
class UploadPace
{
  public:
    UploadPace(uint32_t bytesPerSecond, uint32_t windowMs, uint64_t size)
        : m_windowMs(bytesPerSecond ? windowMs : 0), m_perWindow(uint64_t(bytesPerSecond) * windowMs / 1000),
          m_size(size), m_windowEndMs(ZRK_MonotonicMs() + m_windowMs)
    {
    }
    // The longest wait for the next frame: at most ms, and no later than
    // the window's end.
    uint32_t Wait(uint32_t ms) const
    {
        if (!m_windowMs) return ms;
        const uint64_t now = ZRK_MonotonicMs();
        const uint64_t left = m_windowEndMs > now ? m_windowEndMs - now : 0;
        return left < ms ? uint32_t(left) : ms;
    }
    // false once a window has ended in which the upload (got bytes so far)
    // moved less than it must; then the next window begins.
    bool Kept(uint64_t got)
    {
        const uint64_t now = ZRK_MonotonicMs();
        if (!m_windowMs || now < m_windowEndMs) return true;
        // The rest of the file may be less than a window's share; once all
        // of it came, the end frame is due within the window.
        const uint64_t rest = m_size - m_windowStartBytes;
        const uint64_t moved = got - m_windowStartBytes;
        if (rest == 0 || moved < (rest < m_perWindow ? rest : m_perWindow)) return false;
        m_windowStartBytes = got;
        m_windowEndMs = now + m_windowMs;
        return true;
    }

  private:
    const uint32_t m_windowMs; // 0: no pace asked
    const uint64_t m_perWindow;
    const uint64_t m_size;
    uint64_t m_windowEndMs;
    uint64_t m_windowStartBytes = 0;
};

// A path of a request names a file: no NUL inside, not empty, fits a path buffer.
bool IsPathText(const std::string& path)
{
    return !path.empty() && path.size() < ZRK_PATH_SIZE && path.find('\0') == std::string::npos;
}

bool IsWithin(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (folder == "/" || path[folder.size()] == '/');
}

std::string TempNameFor(const std::string& path)
{
    static std::atomic<uint32_t> counter{0};
    return path + ".part." + std::to_string(getpid()) + "." + std::to_string(++counter);
}

// Writes the whole block; false with errno on failure.
bool WriteAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        ssize_t r = write(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// The temporary twin of a file being received, in the folder dir (an open
// folder, or AT_FDCWD for paths): the content goes there and becomes the
// file only when whole (Finish). A twin this object made and did not finish
// is removed when it ends, on every early return.
class TempTwin
{
  public:
    TempTwin(int dir, std::string name)
        : m_dir(dir), m_name(std::move(name)),
          m_fd(openat(dir, m_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        m_made = m_fd.IsOpen();
    }
    ~TempTwin() { Discard(); }
    TempTwin(const TempTwin&) = delete;
    TempTwin& operator=(const TempTwin&) = delete;

    int Fd() const { return m_fd.Get(); }
    // Closes and removes the twin now (before the peer or the gate hears
    // that the transfer ended, so nobody sees it left over).
    void Discard()
    {
        m_fd.Reset();
        if (m_made) unlinkat(m_dir, m_name.c_str(), 0);
        m_made = false;
    }
    // keep: the content is whole and may become the file at path (in the
    // same folder); replace 0 keeps an existing file there. The twin is gone
    // when it returns, either way. false with *err when kept content failed
    // to become the file.
    bool Finish(const std::string& path, bool keep, bool replace, uint32_t* err)
    {
        bool ok = keep && fsync(m_fd.Get()) == 0;
        if (!m_fd.Close()) ok = false;
        if (ok && !replace) {
            // link refuses an existing target where rename would replace it.
            ok = linkat(m_dir, m_name.c_str(), m_dir, path.c_str(), 0) == 0;
            if (!ok) ZRK_SetErr(err, ZRK_ErrorFromErrno());
            Discard();
            return ok;
        }
        if (ok && renameat(m_dir, m_name.c_str(), m_dir, path.c_str()) == 0) {
            m_made = false;
            return true;
        }
        if (keep) ZRK_SetErr(err, ZRK_ErrorFromErrno());
        Discard();
        return false;
    }

  private:
    int m_dir;
    std::string m_name;
    ZRK_Fd m_fd;
    bool m_made = false;
};

// Opens a file to send (a regular file, read-only) and tells its size; no
// descriptor with *err when it cannot (EISDIR for anything but a regular file).
ZRK_Fd OpenToSend(int dir, const char* name, int flags, uint64_t* size, uint32_t* err)
{
    ZRK_Fd fd(openat(dir, name, O_RDONLY | O_CLOEXEC | flags));
    struct stat st;
    if (!fd.IsOpen()) {
        *err = ZRK_ErrorFromErrno();
        return fd;
    }
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *err = EISDIR;
        return ZRK_Fd();
    }
    *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

// Progress of a transfer in percent, told only when it changes.
void Tell(ZRK_ProgressObj* progress, uint64_t done, uint64_t total, uint32_t* last)
{
    if (!progress) return;
    uint32_t percent = total ? static_cast<uint32_t>(done >= total ? 100 : done * 100 / total) : 100;
    if (percent == *last) return;
    *last = percent;
    progress->SetProgress(percent);
}

} // namespace

uint64_t ZRK_NetTransport::GetProcessStartTime()
{
    static const uint64_t start = ZRK_GetAbsTime();
    return start;
}

ZRK_NetTransport::ZRK_NetTransport(std::unique_ptr<ZRK_NetLink> link, bool serverEnd)
    : m_link(std::move(link)), m_serverEnd(serverEnd)
{
    m_clientStart = serverEnd ? 0 : GetProcessStartTime();
}

ZRK_NetTransport::~ZRK_NetTransport()
{
    ReleaseBudget();
    Disconnect();
}

void ZRK_NetTransport::SetReceiveLimits(const ZRK_ConfigLimits& limits)
{
    m_receiveLimits = limits;
    if (!m_link) return;
    const uint64_t largest = limits.maxImageSize + ZRK_NET_MESSAGE_TRAILER_MAX;
    m_link->SetReadLimit(largest < m_link->GetFrameLimit() ? uint32_t(largest) : m_link->GetFrameLimit());
}

ZRK_ConfigLimits ZRK_NetTransport::RequestLimits() const
{
    // A request's decoding is charged to the budget from its bytes and node
    // count (TakeDecodeCost); a compact image's names are copied into every
    // node that bears them, which its bytes do not show. Our clients send
    // requests in the first form.
    ZRK_ConfigLimits limits = m_receiveLimits;
    limits.readsCompact = false;
    return limits;
}

void ZRK_NetTransport::ReleaseBudget()
{
    m_claim.Release();
}

int ZRK_NetTransport::TakeDecodeCost(const std::vector<uint8_t>& payload)
{
    if (!m_budget) return 1;
    // The node count of the image's header; a count past the limit is
    // refused by the reading itself, so no more than the limit is taken.
    uint64_t nodes = 0;
    if (payload.size() >= ZRK_ConfigImage::kHeaderSize)
        for (int i = 0; i < 4; ++i)
            nodes |= uint64_t(payload[16 + i]) << (8 * i);
    if (nodes > m_receiveLimits.maxFieldCount) nodes = m_receiveLimits.maxFieldCount;
    // The texts are copied out of the image as well.
    return m_claim.Take(nodes * kNodeCost + payload.size());
}

void ZRK_NetTransport::Disconnect()
{
    m_link.reset();
    m_closed = false;
}

void ZRK_NetTransport::Shutdown()
{
    if (m_link) m_link->Shutdown();
}

int ZRK_NetTransport::Fail(uint32_t err)
{
    m_lastErr = err;
    switch (err) {
    case ZRK_ERR_TIMEOUT: return 0; // the connection stays usable
    default:
        // The link object stays until Connect, Disconnect or the destructor
        // replace it: a Shutdown from another thread may still reach it.
        if (m_link) {
            m_link->Shutdown();
            m_closed = true;
        }
        return 0;
    }
}

int ZRK_NetTransport::Connect(const char* host, uint16_t port, uint32_t connectMs, uint32_t* err)
{
    uint32_t code = 0;
    std::unique_ptr<ZRK_NetLink> link =
        ZRK_NetLink::Connect(host, port, connectMs ? connectMs : 10000, kHandshakeMs, &code);
    if (!link) {
        ZRK_SetErr(err, code);
        m_lastErr = code;
        return 0;
    }
    char server[ZRK_NAME_SIZE];
    ZRK_Format(server, sizeof server, strchr(host, ':') ? "[%s]:%u" : "%s:%u", host, unsigned(port));
    return Greet(std::move(link), server, err);
}

int ZRK_NetTransport::ConnectLocal(const char* path, uint32_t connectMs, uint32_t* err)
{
    uint32_t code = 0;
    std::unique_ptr<ZRK_NetLink> link =
        ZRK_NetLink::ConnectLocal(path, connectMs ? connectMs : 10000, kHandshakeMs, &code);
    if (!link) {
        ZRK_SetErr(err, code);
        m_lastErr = code;
        return 0;
    }
    // The pin is kept per socket path, as a TCP server's is per host and port.
    char server[ZRK_PATH_SIZE];
    if (!ZRK_Format(server, sizeof server, "local:%s", path)) {
        ZRK_SetErr(err, ZRK_ERR_PATH_TOO_LONG);
        m_lastErr = ZRK_ERR_PATH_TOO_LONG;
        return 0;
    }
    return Greet(std::move(link), server, err);
}

int ZRK_NetTransport::Greet(std::unique_ptr<ZRK_NetLink> link, const char* server, uint32_t* err)
{
    uint32_t code = 0;
    char print[160];
    if (!link->GetPeerFingerprint(print, sizeof print) || !ZRK_NetKnownHosts::Check(server, print, &code)) {
        if (code == 0) code = ZRK_ERR_TLS;
        ZRK_SetErr(err, code);
        m_lastErr = code;
        return 0;
    }
    uint64_t clientStart = GetProcessStartTime();
    uint64_t clientConnect = ZRK_GetAbsTime();
    std::vector<uint8_t> hello;
    PutU32(hello, ZRK_NET_PROTOCOL_VERSION);
    PutU64(hello, clientStart);
    PutU64(hello, clientConnect);
    ZRK_NetFrame welcome;
    bool ok = link->SendFrame(ZRK_FRAME_HELLO, 0, hello.data(), hello.size(), &code) &&
              link->ReadFrame(kHandshakeMs, &welcome, &code);
    Reader in(welcome.payload);
    uint32_t version = 0, mode = 0;
    uint64_t serverStart = 0, serverConnect = 0;
    if (ok) {
        version = in.U32();
        mode = in.U32();
        serverStart = in.U64();
        serverConnect = in.U64();
        if (welcome.type != ZRK_FRAME_WELCOME || !in.Ok() || !in.AtEnd() || version != ZRK_NET_PROTOCOL_VERSION) {
            ok = false;
            code = ZRK_ERR_PROTOCOL;
        }
    }
    if (!ok) {
        ZRK_SetErr(err, code);
        m_lastErr = code;
        return 0;
    }
    Disconnect(); // a connection made earlier gives way only to a working one
    m_link = std::move(link);
    m_serverEnd = false;
    m_loginMode = mode;
    m_serverStart = serverStart;
    m_serverConnect = serverConnect;
    m_clientStart = clientStart;
    m_clientConnect = clientConnect;
    m_lastErr = 0;
    return 1;
}

int ZRK_NetTransport::ReadHello(uint32_t ms, uint32_t* err)
{
    uint32_t code = ZRK_ERR_DISCONNECTED;
    ZRK_NetFrame hello;
    if (!m_link || !m_link->ReadFrame(ms, &hello, &code)) {
        ZRK_SetErr(err, code);
        return Fail(code == ZRK_ERR_TIMEOUT ? ZRK_ERR_PROTOCOL : code);
    }
    Reader in(hello.payload);
    uint32_t version = in.U32();
    uint64_t start = in.U64(), connect = in.U64();
    if (hello.type != ZRK_FRAME_HELLO || !in.Ok() || !in.AtEnd() || version != ZRK_NET_PROTOCOL_VERSION) {
        ZRK_SetErr(err, ZRK_ERR_PROTOCOL);
        return Fail(ZRK_ERR_PROTOCOL);
    }
    m_clientStart = start;
    m_clientConnect = connect;
    m_serverConnect = ZRK_GetAbsTime();
    return 1;
}

int ZRK_NetTransport::SendWelcome(uint32_t loginMode, uint32_t* err)
{
    m_loginMode = loginMode;
    std::vector<uint8_t> out;
    PutU32(out, ZRK_NET_PROTOCOL_VERSION);
    PutU32(out, loginMode);
    PutU64(out, m_serverStart);
    PutU64(out, m_serverConnect);
    uint32_t code = ZRK_ERR_DISCONNECTED;
    if (!m_link || !m_link->SendFrame(ZRK_FRAME_WELCOME, 0, out.data(), out.size(), &code)) {
        ZRK_SetErr(err, code);
        return Fail(code);
    }
    return 1;
}

int ZRK_NetTransport::SendMessageA(uint32_t flags, ZRK_NetMessage* msg)
{
    if (!IsConnected()) {
        m_lastErr = ZRK_ERR_DISCONNECTED;
        return 0;
    }
    std::vector<uint8_t> out;
    uint32_t code = 0;
    // Our requests announce that we read compact replies; a reply is compact
    // when its request announced it.
    if (msg && !m_serverEnd) msg->SetControlFlags(msg->GetControlFlags() | ZRK_NET_FLAG_READS_COMPACT);
    const uint16_t version = m_serverEnd ? m_replyVersion : ZRK_ConfigImage::kVersion;
    if (!msg || !msg->Encode(&out, &code, m_maxMessage, version)) {
        m_lastErr = msg ? code : ZRK_ERR_INVALID_ARG;
        return 0; // nothing was sent: the connection stays as it was
    }
    uint8_t type = m_serverEnd ? ZRK_FRAME_REPLY : ZRK_FRAME_REQUEST;
    uint32_t id = m_serverEnd ? m_replyTo : ++m_nextId;
    if (!m_link->SendFrame(type, id, out.data(), out.size(), &code)) return Fail(code);
    return 1;
}

int ZRK_NetTransport::WaitForMessage(uint32_t ms, ZRK_NetMessage* msg)
{
    if (!IsConnected()) {
        m_lastErr = ZRK_ERR_DISCONNECTED;
        return 0;
    }
    if (!msg) {
        m_lastErr = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    return m_serverEnd ? ReceiveServer(ms, msg) : ReceiveClient(ms, msg);
}

int ZRK_NetTransport::ReceiveClient(uint32_t ms, ZRK_NetMessage* msg)
{
    // A reply time-out on the clock that only moves forward: a change of the
    // wall clock neither ends the wait early nor stretches it.
    const uint64_t deadline = ZRK_MonotonicMs() + ms;
    for (;;) {
        const uint64_t now = ZRK_MonotonicMs();
        uint32_t left = now >= deadline ? 0 : static_cast<uint32_t>(deadline - now);
        ZRK_NetFrame frame;
        uint32_t code = 0;
        if (!m_link->ReadMessage(left, m_maxMessage, &frame, &code)) return Fail(code);
        if (frame.type != ZRK_FRAME_REPLY) return Fail(ZRK_ERR_PROTOCOL);
        if (frame.correlationId != m_nextId) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_DEBUG,
                                                      "A late reply of %s was dropped (request %u timed out)",
                                                      GetPeerName(), frame.correlationId);
            continue;
        }
        if (!msg->Decode(std::move(frame.payload), &code, m_maxMessage)) return Fail(code);
        msg->SetControlCode(ZRK_FRAME_REPLY);
        return 1;
    }
}

int ZRK_NetTransport::ReceiveServer(uint32_t ms, ZRK_NetMessage* msg)
{
    // The last request is answered: its memory goes back to the budget; the
    // next one takes from the connection's account as it is now.
    m_claim.Attach(m_budget, m_account);
    m_lastMessageSize = 0;
    const size_t largest = size_t(m_receiveLimits.maxImageSize) + ZRK_NET_MESSAGE_TRAILER_MAX;
    for (;;) {
        ZRK_NetFrame frame;
        uint32_t code = 0;
        if (!m_link->ReadMessage(ms, largest, &frame, &code, &m_claim)) {
            ReleaseBudget();
            return Fail(code);
        }
        switch (frame.type) {
        case ZRK_FRAME_REQUEST:
            m_lastMessageSize = frame.payload.size();
            if (!TakeDecodeCost(frame.payload)) {
                ReleaseBudget();
                return Fail(ENOBUFS);
            }
            if (!msg->Decode(frame.payload.data(), frame.payload.size(), &code, RequestLimits())) {
                ReleaseBudget();
                return Fail(code);
            }
            msg->SetControlCode(ZRK_FRAME_REQUEST);
            m_replyTo = frame.correlationId;
            m_replyVersion = msg->ReplyImageVersion();
            return 1;
        case ZRK_FRAME_FILE_GET:
            ReleaseBudget();
            if (!ServeDownload(frame)) return 0;
            continue;
        case ZRK_FRAME_FILE_PUT:
            ReleaseBudget();
            if (!ServeUpload(frame)) return 0;
            continue;
        default: ReleaseBudget(); return Fail(ZRK_ERR_PROTOCOL);
        }
    }
}

void ZRK_NetTransport::SetFileFolder(const char* folder)
{
    m_fileFolder.clear();
    if (!folder || !*folder) return;
    char* real = realpath(folder, nullptr);
    if (real) {
        m_fileFolder = real;
        free(real);
    }
}

int ZRK_NetTransport::OpenConfined(const char* path, ZRK_SafeDir* parent, const char** name, uint32_t* code)
{
    *code = EACCES;
    if (m_fileFolder.empty() || !path || path[0] != '/' || !IsWithin(path, m_fileFolder)) return 0;
    // Below the folder no component may be a link or "..": a link swapped
    // in after a check can then not lead the transfer out of it.
    uint32_t err = 0;
    if (!parent->OpenParent(path, m_fileFolder.c_str(), name, &err)) {
        *code = err;
        return 0;
    }
    *code = 0;
    return 1;
}

int ZRK_NetTransport::SendStatus(uint32_t id, uint32_t code, uint64_t size)
{
    std::vector<uint8_t> out;
    PutU32(out, code);
    PutU64(out, size);
    uint32_t err = 0;
    if (!m_link->SendFrame(ZRK_FRAME_FILE_STATUS, id, out.data(), out.size(), &err)) return Fail(err);
    return 1;
}

int ZRK_NetTransport::AllowTransfer(ZRK_NetFileTransfer* transfer, uint32_t* code)
{
    *code = 0;
    if (m_gate) {
        if (m_gate->AllowFileTransfer(transfer, code)) return 1;
        if (!*code) *code = EACCES;
        return 0;
    }
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING,
                                              "A file transfer of %s was refused: no transfer is served on this "
                                              "connection",
                                              GetPeerName());
    *code = EACCES;
    return 0;
}

int ZRK_NetTransport::ServeDownload(const ZRK_NetFrame& request)
{
    std::string path = std::string(request.payload.begin(), request.payload.end());
    ZRK_SafeDir folder;
    const char* name = nullptr;
    uint32_t code = 0;
    if (!IsPathText(path) || !OpenConfined(path.c_str(), &folder, &name, &code)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING, "A download of %s was refused: %s - %s",
                                                  GetPeerName(), ZRK_GetErrorDescr(code ? code : EACCES),
                                                  IsPathText(path) ? path.c_str() : "(no path)");
        return SendStatus(request.correlationId, code ? code : EACCES, 0);
    }
    ZRK_NetFileTransfer transfer;
    transfer.path = path.c_str();
    transfer.peer = GetPeerName();
    if (!AllowTransfer(&transfer, &code)) return SendStatus(request.correlationId, code, 0);
    uint64_t size = 0;
    ZRK_Fd fd = OpenToSend(folder.GetFd(), name, O_NOFOLLOW, &size, &code);
    if (!fd.IsOpen()) {
        m_gate->FileTransferred(transfer, 0, code);
        return SendStatus(request.correlationId, code, 0);
    }
    transfer.size = size;
    if (!SendStatus(request.correlationId, 0, size)) {
        m_gate->FileTransferred(transfer, 0, m_lastErr);
        return 0;
    }
    uint64_t sent = 0;
    uint32_t readErr = 0;
    if (!SendFileData(request.correlationId, fd.Get(), size, &sent, &readErr, &code, nullptr)) {
        m_gate->FileTransferred(transfer, sent, code);
        return Fail(code);
    }
    fd.Reset();
    const uint32_t ended = readErr ? readErr : sent == size ? 0u : uint32_t(ZRK_ERR_TRUNCATED);
    m_gate->FileTransferred(transfer, sent, ended);
    if (!SendFileEnd(request.correlationId, readErr, sent, &code)) return Fail(code);
    return 1;
}

int ZRK_NetTransport::SendFileData(uint32_t id, int fd, uint64_t size, uint64_t* sent, uint32_t* readErr,
                                   uint32_t* linkErr, ZRK_ProgressObj* progress)
{
    std::vector<uint8_t> block(kFileBlock);
    uint32_t told = 0xFFFFFFFF;
    // No more than the size announced: a file that grows meanwhile is sent
    // as it was when the transfer began.
    while (*sent < size) {
        const size_t want = size - *sent < block.size() ? size_t(size - *sent) : block.size();
        ssize_t r = read(fd, block.data(), want);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) *readErr = ZRK_ErrorFromErrno();
        if (r <= 0) break;
        if (!m_link->SendFrame(ZRK_FRAME_FILE_DATA, id, block.data(), size_t(r), linkErr)) return 0;
        *sent += uint64_t(r);
        Tell(progress, *sent, size, &told);
    }
    return 1;
}

int ZRK_NetTransport::SendFileEnd(uint32_t id, uint32_t readErr, uint64_t sent, uint32_t* linkErr)
{
    std::vector<uint8_t> end;
    PutU32(end, readErr);
    PutU64(end, sent);
    return m_link->SendFrame(ZRK_FRAME_FILE_END, id, end.data(), end.size(), linkErr) ? 1 : 0;
}

int ZRK_NetTransport::ServeUpload(const ZRK_NetFrame& request)
{
    Reader in(request.payload);
    uint64_t size = in.U64();
    uint32_t replace = in.U32();
    std::string path = in.Rest();
    if (!in.Ok()) return Fail(ZRK_ERR_PROTOCOL);
    ZRK_SafeDir folder;
    const char* name = nullptr;
    uint32_t code = 0;
    struct stat existing;
    if (IsPathText(path) && OpenConfined(path.c_str(), &folder, &name, &code) &&
        fstatat(folder.GetFd(), name, &existing, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(existing.st_mode))
        code = EACCES; // only a file is replaced, never a folder or a link
    if (!IsPathText(path) || code) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING, "An upload of %s was refused: %s - %s",
                                                  GetPeerName(), ZRK_GetErrorDescr(code ? code : EACCES),
                                                  IsPathText(path) ? path.c_str() : "(no path)");
        return SendStatus(request.correlationId, code ? code : EACCES, 0);
    }
    ZRK_NetFileTransfer transfer;
    transfer.upload = 1;
    transfer.path = path.c_str();
    transfer.size = size;
    transfer.replace = replace != 0;
    transfer.peer = GetPeerName();
    if (!AllowTransfer(&transfer, &code)) return SendStatus(request.correlationId, code, 0);
    TempTwin temp(folder.GetFd(), TempNameFor(name));
    if (temp.Fd() < 0) {
        code = ZRK_ErrorFromErrno();
        m_gate->FileTransferred(transfer, 0, code);
        return SendStatus(request.correlationId, code, 0);
    }
    if (!SendStatus(request.correlationId, 0, 0)) {
        temp.Discard();
        m_gate->FileTransferred(transfer, 0, m_lastErr);
        return 0;
    }
    uint64_t got = 0;
    uint32_t writeErr = 0, err = 0;
    if (!ReceiveFileData(request.correlationId, temp.Fd(), size, &writeErr, &got, &err, nullptr)) {
        temp.Discard();
        m_gate->FileTransferred(transfer, got, err);
        return Fail(err);
    }
    uint32_t finishErr = 0;
    if (!temp.Finish(name, writeErr == 0, transfer.replace != 0, &finishErr) && !writeErr) writeErr = finishErr;
    m_gate->FileTransferred(transfer, got, writeErr);
    return SendStatus(request.correlationId, writeErr, got);
}

int ZRK_NetTransport::ReadFileFrame(uint32_t id, ZRK_NetFrame* frame, uint32_t* err, uint32_t ms)
{
    for (;;) {
        if (!m_link->ReadFrame(ms, frame, err)) return 0;
        if (frame->correlationId == id && (frame->type == ZRK_FRAME_FILE_DATA || frame->type == ZRK_FRAME_FILE_END ||
                                           frame->type == ZRK_FRAME_FILE_STATUS))
            return 1;
        // The client may still receive the late reply of a request that timed out.
        if (!m_serverEnd && frame->type == ZRK_FRAME_REPLY && !(frame->flags & ZRK_FRAME_MORE)) continue;
        if (!m_serverEnd && frame->type == ZRK_FRAME_REPLY) {
            // Skip the rest of a long late reply.
            while (frame->flags & ZRK_FRAME_MORE)
                if (!m_link->ReadFrame(ms, frame, err)) return 0;
            continue;
        }
        ZRK_SetErr(err, ZRK_ERR_PROTOCOL);
        return 0;
    }
}

int ZRK_NetTransport::ReceiveFileData(uint32_t id, int fd, uint64_t size, uint32_t* fileErr, uint64_t* got,
                                      uint32_t* linkErr, ZRK_ProgressObj* progress)
{
    // Take the whole stream even after a write error, so the connection stays in step.
    uint32_t told = 0xFFFFFFFF;
    // Only what a client uploads keeps a pace: the server reserved its size.
    UploadPace pace(m_serverEnd ? m_uploadRate : 0, m_uploadWindowMs, size);
    for (;;) {
        if (!pace.Kept(*got)) {
            ZRK_SetErr(linkErr, ZRK_ERR_TOO_SLOW);
            return 0;
        }
        ZRK_NetFrame frame;
        const uint32_t wait = pace.Wait(kFileFrameMs);
        if (!ReadFileFrame(id, &frame, linkErr, wait)) {
            // A wait cut at the window's end is no pause of the stream.
            if (*linkErr == ZRK_ERR_TIMEOUT && wait < kFileFrameMs) continue;
            return 0;
        }
        if (frame.type == ZRK_FRAME_FILE_DATA) {
            // Never more than the sender announced: an upload past its size
            // would fill the disk whatever quota allowed it.
            if (frame.payload.size() > size - *got) {
                ZRK_SetErr(linkErr, ZRK_ERR_PROTOCOL);
                return 0;
            }
            if (!*fileErr && !WriteAll(fd, frame.payload.data(), frame.payload.size())) *fileErr = ZRK_ErrorFromErrno();
            *got += frame.payload.size();
            Tell(progress, *got, size, &told);
            continue;
        }
        Reader end(frame.payload);
        uint32_t senderErr = end.U32();
        uint64_t total = end.U64();
        if (frame.type != ZRK_FRAME_FILE_END || !end.Ok()) {
            ZRK_SetErr(linkErr, ZRK_ERR_PROTOCOL);
            return 0;
        }
        if (!*fileErr && senderErr) *fileErr = senderErr;
        if (!*fileErr && (total != *got || *got != size)) *fileErr = ZRK_ERR_TRUNCATED;
        return 1;
    }
}

int ZRK_NetTransport::CanTransfer(const char* remote, const char* local, uint32_t* err)
{
    if (!IsConnected() || m_serverEnd) {
        ZRK_SetErr(err, ZRK_ERR_DISCONNECTED);
        return 0;
    }
    if (!remote || !local || !IsPathText(remote) || !IsPathText(local)) {
        ZRK_SetErr(err, ZRK_ERR_INVALID_ARG);
        return 0;
    }
    return 1;
}

int ZRK_NetTransport::TakeFileStatus(const ZRK_NetFrame& frame, uint64_t* size, uint32_t* err)
{
    Reader status(frame.payload);
    uint32_t serverErr = status.U32();
    uint64_t announced = size ? status.U64() : 0;
    if (frame.type != ZRK_FRAME_FILE_STATUS || !status.Ok()) {
        ZRK_SetErr(err, ZRK_ERR_PROTOCOL);
        return Fail(ZRK_ERR_PROTOCOL);
    }
    if (serverErr) {
        ZRK_SetErr(err, serverErr);
        m_lastErr = serverErr;
        return 0;
    }
    if (size) *size = announced;
    return 1;
}

int ZRK_NetTransport::DownloadFile(const char* remote, const char* local, int replace, uint32_t* err,
                                   ZRK_ProgressObj* progress)
{
    if (!CanTransfer(remote, local, err)) return 0;
    struct stat st;
    if (!replace && lstat(local, &st) == 0) {
        ZRK_SetErr(err, EEXIST);
        return 0;
    }
    uint32_t id = ++m_nextId;
    uint32_t code = 0;
    if (!m_link->SendFrame(ZRK_FRAME_FILE_GET, id, remote, strlen(remote), &code)) {
        ZRK_SetErr(err, code);
        return Fail(code);
    }
    ZRK_NetFrame frame;
    if (!ReadFileFrame(id, &frame, &code, kFileFrameMs)) {
        ZRK_SetErr(err, code);
        return Fail(code);
    }
    uint64_t size = 0;
    if (!TakeFileStatus(frame, &size, err)) return 0;
    TempTwin temp(AT_FDCWD, TempNameFor(local));
    uint32_t localErr = temp.Fd() < 0 ? ZRK_ErrorFromErrno() : 0;
    uint64_t got = 0;
    if (!ReceiveFileData(id, temp.Fd(), size, &localErr, &got, &code, progress)) {
        ZRK_SetErr(err, code);
        return Fail(code);
    }
    if (temp.Fd() < 0) {
        ZRK_SetErr(err, localErr);
        return 0;
    }
    uint32_t finishErr = 0;
    if (!temp.Finish(local, localErr == 0, replace != 0, &finishErr)) {
        ZRK_SetErr(err, localErr ? localErr : finishErr);
        return 0;
    }
    return 1;
}

int ZRK_NetTransport::UploadFile(const char* local, const char* remote, int replace, uint32_t* err,
                                 ZRK_ProgressObj* progress)
{
    if (!CanTransfer(remote, local, err)) return 0;
    uint64_t size = 0;
    uint32_t code = 0;
    ZRK_Fd fd = OpenToSend(AT_FDCWD, local, 0, &size, &code);
    if (!fd.IsOpen()) {
        ZRK_SetErr(err, code);
        return 0;
    }
    uint32_t id = ++m_nextId;
    std::vector<uint8_t> put;
    PutU64(put, size);
    PutU32(put, replace ? 1 : 0);
    put.insert(put.end(), remote, remote + strlen(remote));
    ZRK_NetFrame frame;
    if (!m_link->SendFrame(ZRK_FRAME_FILE_PUT, id, put.data(), put.size(), &code) ||
        !ReadFileFrame(id, &frame, &code, kFileFrameMs)) {
        ZRK_SetErr(err, code);
        return Fail(code);
    }
    if (!TakeFileStatus(frame, nullptr, err)) return 0;
    uint64_t sent = 0;
    uint32_t readErr = 0;
    if (!SendFileData(id, fd.Get(), size, &sent, &readErr, &code, progress)) {
        ZRK_SetErr(err, code);
        return Fail(code);
    }
    fd.Reset();
    if (!SendFileEnd(id, readErr, sent, &code) || !ReadFileFrame(id, &frame, &code, kFileFrameMs)) {
        ZRK_SetErr(err, code);
        return Fail(code);
    }
    Reader done(frame.payload);
    uint32_t serverErr = done.U32();
    if (frame.type != ZRK_FRAME_FILE_STATUS || !done.Ok()) {
        ZRK_SetErr(err, ZRK_ERR_PROTOCOL);
        return Fail(ZRK_ERR_PROTOCOL);
    }
    if (serverErr || readErr) {
        ZRK_SetErr(err, readErr ? readErr : serverErr);
        return 0;
    }
    return 1;
}
