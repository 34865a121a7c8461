#pragma once
// One network share the server connects: its name ("//host/share"), the
// mount point or drive name it gets, the connection flags and its own login.
//
// The password is held in memory as text; serialised forms carry it only
// enciphered, or not at all (ZRK_NetShareList::Serialize). Text setters cut
// at the field; the share name is refused (left empty) when it does not fit.
// Copies are whole. No lock.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_ConfigObj;

class ZRK_NetShareInfo : public ZRK_Object
{
  public:
    ZRK_NetShareInfo() = default;
    ~ZRK_NetShareInfo() override;
    ZRK_NetShareInfo(const ZRK_NetShareInfo&) = default;
    ZRK_NetShareInfo& operator=(const ZRK_NetShareInfo&) = default;

    // withSecrets: 1 writes the password enciphered under the file key,
    // 0 writes only whether one is set ("PasswordSet"); a share whose
    // password was kept back (IsPasswordKept) is written as with 0.
    int Serialize(ZRK_ConfigObj* obj, int withSecrets) const;
    // A form without the password leaves the password empty and
    // IsPasswordKept() 1 when the sender said one was set.
    int Deserialize(ZRK_ConfigObj* obj);
    int IsPasswordKept() const { return m_passwordKept; }
    void SetPasswordKept(int kept) { m_passwordKept = kept; }

    uint32_t GetShareId() const { return m_shareId; }
    void SetShareId(uint32_t v) { m_shareId = v; }
    uint32_t GetStatus() const { return m_status; }
    void SetStatus(uint32_t v) { m_status = v; }
    uint64_t GetTotalDiskSpace() const { return m_totalDiskSpace; }
    void SetTotalDiskSpace(uint64_t v) { m_totalDiskSpace = v; }
    uint64_t GetFreeDiskSpace() const { return m_freeDiskSpace; }
    void SetFreeDiskSpace(uint64_t v) { m_freeDiskSpace = v; }
    int GetAutoConnect() const { return m_autoConnect; }
    void SetAutoConnect(int v) { m_autoConnect = v; }
    int GetAssignDriveLetter() const { return m_assignDriveLetter; }
    void SetAssignDriveLetter(int v) { m_assignDriveLetter = v; }
    const char* GetDriveLetter() const { return m_driveLetter; }
    void SetDriveLetter(const char* t) { ZRK_SetText(m_driveLetter, t); }
    const char* GetShareName() const { return m_shareName; }
    void SetShareName(const char* t) { ZRK_SetPath(m_shareName, t); }
    int GetUseCustomLogin() const { return m_useCustomLogin; }
    void SetUseCustomLogin(int v) { m_useCustomLogin = v; }
    const char* GetUserName() const { return m_userName; }
    void SetUserName(const char* t) { ZRK_SetText(m_userName, t); }
    const char* GetPassword() const { return m_password; }
    // A password that does not fit is refused (left empty), never cut.
    void SetPassword(const char* t) { ZRK_SetPath(m_password, t); }

  private:
    uint32_t m_shareId = 0;
    uint32_t m_status = 0;
    uint64_t m_totalDiskSpace = 0;
    uint64_t m_freeDiskSpace = 0;
    int m_autoConnect = 0;
    int m_assignDriveLetter = 0;
    char m_driveLetter[ZRK_DATE_SIZE] = "";
    char m_shareName[ZRK_NAME_SIZE] = "";
    int m_useCustomLogin = 0;
    char m_userName[ZRK_NAME_SIZE] = "";
    char m_password[ZRK_NAME_SIZE] = "";
    int m_passwordKept = 0;
};
