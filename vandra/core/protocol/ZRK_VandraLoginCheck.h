#pragma once
// The server's half of a login (the request LoginEx2): opens the sealed login
// data, checks the login in the server's login mode, and seals the results.
// The server's session object makes one check per LoginEx2 and keeps what it
// learns (accepted, user id, permissions, host and user name) as its login.
//
// Modes:
//   0: accepted only over the server's local socket, and only when the
//      kernel's account of the peer process (SO_PEERCRED) bears the login's
//      user name; the client has checked that account's password itself.
//      Login data that carries ZRK_LOGIN_PEER_ACCOUNT_FIELD = 1 is checked
//      this way whatever the configured mode: a local process logging in as
//      its own account, with no password.
//   1: the password travels sealed inside the TLS connection and is checked
//      with an operating-system logon (ZRK_LogonUser, PAM); the server's own
//      administrative account (serverUser), which is no account of the
//      system, is checked against its password instead (every permission).
//   2: the signature over the password that the server keeps for the user
//      (ZRK_VandraLogin::MakeSignature) must match. The server's own account
//      (its name only, when it is no server user) gets every permission; any
//      other name that is no server user is refused. An account without a
//      password (a server user's or the server's own) lets nobody in.
// A user name that is no server user gets user id 0xFFFFFFFF and permissions
// 0; in the local peer's check the account the server runs as and root get
// every permission (id 0xFFFFFFFF). A check reports nothing itself: why a
// login was refused is GetFailure's, for the caller to report (a flood of
// refusals is the caller's to thin out). Passwords are never reported.
//
// Threads: one check per connection thread; the user list is only read and
// must not change during the check (the session guards it).
#include <cstdint>
#include <functional>

class ZRK_ConfigObj;
class ZRK_NetTransport;
class ZRK_WpqUserList;

constexpr uint32_t ZRK_LOGIN_NO_USER = 0xFFFFFFFF;

class ZRK_VandraLoginCheck
{
  public:
    // transport: the server end of the connection; users: the server's users
    // (may be null: no listed users); serverUser/serverPassword: the server's
    // own account of mode 2 (may be null or empty: none).
    ZRK_VandraLoginCheck(ZRK_NetTransport* transport, uint32_t loginMode, const ZRK_WpqUserList* users,
                         const char* serverUser, const char* serverPassword);
    ZRK_VandraLoginCheck(const ZRK_VandraLoginCheck&) = delete;
    ZRK_VandraLoginCheck& operator=(const ZRK_VandraLoginCheck&) = delete;

    // Deciphers loginData in place (it stays the caller's), checks the login
    // and hands out the sealed "LoginResults" object (the caller's to free).
    // 1 when results were made, whether or not the login was accepted; 0
    // (nothing handed out) for login data that cannot be opened or lacks the
    // host or user name, a missing password or signature, an unknown login
    // mode, or results that cannot be sealed.
    // mayTry, when given, is asked with the login's user name once the data
    // is open: 0 refuses the login without checking it (a name that must
    // wait after failed logins), as Refuse does.
    int Check(ZRK_ConfigObj* loginData, ZRK_ConfigObj** results,
              const std::function<int(const char* user)>& mayTry = {});

    // The same account check without a connection, for the web login: a user
    // name and a password as typed. loginMode 2 checks the password kept for
    // the server user of that name, or the server's own account; 0 and 1
    // check the account with PAM (ZRK_LogonUser): a browser has no local
    // account that the kernel could name, so mode 0 asks for the password
    // too; in every mode the server's own account is checked against its
    // password. An empty password lets nobody in. 1 when accepted, with the
    // user's id and permissions: a listed server user's own, every
    // permission (0xFFFFFFFF) for the server's own account, none for any
    // other account; 0 (id ZRK_LOGIN_NO_USER, permissions 0) otherwise.
    // Nothing is reported: the caller says who failed and from where.
    static int CheckPassword(const char* user, const char* password, uint32_t loginMode, const ZRK_WpqUserList* users,
                             const char* serverUser, const char* serverPassword, uint32_t* userId,
                             uint32_t* permissions);

    // What the last Check found (all reset at its start).
    int IsAccepted() const { return m_accepted; }
    uint32_t GetClientUserId() const { return m_userId; }
    uint32_t GetPermissions() const { return m_permissions; }
    const char* GetHostName() const { return m_hostName; }
    const char* GetUserName() const { return m_userName; }
    // Why the last Check refused the login or made no results
    // (never a password); empty when it was accepted.
    const char* GetFailure() const { return m_failure; }

  private:
    // Keeps why as the failure; 0.
    int Refused(const char* why);
    // Deciphers loginData and reads the host and user name. 1 on success.
    int Open(ZRK_ConfigObj* loginData, ZRK_ConfigObj** results);
    int Verify(ZRK_ConfigObj* loginData, int* verdict);
    int VerifyLocalPeer();
    int VerifySignature(ZRK_ConfigObj* loginData, int* verdict);
    void LookUpUser();
    int Seal(ZRK_ConfigObj** results);

    ZRK_NetTransport* m_transport;
    uint32_t m_mode;
    const ZRK_WpqUserList* m_users;
    const char* m_serverUser;
    const char* m_serverPassword;

    int m_accepted = 0;
    uint32_t m_userId = ZRK_LOGIN_NO_USER;
    uint32_t m_permissions = 0;
    char m_hostName[260] = "";
    char m_userName[260] = "";
    char m_failure[260] = "";
};
