#pragma once
// The account the server runs as, and what that account may pass on.
//
// The server's own account is a system account that holds nothing but the
// server's files: kDefaultAccount (the package's "vandra"), or the one that
// "-account NAME" names. root starting vandras on a configuration folder of
// that account (the package's /var/lib/vandra) becomes the account before it
// touches anything there, so every file the server makes stays the
// account's, as when systemd starts the unit. It keeps the unit's
// capabilities (kCapabilityNames: reading every folder, the audit record of
// PAM logons) in its permitted and effective sets only, drops every other
// one and can gain none (no_new_privs).
//
// root never becomes another account: whoever owns the folder could then
// use the server's capabilities. A folder of any other account is refused
// with the command that runs the server as that account without any
// capability. A folder that group or others may write is left to
// ZRK_VandraProcess's refusal; one that root owns is used as root.
//
// Whatever account it runs as, no program the server starts gets a
// capability of it: the ambient and inheritable sets are cleared before any
// thread exists (ZRK_ClearInheritedCapabilities).
//
// The server's account listens for local logins where the unit puts its
// socket, kServiceSocket's folder /run/vandra (made by root's start), so that
// the local accounts reach it with or without systemd.
//
// Threads: Prepare before any thread exists (the switch applies to the
// calling thread only); the rest from any thread.
#include <cstddef>
#include <cstdint>
#include <string>

class ZRK_VandraAccount
{
  public:
    static constexpr const char* kDefaultAccount = "vandra";

    // The start of every server process, before anything else: reads the
    // account (ReadAccount), adopts the configuration folder of that account
    // when root started the process (a line on stderr says so), and clears
    // the capabilities the programs it starts would inherit. 1 to go on; 0
    // after a message on stderr with *code the start-up code:
    // ZRK_START_BAD_COMMAND_LINE for a bad -account, ZRK_START_USER_CONFIG
    // for a folder refused or a switch that failed,
    // ZRK_START_SERVICES_FAILED when the capabilities cannot be cleared.
    static int Prepare(int argc, char** argv, uint32_t* code);

    // The server's account of the command line: the value of "-account"
    // (its words as the option parser joins them), else kDefaultAccount. 0
    // with why for -account without a name or with one no account has.
    static int ReadAccount(int argc, char** argv, std::string* account, std::string* why);

    // Why the server refuses folder as its configuration folder, in words
    // an administrator can act on (the owner and the command that runs the
    // server as that owner, or the mode and the chmod that mends it); ""
    // when it is acceptable (ZRK_CheckOwnFolder).
    static std::string DescribeRefusal(const char* folder);

    // The local socket the server listens on: $VANDRA_SOCKET when set; for
    // a process of the server's account (account: -account's value, null or
    // empty for kDefaultAccount) kServiceSocket when its folder is the
    // account's own (else *note says why local accounts cannot reach the
    // server and the configuration folder's socket is taken); else the
    // configuration folder's (ZRK_GetLocalSocketFile). 1, or 0 with err as
    // ZRK_GetLocalSocketFile.
    static int GetServerSocket(const char* account, char* buffer, size_t size, std::string* note, uint32_t* err);

    // The capabilities kept, as the unit's AmbientCapabilities names them.
    static const char* const kCapabilityNames[];
    static const size_t kCapabilityCount;
};
