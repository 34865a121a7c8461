/*
 * Frees the parts with the request, picks the multipart boundary out of the content type and looks
 * up cookies by exact name.
 */
#include "http/ZRK_HttpRequest.h"

#include "ZRK_OwnedValues.h"

#include <cstring>
#include <strings.h>

ZRK_HttpRequest::ZRK_HttpRequest() = default;

ZRK_HttpRequest::~ZRK_HttpRequest()
{
    ZRK_DeleteValues(m_parts);
}

void ZRK_HttpRequest::SetContentType(const char* text)
{
    m_contentType = text ? text : "";
    // Cleared first, so a type that is not multipart leaves no earlier boundary behind.
    m_partBoundary.clear();
    // multipart/form-data; boundary=----x  (the boundary may be quoted)
    if (strncasecmp(m_contentType.c_str(), "multipart/", 10) != 0) return;
    const char* found = strcasestr(m_contentType.c_str(), "boundary=");
    if (!found) return;
    // The 9 skips "boundary=" itself; from boundary="x1"; a=b the cut at the semicolon and the
    // quote removal leave x1.
    std::string boundary = found + 9;
    size_t end = boundary.find(';');
    if (end != std::string::npos) boundary.resize(end);
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    m_partBoundary = boundary;
}

const char* ZRK_HttpRequest::GetCookie(const char* name) const
{
    // The returned pointer refers into m_cookies, so a later AddCookie may invalidate it.
    for (const auto& cookie : m_cookies)
        if (cookie.first == (name ? name : "")) return cookie.second.c_str();
    return nullptr;
}

void ZRK_HttpRequest::AddCookie(const char* name, const char* value)
{
    m_cookies.emplace_back(name ? name : "", value ? value : "");
}
