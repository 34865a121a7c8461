// The settings pages: the menu, the reports folder with the report limits
// and the advanced options, the two ports, the administrative login, the
// SMTP server with its test, the ODBC database with its test, and the
// restart of the server. Backup and restore are in ZRK_ClsWebSrvBackup.cpp.
//
// A form is read and checked whole before anything changes: a form with a
// bad field answers why and changes nothing. The changes are made under the
// configuration lock and saved at once.
//
// Passwords never reach a page: a form shows whether one is stored, and a
// password field left empty keeps the stored one. The tests of a connection
// show no password and no connection string.
#include "web/ZRK_ClsWebSrv.h"

#include "ZRK_Mutex.h"
#include "ZRK_Report.h"
#include "ZRK_SmtpClient.h"
#include "ZRK_SqlInterface.h"
#include "agents/ZRK_VandraCtrl.h"
#include "base/WPQ_Escape.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "http/WPQ_WebEscape.h"
#include "protocol/ZRK_VandraLogin.h"
#include "protocol/ZRK_VandraLoginCheck.h"
#include "web/ZRK_WebPage.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The line number is taken where REPORT is used, because __LINE__ expands at the place of the
// macro call; turning this into a function would report one fixed line for every message.
#define REPORT ZRK_GetReportFunction("ZRK_ClsWebSrv", __LINE__)

