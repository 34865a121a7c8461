/*
 * Copies the mail account's settings out of a user configuration and erases the copied password on
 * destruction.
 */
#include "agents/WPQ_SmtpSettings.h"

#include "config/WPQ_ConfigUser.h"

#include <openssl/crypto.h>

WPQ_SmtpSettings::~WPQ_SmtpSettings()
{
    // OPENSSL_cleanse, unlike a plain memset before release, is not optimized away.
    if (!password.empty()) OPENSSL_cleanse(password.data(), password.size());
}

void WPQ_SmtpSettings::Read(const WPQ_ConfigUser* user, int withPassword)
{
    enabled = user->GetEnableEmail();
    login = user->GetEmailLogin();
    secure = user->GetEmailSecureConnect();
    mode = user->GetEmailConnectMode();
    server = user->GetEmailServer();
    port = user->GetEmailServerPort();
    account = user->GetEmailAccount();
    sender = user->GetEmailAddress();
    // Set even without withPassword, so callers can tell.
    stored = user->GetEmailPassword()[0] != '\0';
    if (withPassword) password = user->GetEmailPassword();
}
