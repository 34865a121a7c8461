#pragma once
// The HTTP server base: listens on a port (HTTPS with the certificate it is
// given, else plain HTTP), reads each request on a thread of its own
// (libmicrohttpd, one thread per connection), parses query fields, URL-
// encoded forms and multipart uploads, and hands each request to the virtual
// ProcessRequest, whose reply it sends with the security headers of
// ZRK_HttpReply. A request ProcessRequest does not answer (0) gets 404.
//
// The base answers by itself: 405 for methods other than GET, HEAD and POST;
// 413 for a body above the limit; 415 for a POST body that is neither a
// URL-encoded nor a multipart form; 400 for a malformed form; 500 when a
// handler fails without a reply.
//
// Slow clients: one address holds at most maxPerAddress connections, and a
// connection whose request head is not whole headTimeoutSeconds after its
// start (or after its last reply) is closed, so a crowd of clients that
// trickle their headers cannot hold every connection.
//
// Threads: StartProcess and StopAll on the owner's thread. ProcessRequest runs
// on connection threads, several at once; OnTimer on the server's own thread
// once a second while the server runs (housekeeping such as session expiry).
// A derived class calls StopAll in its own destructor, so no request reaches
// a half-destroyed object. StopAll waits for the requests in progress.
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadObj.h"
#include "http/ZRK_HttpReply.h"
#include "http/ZRK_HttpRequest.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

struct MHD_Connection;
struct MHD_Daemon;

struct ZRK_HttpServerOptions {
    // Numeric address to listen on; empty: every address (IPv6 and IPv4).
    std::string bindAddress;
    // PEM texts of the certificate (chain) and its private key; both empty:
    // plain HTTP.
    std::string certPem;
    std::string keyPem;
    uint32_t maxConnections = 512; // further connections are refused
    uint32_t maxPerAddress = 32;   // connections of one client address; 0: no cap
    uint32_t idleTimeoutSeconds = 60;
    // A request's head (the request line and the headers, after the TLS
    // handshake or the previous reply) must be whole within this many
    // seconds, however slowly it trickles in; else the connection is closed.
    uint32_t headTimeoutSeconds = 10;
    uint64_t maxBodyBytes = 32ull << 20; // a POST body, files included
    uint32_t maxFields = 4096;           // fields and files of one form
    uint64_t maxFieldBytes = 1ull << 20; // one plain form field
};

class ZRK_HttpServer : public ZRK_ThreadObj
{
  public:
    ZRK_HttpServer();
    ~ZRK_HttpServer() override;

    // Takes effect at the next StartProcess.
    void SetServerOptions(const ZRK_HttpServerOptions& options) { m_options = options; }
    const ZRK_HttpServerOptions& GetServerOptions() const { return m_options; }
    // Reads both PEM files into the options (key and certificate must both be
    // given). 0 with err when a file cannot be read.
    static int LoadTlsFiles(const char* certFile, const char* keyFile, ZRK_HttpServerOptions* options, uint32_t* err);

    // Listens on the port (0: a free one, see GetPort) and starts serving.
    // 0 with err: ZRK_ERR_ALREADY_RUNNING, ZRK_ERR_INVALID_ARG (a bad bind
    // address, half a certificate), ZRK_ERR_NOT_SUPPORTED (libmicrohttpd
    // cannot be loaded, WPQ_HttpLibrary, or has no TLS), ZRK_ERR_TLS (a certificate the TLS layer refuses) or the
    // system's code (address in use, no permission).
    int StartProcess(uint16_t port, uint32_t* err);
    // Stops listening, waits for the requests in progress and the server's
    // thread. Idempotent; 1.
    int StopAll();
    // The port listened on; 0 while stopped.
    uint16_t GetPort() const { return m_port.load(); }
    // 1 while serving over TLS.
    int IsSecure() const { return m_secure.load(); }

    // Fills the reply of one request; 1 when it did, 0 to let the base answer
    // (404). Runs on a connection thread.
    virtual int ProcessRequest(ZRK_HttpRequest* request, ZRK_HttpReply* reply);

    // Message pages. text is HTML (escape outside text first). marginTop
    // above 50 sets the message apart as a page of its own; openPage 1 opens
    // the page and frames it (ZRK_HttpPage::SetFrame), 0 adds the block to
    // the page that is open. 1; 0 when no memory.
    int AddErrorMessage(ZRK_HttpPage* page, uint32_t marginTop, int openPage, const char* text);
    int AddInfoMessage(ZRK_HttpPage* page, uint32_t marginTop, int openPage, const char* text);
    // A framed page with the message in a block of cssClass ("error_message"
    // or "info_message") and a Close button leading to link.
    int AddMessage(ZRK_HttpPage* page, uint32_t marginTop, const char* cssClass, const char* link, const char* text);

    // Requests answered since the start (all statuses).
    uint64_t GetRequestCount() const { return m_requests.load(); }

    // Connections closed since the start because their head came too late.
    uint64_t GetSlowHeadCount() const { return m_slowHeads.load(); }

  protected:
    uint32_t ThreadFunc() override;
    // Once a second on the server's thread while it runs.
    virtual void OnTimer() {}

  private:
    // One request in progress and libmicrohttpd's callbacks (ZRK_HttpServer.cpp).
    struct Exchange;

    // A connection's head is whole (a request began) or awaited anew (a
    // reply was sent): the head clock stops or starts again.
    void HeadArrived(MHD_Connection* connection, bool arrived);
    // Closes the connections whose head is overdue (the server's thread).
    void CloseSlowHeads();
    int Serve(Exchange* exchange);
    void Answer(Exchange* exchange, ZRK_HttpReply* reply);
    void AnswerPlain(Exchange* exchange, uint32_t status, const char* text);

    ZRK_HttpServerOptions m_options;
    MHD_Daemon* m_daemon = nullptr;
    std::atomic<uint16_t> m_port{0};
    std::atomic<int> m_secure{0};
    std::atomic<uint64_t> m_requests{0};
    std::atomic<uint64_t> m_slowHeads{0};
    // Every open connection and since when its head is awaited (0: a
    // request is being served).
    ZRK_StdMutex m_watchLock;
    std::unordered_map<MHD_Connection*, uint64_t> m_headSince ZRK_GUARDED_BY(m_watchLock);
};
