/*
 * Runs an HTTP or HTTPS server on libmicrohttpd and turns the library's callbacks into calls of a
 * virtual handler. StartProcess starts the daemon, then the server's own thread. For a request,
 * Access creates an Exchange, ReadHeaders fills it, Receive feeds body chunks to a post processor
 * that calls Field, and FinishBody and Serve lead on to ProcessRequest and a queued answer;
 * Completed then frees the Exchange. Connection threads and the server's thread share m_headSince
 * under m_watchLock, from which CloseSlowHeads finds the connections whose head is overdue. The
 * library must be loaded before anything calls Mhd().
 */
#include "http/ZRK_HttpServer.h"

#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "http/WPQ_HttpLibrary.h"
#include "http/WPQ_WebEscape.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <new>
#include <sstream>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// libmicrohttpd's functions once StartProcess has loaded it.
const WPQ_HttpLibrary::Api& Mhd()
{
    // The result is dereferenced unchecked, so nothing may get here before StartProcess has seen
    // Get succeed. The destructor keeps to this because StopAll calls the library only when a
    // daemon exists.
    return *WPQ_HttpLibrary::Get(nullptr);
}
// What every reply says about itself: scripts only from files of this
// server (no inline script, no "on..." attribute), nothing framed, no
// guessing of content types.
constexpr const char* kSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "connect-src 'self'; object-src 'none'; base-uri 'self'; form-action 'self'; frame-ancestors 'none'";

// TLS 1.2 and 1.3 only.
constexpr const char* kTlsPriorities = "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2";

// The post processor's own buffer, used for field names only.
constexpr size_t kPostBuffer = 64 * 1024;

void Logger(void*, const char* format, va_list args)
{
    char text[512];
    // A message longer than 511 characters is cut to fit, still with its terminator.
    vsnprintf(text, sizeof text, format, args);
    size_t length = strlen(text);
    // The library ends its messages with a line break, which would split the report entry, so
    // trailing ones are cut off.
    while (length && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        text[--length] = '\0';
    // Handshakes of scanners and clients that go away are no news.
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_DEBUG, "ZRK_HttpServer: %s", text);
}

int ReadWholeFile(const char* path, std::string* out, uint32_t* err)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (err) *err = ZRK_ErrorFromErrno(errno ? errno : ENOENT);
        return 0;
    }
    std::ostringstream text;
    text << file.rdbuf();
    *out = text.str();
    return 1;
}
} // namespace

// One request from its headers to its reply: the request as it is read,
// the form fields as they arrive, the limits that apply.
struct ZRK_HttpServer::Exchange {
    ZRK_HttpServer* server = nullptr;
    MHD_Connection* connection = nullptr;
    ZRK_HttpRequest request;
    // Null unless the request is a POST with one of the two form encodings; Receive takes a null
    // here as a body nobody can parse.
    MHD_PostProcessor* post = nullptr;
    // Counts what has really arrived, so a body sent without a Content-Length meets the limit too.
    uint64_t bodyBytes = 0;
    // Set once an answer is under way, so that the closing call of Access does not queue a second
    // one.
    bool started = false;
    bool tooLarge = false;
    bool malformed = false;
    bool unsupported = false;
    // Plain fields are collected here first because a value can arrive in several chunks;
    // FinishBody copies the complete ones to the request.
    std::vector<std::pair<std::string, std::string>> fields;
    ZRK_HttpPart* part = nullptr; // the file part being read (owned by the request)

    ~Exchange()
    {
        // Reached with a processor when the request broke off before FinishBody. Destroying it may
        // deliver one last value to Field, which works here because the members outlive the
        // destructor's body.
        if (post) Mhd().destroyPostProcessor(post);
    }

    static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char* version, const char* upload, size_t* uploadSize, void** state);
    static void Completed(void* cls, MHD_Connection* connection, void** state, MHD_RequestTerminationCode code);
    // libmicrohttpd's word on a connection's start and end.
    static void Notify(void* cls, MHD_Connection* connection, void** socketContext,
                       MHD_ConnectionNotificationCode code);
    static MHD_Result Field(void* cls, MHD_ValueKind kind, const char* key, const char* fileName,
                            const char* contentType, const char* encoding, const char* data, uint64_t offset,
                            size_t size);

    void ReadHeaders(const char* url, const char* method);
    void Receive(const char* data, size_t size);
    void FinishBody();
};

