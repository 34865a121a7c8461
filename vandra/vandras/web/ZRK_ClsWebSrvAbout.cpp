// The about, help and message log pages: what the server is (product,
// vendor, build, installation, memory), the links of the online help, the
// vendor texts of an OEM build, and the server's message log, which can be
// read, downloaded and cleared.
//
// Every message is escaped where it is shown and where it is saved: a
// message may hold any text a file name or a peer brought in.
#include "web/ZRK_ClsWebSrv.h"

#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Mutex.h"
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "agents/ZRK_VandraCtrl.h"
#include "base/WPQ_Escape.h"
#include "base/WPQ_Paths.h"
#include "config/WPQ_Config.h"
#include "http/WPQ_WebEscape.h"
#include "jobs/ZRK_DebugLog.h"
#include "protocol/ZRK_VandraServer.h"
#include "web/ZRK_WebPage.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

// Writes the information pages as HTML, takes the form that changes the OEM texts, and shows,
// sends or clears the message log. Values copied under the configuration lock are kept in strings,
// so the lock is dropped before a page is written. Page output is a chain of && gathered in done:
// the first write that fails skips the rest and the handler returns 0. Requests that are refused
// get their answer through m_web instead. The tables kHelp, kInstalledHelp and kOemFields decide
// what the help page and the OEM form show. The log is reached through the controller, and the
// console draws from a copy of it.
#define REPORT ZRK_GetReportFunction("ZRK_ClsWebSrv", __LINE__)

namespace
{
// A link to an address of the product configuration: only web addresses
// become links, anything else is shown as text.
std::string ExternalLink(const std::string& url, const std::string& text)
{
    if (url.compare(0, 7, "http://") != 0 && url.compare(0, 8, "https://") != 0) return H(text);
    // The link opens in a new window; noopener keeps that page from reaching this one through
    // window.opener, and noreferrer keeps this server's address out of the request.
    return "<a class='nf' href='" + H(url) + "' target='_blank' rel='noopener noreferrer'>" + H(text) + "</a>";
}

// A host name for the help address: no part of a URL but the name.
bool PlainHost(const std::string& host)
{
    // An empty name counts as no help address, which makes ShowHelp fall back to the installed
    // pages.
    if (host.empty()) return false;
    // The bytes are taken as unsigned so that UTF-8 bytes above 0x7f are not negative and do not
    // fall under the 0x20 test. That test also has to come before strchr, which would find a zero
    // byte at the end of its list. A colon is not in the list, so "server:8080" passes with its
    // port.
    for (unsigned char c : host)
        if (c <= 0x20 || c == 0x7f || strchr("/?#@\\'\"<>", c)) return false;
    return true;
}

// One link of the help page. ShowHelp draws the columns 1 and 2, so an entry with another column
// number would not appear.
struct HelpLink {
    int column;
    const char* text;
    // A bare file name: ShowHelp puts the online host and folder, or the installed help folder, in
    // front of it.
    const char* page;
};
// Within a column the links appear in the order of this table, so moving a row moves its link.
const HelpLink kHelp[] = {
    {1, "Vandra Server Overview", "server_overview.html"},
    {1, "File Classification Commands", "server_commands.html"},
    {1, "File Classification Reports", "server_reports.html"},
    {1, "Periodic Classification Jobs", "server_periodic_jobs.html"},
    {2, "Web-Based Management Interface", "server_web_interface.html"},
    {2, "Configuring Vandra Server", "server_configuration.html"},
    {2, "Updating Vandra Server", "server_update.html"},
};

// The help installed with the programs (share/vandra/help), served under
// "help/" when no online help is configured.
const HelpLink kInstalledHelp[] = {
    {1, "Vandra Help", "index.html"},
    {2, "Release Notes", "release-notes.html"},
};

// The picture of a message's level.
const char* LevelIcon(uint32_t level)
{
    switch (level) {
    case ZRK_LEVEL_INFO: return "resources/ready_16px.png";
    case ZRK_LEVEL_WARNING: return "resources/warning_16px.png";
    case ZRK_LEVEL_ERROR: return "resources/error_16px.png";
    // Debug messages and levels this switch does not know share the idle picture. LevelName has
    // the same split, and the console puts both results on one row, so a new level needs a case in
    // both.
    default: return "resources/idle_16px.png";
    }
}

// The text goes into the alt and title of the level's picture, where it is the only wording of the
// level on the row.
const char* LevelName(uint32_t level)
{
    switch (level) {
    case ZRK_LEVEL_INFO: return "Information";
    case ZRK_LEVEL_WARNING: return "Warning";
    case ZRK_LEVEL_ERROR: return "Error";
    default: return "Debug";
    }
}

// The OEM texts of the product configuration, in the order of the form.
struct OemField {
    // Serves as the name of the posted field, as the id of the input and as the target of its
    // label, so the form and the code that reads it cannot drift apart.
    const char* name;
    const char* label;
    // Pointers to the getter and setter let SetOemInfo check, store and show the fields in plain
    // loops; a further text needs a row in kOemFields and no change there.
    const char* (WPQ_Config::*get)() const;
    void (WPQ_Config::*set)(const char*);
};
const OemField kOemFields[] = {
    {"oem_vendor_name", "OEM Vendor Name:", &WPQ_Config::GetOemVendorName, &WPQ_Config::SetOemVendorName},
    {"oem_vendor_url", "OEM Vendor URL:", &WPQ_Config::GetOemVendorUrl, &WPQ_Config::SetOemVendorUrl},
    {"oem_product_name", "OEM Product Name:", &WPQ_Config::GetOemProductName, &WPQ_Config::SetOemProductName},
    {"oem_product_url", "OEM Product URL:", &WPQ_Config::GetOemProductUrl, &WPQ_Config::SetOemProductUrl},
};
} // namespace

