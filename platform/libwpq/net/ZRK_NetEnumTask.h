#pragma once
// One piece of work of a network enumeration, handed to its workers through
// the manager's task queue: a search for servers (with or without their
// shares) or the listing of one server's shares.
#include <string>

class ZRK_NetEnumTask
{
  public:
    enum Kind {
        kSearchNetwork, // find servers, then list the shares of each
        kSearchServers, // find servers only
        kListShares,    // list the shares of host
    };
    ZRK_NetEnumTask(Kind kind, const std::string& host) : m_kind(kind), m_host(host) {}

    Kind GetKind() const { return m_kind; }
    const std::string& GetHost() const { return m_host; }

  private:
    Kind m_kind;
    std::string m_host;
};
