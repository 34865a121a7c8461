#pragma once
// Network paths: the one place that decides what names a share and how it
// reaches libsmbclient.
//
// The system writes a network path "//host/share/path"; "smb://host/share/path"
// is read the same way. The host may carry a port ("//nas:4455/data"), an IPv6
// address goes in brackets ("//[fe80::1]/data"). "//host" alone names a server
// and "//host/share" a whole share. At the I/O boundary a path becomes the URL
// libsmbclient reads, "smb://host[:port]/share/path", with every byte of the
// share and path that a URL reserves written as %XX, so a file name holding
// '%', '?' or '#' reaches the server unchanged.
//
// Stateless; any thread.
#include <cstdint>
#include <string>

class WPQ_NetworkPath
{
  public:
    // 1 when path is written as a network path ("//x..." but not "///",
    // or "smb://"). Only the form is tested, nothing is resolved.
    static int IsNetworkPath(const char* path);

    // Splits text; 0 when it is not a network path, names no host, or has a
    // port that is not a number from 1 to 65535.
    int Parse(const char* text);

    const std::string& Host() const { return m_host; }
    uint16_t Port() const { return m_port; } // 0: the protocol's default
    const std::string& Share() const { return m_share; }
    // Below the share: "" for the share itself, else "/a/b" (no trailing '/').
    const std::string& Path() const { return m_path; }

    // "host" or "host:port" ("[v6]:port").
    std::string HostKey() const;
    // "//host[:port]" for a server, "//host[:port]/share" for a share.
    std::string ServerName() const;
    std::string ShareName() const;
    // The path in the system's spelling: "//host[:port]/share/path".
    std::string Text() const;
    // The URL of the path for libsmbclient.
    std::string Url() const;
    // The URL of name inside this path (a directory), for walks.
    std::string ChildUrl(const char* name) const;
    // Appends %XX-escaped bytes of text to url (every byte but letters,
    // digits, "-._~" and '/', and bytes from 0x80 on).
    static void AppendEscaped(std::string* url, const char* text, size_t length);

  private:
    std::string m_host;
    uint16_t m_port = 0;
    std::string m_share;
    std::string m_path;
};
