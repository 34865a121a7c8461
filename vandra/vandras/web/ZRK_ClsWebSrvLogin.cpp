// The login page, the login itself, the logout and the session cookie.
#include "web/ZRK_ClsWebSrv.h"

#include "ZRK_Error.h"
#include "ZRK_Mutex.h"
#include "ZRK_Report.h"
#include "agents/ZRK_VandraCtrl.h"
#include "base/WPQ_Escape.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "config/ZRK_WpqUserList.h"
#include "http/WPQ_WebEscape.h"
#include "protocol/ZRK_VandraLogin.h"
#include "protocol/ZRK_VandraLoginCheck.h"
#include "web/ZRK_WebPage.h"

#include <cstring>
#include <string>

#define REPORT ZRK_GetReportFunction("ZRK_ClsWebSrv", __LINE__)

namespace
{
constexpr const char* kCookie = "vandra_sid";
} // namespace

// The start of the value is the same for every request; Secure and Max-Age are added as the
// request and the id require. A null id leaves nothing after the equals sign.
std::string ZRK_ClsWebSrvLogin::SessionCookie(const tagZRK_HTTP_WEB_DATA* context, const char* id) const
{
    // Only this server's pages send it back (SameSite=Strict), no script
    // reads it (HttpOnly), and over HTTPS it never travels in the clear.
    std::string cookie = std::string(kCookie) + "=" + (id ? id : "") + "; Path=/; HttpOnly; SameSite=Strict";
    if (context->request->IsSecure()) cookie += "; Secure";
    // Max-Age=0 makes the browser drop the cookie at once. Name and path must be those of the
    // login's cookie, or the browser would take this for another cookie and keep the old one.
    if (!id) cookie += "; Max-Age=0";
    return cookie;
}

int ZRK_ClsWebSrvLogin::Login(tagZRK_HTTP_WEB_DATA* context)
{
    // GET shows the form and POST checks it; any other method returns 1 with nothing written here.
    switch (context->request->GetMethod()) {
    case ZRK_HTTP_GET: {
        std::string expired = ZRK_ClsWebSrv::GetParam(context->urlParams, "expired");
        std::string out = ZRK_ClsWebSrv::GetParam(context->urlParams, "loggedout");
        // "expired" is tested first, so it wins when the address carries both. Any value but "1"
        // gives no notice.
        const char* notice = expired == "1" ? "Your session has expired. Please, log in again."
                             : out == "1"   ? "You have logged out."
                                            : nullptr;
        return ShowLoginForm(context, notice, 0, "");
    }
    case ZRK_HTTP_POST: return CheckLogin(context);
    default: return 1;
    }
}

