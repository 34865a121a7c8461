#pragma once
// The account the server runs as. root starting vandras on a configuration
// folder that a system account owns (the package's /var/lib/vandra belongs
// to "vandra") becomes that account before it touches anything there, so
// every file the server makes (configuration, certificate, password, reports,
// socket) stays the account's, as when systemd starts the unit. It keeps the
// unit's capabilities (kCapabilityNames), drops every other one and can gain
// none (no_new_privs), like the unit's hardening.
//
// A folder that group or others may write is left to ZRK_VandraProcess's
// refusal; one that root owns is used as root.
//
// Threads: call before any thread exists (the switch applies to the calling
// thread only).
#include <cstddef>
#include <cstdint>
#include <string>

class ZRK_VandraAccount
{
  public:
    // 1 to go on: nothing to switch, or the process now runs as the owner of
    // the configuration folder (a line on stderr says so). 0 after a message
    // on stderr when the switch was needed and failed, with *code the
    // start-up code (ZRK_START_USER_CONFIG).
    static int AdoptFolderOwner(uint32_t* code);

    // Why the server refuses folder as its configuration or reports folder,
    // in words an administrator can act on (the owner and the command to
    // run, or the mode and the chmod that mends it); "" when it is
    // acceptable (ZRK_CheckOwnFolder).
    static std::string DescribeRefusal(const char* folder);

    // The capabilities kept, as the unit's AmbientCapabilities names them.
    static const char* const kCapabilityNames[];
    static const size_t kCapabilityCount;
};