void ZRK_HttpServer::Exchange::ReadHeaders(const char* url, const char* method)
{
    // HEAD is handled as GET, so handlers need no case of their own for it; libmicrohttpd leaves
    // out the body of the reply by itself.
    if (strcmp(method, MHD_HTTP_METHOD_GET) == 0 || strcmp(method, MHD_HTTP_METHOD_HEAD) == 0)
        request.SetMethod(ZRK_HTTP_GET);
    else if (strcmp(method, MHD_HTTP_METHOD_POST) == 0)
        request.SetMethod(ZRK_HTTP_POST);
    else
        request.SetMethod(ZRK_HTTP_OTHER);
    request.SetUrl(url);
    // Gives null for a header the client did not send, so the setters below can be handed null.
    auto header = [&](const char* name) { return Mhd().lookupConnectionValue(connection, MHD_HEADER_KIND, name); };
    request.SetUserAgent(header(MHD_HTTP_HEADER_USER_AGENT));
    request.SetHost(header(MHD_HTTP_HEADER_HOST));
    request.SetReferer(header(MHD_HTTP_HEADER_REFERER));
    request.SetOrigin(header("Origin"));
    request.SetContentType(header(MHD_HTTP_HEADER_CONTENT_TYPE));
    request.SetSecure(server->m_secure.load());
    const MHD_ConnectionInfo* info = Mhd().getConnectionInfo(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    // Stays empty when the peer is unknown or of another address family. INET6_ADDRSTRLEN is the
    // longer of the two text lengths, so one buffer serves both. On a dual-stack socket an IPv4
    // client shows up as AF_INET6 and is written in the IPv4-mapped form.
    char address[INET6_ADDRSTRLEN] = "";
    if (info && info->client_addr) {
        const sockaddr* peer = info->client_addr;
        if (peer->sa_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(peer)->sin_addr, address, sizeof address);
        else if (peer->sa_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(peer)->sin6_addr, address, sizeof address);
    }
    request.SetClientAddress(address);
    // Query fields and cookies, decoded by libmicrohttpd; a value may hold
    // any byte, so it is taken with its length. Empty names or values are
    // no fields.
    Mhd().getConnectionValuesN(
        connection, MHD_GET_ARGUMENT_KIND,
        [](void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value, size_t valueSize) {
            // The lambda captures nothing, as it must to become a C function pointer; the Exchange
            // travels through cls instead. MHD_YES keeps the iteration going even past a skipped
            // field.
            auto* self = static_cast<Exchange*>(cls);
            if (key && keySize && value && valueSize)
                self->request.GetUrlParams()->AddFieldData(key, value, uint32_t(valueSize), 0);
            return MHD_YES;
        },
        this);
    Mhd().getConnectionValues(
        connection, MHD_COOKIE_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char* value) {
            static_cast<Exchange*>(cls)->request.AddCookie(key, value);
            return MHD_YES;
        },
        this);
}

