/*
 * Picks between a login without a password over a local socket and a password login over TCP, then
 * carries out the pick. Choose has to run first: it stores the host, port, user, socket path and
 * local flag that Describe, Connect and Login only read. A socket search that finds nothing is no
 * error: the route stays TCP, and the paths looked at in vain are kept for messages.
 */
#include "protocol/ZRK_VandraLoginRoute.h"

#include "ZRK_Error.h"
#include "ZRK_Home.h"
#include "ZRK_String.h"
#include "protocol/ZRK_VandraInterface.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

int ZRK_VandraLoginRoute::IsLocalHost(const char* host)
{
    if (!host || !*host) return 1;
    return strcasecmp(host, "localhost") == 0 || strcmp(host, "127.0.0.1") == 0 || strcmp(host, "::1") == 0 ? 1 : 0;
}

int ZRK_VandraLoginRoute::Choose(const char* host, uint16_t port, const char* user, int passwordGiven)
{
    m_local = 0;
    m_socket[0] = 0;
    m_tried.clear();
    int userGiven = user && *user;
    if (!ZRK_SetText(m_host, host && *host ? host : "localhost") ||
        !ZRK_SetText(m_user, userGiven ? user : kDefaultUser))
        return 0;
    m_port = port;
    const char* variable = getenv(kPasswordVariable);
    if (passwordGiven || (variable && *variable) || !IsLocalHost(host)) return 1;
    // The calling account needs no password on this machine's socket.
    char account[260];
    // The tests run from left to right, so the file system is looked at only when the user name
    // already fits: with user "operator" under the account "backup" no socket is tried and m_tried
    // stays empty.
    if (ZRK_VandraInterface::GetProcessAccountName(account, sizeof account) &&
        (!userGiven || strcmp(user, account) == 0) && FindLocalSocket()) {
        ZRK_SetText(m_user, account);
        m_local = 1;
    }
    return 1;
}

int ZRK_VandraLoginRoute::IsSocket(const char* path)
{
    struct stat st;
    if (!path || !*path) return 0;
    // stat follows symbolic links, so a link that leads to a socket counts as one.
    if (stat(path, &st) != 0) {
        m_tried.push_back({path, ZRK_ErrorFromErrno()});
        return 0;
    }
    if (S_ISSOCK(st.st_mode)) return 1;
    m_tried.push_back({path, ZRK_ERR_NOT_REGULAR});
    return 0;
}

int ZRK_VandraLoginRoute::FindLocalSocket()
{
    uint32_t err = 0;
    // VANDRA_SOCKET, else the configuration folder's socket, else the
    // system service's.
    if (ZRK_GetLocalSocketFile(m_socket, sizeof m_socket, &err) && IsSocket(m_socket)) return 1;
    const char* chosen = getenv("VANDRA_SOCKET");
    // Tried only while VANDRA_SOCKET is unset or empty: a path set there that leads to no socket
    // makes the route fall back to TCP, not to the service's socket.
    if ((!chosen || !*chosen) && IsSocket(kServiceSocket))
        return ZRK_StrCpyWhole(m_socket, kServiceSocket, sizeof m_socket);
    m_socket[0] = 0;
    return 0;
}

int ZRK_VandraLoginRoute::Describe(char* buffer, size_t size) const
{
    if (m_local) return ZRK_Format(buffer, size, "local:%s", m_socket);
    // A colon marks an IPv6 address, whose own colons would run into the port's: "::1" with port
    // 5000 gives "[::1]:5000".
    return ZRK_Format(buffer, size, strchr(m_host, ':') ? "[%s]:%u" : "%s:%u", m_host, unsigned(m_port));
}

int ZRK_VandraLoginRoute::Connect(ZRK_VandraInterface* client, uint32_t limit, uint32_t* err) const
{
    return m_local ? client->ConnectLocal(m_socket, limit, err) : client->Connect(m_host, m_port, limit, err);
}

int ZRK_VandraLoginRoute::Login(ZRK_VandraInterface* client, const char* password, uint32_t* loginStatus,
                                uint32_t* clientUserId, uint32_t* permissions) const
{
    if (m_local) return client->LoginAsProcessAccount(loginStatus, clientUserId, permissions);
    return client->Login(m_user, password ? password : "", loginStatus, clientUserId, permissions);
}

int ZRK_VandraLoginRoute::GetEnvironmentPassword(char* buffer, size_t size, int* tooLong)
{
    if (tooLong) *tooLong = 0;
    const char* variable = getenv(kPasswordVariable);
    if (!variable || !*variable) return 0;
    if (ZRK_StrCpyWhole(buffer, variable, size)) return 1;
    if (tooLong) *tooLong = 1;
    return 0;
}
