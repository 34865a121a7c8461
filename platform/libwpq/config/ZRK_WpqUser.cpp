/*
 * Stores one account in fixed arrays and converts it to and from a configuration object. Both
 * writers share SerializeFields; Serialize then adds the password in an enciphered child, which
 * Deserialize deciphers under the same key. A load gathers the texts in local buffers and changes
 * the account only when they were all read. The setters measure a text first, so a refused one
 * leaves the old value in place.
 */
#include "config/ZRK_WpqUser.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Dck.h"
#include "ZRK_Report.h"
#include "base/WPQ_ConfigWalk.h"

#include <openssl/crypto.h>

#include <cstring>

namespace
{
// Entry i names the bit 1 << i, so the order is fixed by the permission values. Value 8 (entry 3)
// is no permission and holds null.
const char* const kPermissionNames[] = {
    "View Reports",         "Add Reports",          "Delete Reports",   nullptr,
    "Modify Configuration", "Manage Server",        "Manage Users",     "Add Commands",
    "Modify Commands",      "Delete Commands",      "Control Commands", "Add Periodic Jobs",
    "Modify Periodic Jobs", "Delete Periodic Jobs",
};

} // namespace

const char* WPQ_GetUserPermissionName(uint32_t bit)
{
    // Compares the whole value, so a combination matches nothing: 16 gives entry 4, "Modify
    // Configuration", but 17 gives null.
    for (uint32_t i = 0; i < sizeof kPermissionNames / sizeof kPermissionNames[0]; ++i)
        if (bit == (1u << i)) return kPermissionNames[i];
    return nullptr;
}

ZRK_WpqUser::ZRK_WpqUser(const char* name, const char* password, uint32_t permissions) : m_permissions(permissions)
{
    if (!SetUserName(name) || !SetPassword(password)) m_valid = 0;
}

ZRK_WpqUser::ZRK_WpqUser(const ZRK_WpqUser& other) : ZRK_Object(other)
{
    *this = other;
}

ZRK_WpqUser& ZRK_WpqUser::operator=(const ZRK_WpqUser& other)
{
    if (this == &other) return *this;
    ZRK_Object::operator=(other);
    m_userId = other.m_userId;
    memcpy(m_userName, other.m_userName, sizeof m_userName);
    memcpy(m_password, other.m_password, sizeof m_password);
    m_permissions = other.m_permissions;
    return *this;
}

ZRK_WpqUser::~ZRK_WpqUser()
{
    OPENSSL_cleanse(m_password, sizeof m_password);
}

int ZRK_WpqUser::SetUserName(const char* name)
{
    if (name && strlen(name) >= sizeof m_userName) return 0;
    return ZRK_SetText(m_userName, name);
}

int ZRK_WpqUser::SetPassword(const char* password)
{
    if (password && strlen(password) >= sizeof m_password) return 0;
    // Wipes the whole array, as a shorter new password would leave the tail of the old one behind.
    // The argument must therefore not point into m_password.
    OPENSSL_cleanse(m_password, sizeof m_password);
    return ZRK_SetText(m_password, password);
}

int ZRK_WpqUser::SerializeFields(ZRK_ConfigObj* object) const
{
    return object && object->AddField("UserId", m_userId, 0) && object->AddField("UserName", m_userName, 0) &&
           object->AddField("Permissions", m_permissions, 0) &&
           object->AddField("PasswordSet", static_cast<uint32_t>(IsPasswordSet()), 0);
}

int ZRK_WpqUser::SerializePublic(ZRK_ConfigObj* object) const
{
    return SerializeFields(object);
}

int ZRK_WpqUser::Serialize(ZRK_ConfigObj* object) const
{
    if (!SerializeFields(object)) return 0;
    // Without a password no "Secret" child is written, and loading such an object into an account
    // that has a password keeps that password.
    if (!IsPasswordSet()) return 1;
    ZRK_ConfigObj* secret = object->AddConfigObj("Secret");
    uint32_t err = 0;
    if (!secret || !secret->AddField("Password", m_password, 0) || !secret->Encrypt(ZRK_GetDck(), 0, &err)) {
        // Never leave the password behind in the clear.
        if (secret) secret->Clear();
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR, "ZRK_WpqUser::Serialize: cannot protect the password of %s", m_userName);
        return 0;
    }
    return 1;
}

int ZRK_WpqUser::Deserialize(ZRK_ConfigObj* object)
{
    if (!object) return 0;
    char name[sizeof m_userName];
    char password[sizeof m_password];
    memcpy(name, m_userName, sizeof name);
    memcpy(password, m_password, sizeof password);
    if (!WPQ_GetOptionalText(object, "UserName", name, sizeof name)) return 0;
    // The presence of this child decides whether a password is read; the field "PasswordSet" is
    // not looked at here.
    ZRK_ConfigObj* stored = object->GetConfigObj("Secret");
    int ok = 1;
    if (stored) {
        ZRK_ConfigObj secret(*stored);
        uint32_t err = 0;
        // A "Secret" without a "Password" field counts as a failure, not as an account without a
        // password.
        ok = secret.Decrypt(ZRK_GetDck(), 0, &err) && secret.IsFieldExists("Password") &&
             WPQ_GetOptionalText(&secret, "Password", password, sizeof password);
        if (!ok)
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                      "ZRK_WpqUser::Deserialize: cannot read the password of %s", name);
    }
    if (ok) {
        memcpy(m_userName, name, sizeof name);
        memcpy(m_password, password, sizeof password);
        object->GetField("UserId", &m_userId);
        object->GetField("Permissions", &m_permissions);
    }
    OPENSSL_cleanse(password, sizeof password);
    return ok;
}