// ---- about and help ----------------------------------------------------------------

int ZRK_ClsWebSrvAbout::ShowAbout(tagZRK_HTTP_WEB_DATA* context)
{
    int oem = 0;
    std::string vendor, vendorUrl, site, installed;
    {
        // The texts are copied while the lock is held, so a request that changes the configuration
        // under this lock cannot alter them while the page is being written.
        ZRK_MutexLock config(GetConfigLock());
        oem = m_config->GetOemFlag();
        vendor = m_config->GetOemVendorName();
        vendorUrl = m_config->GetOemVendorUrl();
        site = m_config->GetProductUrl();
        installed = m_config->GetInstallDate();
    }
    uint64_t resident = 0;
    char memory[64] = "NA";
    // The text stays "NA" both when the usage cannot be read and when it is reported as 0, so the
    // page does not claim a size of zero.
    if (ZRK_GetMemoryUsage(&resident, nullptr, nullptr) && resident) ZRK_FormatSize(resident, memory, sizeof memory);
    const std::string product = H(m_config->GetProductName());
    ZRK_HttpPage* page = context->reply->GetPage();
    if (!page->OpenPage("About")) return 0;
    int done =
        m_web.AddPageHeader(context) &&
        page->AddString("<table class='about'><thead><tr><th colspan=2>About %s</th></tr></thead><tbody>",
                        product.c_str()) &&
        page->AddString("<tr class='fr'><td>Product:</td><td>%s v%s</td></tr>", product.c_str(), ZRK_VANDRA_VERSION);
    // The vendor row needs the OEM flag and a vendor name; an OEM build without a name shows the
    // web site row like a plain build. A vendor without an address is shown as text, not as a
    // link.
    if (oem && !vendor.empty())
        done = done && page->AddString("<tr><td>Vendor:</td><td>%s</td></tr>",
                                       vendorUrl.empty() ? H(vendor).c_str() : ExternalLink(vendorUrl, vendor).c_str());
    else
        done = done && page->AddString("<tr><td>Web Site:</td><td>%s</td></tr>",
                                       site.empty() ? "NA" : ExternalLink(site, site).c_str());
#ifdef NDEBUG
    const char* build = "Release";
#else
    const char* build = "Debug";
#endif
    // __DATE__ and __TIME__ are those of the compilation of this source file, so they stay as they
    // were when only other files are rebuilt. The pointer size gives the word length: 8 bytes make
    // "64-Bit".
    done = done && page->AddString("<tr><td>Build Date:</td><td>%s %s</td></tr>", __DATE__, __TIME__) &&
           page->AddString("<tr><td>Build OS:</td><td>Linux (%d-Bit, %s)</td></tr>", int(sizeof(void*) * 8), build) &&
           page->AddString("<tr><td>Install Date:</td><td>%s</td></tr>",
                           installed.empty() ? "NA" : H(installed).c_str()) &&
           page->AddString("<tr class='lr'><td>Memory Usage:</td><td>%s</td></tr>", memory) &&
           page->AddText("</tbody></table><div class='toolbar'>");
    // The button is hidden without the OEM flag, but its address can still be typed in; that is
    // why SetOemInfo tests the flag again.
    if (oem) done = done && m_web.AddLinkButton(context, "Set OEM Info", "set_oem_info");
    done = done && m_web.AddBackButton(context, "Close") && page->AddText("</div>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

int ZRK_ClsWebSrvAbout::ShowHelp(tagZRK_HTTP_WEB_DATA* context)
{
    std::string host, folder;
    {
        ZRK_MutexLock config(GetConfigLock());
        host = m_config->GetWebServerName();
        folder = m_config->GetWebDirectory();
    }
    // This one result chooses the source for the whole page: online links from kHelp, or files
    // from kInstalledHelp. The two are not mixed.
    const bool linked = PlainHost(host);
    // Without an online help address the installed pages are the help.
    char installed[ZRK_PATH_SIZE] = "";
    // The folder is looked up just for the installed pages. If none is found and the text stays
    // empty, the links are skipped below and the page shows its notice.
    if (!linked) WPQ_Paths::GetHelpDir(installed, sizeof installed);
    ZRK_HttpPage* page = context->reply->GetPage();
    if (!page->OpenPage("Online Help")) return 0;
    int done = m_web.AddPageHeader(context) && page->AddString("<div class='caption'>%s Server Online Help</div>",
                                                               H(m_config->GetProductName()).c_str());
    // Counts the links that were produced, to tell an empty help page from one with content after
    // both columns are drawn.
    int shown = 0;
    done = done && page->AddText("<div class='help'>");
    // The table is walked twice, once per column, so its rows need not be sorted by column. A
    // column without links still gets its empty list, which keeps the layout of two.
    for (int column = 1; done && column <= 2; ++column) {
        done = page->AddText("<ul class='help'>");
        const HelpLink* links = linked ? kHelp : kInstalledHelp;
        const size_t count = linked ? std::size(kHelp) : std::size(kInstalledHelp);
        for (size_t i = 0; i < count; ++i) {
            const HelpLink& link = links[i];
            if (link.column != column) continue;
            std::string item;
            if (linked) {
                // The slash before the folder is added along with the folder: "docs" gives the
                // path "/docs/server_update.html", and an empty folder gives "/server_update.html"
                // without a double slash.
                item =
                    ExternalLink("http://" + host + (folder.empty() ? "" : "/" + folder) + "/" + link.page, link.text);
            } else if (installed[0] && ZRK_IsFileExists((std::string(installed) + "/" + link.page).c_str())) {
                // Reached only for a page that exists on disk, so a partly installed help shows
                // the pages it has and no dead links. The address is relative, because these pages
                // come from this server.
                item = "<a class='nf' href='help/" + H(link.page) + "' target='_blank' rel='noopener'>" + H(link.text) +
                       "</a>";
            } else {
                // Leaves before the count is raised, so missing pages do not hide the notice
                // below.
                continue;
            }
            ++shown;
            done = done && page->AddString("<li><img src='resources/bullet_16px.png' alt=''>%s</li>", item.c_str());
        }
        done = done && page->AddText("</ul>");
    }
    // With a help address the count reaches 7, the size of kHelp, so the notice appears only for
    // installed help with no page on disk. If a write failed earlier, done is already 0 and the
    // notice is skipped.
    if (!shown)
        done = done && m_web.AddInfoMessage(page, 20, 0,
                                            "No help is installed and the address of the online help is not set in the "
                                            "product configuration (WebServerName).");
    done = done && page->AddText("</div><div class='toolbar'>") && m_web.AddBackButton(context, "Close") &&
           page->AddText("</div>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

int ZRK_ClsWebSrvAbout::SetOemInfo(tagZRK_HTTP_WEB_DATA* context)
{
    int oem = 0;
    {
        ZRK_MutexLock config(GetConfigLock());
        oem = m_config->GetOemFlag();
    }
    // Tested ahead of the request method, so that without the OEM flag neither the form nor a post
    // to it is answered.
    if (!oem) return m_web.AnswerError(context, 404, "The requested operation is not available.");
    ZRK_ConfigObj* form = context->request->GetPostData();
    if (context->request->GetMethod() == ZRK_HTTP_POST) {
        // The whole form is checked before the first text is stored; a refused form therefore
        // leaves the configuration as it was.
        for (const OemField& field : kOemFields) {
            const std::string value = ZRK_ClsWebSrv::GetParam(form, field.name);
            // The size is counted in bytes, while the maxlength of the input counts characters: a
            // text with many non-ASCII letters can fit the input and still be refused here.
            if (value.size() >= ZRK_NAME_SIZE) return m_web.AnswerFormError(context, 400, "A text is too long.");
            // Tabs and line breaks are refused as well, so each text remains a single line. UTF-8
            // bytes of 0x80 and above pass.
            for (unsigned char c : value)
                if (c < 0x20 || c == 0x7f)
                    return m_web.AnswerFormError(context, 400, "A text holds control characters.");
        }
        int saved = 0;
        {
            // Storing and saving share one lock, so another holder of it cannot change a text
            // between the setters and the write of the file.
            ZRK_MutexLock config(GetConfigLock());
            // A field that was not posted keeps its old text, while a field that was posted empty
            // is handed to its setter as an empty text.
            for (const OemField& field : kOemFields)
                if (form->IsFieldExists(field.name))
                    (m_config->*field.set)(ZRK_ClsWebSrv::GetParam(form, field.name).c_str());
            saved = m_config->SaveConfig();
        }
        if (!saved) return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
        // The post is answered with a redirect, so the about page is drawn by a request of its own
        // and reads the stored texts afresh.
        return context->reply->GetPage()->RedirectTo("about");
    }
    // The getters return pointers into the configuration, so the texts are copied here under the
    // lock. They keep the order of kOemFields, and the loop that draws the form relies on that
    // when it uses one index for both.
    std::vector<std::string> values;
    {
        ZRK_MutexLock config(GetConfigLock());
        for (const OemField& field : kOemFields)
            values.emplace_back((m_config->*field.get)());
    }
    ZRK_HttpPage* page = context->reply->GetPage();
    if (!page->OpenPage("Set OEM Info")) return 0;
    int done = m_web.AddPageHeader(context) && m_web.AddFormStart(context, "set_oem_info") &&
               page->AddText("<table class='dialog'><thead><tr><th colspan=2>Set OEM Info</th></tr></thead><tbody>");
    for (size_t i = 0; done && i < values.size(); ++i)
        done = page->AddString("<tr><td><label for='%s'>%s</label></td><td><input type='text' class='entry' id='%s' "
                               "name='%s' maxlength=130 value='%s'></td></tr>",
                               kOemFields[i].name, kOemFields[i].label, kOemFields[i].name, kOemFields[i].name,
                               H(values[i]).c_str());
    done = done &&
           page->AddText("</tbody></table><div class='toolbar'><button type='submit' class='button "
                         "default'>Save</button>") &&
           m_web.AddBackButton(context, "Cancel") && page->AddText("</div></form>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

// ---- the message log ---------------------------------------------------------------

int ZRK_ClsWebSrvAbout::ShowMessageConsole(tagZRK_HTTP_WEB_DATA* context)
{
    // The page is drawn from this copy, so messages that arrive meanwhile cannot shift the indexes
    // used below.
    const std::vector<tagZRK_ERROR_DESCR> messages = m_controller->GetDebugLog()->CopyMessages();
    ZRK_HttpPage* page = context->reply->GetPage();
    page->SetBodyTags("data-page='message_console'");
    if (!page->OpenPage("Message Console")) return 0;
    int done =
        m_web.AddPageHeader(context) &&
        page->AddString("<div class='caption'>%s Message Console</div>", H(m_config->GetProductName()).c_str()) &&
        page->AddText("<div class='table_frame messages'><table class='messages' id='messages'><thead><tr><th "
                      "class='icon'></th><th class='date'>Date</th><th class='time'>Time</th><th>Message</th>"
                      "</tr></thead><tbody>");
    // Newest first; the first row shown is "fr" also when it is the only one.
    const uint32_t count = uint32_t(messages.size());
    for (uint32_t shown = 0; done && shown < count; ++shown) {
        // The log is read from its end: with 3 messages the rows take the indexes 2, 1 and 0. For
        // an empty log the loop does not start, so count - 1 is not computed from 0.
        const tagZRK_ERROR_DESCR& m = messages[count - 1 - shown];
        // Three messages give "fr", "mr", "lr", and two give "fr", "lr".
        const char* rowClass = shown == 0 ? "fr" : shown + 1 == count ? "lr" : "mr";
        done = page->AddString("<tr class='%s' data-level='%lu'><td class='icon'><img src='%s' alt='%s' "
                               "title='%s'></td><td class='date'>%s</td><td class='time'>%s</td><td "
                               "class='message_text'>%s</td></tr>",
                               rowClass, (unsigned long)m.level, LevelIcon(m.level), LevelName(m.level),
                               LevelName(m.level), H(m.date).c_str(), H(m.time).c_str(), H(m.text).c_str());
    }
    done = done && page->AddText("</tbody></table></div><div class='toolbar'>") &&
           m_web.AddPostButton(context, "save_message_log", "Save") &&
           m_web.AddPostButton(context, "clear_message_log", "Clear") &&
           m_web.AddLinkButton(context, "Close", "status") && page->AddText("</div>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

int ZRK_ClsWebSrvAbout::SaveMessageLog(tagZRK_HTTP_WEB_DATA* context)
{
    // The log goes to the browser that asked, as a download; no copy stays
    // in a folder the web server serves.
    const std::string text = m_controller->GetDebugLog()->GetTextReport();
    // The text is handed over with its length. A failure is answered before the reply is turned
    // into a data reply, so the error goes out as an ordinary page.
    ZRK_HttpData* data = context->reply->GetData();
    if (!data->SetData(text.data(), text.size()))
        return m_web.AnswerError(context, 500, "Cannot save message log file.");
    const std::string name = std::string(m_config->GetReportFilePrefix()) + "_message_log.txt";
    context->reply->SetKind(ZRK_HTTP_REPLY_DATA);
    data->SetContentType("text/plain; charset=utf-8");
    // Marks the reply as an attachment with a suggested name, so the browser stores the text
    // instead of showing it.
    data->SetAttachment(name.c_str());
    return 1;
}

int ZRK_ClsWebSrvAbout::ClearMessageLog(tagZRK_HTTP_WEB_DATA* context)
{
    m_controller->GetDebugLog()->Clear();
    // Reported after the clearing: in the other order, a report that ends up in this log would be
    // wiped with the rest.
    REPORT(ZRK_LEVEL_INFO, "Clear server message log");
    return context->reply->GetPage()->RedirectTo("status");
}
