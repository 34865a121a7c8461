#include "protocol/ZRK_VandraLoginCheck.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "ZRK_Logon.h"
#include "ZRK_NetTransport.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_Signature.h"
#include "config/ZRK_WpqUserList.h"
#include "protocol/ZRK_VandraLogin.h"

#include <openssl/crypto.h>

#include <cstring>
#include <new>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace
{

// A text field of the login data, read whole into a 260-byte buffer; a
// missing, empty or too long one gives 0.
int ReadText(ZRK_ConfigObj* data, const char* name, char* buffer)
{
    return data->GetTextField(name, buffer, ZRK_LOGIN_TEXT_SIZE) && buffer[0] != '\0';
}

// The login name of a local account, or an empty text.
void AccountName(uint32_t uid, char* name, size_t size)
{
    name[0] = '\0';
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> work(hint > 0 ? size_t(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid_t(uid), &entry, work.data(), work.size(), &found) == 0 && found)
        ZRK_StrCpyWhole(name, found->pw_name, size);
}

// The administrative account's name (the server's own account, whatever the
// login mode).
int IsServerAccount(const char* user, const char* serverUser)
{
    return user && serverUser && *serverUser && strcmp(user, serverUser) == 0;
}

// Equal texts, compared in a time that does not depend on where they differ.
int SamePassword(const char* typed, const char* kept)
{
    if (!typed || !kept || !*kept) return 0;
    size_t length = strlen(kept);
    return strlen(typed) == length && CRYPTO_memcmp(typed, kept, length) == 0;
}

} // namespace

ZRK_VandraLoginCheck::ZRK_VandraLoginCheck(ZRK_NetTransport* transport, uint32_t loginMode,
                                           const ZRK_WpqUserList* users, const char* serverUser,
                                           const char* serverPassword)
    : m_transport(transport), m_mode(loginMode), m_users(users), m_serverUser(serverUser),
      m_serverPassword(serverPassword)
{
}

int ZRK_VandraLoginCheck::Open(ZRK_ConfigObj* loginData, ZRK_ConfigObj** results)
{
    m_accepted = 0;
    m_userId = ZRK_LOGIN_NO_USER;
    m_permissions = 0;
    m_hostName[0] = m_userName[0] = m_failure[0] = '\0';
    if (!loginData || !results || !m_transport) return Refused("no login data");
    char key[ZRK_LOGIN_KEY_SIZE];
    int opened = ZRK_VandraLogin::MakeDataKey(m_transport, key, sizeof key) && loginData->Decrypt(key, 0, nullptr);
    OPENSSL_cleanse(key, sizeof key);
    if (!opened) {
        return Refused("the login data is invalid (incorrect format)");
    }
    if (!ReadText(loginData, "HostName", m_hostName)) {
        return Refused("the login data is invalid (no host name)");
    }
    if (!ReadText(loginData, "UserName", m_userName)) {
        return Refused("the login data is invalid (no user name)");
    }
    return 1;
}

int ZRK_VandraLoginCheck::Refused(const char* why)
{
    ZRK_StrnCpy(m_failure, why, sizeof m_failure);
    return 0;
}

int ZRK_VandraLoginCheck::Check(ZRK_ConfigObj* loginData, ZRK_ConfigObj** results,
                                const std::function<int(const char* user)>& mayTry)
{
    if (!Open(loginData, results)) return 0;
    if (mayTry && !mayTry(m_userName)) return Seal(results);
    int verdict = 0;
    if (!Verify(loginData, &verdict)) {
        m_userId = ZRK_LOGIN_NO_USER;
        m_permissions = 0;
        return 0;
    }
    if (!verdict) {
        // A refused login carries no account, so nothing can take it for one.
        m_userId = ZRK_LOGIN_NO_USER;
        m_permissions = 0;
    }
    m_accepted = verdict;
    return Seal(results);
}

int ZRK_VandraLoginCheck::Verify(ZRK_ConfigObj* loginData, int* verdict)
{
    // A process on this machine may log in as its own account over the local
    // socket whatever the configured mode: the kernel names it, which no
    // password can do better.
    uint32_t peerAccount = 0;
    if (loginData->GetField(ZRK_LOGIN_PEER_ACCOUNT_FIELD, &peerAccount) && peerAccount == 1) {
        *verdict = VerifyLocalPeer();
        return 1;
    }
    switch (m_mode) {
    case ZRK_LOGIN_MODE_OS_ACCOUNT: *verdict = VerifyLocalPeer(); return 1;
    case ZRK_LOGIN_MODE_OS_LOGON: {
        char password[ZRK_LOGIN_TEXT_SIZE];
        if (!ReadText(loginData, "Password", password)) {
            OPENSSL_cleanse(password, sizeof password);
            return Refused("the login data is invalid (no password)");
        }
        if (IsServerAccount(m_userName, m_serverUser)) {
            // The administrative account is the server's own, no account of
            // the system: its password is the one the server keeps.
            *verdict = SamePassword(password, m_serverPassword);
            OPENSSL_cleanse(password, sizeof password);
            if (*verdict) m_permissions = 0xFFFFFFFF;
            if (!*verdict) ZRK_StrnCpy(m_failure, "User authentication failed.", sizeof m_failure);
            return 1;
        }
        uint32_t err = 0;
        *verdict = ZRK_LogonUser(m_userName, password, 0, &err);
        OPENSSL_cleanse(password, sizeof password);
        if (!*verdict) {
            char text[260];
            ZRK_GetErrorDescr(err, text, sizeof text);
            ZRK_Format(m_failure, sizeof m_failure, "User authentication failed (%s)", text);
        }
        LookUpUser();
        return 1;
    }
    case ZRK_LOGIN_MODE_SIGNATURE: return VerifySignature(loginData, verdict);
    default:
        ZRK_Format(m_failure, sizeof m_failure, "invalid server login mode - %lu", (unsigned long)m_mode);
        return 0;
    }
}