namespace
{
// Goes out with status 500 when SaveUserConfig fails, while a refused form field gets a 400 and a
// text of its own.
constexpr const char* kSaveFailed = "Cannot save product configuration file.";

// A check box counts as set only when it posted "on".
int Checked(ZRK_ConfigObj* form, const char* name)
{
    // A browser posts "on" for a checked box that has no value attribute and posts nothing for an
    // unchecked one. The boxes read through here must therefore be written without a value; the
    // advanced options do carry one and are recognized by their field name instead.
    return ZRK_ClsWebSrv::GetParam(form, name) == "on";
}

// A text the user configuration keeps in a field of 260 bytes: whole, no control byte.
int PlainText(const std::string& text, size_t size = ZRK_NAME_SIZE)
{
    // The size counts the closing zero byte, so with 260 a text of 259 bytes passes and one of 260
    // is refused rather than cut.
    if (text.size() >= size) return 0;
    // The bytes are compared as unsigned char: with a signed char the bytes of UTF-8 letters, 0x80
    // and above, would be negative, count as below 0x20 and be refused.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return 0;
    // An empty text passes. Callers that need a value test for empty themselves, and the password
    // fields rely on it, since empty there means keep the stored one.
    return 1;
}

// The text with every occurrence of each secret replaced: what a driver or
// a mail library says never shows a password or a connection string.
std::string Scrub(std::string text, const std::vector<std::string>& secrets)
{
    // The secrets are replaced in the order given. One that contains another must come first,
    // because replacing the shorter one would change the text so that the longer one no longer
    // matches.
    for (const std::string& secret : secrets) {
        // An empty secret would be found at every position, and since each replacement adds three
        // characters the loop below would never end.
        if (secret.empty()) continue;
        // The search goes on behind the three asterisks just written, so a secret that itself
        // consists of asterisks cannot match its own replacement. With the secret "abc",
        // "pwd=abc;abc" is matched at 4, searched again from 7, matched at 8 and ends as
        // "pwd=***;***".
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return text;
}

// The menu of the settings page; an entry whose text begins with "-" starts
// the second column.
struct MenuEntry {
    // A printf format that gets the product name as its one argument, so a literal percent sign
    // would have to be doubled. It reaches the page without escaping.
    const char* text;
    // The target of the link, relative to the settings page, with its query if it has one; it is
    // written into the href as it stands.
    const char* command;
    const char* icon; // a picture of the web folder
};
// The order here is the order on the page. The "-" entry is never shown as a link, so its command
// and icon stay empty.
const MenuEntry kMenu[] = {
    {"Schedule Periodic Jobs", "periodic_jobs?ref=settings", "resources/periodic_jobs_16px.png"},
    {"Advanced Server Options", "server_options", "resources/console_16px.png"},
    {"View Message Console", "message_console", "resources/actions_16px.png"},
    {"About %s", "about", "resources/vandra_16px.png"},
    {"-", "", ""},
    {"Configure Server Login", "setup_login", "resources/login_16px.png"},
    {"Configure Server Ports", "setup_ports", "resources/ports_16px.png"},
    {"Configure E-Mail Server", "setup_smtp", "resources/email_16px.png"},
    {"Configure SQL Database", "setup_odbc", "resources/database_16px.png"},
};

// The position in this array is the mode number that is posted, checked and stored. Reordering the
// texts would change the meaning of stored settings, and a new one also needs the limit of 2 and
// the loop over 3 in SetupSmtp changed.
const char* const kConnectModes[] = {"If Available, Use Secure TLS Connection", "Use Secure TLS Connection",
                                     "Use Secure SSL Connection"};
} // namespace

// ---- the menu ----------------------------------------------------------------------

int ZRK_ClsWebSrvSettings::ShowSettings(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    if (!page->OpenPage("Settings")) return 0;
    // The name is escaped once here and then used as HTML in the caption and in the menu texts;
    // escaping it again further down would show the entities to the user.
    const std::string product = H(m_config->GetProductName());
    // Each step returns zero on failure and the && chain stops there, so nothing more is added to
    // a page that already failed and the method returns 0. The other page builders here work the
    // same way.
    int done = m_web.AddPageHeader(context) &&
               page->AddString("<div class='caption'>%s Settings</div>", product.c_str()) &&
               page->AddText("<div class='settings_menu'><ul class='settings'>");
    for (const MenuEntry& entry : kMenu) {
        // Closes the first list and opens the second, which makes the new column; the entry itself
        // writes no list item.
        if (entry.text[0] == '-') {
            done = done && page->AddText("</ul><ul class='settings'>");
            continue;
        }
        char text[ZRK_NAME_SIZE];
        // Only "About %s" uses the argument; for the other texts snprintf ignores the surplus one.
        // The buffer bounds the result, so a very long product name is cut.
        snprintf(text, sizeof text, entry.text, product.c_str());
        done = done &&
               page->AddString("<li><img src='%s' alt=''><a href='%s'>%s</a></li>", entry.icon, entry.command, text);
    }
    // Backup is a button that posts, while Restore and Close are plain links to their pages.
    done = done && page->AddText("</ul></div><div class='toolbar'>") &&
           m_web.AddPostButton(context, "backup_configuration", "Backup") &&
           m_web.AddLinkButton(context, "Restore", "restore_configuration") &&
           m_web.AddLinkButton(context, "Close", "status") && page->AddText("</div>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

// ---- the common form frame ---------------------------------------------------------

int ZRK_ClsWebSrvSettings::OpenSettingsForm(tagZRK_HTTP_WEB_DATA* context, const char* title, const char* action)
{
    // Starts the frame shared by the settings forms: the script, the page, the header, the form
    // that posts to action, and a table left open in its body. The caller adds rows and must
    // finish with CloseSettingsForm. The title goes into the table head unescaped, so it has to be
    // fixed text or already escaped.
    ZRK_HttpPage* page = context->reply->GetPage();
    page->AddScript("resources/settings.js", "text/javascript");
    page->SetBodyTags("data-page='settings'");
    return page->OpenPage(title) && m_web.AddPageHeader(context) && m_web.AddFormStart(context, action) &&
           page->AddString("<table class='dialog settings_form'><thead><tr><th colspan=2>%s</th></tr></thead><tbody>",
                           title);
}

// Closes what OpenSettingsForm left open, in reverse order: the table body, the table and, after
// the buttons, the form. The Save button has to stand before the closing form tag to submit it.
int ZRK_ClsWebSrvSettings::CloseSettingsForm(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    return page->AddText("</tbody></table><div class='toolbar'><button type='submit' class='button "
                         "default'>Save</button>") &&
           m_web.AddBackButton(context, "Cancel") && page->AddText("</div></form>") && m_web.AddPageFooter(context);
}

// A row of a settings form: the label and the field's HTML.
static int AddSettingsRow(ZRK_HttpPage* page, const char* id, const char* label, const std::string& field)
{
    // The field is HTML and is written as it is, so the stored text in it must be escaped already,
    // as TextInput does. It is passed as an argument and not as the format, so a percent sign in a
    // value does no harm. The id must equal the id of the input for the label to belong to it.
    return page->AddString("<tr><td><label for='%s'>%s</label></td><td>%s</td></tr>", id, label, field.c_str());
}

// A text input with its value.
static std::string TextInput(const char* name, uint32_t maxLength, const std::string& value, const char* css = "entry")
{
    // The value stands in single quotes and is the one part that can hold text typed by a user,
    // hence the escaping. The maxlength only guides the browser; the handlers check the length or
    // range again when the form is posted.
    return "<input type='text' id='" + std::string(name) + "' name='" + name + "' class='" + css +
           "' maxlength=" + std::to_string(maxLength) + " value='" + H(value) + "'>";
}

// A password input that never shows the stored password: empty, with what
// leaving it empty does.
static std::string PasswordInput(const char* name, uint32_t maxLength, int stored)
{
    // Takes only a flag that says whether a password is stored, never the password, so the value
    // attribute is empty in both cases. The placeholder tells the user what the POST handlers do
    // with an empty field.
    return "<input type='password' id='" + std::string(name) + "' name='" + name +
           "' class='entry' maxlength=" + std::to_string(maxLength) +
           " autocomplete='new-password' value='' placeholder='" +
           (stored ? "Set &#8212; leave empty to keep it" : "Not set") + "'>" +
           (stored ? "<span class='secret_set' data-set='1'>Password set</span>" : "");
}

// ---- server options ----------------------------------------------------------------

int ZRK_ClsWebSrvSettings::ServerOptions(tagZRK_HTTP_WEB_DATA* context)
{
    // A POST checks and saves the form and leads to the restart question; any other method shows
    // the form with the current values.
    ZRK_ConfigObj* form = context->request->GetPostData();
    if (context->request->GetMethod() == ZRK_HTTP_POST) {
        // Read and check the whole form first.
        std::string folder = ZRK_ClsWebSrv::GetParam(form, "reports_dir");
        // An empty folder is no error: it leaves the stored one as it is. The longer ZRK_PATH_SIZE
        // replaces the default limit because this is a path and not a name.
        if (!folder.empty() && (folder[0] != '/' || !PlainText(folder, ZRK_PATH_SIZE)))
            return m_web.AnswerFormError(context, 400,
                                         "The reports directory must be a whole path that begins with \"/\".");
        uint32_t limits[2] = {0, 0};
        // limits, limitNames and present share one index: 0 is the number of report files, 1 the
        // number of reports in the database.
        const char* limitNames[2] = {"max_report_files", "max_database_reports"};
        int present[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            // A field that was not posted is skipped and its flag stays 0, so the setter below is
            // not called and the stored limit remains.
            if (!(present[i] = form->IsFieldExists(limitNames[i]))) continue;
            uint64_t value = 0;
            if (!ParseDecimal(ZRK_ClsWebSrv::GetParam(form, limitNames[i]), 10, &value))
                return m_web.AnswerFormError(context, 400, "The number of reports to keep must be a whole number.");
            // Zero stands for the default of 100 and large numbers are capped: 0 becomes 100, 50
            // stays 50 and 2500000 becomes 1000000. The cap also makes the narrowing to 32 bits
            // lossless.
            limits[i] = value == 0 ? 100 : value > 1000000 ? 1000000 : uint32_t(value);
        }
        {
            // Held for the whole block, so that no one who takes the same lock sees half of the
            // new options. It is released at the closing brace, before SaveUserConfig is called.
            ZRK_MutexLock config(GetConfigLock());
            if (!folder.empty()) m_userConfig->SetReportsDir(folder.c_str());
            if (present[0]) m_userConfig->SetMaxReportFiles(limits[0]);
            if (present[1]) m_userConfig->SetMaxReportsInDatabase(limits[1]);
            ZRK_ConfigObj* options = m_userConfig->GetAdvancedOptions();
            // The options are collected in list order because the number in a posted
            // "advanced_option_N" is a position in this list. The pointers belong to the
            // configuration and are used only while the lock is held.
            std::vector<ZRK_Field*> fields;
            for (ZRK_Field* field = options->GetFieldList()->GetHead(); field; field = field->GetNext())
                fields.push_back(field);
            // All start as off, since a browser does not post an unchecked box: a missing name is
            // the only sign that an option was switched off.
            std::vector<int> on(fields.size(), 0);
            // Only the name of the field counts, not its value. The prefix is 16 characters long,
            // so "advanced_option_3" leaves "3" and switches on the fourth option. A suffix that
            // is not a number, or a number past the end of the list, is ignored.
            for (ZRK_Field* field = form->GetFieldList()->GetHead(); field; field = field->GetNext()) {
                const char* name = field->GetName() ? field->GetName() : "";
                uint64_t index = 0;
                if (strncmp(name, "advanced_option_", 16) == 0 && ParseDecimal(name + 16, 10, &index) &&
                    index < fields.size())
                    on[index] = 1;
            }
            // Writes every option, also the unchanged ones, as "1" or "0"; the form below reads
            // them back as numbers.
            for (size_t i = 0; i < fields.size(); ++i)
                fields[i]->SetValue(on[i] ? "1" : "0");
        }
        if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, kSaveFailed);
        // The page it leads to asks whether to restart; saving by itself does not restart the
        // server.
        return context->reply->GetPage()->RedirectTo("restart_server");
    }
    std::string folder;
    uint32_t maxFiles = 0, maxDatabase = 0;
    std::vector<std::pair<std::string, int>> options;
    {
        // The values are copied under the lock and the page is built from the copies, so the lock
        // is not held while the HTML is put together.
        ZRK_MutexLock config(GetConfigLock());
        folder = m_userConfig->GetReportsDir();
        maxFiles = m_userConfig->GetMaxReportFiles();
        maxDatabase = m_userConfig->GetMaxReportsInDatabase();
        // A pair holds the name and whether the value is a number other than 0; a missing value
        // counts as off.
        for (ZRK_Field* field = m_userConfig->GetAdvancedOptions()->GetFieldList()->GetHead(); field;
             field = field->GetNext())
            options.emplace_back(field->GetName() ? field->GetName() : "",
                                 atol(field->GetValue() ? field->GetValue() : "0") != 0);
    }
    ZRK_HttpPage* page = context->reply->GetPage();
    int done = OpenSettingsForm(context, "Advanced Server Options", "server_options") &&
               AddSettingsRow(page, "reports_dir", "Reports Directory:", TextInput("reports_dir", 4095, folder)) &&
               AddSettingsRow(page, "max_report_files", "Keep Last Report Files:",
                              TextInput("max_report_files", 10, std::to_string(maxFiles), "entry number")) &&
               AddSettingsRow(page, "max_database_reports", "Keep Last Database Reports:",
                              TextInput("max_database_reports", 10, std::to_string(maxDatabase), "entry number"));
    // Without advanced options the row is left out altogether, so the form shows no empty box.
    if (done && !options.empty()) {
        done = page->AddText("<tr><td colspan=2><div class='advanced_options'>");
        // The index written into the name is the list position that the POST branch looks up, so
        // this loop must keep the order of the configuration list. Option names are shown as
        // labels and are escaped for that.
        for (size_t i = 0; done && i < options.size(); ++i)
            done = page->AddString("<label class='check'><input type='checkbox' name='advanced_option_%lu' "
                                   "value='%lu'%s> %s</label>",
                                   (unsigned long)i, (unsigned long)i, options[i].second ? " checked" : "",
                                   H(options[i].first).c_str());
        done = done && page->AddText("</div></td></tr>");
    }
    // The && binds tighter than the conditional: the frame is closed only if all rows were
    // written, and the result is 1 only if both succeeded.
    return done && CloseSettingsForm(context) ? 1 : 0;
}

// ---- ports -------------------------------------------------------------------------

int ZRK_ClsWebSrvSettings::SetupPorts(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_ConfigObj* form = context->request->GetPostData();
    if (context->request->GetMethod() == ZRK_HTTP_POST) {
        const char* names[2] = {"control_port", "web_access_port"};
        // The defaults come from the product configuration, m_config, while the ports the user
        // chose are kept in m_userConfig.
        const uint16_t defaults[2] = {m_config->GetControlPort(), m_config->GetWebAccessPort()};
        uint16_t ports[2] = {0, 0};
        int present[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            if (!(present[i] = form->IsFieldExists(names[i]))) continue;
            uint64_t value = 0;
            // The range is checked on the 64-bit value, before the cast below: 70000 is refused
            // here, whereas a cast alone would turn it into 4464.
            if (!ParseDecimal(ZRK_ClsWebSrv::GetParam(form, names[i]), 10, &value) || value > 65535)
                return m_web.AnswerFormError(context, 400, "A port is a number from 1 to 65535 (0 for the default).");
            // Zero is replaced by the default of that port, so it is the default's number that is
            // stored and shown the next time.
            ports[i] = value ? uint16_t(value) : defaults[i];
        }
        {
            // Both fields have passed their checks by now, so a bad second port cannot leave the
            // first one changed.
            ZRK_MutexLock config(GetConfigLock());
            if (present[0]) m_userConfig->SetServerControlPort(ports[0]);
            if (present[1]) m_userConfig->SetWebAccessPort(ports[1]);
        }
        if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, kSaveFailed);
        return context->reply->GetPage()->RedirectTo("restart_server");
    }
    uint16_t control = 0, web = 0;
    {
        ZRK_MutexLock config(GetConfigLock());
        control = m_userConfig->GetServerControlPort();
        web = m_userConfig->GetWebAccessPort();
    }
    ZRK_HttpPage* page = context->reply->GetPage();
    int done =
        OpenSettingsForm(context, "Setup Server Ports", "setup_ports") &&
        AddSettingsRow(page, "control_port",
                       "Server Control Port:", TextInput("control_port", 6, std::to_string(control), "entry port")) &&
        AddSettingsRow(page, "web_access_port",
                       "Web Access Port:", TextInput("web_access_port", 6, std::to_string(web), "entry port"));
    return done && CloseSettingsForm(context) ? 1 : 0;
}

// ---- the administrative login --------------------------------------------------------

int ZRK_ClsWebSrvSettings::SetupLogin(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_ConfigObj* form = context->request->GetPostData();
    if (context->request->GetMethod() == ZRK_HTTP_POST) {
        std::string user = ZRK_ClsWebSrv::GetParam(form, "username");
        std::string password = ZRK_ClsWebSrv::GetParam(form, "password"),
                    confirmation = ZRK_ClsWebSrv::GetParam(form, "cpassword");
        // The chain below stops at the first reason that applies, so the user sees one message at
        // a time. It stays null when the form is good.
        const char* failure = nullptr;
        if (user.empty())
            failure = "User name is missing.";
        else if (!PlainText(user))
            failure = "The user name holds characters that cannot be used.";
        // Both password fields empty: the stored password stays.
        else if (password.empty() && !confirmation.empty())
            failure = "Password is missing.";
        else if (!password.empty() && confirmation.empty())
            failure = "Password confirmation is missing.";
        else if (password != confirmation)
            failure = "The specified passwords do not match.";
        else if (password.size() >= ZRK_LOGIN_TEXT_SIZE)
            failure = "The password is too long.";
        // The confirmation is not needed after the comparison and is wiped on the good and the bad
        // path alike; the password is still needed and is wiped later on each path.
        Wipe(confirmation);
        if (failure) {
            Wipe(password);
            return m_web.AnswerFormError(context, 400, failure);
        }
        // Kept outside the locked block because KeepOnlyThisSession needs the former name to find
        // the sessions that were opened with it.
        std::string oldUser;
        int changed = 0;
        {
            ZRK_MutexLock config(GetConfigLock());
            oldUser = m_userConfig->GetServerUserName();
            // Must be worked out before SetServerUserName, or the old and new names could no
            // longer be told apart. Any password posted counts as a change, even the same one
            // again; saving the form untouched leaves the sessions alone.
            changed = oldUser != user || !password.empty();
            m_userConfig->SetServerUserName(user.c_str());
            if (!password.empty()) m_userConfig->SetServerPassword(password.c_str());
        }
        Wipe(password);
        // The result is kept and answered only at the end, so the sessions are brought in line
        // with the new login even when the file could not be written.
        const int saved = m_web.SaveUserConfig();
        REPORT(ZRK_LEVEL_INFO, "The server login has been changed - %s", WPQ_Escape::Printable(user.c_str()).c_str());
        // Has to run before the answer is made, because it may add the cookie of the new session
        // to the same reply.
        if (changed) KeepOnlyThisSession(context, oldUser.c_str(), user.c_str());
        if (!saved) return m_web.AnswerError(context, 500, kSaveFailed);
        return context->reply->GetPage()->RedirectTo("settings");
    }
    std::string user;
    int stored = 0;
    {
        ZRK_MutexLock config(GetConfigLock());
        user = m_userConfig->GetServerUserName();
        // Only the fact that a password exists leaves the locked block; the first character is
        // enough to tell.
        stored = m_userConfig->GetServerPassword()[0] != '\0';
    }
    ZRK_HttpPage* page = context->reply->GetPage();
    int done = OpenSettingsForm(context, "Setup User Name and Password", "setup_login") &&
               AddSettingsRow(page, "username", "User Name:", TextInput("username", 32, user)) &&
               AddSettingsRow(page, "password", "Password:", PasswordInput("password", 64, stored)) &&
               AddSettingsRow(page, "cpassword", "Confirm Password:", PasswordInput("cpassword", 64, 0));
    return done && CloseSettingsForm(context) ? 1 : 0;
}

// Ends the sessions opened under the old login and, if the request came from one of them, replaces
// it with a new one so that this browser stays logged in. The caller runs it only after a real
// change and passes the name from before it.
void ZRK_ClsWebSrvSettings::KeepOnlyThisSession(tagZRK_HTTP_WEB_DATA* context, const char* oldUser, const char* newUser)
{
    // Every other browser of the account logs in again with the new login.
    const bool mine = context->session.userId == ZRK_LOGIN_NO_USER && context->session.user == oldUser;
    // This also removes the session of the current request, which is why a new one is created
    // below under the new name.
    m_web.GetSessions()->RemoveUser(oldUser);
    // A browser logged in with a different account, one with a user id of its own or another name,
    // gets no new session here: it would otherwise be switched to the administrative login.
    if (!mine) return;
    WPQ_WebSession session;
    uint32_t err = 0;
    // The new session takes over the permissions of the old one. If it cannot be created no cookie
    // is sent, and the browser has to log in again.
    if (m_web.GetSessions()->Create(newUser, ZRK_LOGIN_NO_USER, context->session.permissions, &session, &err))
        context->reply->AddCookie(m_web.SessionCookie(context, session.id));
}

// Fills the caller's structure under the lock, so that the lock is free again before a page is
// built or a mail server contacted. The form passes 0 for withPassword and the connection test
// passes 1.
void ZRK_ClsWebSrvSettings::ReadSmtpSettings(WPQ_SmtpSettings* smtp, int withPassword)
{
    ZRK_MutexLock config(GetConfigLock());
    smtp->Read(m_userConfig, withPassword);
}

// Returns the settings by value, so the caller works on them without the lock. The password is
// filled in only on request, for the connection test, and that caller must wipe it; the form gets
// just the stored flag.
ZRK_ClsWebSrvSettings::OdbcSettings ZRK_ClsWebSrvSettings::ReadOdbcSettings(int withPassword)
{
    OdbcSettings odbc;
    ZRK_MutexLock config(GetConfigLock());
    odbc.enabled = m_userConfig->GetEnableOdbc();
    odbc.source = m_userConfig->GetOdbcDataSource();
    odbc.user = m_userConfig->GetOdbcUser();
    odbc.stored = m_userConfig->GetOdbcPassword()[0] != '\0';
    if (withPassword) odbc.password = m_userConfig->GetOdbcPassword();
    return odbc;
}

// ---- e-mail ------------------------------------------------------------------------

int ZRK_ClsWebSrvSettings::SetupSmtp(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_ConfigObj* form = context->request->GetPostData();
    if (context->request->GetMethod() == ZRK_HTTP_POST) {
        // The code below addresses these by position: 0 server, 1 port, 2 user, 3 source address.
        // Keep the order when changing the table.
        struct Text {
            const char* name;
            const char* missing;
            std::string value;
            int present;
        } texts[] = {{"smtp_server", "The SMTP server host name is missing.", "", 0},
                     {"smtp_port", "The SMTP server port number is missing.", "", 0},
                     {"smtp_user", "The SMTP user name is missing.", "", 0},
                     {"smtp_email_address", "The source E-Mail address is missing.", "", 0}};
        for (Text& t : texts) {
            // The page does not post the fields of a box that is switched off, so a missing field
            // is no error and keeps its stored value. One that was posted but is empty is refused
            // with its own message.
            if (!(t.present = form->IsFieldExists(t.name))) continue;
            t.value = ZRK_ClsWebSrv::GetParam(form, t.name);
            if (t.value.empty()) return m_web.AnswerFormError(context, 400, t.missing);
            if (!PlainText(t.value))
                return m_web.AnswerFormError(context, 400, "A field holds characters that cannot be used.");
        }
        // Only the yes or no of the parser is used here, so it gets no place to put the addresses.
        if (texts[3].present && !ZRK_SmtpClient::ParseAddresses(texts[3].value.c_str(), nullptr))
            return m_web.AnswerFormError(context, 400, "The source E-Mail address is not an address.");
        std::string password = ZRK_ClsWebSrv::GetParam(form, "smtp_password");
        if (!PlainText(password)) {
            Wipe(password);
            return m_web.AnswerFormError(context, 400, "The password holds characters that cannot be used.");
        }
        uint32_t mode = 0;
        // Tells a missing mode from mode 0: without the field haveMode is 0 and the stored mode is
        // not touched. The mode is unsigned, so the upper bound is the only one to check.
        const int haveMode = ZRK_ClsWebSrv::GetParam(form, "smtp_connect_mode", &mode);
        if (haveMode && mode > 2) return m_web.AnswerFormError(context, 400, "Unknown secure connection mode.");
        int enabled = 0;
        {
            ZRK_MutexLock config(GetConfigLock());
            // Declared before the block and set inside it because the choice of the answer, after
            // the lock is released, depends on it.
            enabled = Checked(form, "smtp_enable");
            m_userConfig->SetEnableEmail(enabled);
            if (texts[0].present) m_userConfig->SetEmailServer(texts[0].value.c_str());
            if (texts[1].present) {
                // The low 16 bits of the number; 25 when they are 0.
                const uint16_t port = uint16_t(strtoul(texts[1].value.c_str(), nullptr, 10) & 0xFFFF);
                m_userConfig->SetEmailServerPort(port ? port : 25);
            }
            // Check boxes are written every time, unlike the text fields: an unchecked box is not
            // posted, so its absence means off and not unchanged.
            m_userConfig->SetEmailLogin(Checked(form, "smtp_login"));
            if (texts[2].present) m_userConfig->SetEmailAccount(texts[2].value.c_str());
            if (!password.empty()) m_userConfig->SetEmailPassword(password.c_str());
            m_userConfig->SetEmailSecureConnect(Checked(form, "smtp_secure_connect"));
            if (haveMode) m_userConfig->SetEmailConnectMode(mode);
            if (texts[3].present) m_userConfig->SetEmailAddress(texts[3].value.c_str());
        }
        Wipe(password);
        if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, kSaveFailed);
        // With e-mail switched off there is nothing to try, and TestSmtp would refuse, so the test
        // is offered only when it is on.
        if (!enabled) return context->reply->GetPage()->RedirectTo("settings");
        return OfferTest(context, "Test E-Mail Server", "test_smtp", "SMTP Server Configuration Updated",
                         "Would you like to test the SMTP server now?");
    }
    WPQ_SmtpSettings smtp;
    ReadSmtpSettings(&smtp, 0);
    ZRK_HttpPage* page = context->reply->GetPage();
    // The posted value is the index into kConnectModes, which the POST branch accepts from 0 to 2.
    std::string modes = "<select id='smtp_connect_mode' name='smtp_connect_mode' class='entry'>";
    for (uint32_t i = 0; i < 3; ++i)
        modes += "<option value='" + std::to_string(i) + "'" + (i == smtp.mode ? " selected" : "") + ">" +
                 kConnectModes[i] + "</option>";
    modes += "</select>";
    // The input gets no value attribute on purpose: the browser then posts "on", the one text that
    // Checked accepts.
    auto check = [](const char* name, int on, const char* label) {
        return std::string("<label class='check'><input type='checkbox' class='cenable' id='") + name + "' name='" +
               name + "'" + (on ? " checked" : "") + "> " + label + "</label>";
    };
    // Each check box switches the fields of its rows (settings.js); a field
    // that is off is not posted and keeps its stored value.
    auto switched = [page](const char* box, const char* id, const char* label, const std::string& field) {
        return page->AddString("<tr><td><label for='%s'>%s</label></td><td data-enabled-by='%s'>%s</td></tr>", id,
                               label, box, field.c_str());
    };
    // For a row whose label is itself the check box: the box fills the first cell, and
    // data-enabled-by ties the field in the second cell to it by name.
    auto checkRow = [page](const std::string& box, const char* name, const std::string& field) {
        return page->AddString("<tr><td>%s</td><td data-enabled-by='%s'>%s</td></tr>", box.c_str(), name,
                               field.c_str());
    };
    int done =
        OpenSettingsForm(context, "Setup SMTP E-Mail Server", "setup_smtp") &&
        checkRow(check("smtp_enable", smtp.enabled, "Enable SMTP Server:"), "smtp_enable",
                 TextInput("smtp_server", 128, smtp.server)) &&
        switched("smtp_enable", "smtp_port",
                 "Port:", TextInput("smtp_port", 5, std::to_string(smtp.port), "entry port")) &&
        checkRow(check("smtp_login", smtp.login, "E-Mail User Name:"), "smtp_login",
                 TextInput("smtp_user", 128, smtp.account)) &&
        switched("smtp_login", "smtp_password", "Password:", PasswordInput("smtp_password", 128, smtp.stored)) &&
        checkRow(check("smtp_secure_connect", smtp.secure, "Use Secure Connect:"), "smtp_secure_connect", modes) &&
        AddSettingsRow(page, "smtp_email_address",
                       "Source E-Mail Address:", TextInput("smtp_email_address", 128, smtp.sender));
    return done && CloseSettingsForm(context) ? 1 : 0;
}

