// The frame of every page: header with the navigation of the groups, footer,
// and the form helpers that carry the session's anti-forgery token.
#include "web/ZRK_ClsWebSrv.h"

#include "ZRK_Mutex.h"

#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "agents/ZRK_VandraCtrl.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "http/WPQ_WebEscape.h"
#include "jobs/ZRK_DebugLog.h"
#include "protocol/ZRK_VandraServer.h"

#include <cstring>
#include <string>

// Builds the markup shared by the web pages: the frame around the content, forms and buttons, and
// ready-made error, message and confirmation pages. AddPageHeader leaves the main element open and
// AddPageFooter closes it, so a page writes header, content and footer in that order. The form
// helpers put the session's token into a hidden field; AddFormStart leaves its form open for the
// caller to close, while the post buttons are complete forms. Writes are chained with &&, so
// output stops at the first one that fails and the function then returns 0.
#define REPORT ZRK_GetReportFunction("ZRK_ClsWebSrv", __LINE__)

namespace
{
// One entry of the navigation. The group is compared with the group of the current command to mark
// the active entry; label and link are defaults that AddPageHeader replaces for Messages and Help.
struct NavEntry {
    uint32_t group;
    const char* label;
    const char* link;
};

// The groups of pages, in the order of the navigation.
const NavEntry kNavigation[] = {
    {ZRK_WEB_GROUP_HOME, "Home", "status"},
    {ZRK_WEB_GROUP_CLASSIFY, "Classify", "classify"},
    {ZRK_WEB_GROUP_SCHEDULE, "Schedule", "periodic_jobs"},
    {ZRK_WEB_GROUP_REPORTS, "Reports", "view_reports"},
    {ZRK_WEB_GROUP_SETTINGS, "Settings", "settings"},
    {ZRK_WEB_GROUP_MESSAGES, "Messages", "message_console"},
    {ZRK_WEB_GROUP_HELP, "Help", "help"},
};
} // namespace

// The callbacks keep the context pointer, not a copy, so the context must live as long as the page
// may call them.
void ZRK_ClsWebSrv::SetFrame(tagZRK_HTTP_WEB_DATA* context)
{
    // Message pages made by the HTTP base get the same header and footer.
    context->reply->GetPage()->SetFrame([this, context] { return AddPageHeader(context); },
                                        [this, context] { return AddPageFooter(context); });
}

// Without a session the header has only the brand link, which then leads to the login page, and
// the time. The navigation and the logout button need a session.
int ZRK_ClsWebSrv::AddPageHeader(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    int done = page->AddText("<header id='header'>") &&
               page->AddString("<a class='brand' href='%s'><img src='resources/vandra_32px.png' alt=''>"
                               "<span>%s</span> <span class='version'>v%s</span></a>",
                               context->sessionFlag ? "status" : "login",
                               WPQ_WebEscape::Html(m_config->GetProductName()).c_str(), ZRK_VANDRA_VERSION);
    if (done && context->sessionFlag) {
        // A request without a command gets the group NONE, which is in no navigation entry, so
        // nothing is marked active.
        uint32_t current = context->command ? context->command->group : ZRK_WEB_GROUP_NONE;
        uint32_t errors = m_controller->GetDebugLog()->GetErrorCount();
        std::string help;
        {
            // The lock covers only the copying of the URL; the string stays valid for the loop
            // below after the lock is released.
            ZRK_MutexLock config(GetConfigLock());
            help = m_config->GetOemProductUrl();
        }
        done = page->AddText("<nav class='header_menu'>");
        for (const NavEntry& entry : kNavigation) {
            const char* link = entry.link;
            // A configured product URL takes the place of the built-in help page. The link points
            // into the help string, which outlives the loop.
            if (entry.group == ZRK_WEB_GROUP_HELP && !help.empty()) link = help.c_str();
            std::string label = entry.label;
            const char* extra = "";
            if (entry.group == ZRK_WEB_GROUP_MESSAGES && errors) {
                // With errors logged, the Messages entry shows their number instead: 1 gives "1
                // Error", 3 gives "3 Errors". With none it keeps its plain label.
                label = std::to_string(errors) + (errors == 1 ? " Error" : " Errors");
                extra = " menu_errors";
            }
            // Both class additions start with a space, so they can be appended directly: "nav
            // menu_errors active" when the Messages page is open and errors exist. The label needs
            // no escaping, as it comes from the table or is built from a number.
            done = done && page->AddString("<a class='nav%s%s' href='%s'>%s</a>", extra,
                                           entry.group == current ? " active" : "", WPQ_WebEscape::Html(link).c_str(),
                                           label.c_str());
        }
        // Logout is a posted form with the token, not a link, so merely following a URL from this
        // header does not end the session.
        done = done && page->AddText("</nav>") && page->AddText("<div class='session'>") &&
               page->AddString("<span class='user' title='Logged in user'>%s</span>",
                               WPQ_WebEscape::Html(context->session.user.c_str()).c_str()) &&
               AddPostButton(context, "logout", "Logout", "button logout") && page->AddText("</div>");
    }
    char now[64] = "";
    ZRK_GetDateTimeStringEx(now, sizeof now, "-", ":");
    done = done && page->AddString("<div id='stime'>%s</div>", now) && page->AddText("</header>") &&
           page->AddText("<main id='content'>");
    return done ? 1 : 0;
}

