#pragma once
// The record of one available release, as the update check fills it: what it
// is (package type, product, platform, version and its comparable number,
// date), where to read about it (URL, release notes) and how it could be
// fetched (server, port, files, FTP account, digest and size).
//
// The check only informs: nothing reads the fetch fields to download or run
// anything, and the op code (an update command to carry out) stays 0.
// Text setters copy the whole text or refuse it (0, field empty): a cut
// address or path names something else. Copies are whole, the FTP password
// included; nothing logs or shows it. No lock: the check's thread writes the
// record before its status leaves 11 and readers wait for that.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class WPQ_Update : public ZRK_Object
{
  public:
    WPQ_Update() = default;
    WPQ_Update(const WPQ_Update&) = default;
    WPQ_Update& operator=(const WPQ_Update&) = default;

    // "Update" for package type 0, "Setup" for 1, "INV" for any other.
    const char* GetPackageTypeName() const;

    uint32_t GetPackageType() const { return m_packageType; }
    void SetPackageType(uint32_t v) { m_packageType = v; }
    const char* GetPlatformName() const { return m_platformName; }
    int SetPlatformName(const char* t) { return ZRK_SetPath(m_platformName, t); }
    const char* GetProductName() const { return m_productName; }
    int SetProductName(const char* t) { return ZRK_SetPath(m_productName, t); }
    uint32_t GetProductType() const { return m_productType; }
    void SetProductType(uint32_t v) { m_productType = v; }
    const char* GetVersion() const { return m_version; }
    int SetVersion(const char* t) { return ZRK_SetPath(m_version, t); }
    // The version as ZRK_GetAbsVersion counts it.
    uint32_t GetAbsVersion() const { return m_absVersion; }
    void SetAbsVersion(uint32_t v) { m_absVersion = v; }
    const char* GetDate() const { return m_date; }
    int SetDate(const char* t) { return ZRK_SetPath(m_date, t); }
    const char* GetServerName() const { return m_serverName; }
    int SetServerName(const char* t) { return ZRK_SetPath(m_serverName, t); }
    uint16_t GetPortNumber() const { return m_portNumber; }
    void SetPortNumber(uint16_t v) { m_portNumber = v; }
    const char* GetUrl() const { return m_url; }
    int SetUrl(const char* t) { return ZRK_SetPath(m_url, t); }
    const char* GetReleaseNotesUrl() const { return m_releaseNotesUrl; }
    int SetReleaseNotesUrl(const char* t) { return ZRK_SetPath(m_releaseNotesUrl, t); }
    const char* GetSHA256() const { return m_sha256; }
    int SetSHA256(const char* t) { return ZRK_SetPath(m_sha256, t); }
    uint64_t GetFileSize() const { return m_fileSize; }
    void SetFileSize(uint64_t v) { m_fileSize = v; }
    const char* GetLocalFileName() const { return m_localFileName; }
    int SetLocalFileName(const char* t) { return ZRK_SetPath(m_localFileName, t); }
    const char* GetRemoteFileName() const { return m_remoteFileName; }
    int SetRemoteFileName(const char* t) { return ZRK_SetPath(m_remoteFileName, t); }
    const char* GetRemoteDir() const { return m_remoteDir; }
    int SetRemoteDir(const char* t) { return ZRK_SetPath(m_remoteDir, t); }
    const char* GetFtpServer() const { return m_ftpServer; }
    int SetFtpServer(const char* t) { return ZRK_SetPath(m_ftpServer, t); }
    const char* GetFtpUser() const { return m_ftpUser; }
    int SetFtpUser(const char* t) { return ZRK_SetPath(m_ftpUser, t); }
    const char* GetFtpPassword() const { return m_ftpPassword; }
    int SetFtpPassword(const char* t) { return ZRK_SetPath(m_ftpPassword, t); }
    uint32_t GetOpCode() const { return m_opCode; }
    void SetOpCode(uint32_t v) { m_opCode = v; }
    uint32_t GetRefId() const { return m_refId; }
    void SetRefId(uint32_t v) { m_refId = v; }

  private:
    uint32_t m_packageType = 0;
    char m_platformName[ZRK_NAME_SIZE] = "";
    char m_productName[ZRK_NAME_SIZE] = "";
    uint32_t m_productType = 0;
    char m_version[ZRK_NAME_SIZE] = "";
    uint32_t m_absVersion = 0;
    char m_date[ZRK_NAME_SIZE] = "";
    char m_serverName[ZRK_NAME_SIZE] = "";
    uint16_t m_portNumber = 0;
    char m_url[ZRK_NAME_SIZE] = "";
    char m_releaseNotesUrl[ZRK_NAME_SIZE] = "";
    char m_sha256[ZRK_NAME_SIZE] = "";
    uint64_t m_fileSize = 0;
    char m_localFileName[ZRK_PATH_SIZE] = "";
    char m_remoteFileName[ZRK_PATH_SIZE] = "";
    char m_remoteDir[ZRK_PATH_SIZE] = "";
    char m_ftpServer[ZRK_NAME_SIZE] = "";
    char m_ftpUser[ZRK_NAME_SIZE] = "";
    char m_ftpPassword[ZRK_NAME_SIZE] = "";
    uint32_t m_opCode = 0;
    uint32_t m_refId = 0;
};