// Asks after a save whether to test the connection. Yes posts an otherwise plain form to the
// action, so the test works on the settings just stored and not on values sent along; No goes back
// to the settings. The title and both lines are fixed texts of the callers and are not escaped.
int ZRK_ClsWebSrvSettings::OfferTest(tagZRK_HTTP_WEB_DATA* context, const char* title, const char* action,
                                     const char* line1, const char* line2)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    if (!page->OpenPage(title)) return 0;
    int done = m_web.AddPageHeader(context) && m_web.AddFormStart(context, action) &&
               page->AddText("<div class='message info_message standalone confirm'>") &&
               page->AddString("<p>%s</p><p>%s</p>", line1, line2) &&
               page->AddText("<div class='toolbar'><button type='submit' class='button default'>Yes</button>") &&
               m_web.AddLinkButton(context, "No", "settings") && page->AddText("</div></div></form>") &&
               m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

// Shows the outcome of either connection test. The text is a fixed sentence and is written as it
// is; the reason comes from a library or a driver and is escaped. The callers must have scrubbed
// it of passwords before.
int ZRK_ClsWebSrvSettings::AnswerTest(tagZRK_HTTP_WEB_DATA* context, int success, const char* text,
                                      const std::string& reason)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    if (!page->OpenPage(success ? "Connection Test Passed" : "Connection Test Failed")) return 0;
    int done = m_web.AddPageHeader(context) &&
               page->AddString("<div class='message %s standalone' id='test_result' data-success='%d'>",
                               success ? "info_message" : "error_message", success) &&
               page->AddString("<p>%s</p>", text);
    // The callers leave the reason empty after a success, and the paragraph is then omitted.
    if (done && !reason.empty()) done = page->AddString("<p class='reason'>%s</p>", H(reason).c_str());
    done = done && page->AddText("<div class='toolbar'>") && m_web.AddLinkButton(context, "Close", "settings") &&
           page->AddText("</div></div>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

int ZRK_ClsWebSrvSettings::TestSmtp(tagZRK_HTTP_WEB_DATA* context)
{
    WPQ_SmtpSettings smtp;
    ReadSmtpSettings(&smtp, 1);
    // A reference and not a copy, so that Wipe clears the password in the settings structure
    // itself.
    std::string& password = smtp.password;
    if (!smtp.enabled) {
        Wipe(password);
        return m_web.AnswerError(context, 400, "The SMTP server is disabled.");
    }
    // The mail server may take long to answer: no lock is held meanwhile.
    ZRK_SmtpClient client;
    // Set before connecting, so that a server that does not answer cannot hold up this request
    // without end.
    client.SetTimeout(20000);
    uint32_t err = 0;
    const int connected = client.Connect(smtp.server.c_str(), smtp.port, smtp.account.c_str(), password.c_str(),
                                         smtp.login, smtp.secure, smtp.mode, &err);
    // The reason has to be made before the wipe below, because Scrub needs the password to find it
    // in the error text.
    const std::string reason = connected ? "" : Scrub(client.GetErrorText(), {password});
    Wipe(password);
    return AnswerTest(context, connected,
                      connected ? "Successfully connected to the specified SMTP server."
                                : "Unable to connect to the specified SMTP server.",
                      reason);
}

// ---- the SQL database --------------------------------------------------------------

int ZRK_ClsWebSrvSettings::SetupOdbc(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_ConfigObj* form = context->request->GetPostData();
    if (context->request->GetMethod() == ZRK_HTTP_POST) {
        std::string source = ZRK_ClsWebSrv::GetParam(form, "odbc_data_source"),
                    user = ZRK_ClsWebSrv::GetParam(form, "odbc_user");
        std::string password = ZRK_ClsWebSrv::GetParam(form, "odbc_password");
        const char* failure = nullptr;
        // The source and the user are required even when the interface is being switched off. The
        // rows of this form are not tied to the check box as those of the SMTP form are, so both
        // fields are posted in either case.
        if (source.empty())
            failure = "ODBC Data source is missing.";
        else if (user.empty())
            failure = "ODBC User name is missing.";
        else if (!PlainText(source) || !PlainText(user) || !PlainText(password))
            failure = "A field holds characters that cannot be used.";
        if (failure) {
            Wipe(password);
            return m_web.AnswerFormError(context, 400, failure);
        }
        int enabled = 0;
        {
            ZRK_MutexLock config(GetConfigLock());
            enabled = Checked(form, "odbc_enable");
            m_userConfig->SetEnableOdbc(enabled);
            m_userConfig->SetOdbcDataSource(source.c_str());
            m_userConfig->SetOdbcUser(user.c_str());
            // An empty field keeps the stored password, as the placeholder of the input says.
            if (!password.empty()) m_userConfig->SetOdbcPassword(password.c_str());
        }
        Wipe(password);
        if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, kSaveFailed);
        // TestOdbc answers 400 while the interface is disabled, so the test is offered only when
        // it is enabled.
        if (!enabled) return context->reply->GetPage()->RedirectTo("settings");
        return OfferTest(context, "Test ODBC Database Interface", "test_odbc",
                         "ODBC Database Interface Configuration Updated",
                         "Would you like to test the ODBC database interface now?");
    }
    const OdbcSettings odbc = ReadOdbcSettings(0);
    ZRK_HttpPage* page = context->reply->GetPage();
    int done =
        OpenSettingsForm(context, "Setup ODBC Database Interface", "setup_odbc") &&
        page->AddString("<tr><td colspan=2><label class='check'><input type='checkbox' class='cenable' "
                        "id='odbc_enable' name='odbc_enable'%s> Use ODBC Interface to Save Reports to SQL "
                        "Database</label></td></tr>",
                        odbc.enabled ? " checked" : "") &&
        AddSettingsRow(page, "odbc_data_source",
                       "ODBC Data Source:", TextInput("odbc_data_source", 255, odbc.source)) &&
        AddSettingsRow(page, "odbc_user", "ODBC User Name:", TextInput("odbc_user", 128, odbc.user)) &&
        AddSettingsRow(page, "odbc_password", "ODBC Password:", PasswordInput("odbc_password", 128, odbc.stored));
    return done && CloseSettingsForm(context) ? 1 : 0;
}

