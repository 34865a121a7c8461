#pragma once
// One libsmbclient context: a thread's connections to its SMB servers. Every
// SMB operation of the system goes through this class: listing directories
// of a share, examining one entry, listing a server's shares, reading a
// share's disk space and browsing for servers.
//
// Accounts come from WPQ_SmbLogins, looked up for the share an operation
// opens (none: anonymous). Every operation ends within the time-out given to
// the constructor: an unreachable or silent server fails with ETIMEDOUT, a
// closed port with ECONNREFUSED, an account the server refuses with
// ZRK_ERR_LOGON_FAILED (libsmbclient says only "permission denied"; when that
// answer follows a logon, the logon is what failed).
//
// Threads: one object serves one thread at a time; make one per worker.
// All objects share the process's one libsmbclient context (one connection
// and logon per server and account), and calls into the library are
// serialised process-wide (its thread support is not available here): SMB
// requests of one process go out one at a time, so a server that does not
// answer holds the others up to the time-out. What a listing returns is
// copied out, so reading it takes no lock. A change of the logins table
// drops the sessions made before it. Not copyable.
#include "base/WPQ_NetworkPath.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct _SMBCCTX;

class WPQ_SmbClient
{
  public:
    enum : uint32_t { kDefaultTimeoutMs = 10000 };

    // One entry of a directory, as the server reports it. name points into
    // the client and lives until the next call.
    struct Entry {
        const char* name = "";
        bool isDir = false;
        uint64_t size = 0;
        uint64_t allocated = 0;        // bytes on disk: the size in whole 512-byte blocks (no better figure)
        uint32_t dosAttributes = 0;    // the server's attribute bits (read-only 0x1, hidden 0x2, ...)
        struct timespec creation = {}; // zero when the server keeps none (and from Stat)
        struct timespec modification = {};
        struct timespec access = {};
        struct timespec change = {};
    };
    struct Share {
        std::string name;
        std::string comment;
        uint32_t type = 0; // kShareDisk, kSharePrinter, kShareIpc, ...
    };
    enum : uint32_t { kShareDisk = 3, kSharePrinter = 4, kShareComms = 5, kShareIpc = 6 };

    explicit WPQ_SmbClient(uint32_t timeoutMs = kDefaultTimeoutMs);
    ~WPQ_SmbClient();
    WPQ_SmbClient(const WPQ_SmbClient&) = delete;
    WPQ_SmbClient& operator=(const WPQ_SmbClient&) = delete;

    // 1 when the library's context can be made; else every operation fails
    // with the code GetInitError() then gives.
    int IsValid();
    uint32_t GetInitError() const { return m_initError; }

    // Lists the folder path (a share or a folder inside one) into the client;
    // then ReadDir hands out its entries ("." and ".." left out; names point
    // into the client until the next OpenDir or CloseDir). 0 with err.
    int OpenDir(const WPQ_NetworkPath& path, uint32_t* err);
    // 1 with the next entry, 0 at the end.
    int ReadDir(Entry* entry);
    void CloseDir();
    // Examines path itself (a share, folder or file). 0 with err.
    int Stat(const WPQ_NetworkPath& path, Entry* entry, uint32_t* err);

    // The shares of the server path names (its share part is ignored).
    int ListShares(const WPQ_NetworkPath& server, std::vector<Share>* shares, uint32_t* err);
    // Total and free bytes of the volume under a share.
    int GetShareSpace(const WPQ_NetworkPath& share, uint64_t* total, uint64_t* free, uint32_t* err);
    // Servers announced by the SMB browse service (workgroups, then their
    // servers). Needs the old protocol version that most servers turn off:
    // finding none is no error.
    int BrowseServers(std::vector<std::string>* hosts, uint32_t* err);

    // libsmbclient's question for an account (called inside an operation).
    static void AuthCallback(_SMBCCTX* ctx, const char* server, const char* share, char* workgroup, int workgroupSize,
                             char* user, int userSize, char* password, int passwordSize);

  private:
    // Before an operation on path (under the library's lock): the context
    // takes this client's time-out and the port its logons take. After it:
    // the error code of errno.
    void Begin(_SMBCCTX* ctx, const WPQ_NetworkPath& path);
    uint32_t ErrorOfCall() const;

    uint32_t m_timeout;
    uint32_t m_initError = 0;
    uint16_t m_port = 0;          // the port of the running operation's server
    bool m_loggedOn = false;      // the running operation set up a session
    std::vector<Entry> m_entries; // the listing of the last OpenDir
    std::vector<char> m_names;
    std::vector<size_t> m_nameOffsets;
    size_t m_next = 0;
    std::string m_name; // the name an Entry of Stat points to
};
