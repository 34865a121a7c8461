#pragma once
// How a client program reaches a server and logs in: the one decision that
// the command-line tool and the client GUI share. There is no built-in
// password:
//
// - the server's local socket, logged in as the calling account without a
//   password (the server asks the kernel who is at the other end), when no
//   password is given (nor one in kPasswordVariable: a password in the
//   environment asks for a login with it), the host is this machine's loopback (none,
//   "localhost", "127.0.0.1", "::1"), the user name is absent or the calling
//   account's own, and a server socket exists on this machine: $VANDRA_SOCKET,
//   else "vandras.sock" in the configuration folder, else the system
//   service's kServiceSocket;
// - otherwise TCP to host:port as the user (kDefaultUser when none is
//   given) with a password that the caller obtains (its option, the
//   environment variable kPasswordVariable, a prompt or a dialog).
//
// Choose decides; Connect and Login then take the chosen way.
// Threads: one object per thread; the checks read the environment and the
// file system only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ZRK_VandraInterface;

class ZRK_VandraLoginRoute
{
  public:
    static constexpr const char* kDefaultUser = "admin";
    static constexpr const char* kPasswordVariable = "VANDRA_PASSWORD";
    // The socket of the server's own account (its unit file sets
    // VANDRA_SOCKET to this path, and the account's server listens there
    // without systemd too), tried after the configuration folder's own.
    static constexpr const char* kServiceSocket = "/run/vandra/vandras.sock";

    // host and user may be null or empty (none given); passwordGiven is
    // non-zero when the caller holds a password to log in with (typed,
    // remembered, an option). 1 with the way chosen; 0 when the host or the
    // user name does not fit its 260 bytes (nothing is chosen then).
    int Choose(const char* host, uint16_t port, const char* user, int passwordGiven);

    int IsLocal() const { return m_local; }
    // The host as given, "localhost" when none was.
    const char* GetHost() const { return m_host; }
    uint16_t GetPort() const { return m_port; }
    // The local socket's path (empty for TCP).
    const char* GetSocket() const { return m_socket; }
    // The calling account over the local socket, else the user given or
    // kDefaultUser.
    const char* GetUser() const { return m_user; }
    // Where, for messages: "local:<socket>" or "<host>:<port>". 1, or 0
    // when it does not fit (buffer then holds as much as fits).
    int Describe(char* buffer, size_t size) const;

    // Connects client the chosen way (limit as ZRK_VandraClient::Connect).
    // 1 when connected; 0 with err.
    int Connect(ZRK_VandraInterface* client, uint32_t limit, uint32_t* err) const;
    // Logs client in the chosen way (password unused over the local socket);
    // results as ZRK_VandraInterface::Login.
    int Login(ZRK_VandraInterface* client, const char* password, uint32_t* loginStatus, uint32_t* clientUserId,
              uint32_t* permissions) const;

    // A local socket looked at in vain while choosing: its path and why
    // (the system's error code, or ZRK_ERR_NOT_REGULAR for a file that is no
    // socket).
    struct TriedSocket {
        std::string path;
        uint32_t err;
    };
    const std::vector<TriedSocket>& GetTriedSockets() const { return m_tried; }

    // 1 for the names of this machine's loopback interface (and for none).
    static int IsLocalHost(const char* host);
    // The password of kPasswordVariable into buffer: 1 when it is set and
    // fits, 0 otherwise (*tooLong, may be null, tells which).
    static int GetEnvironmentPassword(char* buffer, size_t size, int* tooLong);

  private:
    int FindLocalSocket();
    // 1 when path is a socket; else notes why in m_tried.
    int IsSocket(const char* path);

    int m_local = 0;
    char m_host[260] = "";
    uint16_t m_port = 0;
    char m_socket[4096] = "";
    char m_user[260] = "";
    std::vector<TriedSocket> m_tried;
};