int ZRK_ClsWebSrvSettings::TestOdbc(tagZRK_HTTP_WEB_DATA* context)
{
    OdbcSettings odbc = ReadOdbcSettings(1);
    // References into the settings structure: wiping password through its name clears the one copy
    // held there.
    const std::string &source = odbc.source, &user = odbc.user;
    std::string& password = odbc.password;
    if (!odbc.enabled) {
        Wipe(password);
        return m_web.AnswerError(context, 400, "The ODBC interface is disabled.");
    }
    // Starts empty, so it is a valid string even if a failed connection writes nothing into it.
    char errText[4096] = "";
    std::string connection, why;
    // Built only to be searched for in the error text; the connection itself is made from the
    // separate values below.
    ZRK_SqlInterface::BuildConnectString(source.c_str(), user.c_str(), password.c_str(), connection, why);
    int connected = 0;
    {
        // The inner block ends the life of the interface object as soon as the result is known,
        // before the answer is put together.
        ZRK_SqlInterface sql;
        // An empty user or password is passed as null, which tells the interface that there is
        // none.
        connected = sql.Connect(source.c_str(), user.empty() ? nullptr : user.c_str(),
                                password.empty() ? nullptr : password.c_str(), errText, sizeof errText);
    }
    // The whole connection string goes first: if the password in it were replaced before, the
    // string would no longer match and the rest of it would stay in the text.
    const std::string reason = connected ? "" : Scrub(errText, {connection, password});
    Wipe(connection);
    Wipe(password);
    // The raw text may still quote the password. explicit_bzero is used because a compiler may
    // drop a plain memset on a buffer that is not read again.
    explicit_bzero(errText, sizeof errText);
    return AnswerTest(context, connected,
                      connected ? "Successfully connected to the specified ODBC data source."
                                : "Unable to connect to the specified ODBC data source.",
                      reason);
}

