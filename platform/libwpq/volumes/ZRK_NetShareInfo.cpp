/*
 * Saves and loads one network share, with the password kept apart from the plain fields. Serialize
 * writes it either sealed under "Secrets" or as the mere flag "PasswordSet"; Deserialize looks for
 * "Secrets" first and falls back to the flag, which it remembers in m_passwordKept.
 */
#include "volumes/ZRK_NetShareInfo.h"

#include "ZRK_ConfigObj.h"
#include "base/WPQ_Secret.h"

#include <cstring>
#include <openssl/crypto.h>

ZRK_NetShareInfo::~ZRK_NetShareInfo()
{
    // A compiler may drop a plain memset on memory that is about to be released; OPENSSL_cleanse
    // is made not to be dropped.
    OPENSSL_cleanse(m_password, sizeof(m_password));
}

int ZRK_NetShareInfo::Serialize(ZRK_ConfigObj* obj, int withSecrets) const
{
    if (!obj) return 0;
    int ok = obj->AddField("ShareId", m_shareId, 0) && obj->AddField("Status", m_status, 0) &&
             obj->AddField("TotalDiskSpace", m_totalDiskSpace, 0) &&
             obj->AddField("FreeDiskSpace", m_freeDiskSpace, 0) && obj->AddField("AutoConnect", m_autoConnect, 0) &&
             obj->AddField("AssignDriveLetter", m_assignDriveLetter, 0) &&
             obj->AddField("DriveLetter", m_driveLetter, 0) && obj->AddField("ShareName", m_shareName, 0) &&
             obj->AddField("UseCustomLogin", m_useCustomLogin, 0) && obj->AddField("UserName", m_userName, 0);
    if (!ok) return 0;
    // A share that came without its password (a client's copy) says only that
    // one is set, so the holder of the password keeps it.
    if (!withSecrets || (!m_password[0] && m_passwordKept))
        return obj->AddField("PasswordSet", m_password[0] || m_passwordKept ? 1 : 0, 0);
    // An empty password that was not kept back is sealed as well, so "Secrets" alone does not mean
    // that one is set.
    const char* names[] = {"Password"};
    const char* values[] = {m_password};
    return WPQ_Secret::Seal(obj, "Secrets", names, values, 1);
}

int ZRK_NetShareInfo::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    char name[ZRK_PATH_SIZE] = "";
    // The name is read into a larger buffer and measured first, because SetShareName would leave a
    // name that does not fit empty.
    if (!obj->GetField("ShareName", name, sizeof(name)) || !name[0] || strlen(name) >= sizeof(m_shareName)) return 0;
    SetShareName(name);
    obj->GetField("ShareId", &m_shareId);
    obj->GetField("Status", &m_status);
    obj->GetField("TotalDiskSpace", &m_totalDiskSpace);
    obj->GetField("FreeDiskSpace", &m_freeDiskSpace);
    obj->GetField("AutoConnect", &m_autoConnect);
    obj->GetField("AssignDriveLetter", &m_assignDriveLetter);
    obj->GetField("DriveLetter", m_driveLetter, sizeof(m_driveLetter));
    obj->GetField("UseCustomLogin", &m_useCustomLogin);
    obj->GetField("UserName", m_userName, sizeof(m_userName));
    // Cleared first so that an object loaded a second time does not hold on to the password or
    // flag of the earlier share.
    m_password[0] = '\0';
    m_passwordKept = 0;
    if (obj->IsFieldExists("Secrets")) {
        const char* names[] = {"Password"};
        char* buffers[] = {m_password};
        size_t sizes[] = {sizeof(m_password)};
        uint32_t err = 0;
        return WPQ_Secret::Open(obj, "Secrets", names, buffers, sizes, 1, &err);
    }
    int set = 0;
    obj->GetField("PasswordSet", &set);
    m_passwordKept = set ? 1 : 0;
    return 1;
}
