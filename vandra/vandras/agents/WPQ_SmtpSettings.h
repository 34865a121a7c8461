#pragma once
// The server's SMTP account, copied out of its user configuration so that a
// mail, a test of the account or a settings page works without holding the
// configuration lock. The password is wiped when the copy goes.
#include <cstdint>
#include <string>

class WPQ_ConfigUser;

struct WPQ_SmtpSettings {
    int enabled = 0;
    int login = 0;  // whether the server wants the account's login
    int secure = 0; // whether the connection is secured (how: mode)
    uint32_t mode = 0;
    uint16_t port = 0;
    std::string server, account, sender;
    int stored = 0;       // whether a password is stored
    std::string password; // only when asked for

    WPQ_SmtpSettings() = default;
    WPQ_SmtpSettings(const WPQ_SmtpSettings&) = delete;
    WPQ_SmtpSettings& operator=(const WPQ_SmtpSettings&) = delete;
    ~WPQ_SmtpSettings();

    // Copies the account of user (the password only with withPassword: a
    // page shows only whether one is stored). The caller holds the
    // configuration lock.
    void Read(const WPQ_ConfigUser* user, int withPassword);
};