// Closes the main element that AddPageHeader opened, so it must come after all content.
int ZRK_ClsWebSrv::AddPageFooter(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    return page->AddText("</main>") && page->AddString("<footer id='footer'>%s v%s &middot; %s</footer>",
                                                       WPQ_WebEscape::Html(m_config->GetProductName()).c_str(),
                                                       ZRK_VANDRA_VERSION, WPQ_WebEscape::Html(m_hostName).c_str())
               ? 1
               : 0;
}

// The caller adds the fields and the closing form tag. A form that uploads files needs multipart,
// because the default encoding sends only the file's name.
int ZRK_ClsWebSrv::AddFormStart(tagZRK_HTTP_WEB_DATA* context, const char* action, int multipart)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    return page->AddString("<form method='POST' action='%s'%s>", WPQ_WebEscape::Html(action).c_str(),
                           multipart ? " enctype='multipart/form-data'" : "") &&
           page->AddString("<input type='hidden' name='token' value='%s'>", context->session.token);
}

// Writes a whole form around one button. HTML does not allow nested forms, so it must not be used
// between AddFormStart and the closing form tag.
int ZRK_ClsWebSrv::AddPostButton(tagZRK_HTTP_WEB_DATA* context, const char* action, const char* label,
                                 const char* cssClass)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    return page->AddString("<form class='inline' method='POST' action='%s'>", WPQ_WebEscape::Html(action).c_str()) &&
           page->AddString("<input type='hidden' name='token' value='%s'>", context->session.token) &&
           page->AddString("<button type='submit' class='%s'>%s</button></form>", WPQ_WebEscape::Html(cssClass).c_str(),
                           WPQ_WebEscape::Html(label).c_str());
}

// A plain link makes a GET request and carries no token, so it suits navigation and pages that ask
// before they act.
int ZRK_ClsWebSrv::AddLinkButton(tagZRK_HTTP_WEB_DATA* context, const char* label, const char* link)
{
    return context->reply->GetPage()->AddString("<a class='button' href='%s'>%s</a>", WPQ_WebEscape::Html(link).c_str(),
                                                WPQ_WebEscape::Html(label).c_str());
}

// The data-back attribute marks the button for the page's script. The type "button" keeps it from
// submitting a form around it, as with the "No" of AnswerConfirm.
int ZRK_ClsWebSrv::AddBackButton(tagZRK_HTTP_WEB_DATA* context, const char* label)
{
    return context->reply->GetPage()->AddString("<button type='button' class='button' data-back>%s</button>",
                                                WPQ_WebEscape::Html(label).c_str());
}