// Called by the post processor for a piece of a form value, with offset telling where the piece
// belongs. Returning MHD_NO stops the parsing, which Receive or FinishBody notes as malformed, so
// a form over the field limits is answered with 400 and not 413.
MHD_Result ZRK_HttpServer::Exchange::Field(void* cls, MHD_ValueKind, const char* key, const char* fileName,
                                           const char* contentType, const char*, const char* data, uint64_t offset,
                                           size_t size)
{
    auto* self = static_cast<Exchange*>(cls);
    const ZRK_HttpServerOptions& limits = self->server->m_options;
    if (!key) key = "";
    if (fileName) {
        // A file: a new part begins at offset 0; later chunks extend it.
        if (offset == 0 || !self->part) {
            // Fields and files share one limit: with maxFields 4096, 4000 fields and 96 files fill
            // the form, and the next of either kind is refused.
            if (self->fields.size() + self->request.GetPartList()->Count() >= limits.maxFields) return MHD_NO;
            auto* part = new (std::nothrow) ZRK_HttpPart(key, fileName, contentType);
            // The request owns the part only once AddPart has succeeded; until then it must be
            // deleted here.
            if (!part || !self->request.AddPart(part)) {
                delete part;
                return MHD_NO;
            }
            self->part = part;
        }
        // File data is not held to maxFieldBytes; what bounds it is maxBodyBytes, counted in
        // Receive.
        return size == 0 || self->part->AppendData(data, size) ? MHD_YES : MHD_NO;
    }
    // A plain field ends the file before it, so no later chunk can be added to that part by
    // mistake.
    self->part = nullptr;
    // The strings may throw when memory runs out, and an exception must not pass through the C
    // frames of the library.
    try {
        // Offset 0 starts a new entry even under the same name, so "a=1&a=2" yields two fields. A
        // later chunk of the same name extends the last entry.
        if (offset == 0 || self->fields.empty() || self->fields.back().first != key) {
            if (self->fields.size() + self->request.GetPartList()->Count() >= limits.maxFields) return MHD_NO;
            self->fields.emplace_back(key, std::string());
        }
        std::string& value = self->fields.back().second;
        // Checked before the append, so a value never grows past the limit: with 1048576 allowed,
        // 1048000 bytes held and a chunk of 576 still fit, while 577 are refused.
        if (value.size() + size > limits.maxFieldBytes) return MHD_NO;
        value.append(data ? data : "", size);
    } catch (const std::bad_alloc&) {
        return MHD_NO;
    }
    return MHD_YES;
}

// Takes one chunk of the body. After the first failure the rest is counted but dropped, so the
// client can finish sending and then get its answer from Serve.
void ZRK_HttpServer::Exchange::Receive(const char* data, size_t size)
{
    bodyBytes += size;
    if (tooLarge || malformed || unsupported) return;
    // A body of exactly maxBodyBytes passes; the first byte beyond it sets tooLarge, and the chunk
    // that holds it is not parsed.
    if (bodyBytes > server->m_options.maxBodyBytes) {
        tooLarge = true;
        return;
    }
    if (!post) {
        // A body of a kind no handler reads.
        unsupported = true;
        return;
    }
    if (Mhd().postProcess(post, data, size) != MHD_YES) malformed = true;
}

// Ends the parsing and moves the collected fields into the request's post data. It must run before
// Serve, which decides by the flags set here.
void ZRK_HttpServer::Exchange::FinishBody()
{
    if (post) {
        // Must come before the loop over the fields, since destroying the processor can still
        // deliver the last URL-encoded value through Field. It also reports a form that stopped
        // midway; that is no news if the body was already given up as too large or unsupported.
        if (Mhd().destroyPostProcessor(post) != MHD_YES && !tooLarge && !unsupported) malformed = true;
        post = nullptr;
    }
    ZRK_ConfigObj* form = request.GetPostData();
    // Fields without a name are left out; one that cannot be stored makes the whole form
    // malformed, so a handler does not see a form with gaps.
    for (const auto& field : fields)
        if (!field.first.empty() &&
            !form->AddFieldData(field.first.c_str(), field.second.data(), uint32_t(field.second.size()), 0))
            malformed = true;
    fields.clear();
}

