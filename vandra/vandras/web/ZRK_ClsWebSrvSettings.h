#pragma once
// The page group of the settings pages ("settings", "server_options",
// "setup_ports", "setup_login", "setup_smtp", "test_smtp", "setup_odbc",
// "test_odbc", "restart_server").
#include "agents/WPQ_SmtpSettings.h"
#include "web/ZRK_ClsWebSrvPages.h"

#include <cstdint>
#include <string>

struct tagZRK_HTTP_WEB_DATA;

class ZRK_ClsWebSrvSettings : protected ZRK_ClsWebSrvPages
{
  public:
    using ZRK_ClsWebSrvPages::ZRK_ClsWebSrvPages;

    int ShowSettings(tagZRK_HTTP_WEB_DATA* context);
    int ServerOptions(tagZRK_HTTP_WEB_DATA* context);
    int SetupPorts(tagZRK_HTTP_WEB_DATA* context);
    int SetupLogin(tagZRK_HTTP_WEB_DATA* context);
    int SetupSmtp(tagZRK_HTTP_WEB_DATA* context);
    int TestSmtp(tagZRK_HTTP_WEB_DATA* context);
    int SetupOdbc(tagZRK_HTTP_WEB_DATA* context);
    int TestOdbc(tagZRK_HTTP_WEB_DATA* context);
    int RestartServer(tagZRK_HTTP_WEB_DATA* context);

  private:
    // The stored SMTP and ODBC settings, copied under the configuration lock
    // for a form (which shows only whether a password is stored) or for a
    // test (which needs the password itself: the caller wipes it).
    struct OdbcSettings {
        int enabled = 0, stored = 0;
        std::string source, user, password;
    };
    void ReadSmtpSettings(WPQ_SmtpSettings* smtp, int withPassword);
    OdbcSettings ReadOdbcSettings(int withPassword);
    // A settings form opens with the title and posts to action; it closes
    // with Save and Cancel.
    int OpenSettingsForm(tagZRK_HTTP_WEB_DATA* context, const char* title, const char* action);
    int CloseSettingsForm(tagZRK_HTTP_WEB_DATA* context);
    // After a change of the administrative login: every session of the old
    // login ends; this browser, when it was one of them, gets a new session.
    void KeepOnlyThisSession(tagZRK_HTTP_WEB_DATA* context, const char* oldUser, const char* newUser);
    // The page that offers the test of a saved connection (Yes posts to action).
    int OfferTest(tagZRK_HTTP_WEB_DATA* context, const char* title, const char* action, const char* line1,
                  const char* line2);
    // The answer of a connection test: text (HTML) and the reason of a
    // failure (plain text, without secrets).
    int AnswerTest(tagZRK_HTTP_WEB_DATA* context, int success, const char* text, const std::string& reason);
};
