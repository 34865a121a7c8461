#pragma once
// Where and how the console program logs in to a server, from its options
// -host, -port, -user and -password, by the clients' one rule
// (ZRK_VandraLoginRoute):
//
// - -password given: that password, over TCP, with a warning that other
//   local users can read a command line.
// - no VANDRA_PASSWORD, a local host (none, "localhost", "127.0.0.1", "::1"),
//   no -user or the calling account's own name, and a server socket on this
//   machine: the local socket, logged in as the calling account with no
//   password (the server asks the kernel who is at the other end).
// - otherwise the password comes from the environment variable
//   VANDRA_PASSWORD, or, when standard input is a terminal, is typed without
//   echo; with neither, the login cannot go on.
//
// When no login can be made, the messages say what was tried (the local
// sockets, the host and port) and why each failed ("no server is listening
// at ...", "permission denied on ...").
//
// The user name defaults to the server's administrative account, "admin".
// The password is wiped from memory when the object goes.
//
// Threads: one thread.
#include "protocol/ZRK_VandraLoginRoute.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ZRK_CmdTool;

class ZRK_ServerLogin
{
  public:
    ZRK_ServerLogin() = default;
    ~ZRK_ServerLogin();
    ZRK_ServerLogin(const ZRK_ServerLogin&) = delete;
    ZRK_ServerLogin& operator=(const ZRK_ServerLogin&) = delete;

    // Reads the options; defaultPort is the port when -port is absent or 0.
    // 0 after printing why when no login can be made (no password to be had,
    // a text that does not fit).
    int Prepare(const ZRK_CmdTool* tool, uint16_t defaultPort);

    // The way chosen, which connects and logs in.
    const ZRK_VandraLoginRoute& GetRoute() const { return m_route; }
    int IsLocal() const { return m_route.IsLocal(); }
    const char* GetHost() const { return m_route.GetHost(); }
    uint16_t GetPort() const { return m_route.GetPort(); }
    const char* GetSocket() const { return m_route.GetSocket(); }
    const char* GetUser() const { return m_route.GetUser(); }
    const char* GetPassword() const { return m_password; }

    // Reads a line from the terminal on standard input without echo, after
    // writing prompt to standard error. 0 when standard input is no terminal
    // or the line does not fit (nothing is kept then).
    static int ReadHiddenLine(const char* prompt, char* buffer, size_t size);

    // Why a connection to where (a socket path or "host:port") failed:
    // "no server is listening at WHERE", "permission denied on WHERE", or
    // the error's text.
    static std::string DescribeFailure(const char* where, uint32_t err);
    // One line for each local socket tried in vain (none when none was).
    void PrintTried() const;

  private:
    int GetPasswordFromUser();

    ZRK_VandraLoginRoute m_route;
    char m_password[260] = "";
};
