#pragma once
// The page group of the login ("login"), the logout and the session cookie,
// with the throttle of failed logins.
#include "http/WPQ_LoginThrottle.h"
#include "web/ZRK_ClsWebSrvPages.h"

#include <string>

struct tagZRK_HTTP_WEB_DATA;

class ZRK_ClsWebSrvLogin : protected ZRK_ClsWebSrvPages
{
  public:
    using ZRK_ClsWebSrvPages::ZRK_ClsWebSrvPages;

    int Login(tagZRK_HTTP_WEB_DATA* context);
    // "logout": a POST with the token ends the session and leads to "login".
    int Logout(tagZRK_HTTP_WEB_DATA* context);
    // The Set-Cookie value of the session id; a null id forgets the cookie.
    std::string SessionCookie(const tagZRK_HTTP_WEB_DATA* context, const char* id) const;

  private:
    int ShowLoginForm(tagZRK_HTTP_WEB_DATA* context, const char* notice, int error, const char* user);
    int CheckLogin(tagZRK_HTTP_WEB_DATA* context);

    WPQ_LoginThrottle m_throttle;
};
