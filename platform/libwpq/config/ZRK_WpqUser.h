#pragma once
// A user account of the server: a name, a password and a set of permission
// bits that the server tests request by request.
//
// The password is a secret. It is kept in memory because login mode 2 checks
// a signature computed over it, but it is never logged, never part of a
// description, and is serialised only enciphered (AES-256-GCM under the
// system's file key, ZRK_GetDck) in a child object "Secret"; the field
// "PasswordSet" tells a reader whether one is set. SerializePublic leaves the
// secret out altogether (for anything sent to a client or a browser), and
// Deserialize of an object without a secret keeps the current password.
// The memory of a password is wiped when it is replaced or the account dies.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_ConfigObj;

enum ZRK_UserPermission : uint32_t {
    ZRK_PERMISSION_VIEW_REPORTS = 1,
    ZRK_PERMISSION_ADD_REPORTS = 2,
    ZRK_PERMISSION_DELETE_REPORTS = 4,
    ZRK_PERMISSION_MODIFY_CONFIG = 16,
    ZRK_PERMISSION_MANAGE_SERVER = 32,
    ZRK_PERMISSION_MANAGE_USERS = 64,
    ZRK_PERMISSION_ADD_COMMANDS = 128,
    ZRK_PERMISSION_MODIFY_COMMANDS = 256,
    ZRK_PERMISSION_DELETE_COMMANDS = 512,
    ZRK_PERMISSION_CONTROL_COMMANDS = 1024,
    ZRK_PERMISSION_ADD_PERIODIC_JOBS = 2048,
    ZRK_PERMISSION_MODIFY_PERIODIC_JOBS = 4096,
    ZRK_PERMISSION_DELETE_PERIODIC_JOBS = 8192,
    ZRK_PERMISSION_ALL = 16375,
};

// Display name of one permission bit, or null for any other value.
const char* WPQ_GetUserPermissionName(uint32_t bit);

class ZRK_WpqUser : public ZRK_Object
{
  public:
    ZRK_WpqUser(const char* name = nullptr, const char* password = nullptr, uint32_t permissions = 0);
    ZRK_WpqUser(const ZRK_WpqUser& other);
    ZRK_WpqUser& operator=(const ZRK_WpqUser& other);
    ~ZRK_WpqUser() override;

    uint32_t GetUserId() const { return m_userId; }
    void SetUserId(uint32_t id) { m_userId = id; }
    const char* GetUserName() const { return m_userName; }
    // 0 (the name unchanged) when the name does not fit 259 bytes.
    int SetUserName(const char* name);
    // The password for the login check only; never print it.
    const char* GetPassword() const { return m_password; }
    int SetPassword(const char* password);
    int IsPasswordSet() const { return m_password[0] != '\0'; }
    uint32_t GetPermissions() const { return m_permissions; }
    void SetPermissions(uint32_t permissions) { m_permissions = permissions; }
    // The bit itself when granted, else 0.
    uint32_t HasPermission(uint32_t bit) const { return m_permissions & bit; }

    int Serialize(ZRK_ConfigObj* object) const;
    int SerializePublic(ZRK_ConfigObj* object) const;
    // 0 (the account unchanged) on a text that does not fit or a secret that
    // cannot be deciphered.
    int Deserialize(ZRK_ConfigObj* object);

  private:
    int SerializeFields(ZRK_ConfigObj* object) const;

    uint32_t m_userId = 0;
    char m_userName[ZRK_NAME_SIZE] = {};
    char m_password[ZRK_NAME_SIZE] = {};
    uint32_t m_permissions = 0;
};