int ZRK_VandraLoginCheck::VerifyLocalPeer()
{
    // The client checked the account's password; only the kernel's word on
    // who is at the other end of a local socket makes that worth anything.
    uint32_t uid = 0;
    if (!m_transport->IsLocal() || !m_transport->GetPeerUid(&uid)) {
        ZRK_StrnCpy(m_failure, "login mode 0 is accepted only over the local socket", sizeof m_failure);
        return 0;
    }
    char account[ZRK_LOGIN_TEXT_SIZE];
    AccountName(uid, account, sizeof account);
    if (strcmp(account, m_userName) != 0) {
        ZRK_Format(m_failure, sizeof m_failure, "the local peer's account (%s) is not the login user",
                   account[0] ? account : "unknown");
        return 0;
    }
    LookUpUser();
    // The account the server runs as, and root, can read and change its
    // configuration anyway: they administer it with every permission.
    if (uid == uint32_t(geteuid()) || uid == 0) {
        m_userId = ZRK_LOGIN_NO_USER;
        m_permissions = 0xFFFFFFFF;
    }
    return 1;
}

int ZRK_VandraLoginCheck::VerifySignature(ZRK_ConfigObj* loginData, int* verdict)
{
    const char* name = m_serverUser;
    const char* password = m_serverPassword;
    ZRK_WpqUser* user = nullptr;
    if (m_users && m_users->GetUser(m_userName, &user) && user) {
        name = user->GetUserName();
        password = user->GetPassword();
        m_userId = user->GetUserId();
        m_permissions = user->GetPermissions();
    } else if (IsServerAccount(m_userName, m_serverUser)) {
        m_permissions = 0xFFFFFFFF; // the server's own account
    } else {
        // The server's password opens the server's name only: a signature
        // over it under any other name would log that name in with every
        // permission.
        password = nullptr;
    }
    char signature[ZRK_LOGIN_TEXT_SIZE];
    if (!ReadText(loginData, "AuthSig", signature)) return Refused("the login data is invalid (no signature)");
    // An account without a password would let anyone in who knows its name:
    // the signature over an empty password proves nothing.
    int usable = name && *name && password && *password;
    char expected[ZRK_LOGIN_TEXT_SIZE];
    usable = usable && ZRK_VandraLogin::MakeSignature(m_transport, name, password, expected, sizeof expected);
    *verdict =
        usable && strlen(signature) == strlen(expected) && CRYPTO_memcmp(signature, expected, strlen(expected)) == 0;
    OPENSSL_cleanse(expected, sizeof expected);
    if (!*verdict) ZRK_StrnCpy(m_failure, "User authentication failed.", sizeof m_failure);
    return 1;
}

void ZRK_VandraLoginCheck::LookUpUser()
{
    ZRK_WpqUser* user = nullptr;
    if (!m_users || !m_users->GetUser(m_userName, &user) || !user) return;
    m_userId = user->GetUserId();
    m_permissions = user->GetPermissions();
}

int ZRK_VandraLoginCheck::Seal(ZRK_ConfigObj** results)
{
    auto* object = new (std::nothrow) ZRK_ConfigObj("LoginResults");
    if (!object || !object->IsValidObject() || !object->AddField("LoginStatus", uint32_t(m_accepted), 0) ||
        !object->AddField("ClientUserId", m_userId, 0) || !object->AddField("Permissions", m_permissions, 0)) {
        delete object;
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_VandraAgent::LoginEx2: cannot create login results object");
        return 0;
    }
    char key[ZRK_LOGIN_KEY_SIZE];
    int sealed = ZRK_VandraLogin::MakeResultsKey(m_transport, key, sizeof key) && object->Encrypt(key, 0, nullptr);
    OPENSSL_cleanse(key, sizeof key);
    if (!sealed) {
        delete object;
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_VandraAgent::LoginEx2: cannot format login results");
        return 0;
    }
    *results = object;
    return 1;
}

int ZRK_VandraLoginCheck::CheckPassword(const char* user, const char* password, uint32_t loginMode,
                                        const ZRK_WpqUserList* users, const char* serverUser,
                                        const char* serverPassword, uint32_t* userId, uint32_t* permissions)
{
    uint32_t id = ZRK_LOGIN_NO_USER, granted = 0;
    if (userId) *userId = id;
    if (permissions) *permissions = granted;
    if (!user || !*user || !password || !*password) return 0;
    ZRK_WpqUser* listed = nullptr;
    if (users && !users->GetUser(user, &listed)) listed = nullptr;
    const bool serverAccount = IsServerAccount(user, serverUser);
    int accepted = 0;
    if (loginMode == ZRK_LOGIN_MODE_SIGNATURE) {
        accepted = listed ? SamePassword(password, listed->GetPassword())
                          : serverAccount && SamePassword(password, serverPassword);
    } else if (serverAccount) {
        // As over the control protocol: the administrative account is no
        // account of the system, whatever the mode.
        listed = nullptr;
        accepted = SamePassword(password, serverPassword);
    } else {
        uint32_t err = 0;
        accepted = ZRK_LogonUser(user, password, 0, &err);
    }
    if (!accepted) return 0;
    if (listed) {
        id = listed->GetUserId();
        granted = listed->GetPermissions();
    } else if (serverAccount) {
        granted = 0xFFFFFFFF;
    }
    if (userId) *userId = id;
    if (permissions) *permissions = granted;
    return 1;
}
