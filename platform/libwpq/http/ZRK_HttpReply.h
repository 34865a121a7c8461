#pragma once
// What the HTTP server base sends back for one request, as a handler fills
// it in: a page (kind 0, also a redirect), a data body (kind 1) or a file
// sent unchanged (kind 2), plus cookies and the caching rule.
//
// Every reply carries the security headers of the base (Content-Security-
// Policy without inline script, X-Content-Type-Options, X-Frame-Options
// DENY, Referrer-Policy); pages and data bodies are never cached unless a
// handler allows it (static resources).
//
// Ownership and threads: one reply per request, used by the connection's thread.
#include "ZRK_Object.h"
#include "http/ZRK_HttpData.h"
#include "http/ZRK_HttpPage.h"

#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t {
    ZRK_HTTP_REPLY_PAGE = 0,
    ZRK_HTTP_REPLY_DATA = 1,
    ZRK_HTTP_REPLY_FILE = 2,
};

class ZRK_HttpReply : public ZRK_Object
{
  public:
    ZRK_HttpReply() = default;
    ZRK_HttpReply(const ZRK_HttpReply&) = delete;
    ZRK_HttpReply& operator=(const ZRK_HttpReply&) = delete;

    uint32_t GetKind() const { return m_kind; }
    void SetKind(uint32_t kind) { m_kind = kind; }
    ZRK_HttpPage* GetPage() { return &m_page; }
    ZRK_HttpData* GetData() { return &m_data; }
    // Kind 2: the file to send. The handler has checked that it may be sent;
    // the base opens it without following a link and sends only a regular file.
    const char* GetFilePath() const { return m_filePath.c_str(); }
    void SetFilePath(const char* path) { m_filePath = path ? path : ""; }

    // HTTP status of a data or file reply (pages keep theirs in the page).
    uint32_t GetStatusCode() const { return m_statusCode; }
    void SetStatusCode(uint32_t code) { m_statusCode = code; }

    // Seconds a browser may keep the reply; 0 (the default) sends
    // "Cache-Control: no-store".
    uint32_t GetCacheSeconds() const { return m_cacheSeconds; }
    void SetCacheSeconds(uint32_t seconds) { m_cacheSeconds = seconds; }

    // A whole Set-Cookie value ("name=value; Path=/; HttpOnly ...").
    void AddCookie(const std::string& setCookie) { m_cookies.push_back(setCookie); }
    const std::vector<std::string>& GetCookies() const { return m_cookies; }

  private:
    uint32_t m_kind = ZRK_HTTP_REPLY_PAGE;
    uint32_t m_statusCode = 200;
    uint32_t m_cacheSeconds = 0;
    ZRK_HttpPage m_page;
    ZRK_HttpData m_data;
    std::string m_filePath;
    std::vector<std::string> m_cookies;
};
