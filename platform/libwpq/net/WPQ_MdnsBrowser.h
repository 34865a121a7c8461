#pragma once
// Servers that announce SMB file sharing by multicast DNS ("_smb._tcp"),
// found through the local Avahi daemon.
//
// A browse asks the daemon for every announcement it knows or hears within
// the wait, and resolves each one to an IPv4 address and port (a server
// announced on both protocols is kept once). Without a running daemon, or
// when the Avahi client library cannot be loaded (WPQ_AvahiLibrary), the
// browse fails with ZRK_ERR_NOT_SUPPORTED and finds nothing; the caller then
// relies on its other sources.
//
// Stateless; any thread (each call has its own connection to the daemon).
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class WPQ_MdnsBrowser
{
  public:
    struct Server {
        std::string host; // address, with ":port" when the port is not 445 ("[v6]:port")
        std::string name; // the announced service name (what users call the server)
    };
    // Browses for up to waitMs (ending earlier once the daemon has told all it
    // knows and every answer is resolved, or when stop becomes true); 1 with
    // the servers found (each address once), 0 with err.
    static int Browse(uint32_t waitMs, const std::atomic<bool>* stop, std::vector<Server>* servers, uint32_t* err);
};