// libmicrohttpd calls this several times for one request: first with an empty state when the head
// is complete, then with chunks of the body, and last with an upload size of 0. The Exchange kept
// in *state carries the request from call to call.
MHD_Result ZRK_HttpServer::Exchange::Access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                            const char*, const char* upload, size_t* uploadSize, void** state)
{
    auto* server = static_cast<ZRK_HttpServer*>(cls);
    auto* exchange = static_cast<Exchange*>(*state);
    if (!exchange) {
        // The head is here, so its clock stops; while the body arrives, the idle timeout of the
        // daemon applies instead.
        server->HeadArrived(connection, true);
        exchange = new (std::nothrow) Exchange;
        if (!exchange) return MHD_NO;
        exchange->server = server;
        exchange->connection = connection;
        *state = exchange;
        // *state is already set at this point, so Completed frees the Exchange however the request
        // ends.
        exchange->ReadHeaders(url ? url : "/", method ? method : "");
        if (exchange->request.GetMethod() == ZRK_HTTP_POST) {
            const char* length =
                Mhd().lookupConnectionValue(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            // A number too large for strtoull comes back as the greatest value and is refused as
            // well. A missing length passes here and is left to the count in Receive.
            if (length && strtoull(length, nullptr, 10) > server->m_options.maxBodyBytes) {
                // Said before the body comes: answered at once, the body is
                // never read (the connection closes after the answer).
                exchange->tooLarge = exchange->started = true;
                server->AnswerPlain(exchange, MHD_HTTP_CONTENT_TOO_LARGE, "Request Too Large");
                return MHD_YES;
            }
            const char* type = exchange->request.GetContentType();
            // Only the 33 and 19 characters of the encoding names are compared, in either case, so
            // parameters such as a charset or the multipart boundary may follow. For another type
            // post stays null: a body then gets 415, but a POST without a body still reaches the
            // handler.
            if (!exchange->tooLarge && (strncasecmp(type, MHD_HTTP_POST_ENCODING_FORM_URLENCODED, 33) == 0 ||
                                        strncasecmp(type, MHD_HTTP_POST_ENCODING_MULTIPART_FORMDATA, 19) == 0))
                exchange->post = Mhd().createPostProcessor(connection, kPostBuffer, &Exchange::Field, exchange);
        }
        return MHD_YES;
    }
    if (*uploadSize) {
        // The whole chunk is taken at once; setting the size to 0 tells the library so, else it
        // would offer the same bytes again.
        exchange->Receive(upload, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    if (exchange->started) return MHD_YES;
    exchange->started = true;
    exchange->FinishBody();
    // MHD_NO makes the library drop the connection without a reply; Serve asks for this when it
    // has no memory for one.
    return server->Serve(exchange) ? MHD_YES : MHD_NO;
}

// Called when a request is over, whether it was answered or broken off. The state is null if no
// Exchange could be allocated, and deleting null does nothing.
void ZRK_HttpServer::Exchange::Completed(void* cls, MHD_Connection* connection, void** state,
                                         MHD_RequestTerminationCode)
{
    delete static_cast<Exchange*>(*state);
    *state = nullptr;
    // A kept-alive connection waits for its next head from now on.
    static_cast<ZRK_HttpServer*>(cls)->HeadArrived(connection, false);
}

void ZRK_HttpServer::Exchange::Notify(void* cls, MHD_Connection* connection, void**,
                                      MHD_ConnectionNotificationCode code)
{
    auto* server = static_cast<ZRK_HttpServer*>(cls);
    // Notifications come from the daemon's threads while the server's thread walks the same map.
    ZRK_StdLock lock(server->m_watchLock);
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
        server->m_headSince[connection] = ZRK_MonotonicMs();
    else
        server->m_headSince.erase(connection);
}

void ZRK_HttpServer::HeadArrived(MHD_Connection* connection, bool arrived)
{
    ZRK_StdLock lock(m_watchLock);
    auto found = m_headSince.find(connection);
    // Changes an existing entry but never adds one: Notify alone adds and removes them, so a
    // connection that has ended cannot come back into the list.
    if (found != m_headSince.end()) found->second = arrived ? 0 : ZRK_MonotonicMs();
}

void ZRK_HttpServer::CloseSlowHeads()
{
    // In milliseconds, like the clock: 10 seconds become 10000. A timeout of 0 turns the check
    // off.
    const uint64_t limit = uint64_t(m_options.headTimeoutSeconds) * 1000;
    if (!limit) return;
    const uint64_t now = ZRK_MonotonicMs();
    uint32_t closed = 0;
    {
        // Held over the whole walk, so Notify cannot take a connection off the list while its
        // socket is looked up and shut down.
        ZRK_StdLock lock(m_watchLock);
        for (const auto& [connection, since] : m_headSince) {
            if (!since || now - since < limit) continue;
            // The connection is still open (its end would have left the
            // list): its thread wakes up to a closed socket and ends it.
            const MHD_ConnectionInfo* info = Mhd().getConnectionInfo(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            // The socket is shut down and not closed, because its descriptor belongs to the
            // library; closing it here could hit a descriptor number already in use again.
            if (info && shutdown(info->connect_fd, SHUT_RDWR) == 0) ++closed;
        }
    }
    if (!closed) return;
    m_slowHeads.fetch_add(closed);
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING,
                                              "ZRK_HttpServer: %u connection(s) closed - no request head within %u s",
                                              closed, m_options.headTimeoutSeconds);
}

ZRK_HttpServer::ZRK_HttpServer() = default;

ZRK_HttpServer::~ZRK_HttpServer()
{
    StopAll();
}

// The options change only after both files have been read, so a failure leaves the earlier pair in
// place.
int ZRK_HttpServer::LoadTlsFiles(const char* certFile, const char* keyFile, ZRK_HttpServerOptions* options,
                                 uint32_t* err)
{
    if (!certFile || !*certFile || !keyFile || !*keyFile || !options) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    std::string cert, key;
    if (!ReadWholeFile(certFile, &cert, err) || !ReadWholeFile(keyFile, &key, err)) return 0;
    options->certPem.swap(cert);
    options->keyPem.swap(key);
    return 1;
}

int ZRK_HttpServer::StartProcess(uint16_t port, uint32_t* err)
{
    // Reports the reason, sets err if it was asked for and returns 0, so that each refusal below
    // is a single return.
    auto fail = [&](uint32_t code, const char* why) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_HttpServer::StartProcess: %s (port %u)", why,
                                                  unsigned(port));
        if (err) *err = code;
        return 0;
    };
    if (m_daemon || GetStatus() == ZRK_THREAD_RUNNING) return fail(ZRK_ERR_ALREADY_RUNNING, "already running");
    // Every other call of the library comes from the daemon this starts.
    if (!WPQ_HttpLibrary::Get(nullptr)) return fail(ZRK_ERR_NOT_SUPPORTED, "libmicrohttpd cannot be loaded");
    // Either text alone already asks for TLS, so half a pair is refused below and does not quietly
    // end in plain HTTP.
    const bool tls = !m_options.certPem.empty() || !m_options.keyPem.empty();
    if (tls && (m_options.certPem.empty() || m_options.keyPem.empty()))
        return fail(ZRK_ERR_INVALID_ARG, "a certificate needs its key");
    if (tls && Mhd().isFeatureSupported(MHD_FEATURE_TLS) != MHD_YES)
        return fail(ZRK_ERR_NOT_SUPPORTED, "libmicrohttpd has no TLS");

    // With a thread for each connection a handler may block without holding up the others, but
    // several handlers can run at once.
    unsigned int flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG;
    sockaddr_storage address{};
    bool bind = !m_options.bindAddress.empty();
    if (bind) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        // inet_pton takes numeric addresses only, so a host name ends in the error below. The port
        // goes into the structure too, since the daemon binds to it as it stands.
        if (inet_pton(AF_INET, m_options.bindAddress.c_str(), &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
            v4->sin_port = htons(port);
        } else if (inet_pton(AF_INET6, m_options.bindAddress.c_str(), &v6->sin6_addr) == 1) {
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(port);
            flags |= MHD_USE_IPv6;
        } else {
            return fail(ZRK_ERR_INVALID_ARG, "the bind address is not a numeric address");
        }
    } else {
        flags |= MHD_USE_DUAL_STACK;
    }
    if (tls) flags |= MHD_USE_TLS;

    // At most 12 of the 16 slots are filled, the end mark included; count again when adding an
    // option.
    MHD_OptionItem items[16];
    size_t n = 0;
    items[n++] = {MHD_OPTION_EXTERNAL_LOGGER, intptr_t(&Logger), nullptr};
    items[n++] = {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&Exchange::Completed), this};
    items[n++] = {MHD_OPTION_NOTIFY_CONNECTION, intptr_t(&Exchange::Notify), this};
    items[n++] = {MHD_OPTION_CONNECTION_LIMIT, intptr_t(m_options.maxConnections), nullptr};
    if (m_options.maxPerAddress)
        items[n++] = {MHD_OPTION_PER_IP_CONNECTION_LIMIT, intptr_t(m_options.maxPerAddress), nullptr};
    items[n++] = {MHD_OPTION_CONNECTION_TIMEOUT, intptr_t(m_options.idleTimeoutSeconds), nullptr};
    // Headers and a URL up to 32 KiB.
    items[n++] = {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(64 * 1024), nullptr};
    if (bind) items[n++] = {MHD_OPTION_SOCK_ADDR, 0, &address};
    if (tls) {
        items[n++] = {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(m_options.certPem.c_str())};
        items[n++] = {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(m_options.keyPem.c_str())};
        items[n++] = {MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(kTlsPriorities)};
    }
    items[n++] = {MHD_OPTION_END, 0, nullptr};

    // Cleared so that an older error is not taken for the reason of this failure. If it is still 0
    // after a failed start with TLS, the certificate or key is named as the cause and the code is
    // ZRK_ERR_TLS.
    errno = 0;
    m_daemon = Mhd().startDaemon(flags, port, nullptr, nullptr, &Exchange::Access, this, MHD_OPTION_ARRAY, items,
                                 MHD_OPTION_END);
    if (!m_daemon) {
        // Saved at once, since the calls that build the message may change errno.
        int code = errno;
        char why[300];
        snprintf(why, sizeof why, "cannot listen (%s)",
                 code ? strerror(code) : (tls ? "the certificate or key is not accepted" : "unknown reason"));
        return fail(code ? ZRK_ErrorFromErrno(code) : (tls ? ZRK_ERR_TLS : ZRK_ERR_INTERNAL), why);
    }
    // For port 0 the system picks a free port, so the daemon is asked which one it got.
    const MHD_DaemonInfo* info = Mhd().getDaemonInfo(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_port.store(info ? info->port : port);
    m_secure.store(tls ? 1 : 0);
    // The daemon already listens here; if Lock fails it is stopped again, so a failed start leaves
    // no open port behind.
    if (!Lock(err)) {
        Mhd().stopDaemon(m_daemon);
        m_daemon = nullptr;
        m_port.store(0);
        return 0;
    }
    return 1;
}

// Stops the daemon first, so no handler is running any more when the server's thread ends. The
// checks let it be called again, or without a start, as the destructor does.
int ZRK_HttpServer::StopAll()
{
    if (m_daemon) {
        Mhd().stopDaemon(m_daemon);
        m_daemon = nullptr;
    }
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock(__FILE__);
    m_port.store(0);
    m_secure.store(0);
    return 1;
}

uint32_t ZRK_HttpServer::ThreadFunc()
{
    // The wait is both the one-second beat and the stop signal: anything but ZRK_WAIT_OK means
    // another round. A late head is thus closed up to about a second after its limit, and a slow
    // OnTimer delays the next check further.
    while (GetStopEvent()->Wait(1000) != ZRK_WAIT_OK) {
        CloseSlowHeads();
        OnTimer();
    }
    return 0;
}

int ZRK_HttpServer::ProcessRequest(ZRK_HttpRequest*, ZRK_HttpReply*)
{
    return 0;
}

// Picks the answer for a complete request. Returns 0 only when no reply object could be allocated.
int ZRK_HttpServer::Serve(Exchange* exchange)
{
    // Comes before the body checks because a PUT with a body is also marked unsupported, and its
    // answer should be 405, not 415.
    if (exchange->request.GetMethod() == ZRK_HTTP_OTHER) {
        AnswerPlain(exchange, MHD_HTTP_METHOD_NOT_ALLOWED, "Method Not Allowed");
        return 1;
    }
    if (exchange->tooLarge) {
        AnswerPlain(exchange, MHD_HTTP_CONTENT_TOO_LARGE, "Request Too Large");
        return 1;
    }
    if (exchange->unsupported) {
        AnswerPlain(exchange, MHD_HTTP_UNSUPPORTED_MEDIA_TYPE, "Unsupported Form Encoding");
        return 1;
    }
    if (exchange->malformed) {
        AnswerPlain(exchange, MHD_HTTP_BAD_REQUEST, "Malformed Form");
        return 1;
    }
    auto* reply = new (std::nothrow) ZRK_HttpReply;
    if (!reply) return 0;
    int handled = 0;
    try {
        handled = ProcessRequest(&exchange->request, reply);
    } catch (...) {
        // No exception may cross into libmicrohttpd; the request fails alone.
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_HttpServer: request failed - %s",
                                                  WPQ_WebEscape::Url(exchange->request.GetUrl()).c_str());
        // What the handler had filled in before it threw is thrown away; the client gets the plain
        // error page.
        delete reply;
        AnswerPlain(exchange, MHD_HTTP_INTERNAL_SERVER_ERROR, "Internal Server Error");
        return 1;
    }
    if (handled)
        Answer(exchange, reply);
    else
        AnswerPlain(exchange, MHD_HTTP_NOT_FOUND, "Not Found");
    delete reply;
    return 1;
}

