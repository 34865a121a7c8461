#pragma once
// The settings of one transfer from an update server: mode, server, account,
// remote path, the two time-outs and the expected size. The update check
// takes its time-outs from here (connect 10 s and reply 30 s unless set).
// Text setters copy the whole text or refuse it (0, field empty). Copies are
// whole, the password included; nothing logs or shows it.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_FtpClient : public ZRK_Object
{
  public:
    ZRK_FtpClient() = default;
    ZRK_FtpClient(const ZRK_FtpClient&) = default;
    ZRK_FtpClient& operator=(const ZRK_FtpClient&) = default;

    uint32_t GetConnectTimeout() const { return m_connectTimeout; }
    void SetConnectTimeout(uint32_t ms) { m_connectTimeout = ms; }
    uint32_t GetReplyTimeout() const { return m_replyTimeout; }
    void SetReplyTimeout(uint32_t ms) { m_replyTimeout = ms; }

    uint32_t GetMode() const { return m_mode; }
    void SetMode(uint32_t v) { m_mode = v; }
    const char* GetServer() const { return m_server; }
    int SetServer(const char* t) { return ZRK_SetPath(m_server, t); }
    const char* GetUser() const { return m_user; }
    int SetUser(const char* t) { return ZRK_SetPath(m_user, t); }
    const char* GetPassword() const { return m_password; }
    int SetPassword(const char* t) { return ZRK_SetPath(m_password, t); }
    const char* GetRemotePath() const { return m_remotePath; }
    int SetRemotePath(const char* t) { return ZRK_SetPath(m_remotePath, t); }
    uint64_t GetFileSize() const { return m_fileSize; }
    void SetFileSize(uint64_t v) { m_fileSize = v; }

  private:
    uint32_t m_mode = 0;
    char m_server[ZRK_NAME_SIZE] = "";
    char m_user[ZRK_NAME_SIZE] = "";
    char m_password[ZRK_NAME_SIZE] = "";
    char m_remotePath[ZRK_PATH_SIZE] = "";
    uint32_t m_connectTimeout = 10000;
    uint32_t m_replyTimeout = 30000;
    uint64_t m_fileSize = 0;
};
