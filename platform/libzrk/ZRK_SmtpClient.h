#pragma once
// A mail client on libcurl's SMTP: tests a mail server with the settings of
// a configuration, and sends one message (a text and files attached) to one
// or more addresses.
//
// Settings (Connect stores them, SendMail uses the stored ones):
//   secureConnect 0  no TLS at all;
//   otherwise connectMode 0  STARTTLS when the server offers it,
//                         1  STARTTLS required,
//                         2  TLS from the first byte (SMTPS).
//   doLogin 1  logs in with user and password (over TLS when the settings
//              ask for it; the server decides the mechanism).
// A server's certificate is checked against the system's trust store, or
// against the PEM file that the environment variable VANDRA_SMTP_CA_FILE
// names (a private mail server's own authority).
//
// Safety: the password is kept only in memory and never reported; texts that
// reach message headers (addresses, subject) cannot add header lines: an
// address with a line break or other control byte is refused, and a subject
// that is not plain printable ASCII is sent in its encoded-word form.
//
// libcurl is loaded by the first Connect or SendMail (ZRK_CurlLibrary); when
// it cannot be, they fail with ZRK_ERR_NOT_SUPPORTED.
//
// Failures: 0 with err (a system error code: ZRK_ERR_TIMEOUT, ZRK_ERR_TLS,
// ZRK_ERR_LOGON_FAILED, ZRK_ERR_MAIL_FAILED, ECONNREFUSED, ...) and the
// reason as GetErrorText gives it. Nothing is reported: callers decide how a
// failure is shown.
//
// Threads: one object serves one thread at a time; separate objects may
// work at once. Blocking: Connect and SendMail wait for the server, at most
// the time-out (60 s by default).
#include "ZRK_Object.h"

#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t {
    ZRK_SMTP_TLS_IF_AVAILABLE = 0,
    ZRK_SMTP_TLS = 1,
    ZRK_SMTP_SSL = 2,
};

// One file attached to a message.
struct ZRK_SmtpAttachment {
    std::string path;        // the file to send
    std::string name;        // the name the receiver sees
    std::string contentType; // e.g. "text/html"; empty: application/octet-stream
};

class ZRK_SmtpClient : public ZRK_Object
{
  public:
    ZRK_SmtpClient();
    ~ZRK_SmtpClient() override;
    ZRK_SmtpClient(const ZRK_SmtpClient&) = delete;
    ZRK_SmtpClient& operator=(const ZRK_SmtpClient&) = delete;

    // Stores the settings and tests them: connects, greets, secures and logs
    // in as they ask, then ends the session without sending anything.
    // 1 when the server accepted all of it.
    int Connect(const char* server, uint16_t port, const char* user, const char* password, int doLogin,
                int secureConnect, uint32_t connectMode, uint32_t* err = nullptr);
    // Stores the settings without contacting the server.
    int SetServer(const char* server, uint16_t port, const char* user, const char* password, int doLogin,
                  int secureConnect, uint32_t connectMode, uint32_t* err = nullptr);

    // Sends one message from the sender to the recipients (addresses
    // separated by ',' or ';'), with the body as UTF-8 text and the files
    // attached in order. 1 when the server took the message.
    int SendMail(const char* from, const char* to, const char* subject, const char* body,
                 const std::vector<ZRK_SmtpAttachment>& attachments, uint32_t* err = nullptr);

    // Why the last Connect or SendMail failed; empty after a success.
    const char* GetErrorText() const { return m_errorText.c_str(); }
    // Longest wait for the server, in milliseconds (connection and whole exchange).
    void SetTimeout(uint32_t ms) { m_timeoutMs = ms ? ms : 1; }

    // 1 when text is one or more addresses, each "local@domain" of printable
    // ASCII without blanks, separated by ',' or ';' (blanks around them
    // allowed); the addresses go to out (may be null).
    static int ParseAddresses(const char* text, std::vector<std::string>* out);
    // The subject as a header value: plain printable ASCII as it is, else
    // RFC 2047 encoded words of UTF-8 in base64.
    static std::string EncodeSubject(const char* subject);

  private:
    int Fail(uint32_t code, const std::string& text, uint32_t* err);
    int Exchange(void* curl, uint32_t* err);
    void* NewHandle(uint32_t* err);
    std::string BuildUrl() const;

    std::string m_server;
    uint16_t m_port = 25;
    std::string m_user;
    std::string m_password; // wiped when the object goes
    int m_doLogin = 0;
    int m_secure = 0;
    uint32_t m_connectMode = ZRK_SMTP_TLS_IF_AVAILABLE;
    uint32_t m_timeoutMs = 60000;
    std::string m_errorText;
};