// Writes the page as a chain of && steps, so the first write that fails stops the rest and the
// result is 0. The error flag only picks the style of the notice. The notice goes in as HTML, so
// callers pass fixed texts or numbers; the user name is escaped.
int ZRK_ClsWebSrvLogin::ShowLoginForm(tagZRK_HTTP_WEB_DATA* context, const char* notice, int error, const char* user)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    page->SetBodyTags("class='login_page'");
    if (!page->OpenPage("Login")) return 0;
    std::string product = WPQ_WebEscape::Html(m_config->GetProductName());
    int done = m_web.AddPageHeader(context) && page->AddText("<section class='login'>") &&
               page->AddString("<h1><img src='resources/vandra_64px.png' alt=''>%s Login</h1>", product.c_str());
    if (done && notice)
        done = page->AddString("<p class='message %s' role='alert'>%s</p>", error ? "error_message" : "info_message",
                               notice);
    done = done && page->AddText("<form method='POST' action='login' class='login_form'>") &&
           page->AddString("<label for='username'>User Name:</label><input type='text' id='username' "
                           "name='username' maxlength=64 autocomplete='username' value='%s' required autofocus>",
                           WPQ_WebEscape::Html(user).c_str()) &&
           page->AddText("<label for='password'>Password:</label><input type='password' id='password' "
                         "name='password' maxlength=64 autocomplete='current-password' required>") &&
           page->AddText("<div class='toolbar'><button type='submit' class='button default'>Login</button></div>") &&
           page->AddText("</form>") && page->AddText("</section>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

// Works in a fixed order: empty fields, the throttle, the password, the new session. Every refusal
// shows the form again with the name filled in, but never the password.
int ZRK_ClsWebSrvLogin::CheckLogin(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_HttpRequest* request = context->request;
    std::string user = ZRK_ClsWebSrv::GetParam(request->GetPostData(), "username");
    std::string password = ZRK_ClsWebSrv::GetParam(request->GetPostData(), "password");
    const char* failure = nullptr;
    // An empty field is answered before the throttle is asked, so it neither waits nor counts as a
    // failed login.
    if (user.empty())
        failure = "User name is missing.";
    else if (password.empty())
        failure = "Password is missing.";
    if (failure) {
        Wipe(password);
        return ShowLoginForm(context, failure, 1, user.c_str());
    }
    // Guessing is slowed per client address and name together, and per
    // address across names: a try that must wait is refused without looking
    // at the password, and failures from one address never hold back the
    // same name from another one.
    const std::string address = request->GetClientAddress();
    const uint32_t wait = m_throttle.GetWait(address, user);
    // The reports and the log get this form of the name; the throttle and the password check get
    // it as typed.
    const std::string shownUser = WPQ_Escape::Printable(user.c_str());
    if (wait) {
        Wipe(password);
        m_controller->ReportRefusedLogin("web", "too many failed logins", request->GetClientAddress(),
                                         shownUser.c_str());
        // 429 is HTTP's "Too Many Requests"; the form comes with it, so the user can try again
        // after the wait.
        context->reply->GetPage()->SetStatusCode(429);
        std::string text = "Too many failed logins. Please, wait " + std::to_string(wait) +
                           (wait == 1 ? " second" : " seconds") + " and try again.";
        return ShowLoginForm(context, text.c_str(), 1, user.c_str());
    }

    uint32_t mode = ZRK_LOGIN_MODE_SIGNATURE;
    std::string serverUser, serverPassword;
    ZRK_WpqUserList users;
    {
        // The check below runs after this lock is released, while m_userConfig may be used only
        // under it. Everything the check needs is therefore gathered here into local variables.
        ZRK_MutexLock config(GetConfigLock());
        // Without operating system logon the signature mode set above stays in force.
        if (m_userConfig->GetEnableOsLogon()) mode = m_userConfig->GetServerLogonMode();
        serverUser = m_userConfig->GetServerUserName();
        serverPassword = m_userConfig->GetServerPassword();
        users.SetContent(m_userConfig->GetUserList());
    }
    // PAM may take seconds: the check runs without the configuration lock.
    uint32_t userId = ZRK_LOGIN_NO_USER, permissions = 0;
    // The lengths are tested first: a name or password of ZRK_LOGIN_TEXT_SIZE bytes or more never
    // reaches CheckPassword, yet counts as a failed login like a wrong one.
    int accepted = user.size() < ZRK_LOGIN_TEXT_SIZE && password.size() < ZRK_LOGIN_TEXT_SIZE &&
                   ZRK_VandraLoginCheck::CheckPassword(user.c_str(), password.c_str(), mode, &users, serverUser.c_str(),
                                                       serverPassword.c_str(), &userId, &permissions);
    Wipe(password);
    Wipe(serverPassword);
    users.ClearAll();
    if (!accepted) {
        m_throttle.Failed(address, user);
        m_controller->ReportRefusedLogin("web", "failed login", request->GetClientAddress(), shownUser.c_str());
        // One text for an unknown name and for a wrong password, so the answer does not tell which
        // names exist.
        return ShowLoginForm(context, "The specified user name and/or password is incorrect.", 1, user.c_str());
    }
    m_throttle.Succeeded(address, user);
    // A new id at every login: an id known before the login is worth nothing.
    if (context->sessionFlag) m_web.GetSessions()->Remove(context->session.id);
    WPQ_WebSession session;
    uint32_t err = 0;
    // A session the browser had before is already removed here, so a failure leaves the user
    // logged out with the 500 page.
    if (!m_web.GetSessions()->Create(user.c_str(), userId, permissions, &session, &err)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsWebSrv::Login: cannot make a session (%s)", ZRK_GetErrorDescr(err));
        return m_web.AnswerError(context, 500, "Cannot start a session.");
    }
    REPORT(ZRK_LEVEL_INFO, "Web login - %s from %s", shownUser.c_str(), request->GetClientAddress());
    // The cookie goes out with the redirect, so the request for "status" already brings the new
    // id.
    context->reply->AddCookie(SessionCookie(context, session.id));
    return context->reply->GetPage()->RedirectTo("status");
}

int ZRK_ClsWebSrvLogin::Logout(tagZRK_HTTP_WEB_DATA* context)
{
    // Without a session there is nothing to end, so the method does not matter.
    if (!context->sessionFlag) return m_web.RedirectToLogin(context, 0);
    // A link that is merely followed or loaded in advance must not end the session.
    if (context->request->GetMethod() != ZRK_HTTP_POST)
        return m_web.AnswerError(context, 405, "Use the Logout button to log out.");
    // The same check as every form of a session.
    static const tagZRK_CLS_WEB_CMD kLogout = [] {
        tagZRK_CLS_WEB_CMD command;
        ZRK_StrnCpy(command.name, "logout", sizeof command.name);
        return command;
    }();
    // The context keeps a pointer to the command, hence the static object. It is set before
    // CheckForm, which gets nothing but the context.
    context->command = &kLogout;
    if (!m_web.CheckForm(context)) return 1;
    // Only the server's session goes; context->session still gives the name for the log line
    // below.
    m_web.GetSessions()->Remove(context->session.id);
    REPORT(ZRK_LEVEL_INFO, "Web logout - %s", WPQ_Escape::Printable(context->session.user.c_str()).c_str());
    context->reply->AddCookie(SessionCookie(context, nullptr));
    return context->reply->GetPage()->RedirectTo("login?loggedout=1");
}