// The title is escaped once and used as both tooltip and accessible name; the image therefore has
// an empty alt text.
int ZRK_ClsWebSrv::AddPostIconButton(tagZRK_HTTP_WEB_DATA* context, const char* action, const char* icon,
                                     const char* title)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    std::string label = WPQ_WebEscape::Html(title);
    return page->AddString("<form class='inline' method='POST' action='%s'>", WPQ_WebEscape::Html(action).c_str()) &&
           page->AddString("<input type='hidden' name='token' value='%s'>", context->session.token) &&
           page->AddString("<button type='submit' class='icon' title='%s' aria-label='%s'><img src='%s' "
                           "alt=''></button></form>",
                           label.c_str(), label.c_str(), WPQ_WebEscape::Html(icon).c_str());
}

// Turns the reply into a page with the given status, whatever kind it was before, and writes the
// frame itself. A null text gives an empty paragraph.
int ZRK_ClsWebSrv::AnswerFormError(tagZRK_HTTP_WEB_DATA* context, uint32_t status, const char* text)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    context->reply->SetKind(ZRK_HTTP_REPLY_PAGE);
    page->SetStatusCode(status);
    page->OpenPage(nullptr);
    int done = AddPageHeader(context) && page->AddText("<div class='message error_message standalone'>") &&
               page->AddString("<p>%s</p>", text ? ZRK_UserText(text) : "") && page->AddText("<div class='toolbar'>") &&
               AddBackButton(context, "Back") && page->AddText("</div></div>") && AddPageFooter(context);
    return done ? 1 : 0;
}

// The result is 1 in every case, so a caller can return it directly as "answered".
int ZRK_ClsWebSrv::AnswerMessage(tagZRK_HTTP_WEB_DATA* context, uint32_t status, const char* cssClass, const char* link,
                                 const char* text)
{
    context->reply->SetKind(ZRK_HTTP_REPLY_PAGE);
    context->reply->GetPage()->SetStatusCode(status);
    AddMessage(context->reply->GetPage(), 200, cssClass, link, text);
    return 1;
}

// "Yes" posts the form to the action with the token, and "No" goes back. Both lines are written as
// markup so that they can hold tags, which means the caller must escape any name it puts into
// them.
int ZRK_ClsWebSrv::AnswerConfirm(tagZRK_HTTP_WEB_DATA* context, const char* title, const char* action,
                                 const char* line1, const char* line2)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    if (!page->OpenPage(title)) return 0;
    int done = AddPageHeader(context) && AddFormStart(context, action) &&
               page->AddText("<div class='message error_message standalone confirm'>") &&
               page->AddString("<p>%s</p>", line1) && page->AddString("<p>%s</p>", line2) &&
               page->AddText("<div class='toolbar'><button type='submit' class='button default'>Yes</button>") &&
               AddBackButton(context, "No") && page->AddText("</div></div></form>") && AddPageFooter(context);
    return done ? 1 : 0;
}

int ZRK_ClsWebSrv::SaveUserConfig()
{
    // The controller's save, as for the control protocol: the file holds the
    // space monitors too, so it also waits for the monitor thread's list.
    return m_controller->SaveUserConfig();
}

// Collects the values of a field that may be posted more than once, in list order:
// job_commands=3&job_commands=7 gives "3" and "7". Null arguments or an absent name give an empty
// list.
std::vector<std::string> ZRK_ClsWebSrv::GetParams(ZRK_ConfigObj* fields, const char* name)
{
    std::vector<std::string> values;
    if (!fields || !name) return values;
    for (ZRK_Field* field = fields->GetFieldList()->GetHead(); field; field = field->GetNext()) {
        if (field->GetName() && strcmp(field->GetName(), name) == 0)
            values.emplace_back(field->GetValue() ? field->GetValue() : "", field->GetValueLength());
    }
    return values;
}

// The single row is tested first because it is both the first and the last. With a count of 3, the
// indexes 0, 1 and 2 give "fr", the middle class and "lr".
const char* ZRK_ClsWebSrv::RowClass(uint32_t index, uint32_t count, const char* middle)
{
    if (count == 1) return "qzr";
    if (index == 0) return "fr";
    return index + 1 == count ? "lr" : middle;
}
