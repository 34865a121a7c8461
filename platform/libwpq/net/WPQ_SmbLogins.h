#pragma once
// The accounts this process uses on network shares: one table for the whole
// process, as a logon session holds its network connections.
//
// An entry belongs to a scope: a share ("//host[:port]/share") or a whole
// server ("//host[:port]"). A lookup for a path takes the entry of its share,
// else the entry of its server; a scope written with a port also matches the
// same host named without one and the reverse. Host and share names compare
// without regard to ASCII case, as the network does.
//
// Entries come from two places: the connections made by
// ZRK_ConnectNetworkDrive (kept until they are dropped) and the shares of a
// share list that carry a login of their own (SetShareList replaces all of
// those at once). A connection's entry wins over a list's.
//
// A path without any entry is opened without an account (anonymous); a
// server that refuses that answers with a logon failure.
//
// Passwords are held only in memory, wiped when an entry goes, and never
// written to a message. Thread-safe: every call takes the table's lock.
#include "ZRK_StdMutex.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class WPQ_NetworkPath;
class ZRK_NetShareList;

struct WPQ_SmbLogin {
    std::string domain; // from "DOMAIN\user" (or "DOMAIN/user"); may be empty
    std::string user;
    std::string password;
};

class WPQ_SmbLogins
{
  public:
    static WPQ_SmbLogins& Instance();

    // Adds or replaces the connection entry of scope (a network path naming a
    // server or a share; anything below the share is ignored). 0 for a scope
    // that is not a network path.
    int SetConnection(const char* scope, const char* user, const char* password);
    // Removes the connection entry of exactly that scope; 1 when there was one.
    int RemoveConnection(const char* scope);
    // Replaces every entry that came from a share list with the shares of
    // list that use a login of their own (null: removes them all).
    void SetShareList(const ZRK_NetShareList* list);

    // The login for path: its share's, else its server's; for a path naming
    // only a server, also the first entry of one of its shares. 0 when none.
    int Find(const WPQ_NetworkPath& path, WPQ_SmbLogin* login) const;
    // The servers that entries name ("host" or "host:port", each once, in the
    // order they came): hosts the user has given, which a network search
    // visits besides the ones it discovers.
    std::vector<std::string> GetKnownServers() const;
    // Every entry goes (tests).
    void Clear();
    // Changes with every change of the table: SMB sessions made before a
    // change are dropped before the next request, so a changed or removed
    // account takes effect at once.
    uint64_t GetGeneration() const { return m_generation.load(); }

    ~WPQ_SmbLogins();

  private:
    WPQ_SmbLogins() = default;
    struct Entry {
        std::string host; // lower-case, without port
        uint16_t port;
        std::string share; // lower-case; empty for a server
        bool fromList;
        WPQ_SmbLogin login;
    };
    static int MakeEntry(const char* scope, const char* user, const char* password, bool fromList, Entry* entry);
    static void Wipe(Entry* entry);
    const Entry* Match(const std::string& host, uint16_t port, const std::string& share, bool anyShare) const
        ZRK_REQUIRES(m_lock);

    mutable ZRK_StdMutex m_lock;
    std::vector<Entry> m_entries ZRK_GUARDED_BY(m_lock);
    std::atomic<uint64_t> m_generation{0};
};
