#pragma once
// One HTTP request as the handlers see it: method, path, the headers the web
// pages use, the query fields ("UrlParams"), the POST fields and the files
// of a multipart POST.
//
// Texts are whole (never cut) and decoded: the path and the query and form
// fields are percent-decoded once by the HTTP server base, so a handler
// compares plain bytes ("%2e%2e" arrives as ".."). Field values are bytes
// and may hold anything but NUL; repeated names are kept in order, a lookup
// gives the first.
//
// Ownership: the request owns its objects and parts. Built by the HTTP
// server base on the connection's thread and read by the handler on that
// same thread; no lock.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "http/ZRK_HttpPart.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum : uint32_t {
    ZRK_HTTP_GET = 0, // GET and HEAD (HEAD answers as GET without the body)
    ZRK_HTTP_POST = 1,
    ZRK_HTTP_OTHER = 2,
};

class ZRK_HttpRequest : public ZRK_Object
{
  public:
    ZRK_HttpRequest();
    ~ZRK_HttpRequest() override;
    ZRK_HttpRequest(const ZRK_HttpRequest&) = delete;
    ZRK_HttpRequest& operator=(const ZRK_HttpRequest&) = delete;

    uint32_t GetMethod() const { return m_method; }
    void SetMethod(uint32_t method) { m_method = method; }
    // The path without the query ("/status"), decoded.
    const char* GetUrl() const { return m_url.c_str(); }
    size_t GetUrlLength() const { return m_url.size(); }
    void SetUrl(const char* url) { m_url = url ? url : ""; }
    const char* GetUserAgent() const { return m_userAgent.c_str(); }
    void SetUserAgent(const char* text) { m_userAgent = text ? text : ""; }
    const char* GetHost() const { return m_host.c_str(); }
    void SetHost(const char* text) { m_host = text ? text : ""; }
    const char* GetReferer() const { return m_referer.c_str(); }
    void SetReferer(const char* text) { m_referer = text ? text : ""; }
    // The Origin header of a browser's POST ("https://host:port"); empty when not sent.
    const char* GetOrigin() const { return m_origin.c_str(); }
    void SetOrigin(const char* text) { m_origin = text ? text : ""; }
    // Sets the content type and, for a multipart body, its part boundary.
    const char* GetContentType() const { return m_contentType.c_str(); }
    void SetContentType(const char* text);
    const char* GetPartBoundary() const { return m_partBoundary.c_str(); }
    void SetPartBoundary(const char* text) { m_partBoundary = text ? text : ""; }
    // The peer's numeric address ("127.0.0.1", "::1").
    const char* GetClientAddress() const { return m_clientAddress.c_str(); }
    void SetClientAddress(const char* text) { m_clientAddress = text ? text : ""; }
    // 1 when the request came over TLS.
    int IsSecure() const { return m_secure; }
    void SetSecure(int secure) { m_secure = secure; }

    // The value of a cookie the browser sent, or null.
    const char* GetCookie(const char* name) const;
    void AddCookie(const char* name, const char* value);

    // The query fields, named "UrlParams".
    ZRK_ConfigObj* GetUrlParams() { return &m_urlParams; }
    // The fields of a POST body (URL-encoded form, or the plain fields of a
    // multipart form).
    ZRK_ConfigObj* GetPostData() { return &m_postData; }
    // The files of a multipart POST in the order they came.
    ZRK_List<ZRK_HttpPart*>* GetPartList() { return &m_parts; }
    // Appends a part at the tail (the request then owns it); 0 when no memory.
    int AddPart(ZRK_HttpPart* part) { return m_parts.AddItemToTail(part); }

  private:
    uint32_t m_method = ZRK_HTTP_GET;
    std::string m_url;
    std::string m_userAgent;
    std::string m_host;
    std::string m_referer;
    std::string m_origin;
    std::string m_contentType;
    std::string m_partBoundary;
    std::string m_clientAddress;
    int m_secure = 0;
    std::vector<std::pair<std::string, std::string>> m_cookies;
    ZRK_ConfigObj m_urlParams{"UrlParams"};
    ZRK_ConfigObj m_postData{"PostData"};
    ZRK_List<ZRK_HttpPart*> m_parts;
};
