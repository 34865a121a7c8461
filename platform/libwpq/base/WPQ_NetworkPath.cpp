/*
 * Splits a network path into host, port, share and the path below it, and joins these again as a
 * system path or as a URL. Parse must return 1 before the other methods of an object mean
 * anything, as a failed call can leave a host behind. The host is checked on the way in because
 * Url writes it unescaped, while share and path are taken as they come and escaped on the way out.
 */
#include "base/WPQ_NetworkPath.h"

#include <cstring>

namespace
{

// Host names are letters, digits, '-', '.', '_' (and the bytes of an
// international name); an address in brackets holds hex digits, ':', '.' and
// a zone after '%'. Anything else could change what the URL says (a '@'
// would name a user, a '?' start options).
bool IsHostText(const std::string& host)
{
    // front() needs a host that is not empty, which Parse tests first. For a bracketed host the
    // loop leaves out both brackets.
    bool bracketed = host.front() == '[';
    for (size_t i = bracketed ? 1 : 0; i < host.size() - (bracketed ? 1 : 0); ++i) {
        unsigned char c = static_cast<unsigned char>(host[i]);
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        ok = ok || (bracketed ? (c == ':' || c == '%') : (c == '_' || c >= 0x80));
        if (!ok) return false;
    }
    return true;
}

} // namespace

int WPQ_NetworkPath::IsNetworkPath(const char* path)
{
    if (!path) return 0;
    if (strncmp(path, "smb://", 6) == 0) return 1;
    // Each byte is read only if the one before it matched, so a shorter text is never read past
    // its NUL.
    return path[0] == '/' && path[1] == '/' && path[2] != '/' && path[2] != '\0';
}

int WPQ_NetworkPath::Parse(const char* text)
{
    m_host.clear();
    m_port = 0;
    m_share.clear();
    m_path.clear();
    if (!IsNetworkPath(text)) return 0;
    const char* p = strncmp(text, "smb://", 6) == 0 ? text + 6 : text + 2;
    // Host, with an optional port; an IPv6 address sits in brackets.
    const char* hostEnd;
    if (*p == '[') {
        hostEnd = strchr(p, ']');
        if (!hostEnd) return 0;
        m_host.assign(p, size_t(hostEnd + 1 - p));
        ++hostEnd;
    } else {
        // Without brackets the first ':' ends the host, so "//fe80::1/data" gives host "fe80" and
        // then fails, as no digit follows that ':'.
        hostEnd = p + strcspn(p, ":/");
        m_host.assign(p, size_t(hostEnd - p));
    }
    if (m_host.empty() || m_host == "[]" || !IsHostText(m_host)) return 0;
    p = hostEnd;
    if (*p == ':') {
        ++p;
        uint32_t port = 0;
        const char* digits = p;
        // Stopping once port passes 65535 keeps it from overflowing: it can reach 655359 at most.
        // "70000" leaves the loop as 70000 and is refused below, as is 0, which here means that no
        // port was given.
        while (*p >= '0' && *p <= '9' && port <= 65535)
            port = port * 10 + uint32_t(*p++ - '0');
        if (p == digits || port == 0 || port > 65535 || (*p && *p != '/')) return 0;
        m_port = uint16_t(port);
    } else if (*p && *p != '/') {
        // Reached only after a bracketed address, as in "[::1]x"; a plain host ends at ':', '/' or
        // the end of the text.
        return 0;
    }
    while (*p == '/')
        ++p;
    const char* shareEnd = p + strcspn(p, "/");
    m_share.assign(p, size_t(shareEnd - p));
    // The rest, with doubled and trailing separators dropped.
    for (p = shareEnd; *p;) {
        // Each round drops a run of separators and adds one '/' with the next name, so "/a//b/"
        // becomes "/a/b"; the break keeps a trailing '/' out.
        while (*p == '/')
            ++p;
        if (!*p) break;
        const char* end = p + strcspn(p, "/");
        m_path.push_back('/');
        m_path.append(p, size_t(end - p));
        p = end;
    }
    return 1;
}

std::string WPQ_NetworkPath::HostKey() const
{
    return m_port ? m_host + ":" + std::to_string(m_port) : m_host;
}

std::string WPQ_NetworkPath::ServerName() const
{
    return "//" + HostKey();
}

std::string WPQ_NetworkPath::ShareName() const
{
    return m_share.empty() ? ServerName() : ServerName() + "/" + m_share;
}

std::string WPQ_NetworkPath::Text() const
{
    // m_path is empty or begins with '/', so no separator is needed.
    return ShareName() + m_path;
}

void WPQ_NetworkPath::AppendEscaped(std::string* url, const char* text, size_t length)
{
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < length; ++i) {
        // Unsigned, so that bytes from 0x80 on compare as such and the shift below gives an index
        // from 0 to 15: '%' is 0x25 and becomes "%25".
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || c == '/' || c >= 0x80;
        if (plain) {
            url->push_back(char(c));
        } else {
            url->push_back('%');
            url->push_back(hex[c >> 4]);
            url->push_back(hex[c & 15]);
        }
    }
}

std::string WPQ_NetworkPath::Url() const
{
    std::string url = "smb://" + HostKey() + "/";
    AppendEscaped(&url, m_share.data(), m_share.size());
    AppendEscaped(&url, m_path.data(), m_path.size());
    return url;
}

std::string WPQ_NetworkPath::ChildUrl(const char* name) const
{
    std::string url = Url();
    if (url.back() != '/') url.push_back('/');
    AppendEscaped(&url, name, strlen(name));
    return url;
}