// ---- restart -----------------------------------------------------------------------

int ZRK_ClsWebSrvSettings::RestartServer(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    const std::string product = H(m_config->GetProductName());
    // Every method but POST only asks, so following a link or the redirect after a save never
    // restarts the server. Yes posts the same command again.
    if (context->request->GetMethod() != ZRK_HTTP_POST) {
        if (!page->OpenPage("Restart")) return 0;
        int done = m_web.AddPageHeader(context) && m_web.AddFormStart(context, "restart_server") &&
                   page->AddText("<div class='message error_message standalone confirm'>") &&
                   page->AddString("<p><b>Warning</b>: %s should be restarted.</p>", product.c_str()) &&
                   page->AddText("<p>Would you like to restart the server now?</p>") &&
                   page->AddText("<div class='toolbar'><button type='submit' class='button default'>Yes</button>") &&
                   m_web.AddLinkButton(context, "No", "settings") && page->AddText("</div></div></form>") &&
                   m_web.AddPageFooter(context);
        return done ? 1 : 0;
    }
    // Written before the request is made, so that the log names the user ahead of whatever the
    // restart itself causes.
    REPORT(ZRK_LEVEL_INFO, "Server restart requested from the web interface - %s",
           WPQ_Escape::Printable(context->session.user.c_str()).c_str());
    // The page below is built after this call, and a failure while building it returns 0 but does
    // not take the request back.
    m_controller->RequestRestart();
    // The web server restarts too, and its sessions with it: the page waits
    // for the server to answer again, then leads to the login.
    page->AddScript("resources/restart.js", "text/javascript");
    // The value marks the page for its script, as "settings" does for the forms; both are set
    // before OpenPage, as in OpenSettingsForm.
    page->SetBodyTags("data-page='restart'");
    if (!page->OpenPage("Restarting")) return 0;
    // The Login link lets the user go on by hand if the script does not run.
    int done = m_web.AddPageHeader(context) &&
               page->AddText("<div class='message info_message standalone' id='restarting'>") &&
               page->AddString("<p>%s is restarting. Please log in again when it is back.</p>", product.c_str()) &&
               page->AddText("<div class='toolbar'>") && m_web.AddLinkButton(context, "Login", "login") &&
               page->AddText("</div></div>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}