namespace
{
void AddCommonHeaders(MHD_Response* response, uint32_t cacheSeconds)
{
    Mhd().addResponseHeader(response, "Content-Security-Policy", kSecurityPolicy);
    Mhd().addResponseHeader(response, "X-Content-Type-Options", "nosniff");
    Mhd().addResponseHeader(response, "X-Frame-Options", "DENY");
    Mhd().addResponseHeader(response, "Referrer-Policy", "same-origin");
    char cache[64] = "no-store";
    // 3600 gives "private, max-age=3600": the browser may keep the reply, shared caches may not.
    // Without seconds it stays "no-store".
    if (cacheSeconds) snprintf(cache, sizeof cache, "private, max-age=%u", cacheSeconds);
    Mhd().addResponseHeader(response, MHD_HTTP_HEADER_CACHE_CONTROL, cache);
}

MHD_Response* FileResponse(const char* path, uint32_t* status)
{
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps the
    // open from hanging on a FIFO.
    ZRK_Fd fd(open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st {
    };
    // Checks the opened descriptor and not the path, so the file tested is the file sent.
    // Directories and devices count as not found.
    if (!fd.IsOpen() || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *status = MHD_HTTP_NOT_FOUND;
        return nullptr;
    }
    // The length sent is the size at this moment. If no response can be made, status still becomes
    // 200 with a null result, which Answer turns into 500.
    MHD_Response* response = Mhd().createResponseFromFd(uint64_t(st.st_size), fd.Get());
    if (response) fd.Release(); // the response closes it now
    *status = MHD_HTTP_OK;
    return response;
}
} // namespace

void ZRK_HttpServer::Answer(Exchange* exchange, ZRK_HttpReply* reply)
{
    MHD_Response* response = nullptr;
    uint32_t status = reply->GetStatusCode();
    const char* type = nullptr;
    ZRK_HttpPage* page = reply->GetPage();
    ZRK_HttpData* data = reply->GetData();
    switch (reply->GetKind()) {
    case ZRK_HTTP_REPLY_PAGE:
        if (page->IsRedirect()) {
            // Static because MHD_RESPMEM_PERSISTENT makes the library use the text in place, after
            // this method has returned; sizeof less 1 leaves out the terminator.
            static const char kMoved[] = "See Other";
            response =
                Mhd().createResponseFromBuffer(sizeof kMoved - 1, const_cast<char*>(kMoved), MHD_RESPMEM_PERSISTENT);
            if (response) Mhd().addResponseHeader(response, MHD_HTTP_HEADER_LOCATION, page->GetRedirect());
            status = MHD_HTTP_SEE_OTHER;
            type = "text/plain; charset=utf-8";
            break;
        }
        // A page that cannot be produced leaves response null and ends in the 500 below.
        if (!page->Produce()) break;
        // Copied because Serve deletes the reply, and the page with it, right after Answer, while
        // the library may still be sending.
        response = Mhd().createResponseFromBuffer(page->GetDataLength(), const_cast<char*>(page->GetDataBuffer()),
                                                  MHD_RESPMEM_MUST_COPY);
        // For a page its own status counts, not that of the reply.
        status = page->GetStatusCode();
        type = "text/html; charset=utf-8";
        break;
    case ZRK_HTTP_REPLY_DATA:
        response = Mhd().createResponseFromBuffer(size_t(data->GetDataLength()), const_cast<char*>(data->GetData()),
                                                  MHD_RESPMEM_MUST_COPY);
        // A content type set by the handler wins; otherwise it is derived from the URL, or for a
        // file from its path.
        type = *data->GetContentType() ? data->GetContentType()
                                       : ZRK_HttpData::GetContentTypeOf(exchange->request.GetUrl());
        break;
    case ZRK_HTTP_REPLY_FILE:
        response = FileResponse(reply->GetFilePath(), &status);
        if (!response) {
            AnswerPlain(exchange, status == MHD_HTTP_OK ? MHD_HTTP_INTERNAL_SERVER_ERROR : status,
                        status == MHD_HTTP_NOT_FOUND ? "Not Found" : "Internal Server Error");
            return;
        }
        type = *data->GetContentType() ? data->GetContentType() : ZRK_HttpData::GetContentTypeOf(reply->GetFilePath());
        break;
    default: break;
    }
    if (!response) {
        AnswerPlain(exchange, MHD_HTTP_INTERNAL_SERVER_ERROR, "Internal Server Error");
        return;
    }
    Mhd().addResponseHeader(response, MHD_HTTP_HEADER_CONTENT_TYPE, type ? type : "application/octet-stream");
    if (reply->GetKind() != ZRK_HTTP_REPLY_PAGE && *data->GetContentDisposition())
        Mhd().addResponseHeader(response, MHD_HTTP_HEADER_CONTENT_DISPOSITION, data->GetContentDisposition());
    for (const std::string& cookie : reply->GetCookies())
        Mhd().addResponseHeader(response, MHD_HTTP_HEADER_SET_COOKIE, cookie.c_str());
    // Pages pass 0 and so are never stored by the browser, whatever cache time the reply holds.
    AddCommonHeaders(response, reply->GetKind() == ZRK_HTTP_REPLY_PAGE ? 0 : reply->GetCacheSeconds());
    Mhd().queueResponse(exchange->connection, status, response);
    // The queue holds its own reference, so this gives up ours and the library frees the response
    // once it has been sent.
    Mhd().destroyResponse(response);
    m_requests.fetch_add(1);
}

// Sends a small page that needs no reply object. text goes into the HTML unescaped; the callers
// pass fixed strings, and text from a request would have to be escaped first.
void ZRK_HttpServer::AnswerPlain(Exchange* exchange, uint32_t status, const char* text)
{
    std::string body = std::string("<!DOCTYPE html>\n<html lang='en'><head><meta charset='utf-8'><title>") + text +
                       "</title></head><body><h1>" + text + "</h1></body></html>\n";
    MHD_Response* response =
        Mhd().createResponseFromBuffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return;
    Mhd().addResponseHeader(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/html; charset=utf-8");
    // HTTP requires a 405 to list the methods that are allowed.
    if (status == MHD_HTTP_METHOD_NOT_ALLOWED)
        Mhd().addResponseHeader(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD, POST");
    AddCommonHeaders(response, 0);
    Mhd().queueResponse(exchange->connection, status, response);
    Mhd().destroyResponse(response);
    m_requests.fetch_add(1);
}

int ZRK_HttpServer::AddErrorMessage(ZRK_HttpPage* page, uint32_t marginTop, int openPage, const char* text)
{
    // A null page gives 0 without a call, and the && turns the result into 0 or 1.
    return page && page->AddMessageBlock(marginTop, openPage, "error_message", nullptr, text);
}

int ZRK_HttpServer::AddInfoMessage(ZRK_HttpPage* page, uint32_t marginTop, int openPage, const char* text)
{
    return page && page->AddMessageBlock(marginTop, openPage, "info_message", nullptr, text);
}

int ZRK_HttpServer::AddMessage(ZRK_HttpPage* page, uint32_t marginTop, const char* cssClass, const char* link,
                               const char* text)
{
    // openPage is fixed at 1 here, so this opens a page of its own and does not suit one already
    // open.
    return page && page->AddMessageBlock(marginTop, 1, cssClass, link, text);
}
