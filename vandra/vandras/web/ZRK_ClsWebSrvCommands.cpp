// The command editing pages: add, edit, rename and delete a classification
// command, and its options page.
//
// Every change is made under the configuration lock and saved before the page
// answers. A form is applied to a copy of the command and checked whole; only
// a copy that passed every check replaces the command, so a refused form
// leaves the command as it was.
#include "web/ZRK_ClsWebSrv.h"

#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Mutex.h"
#include "ZRK_Report.h"
#include "agents/ZRK_ClsTaskManager.h"
#include "base/WPQ_Escape.h"
#include "commands/ZRK_ClsCommandList.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "engine/WPQ_Product.h"
#include "http/WPQ_WebEscape.h"
#include "web/ZRK_WebPage.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Serves each page through one method for both kinds of request: a POST reads the form, changes
// the configuration and redirects, and other requests write the form. Adding and editing share
// ShowCommandForm and UpdateCommand; the options have a similar pair of their own. Renaming and
// deleting first look at the command's task state, refuse an active command, and read the command
// again once they hold the lock. The helpers that look up or check have already answered the
// request when they return null or 0, so their callers just return 1.
#define REPORT ZRK_GetReportFunction("ZRK_ClsWebSrv", __LINE__)

namespace
{
constexpr uint32_t kPathsLength = 4096; // the directory list fields
// The error texts in UpdateCommandOptions spell this number out, so a change here has to be made
// there too.
constexpr uint32_t kMaxCount = 1000000; // report history and files per class

// Builds relative links such as "edit_command?cid=7"; FindCommandParam reads the same cid back
// from the URL.
std::string CommandLink(const char* page, uint32_t id)
{
    return std::string(page) + "?cid=" + std::to_string(id);
}

// A posted text with the bytes that pages show as "\xHH" restored.
std::string Posted(ZRK_ConfigObj* form, const char* name)
{
    return WPQ_WebEscape::FromPrintable(ZRK_ClsWebSrv::GetParam(form, name).c_str());
}

// The parts of a ";"-separated list of paths; empty parts are left out.
std::vector<std::string> SplitPaths(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The test is <= so that the part after the last ";" is handled. For "/a;;/b" (6 characters)
    // start goes 0, 3, 4, 7: the first pass adds "/a", the second finds end equal to start and
    // adds nothing, the third adds "/b".
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The first path of the list that does not fit a path field, or null.
const std::string* LongPath(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        if (path.size() >= ZRK_PATH_SIZE) return &path;
    return nullptr;
}

// Paths joined by ";", stopping before the one that would pass 4095 bytes.
std::string JoinPaths(const std::vector<std::string>& paths)
{
    std::string joined;
    for (const std::string& path : paths) {
        // The separator counts only when something precedes it: 4000 bytes plus ";" plus a path of
        // 94 make 4095 and still fit, while a path of 95 makes 4096 and ends the loop. A path is
        // taken whole or not at all.
        size_t length = joined.size() + (joined.empty() ? 0 : 1) + path.size();
        if (length > kPathsLength - 1) break;
        if (!joined.empty()) joined += ";";
        joined += path;
    }
    return joined;
}

std::vector<std::string> InputPaths(ZRK_ClsCommand* command)
{
    std::vector<std::string> paths;
    for (auto* item = command->GetInputs()->GetHead(); item; item = item->GetNext())
        paths.push_back(item->GetName() ? item->GetName() : "");
    return paths;
}

// An exclusion is kept as a field of a configuration object, with the path as the field's name, so
// the names are read and the values ignored.
std::vector<std::string> ExcludePaths(ZRK_ClsCommand* command)
{
    std::vector<std::string> paths;
    for (ZRK_Field* field = command->GetExcludeDirs()->GetFieldList()->GetHead(); field; field = field->GetNext())
        paths.push_back(field->GetName() ? field->GetName() : "");
    return paths;
}

// A decimal field in [low, high]: 1 with the value, 0 when not posted, -1
// when malformed or out of range.
int ReadNumber(ZRK_ConfigObj* form, const char* name, uint32_t low, uint32_t high, uint32_t* value)
{
    // Three results let callers tell a missing field, which keeps the command's setting, from a
    // bad one, which refuses the form. *value is written only on 1, so after 0 or -1 it still
    // holds whatever the caller had in it.
    if (!form->IsFieldExists(name)) return 0;
    uint32_t number = 0;
    if (!ZRK_ClsWebSrv::GetParam(form, name, &number) || number < low || number > high) return -1;
    *value = number;
    return 1;
}

// One entry of a drop-down: value is what the form posts and the command stores; label goes into
// the page without escaping, so it must be valid HTML text.
struct Choice {
    uint32_t value;
    const char* label;
};
// UpdateCommandOptions accepts 0 to 1 for this table, 0 to 3 for the sorting modes and 0 to 2 for
// the performance modes. Those limits are written out there, so a new entry needs its limit raised
// as well.
const Choice kDscModes[] = {{0, "Exact File Size"}, {1, "Actual Size on Disk"}};
const Choice kSortingModes[] = {{0, "Disk Space Descending"},
                                {1, "File Count Descending"},
                                {2, "Disk Space Ascending"},
                                {3, "File Count Ascending"}};
const Choice kPerfModes[] = {{0, "Full Speed"}, {1, "Medium Speed"}, {2, "Low Speed"}};
// The formats a command saves its report in; the native report file is the
// commands' own default, so it is offered too.
const Choice kReportFormats[] = {{6, "PDF Report To"},   {5, "XML Report To"},  {2, "CSV Report To"},
                                 {0, "HTML Report To"},  {1, "Text Report To"}, {4, "Report To SQL Database"},
                                 {3, "Native Report To"}};

// Tests a posted value against the table itself instead of a range. The array size is deduced, so
// an entry added to kReportFormats is accepted without another change.
template <size_t N> bool Offered(const Choice (&choices)[N], uint32_t value)
{
    for (const Choice& choice : choices)
        if (choice.value == value) return true;
    return false;
}

// Writes a drop-down from one of the tables above, using name both as the id that the label refers
// to and as the posted name. extra is raw attribute text and has to begin with a space, as in "
// aria-label='Report format'". If current matches no entry, none is marked and the browser shows
// the first one.
template <size_t N>
int AddSelect(ZRK_HttpPage* page, const char* name, const char* extra, const Choice (&choices)[N], uint32_t current)
{
    int done = page->AddString("<select id='%s' name='%s'%s>", name, name, extra);
    for (const Choice& choice : choices)
        done = done && page->AddString("<option value='%lu'%s>%s</option>", (unsigned long)choice.value,
                                       choice.value == current ? " selected" : "", choice.label);
    return done && page->AddText("</select>");
}
} // namespace

// Looks up the command named by cid in the URL. The caller has to hold the configuration lock for
// as long as it uses the result, because the pointer leads into the shared list. On null the error
// page is already answered, so the caller just returns 1.
ZRK_ClsCommand* ZRK_ClsWebSrvCommands::FindCommandParam(tagZRK_HTTP_WEB_DATA* context, const char* format)
{
    uint32_t id = 0;
    ZRK_ClsCommand* command = nullptr;
    if (ZRK_ClsWebSrv::GetParam(context->urlParams, "cid", &id) &&
        m_userConfig->GetCommandList()->GetCommand(id, &command) && command)
        return command;
    // The first read may have failed, so the id is read again for the message: an unknown cid=99
    // is reported as 99, while a missing or malformed cid is reported as 0.
    if (!ZRK_ClsWebSrv::GetParam(context->urlParams, "cid", &id)) id = 0;
    m_web.AnswerUnknownId(context, format, id);
    return nullptr;
}

// Answers in place of saving when the server runs under the system account and the command names a
// network location. It returns 1 because the request is answered; the callers pass that result on
// before the listed command or the list is changed.
int ZRK_ClsWebSrvCommands::ShowSystemAccountWarning(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    page->OpenPage("Warning");
    std::string text = "The " + H(m_config->GetProductName()) +
                       " server runs under the operating system's SYSTEM account, which cannot reach network "
                       "locations.<br>Run the server under an account that may open the network shares, or "
                       "classify local directories.";
    m_web.AddMessage(page, 200, "error_message", "status", text.c_str());
    return 1;
}

// ---- the command form ----------------------------------------------------------

int ZRK_ClsWebSrvCommands::ShowCommandForm(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsCommand* command, int adding)
{
    // One form serves both pages. When adding, the command is a fresh object that is not in the
    // list yet, so the form posts to add_command without an id; when editing, it posts to
    // edit_command with the command's id.
    const char* title = adding ? "Add File Classification Command" : "Edit File Classification Command";
    std::string action = adding ? std::string("add_command") : CommandLink("edit_command", command->GetId());
    ZRK_HttpPage* page = context->reply->GetPage();
    if (!page->OpenPage(title)) return 0;
    // The name can be typed only while adding. When editing it is read-only, since UpdateCommand
    // ignores a name for a command that has one, and RenameCommand is the way to change it.
    int done = m_web.AddPageHeader(context) && page->AddString("<div class='caption'>%s</div>", title) &&
               m_web.AddFormStart(context, action.c_str()) && page->AddText("<table class='dialog command'>") &&
               page->AddString("<tr><td><label for='command_name'>Command Name:</label></td><td><input type='text' "
                               "class='command_entry' id='command_name' name='command_name' maxlength='%lu' "
                               "value='%s'%s%s></td></tr>",
                               (unsigned long)kNameLength, H(command->GetName()).c_str(),
                               adding ? " required autofocus" : "", adding ? "" : " readonly='readonly'") &&
               page->AddString("<tr><td><label for='process_dirs'>Process Directories:</label></td><td><input "
                               "type='text' class='command_entry' id='process_dirs' name='process_dirs' "
                               "maxlength='%lu' value='%s' placeholder='/data/projects;/home'></td></tr>",
                               (unsigned long)kPathsLength, H(JoinPaths(InputPaths(command))).c_str()) &&
               page->AddString("<tr><td><label for='exclude_dirs'>Exclude Directories:</label></td><td><input "
                               "type='text' class='command_entry' id='exclude_dirs' name='exclude_dirs' "
                               "maxlength='%lu' value='%s'></td></tr>",
                               (unsigned long)kPathsLength, H(JoinPaths(ExcludePaths(command))).c_str()) &&
               page->AddText("<tr><td><label for='plugin'>Classification Plugin:</label></td><td><select "
                             "class='command_select' id='plugin' name='plugin'>");
    {
        // This method takes the lock itself, so AddCommand and EditCommand call it while not
        // holding theirs. The lock is for the plug-in list; the command is the caller's own object
        // and needs none.
        ZRK_MutexLock config(GetConfigLock());
        const char* current = ZRK_ClsModuleList::PluginName(command->GetPluginName());
        for (auto* item = m_userConfig->GetPluginList()->GetHead(); done && item; item = item->GetNext())
            done = page->AddString("<option value='%lu'%s>%s</option>", (unsigned long)item->GetId(),
                                   strcmp(item->GetValue()->GetModuleName(), current) == 0 ? " selected" : "",
                                   H(item->GetValue()->GetModuleName()).c_str());
    }
    done = done && page->AddText("</select></td></tr></table>") &&
           page->AddText("<p class='hint'>Separate several directories with \";\".</p><div class='toolbar'>");
    if (done && !adding)
        done = m_web.AddLinkButton(context, "Rules", CommandLink("edit_command_rules", command->GetId()).c_str()) &&
               m_web.AddLinkButton(context, "Options", CommandLink("edit_command_options", command->GetId()).c_str()) &&
               m_web.AddLinkButton(context, "Rename", CommandLink("rename_command", command->GetId()).c_str());
    done = done && page->AddText("<button type='submit' class='button default save'>Save</button>") &&
           m_web.AddLinkButton(context, "Cancel", "status") && page->AddText("</div></form>") &&
           m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

// Applies the add or edit form to command step by step, so a refusal can leave it half changed.
// Callers therefore pass an object of their own, a new one or a clone, and drop it on 0. The
// configuration lock must be held, since the plug-in list is read.
int ZRK_ClsWebSrvCommands::UpdateCommand(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsCommand* command)
{
    ZRK_ConfigObj* form = context->request->GetPostData();
    // Each refusal answers the error page; the result is then 0.
    auto refuse = [&](uint32_t status, const std::string& text) {
        m_web.AnswerFormError(context, status, text.c_str());
        return 0;
    };
    // 1. A name only for a command that has none yet.
    std::string name = Posted(form, "command_name");
    if (name.size() >= ZRK_NAME_SIZE) return refuse(400, "The command name is too long.");
    // The edit form still posts its read-only name; as the command already has one, it is passed
    // over without an error.
    if (!name.empty() && !command->GetName()[0]) command->SetName(name.c_str());
    // 2. The directories; a path posted again keeps the kind it had.
    if (form->IsFieldExists("process_dirs")) {
        // A field that is not posted keeps the inputs; one posted empty gives no paths and clears
        // them, which step 5 then refuses.
        std::vector<std::string> paths = SplitPaths(Posted(form, "process_dirs"));
        if (const std::string* path = LongPath(paths))
            return refuse(400, "The path is too long - " + H(Short(path->c_str(), 80)));
        // The kinds have to be collected before the list is cleared below. emplace keeps the first
        // kind if a path is listed twice.
        std::map<std::string, uint32_t> kinds;
        for (auto* item = command->GetInputs()->GetHead(); item; item = item->GetNext())
            if (item->GetName()) kinds.emplace(item->GetName(), item->GetValue());
        command->GetInputs()->Clear();
        for (const std::string& path : paths) {
            // The match is on the exact text: "/data" posted again finds its old kind, while
            // "/data/" counts as a new path and becomes WPQ_INPUT_DIRECTORY.
            auto kind = kinds.find(path);
            if (!command->AddInput(kind == kinds.end() ? WPQ_INPUT_DIRECTORY : kind->second, path.c_str()))
                return refuse(500, "Cannot add input directory.");
        }
    }
    // 3. The exclusions.
    if (form->IsFieldExists("exclude_dirs")) {
        std::vector<std::string> paths = SplitPaths(Posted(form, "exclude_dirs"));
        if (const std::string* path = LongPath(paths))
            return refuse(400, "The path is too long - " + H(Short(path->c_str(), 80)));
        command->GetExcludeDirs()->Clear();
        for (const std::string& path : paths)
            if (!command->AddExcludeDir(path.c_str())) return refuse(500, "Cannot add exclude directory.");
    }
    // 4. The plug-in, by its module id.
    uint32_t pluginId = 0;
    if (!form->IsFieldExists("plugin"))
        return refuse(400, "ZRK_ClsWebSrv::UpdateCommand: cannot access plugin id in post data");
    ZRK_ClsModuleInfo* module = nullptr;
    if (!ZRK_ClsWebSrv::GetParam(form, "plugin", &pluginId) ||
        !m_userConfig->GetPluginList()->GetItem(pluginId, &module) || !module) {
        char text[ZRK_NAME_SIZE];
        snprintf(text, sizeof text, "ZRK_ClsWebSrv::UpdateCommand: Invalid plugin ID - %lu", (unsigned long)pluginId);
        return refuse(400, text);
    }
    command->SetPluginName(module->GetModuleName());
    // 5. Something to classify.
    if (!command->GetInputs()->Count()) return refuse(400, "Please, enter one or more directories to classify.");
    return 1;
}

// ---- add and edit --------------------------------------------------------------

int ZRK_ClsWebSrvCommands::AddCommand(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_ClsCommand command(m_userConfig);
    if (context->request->GetMethod() != ZRK_HTTP_POST) return ShowCommandForm(context, &command, 1);
    // Held from here to the save, so that the name tested as free is still free when the command
    // is added.
    ZRK_MutexLock config(GetConfigLock());
    if (!UpdateCommand(context, &command)) return 1;
    const char* name = command.GetName();
    ZRK_ClsCommandList* list = m_userConfig->GetCommandList();
    // UpdateCommand lets an empty name through, because an edit does not need one; a new command
    // must have it.
    if (!name[0]) return m_web.AnswerFormError(context, 400, "Please, enter a unique command name.");
    if (!ZRK_ValidateFileName(name))
        return m_web.AnswerFormError(context, 400, "The command name contains one or more special characters.");
    if (list->IsCommandExists(name))
        return m_web.AnswerFormError(context, 409, (H(name) + " - Command Already Exists").c_str());
    if (m_web.IsSystemAccount() && command.IncludesNetworkLocations()) return ShowSystemAccountWarning(context);
    // The list takes over a heap object, which the local command cannot be, so a clone is added.
    // If AddCommand fails, the unique_ptr frees the clone.
    std::unique_ptr<ZRK_ClsCommand> added(command.Clone());
    uint32_t id = 0;
    if (!added || !list->AddCommand(added.get(), &id)) return m_web.AnswerError(context, 500, "Cannot add command");
    added.release(); // the list's now
    if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
    REPORT(ZRK_LEVEL_INFO, "Add Command - %s", WPQ_Escape::Printable(name).c_str());
    return context->reply->GetPage()->RedirectTo("status");
}

// Looks the command up and clones it under the lock for both kinds of request. A GET then writes
// the form from the clone with the lock released; a POST changes the clone, checks it and copies
// it back before the lock goes.
int ZRK_ClsWebSrvCommands::EditCommand(tagZRK_HTTP_WEB_DATA* context)
{
    std::unique_ptr<ZRK_ClsCommand> copy;
    {
        ZRK_MutexLock config(GetConfigLock());
        ZRK_ClsCommand* command = FindCommandParam(context, "Invalid command ID - %lu");
        if (!command) return 1;
        copy.reset(command->Clone());
        if (!copy) return m_web.AnswerError(context, 500, "Cannot copy command");
        if (context->request->GetMethod() == ZRK_HTTP_POST) {
            if (!UpdateCommand(context, copy.get())) return 1;
            if (m_web.IsSystemAccount() && copy->IncludesNetworkLocations()) return ShowSystemAccountWarning(context);
            if (!command->SetContent(copy.get())) return m_web.AnswerError(context, 500, "Cannot update command");
            // SetContent works on the command directly, whereas adding, renaming and deleting go
            // through methods of the list; here the list is told separately, before the save.
            m_userConfig->GetCommandList()->Touch();
            if (!m_web.SaveUserConfig())
                return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
            REPORT(ZRK_LEVEL_INFO, "Edit Command - %s", WPQ_Escape::Printable(command->GetName()).c_str());
            return context->reply->GetPage()->RedirectTo("status");
        }
    }
    return ShowCommandForm(context, copy.get(), 0);
}

// ---- options ---------------------------------------------------------------------

int ZRK_ClsWebSrvCommands::ShowCommandOptions(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsCommand* command)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    page->AddScript("resources/command.js", "text/javascript");
    page->SetBodyTags("data-page='command_options'");
    const char* title = "File Classification Command Options";
    if (!page->OpenPage(title)) return 0;
    std::string action = CommandLink("edit_command_options", command->GetId());
    // Writes one numeric row; hint is put in as raw HTML. A maxLength of 10, used for the thread
    // counts, is enough for 4294967295, the largest value a uint32_t holds.
    auto number = [&](const char* label, const char* name, uint32_t maxLength, uint32_t value, const char* hint) {
        return page->AddString("<tr><td><label for='%s'>%s</label></td><td><input type='text' inputmode='numeric' "
                               "class='number' id='%s' name='%s' maxlength='%lu' value='%lu'>%s</td></tr>",
                               name, label, name, name, (unsigned long)maxLength, (unsigned long)value, hint);
    };
    int done =
        m_web.AddPageHeader(context) && page->AddString("<div class='caption'>%s</div>", title) &&
        page->AddString("<p class='subtitle'>%s</p>", H(command->GetName()).c_str()) &&
        m_web.AddFormStart(context, action.c_str()) && page->AddText("<table class='dialog command options'>") &&
        page->AddString("<tr><td><label for='report_title'>Report Title:</label></td><td><input type='text' "
                        "id='report_title' name='report_title' maxlength='260' value='%s'></td></tr>",
                        H(command->GetReportTitle()).c_str()) &&
        number("Report History:", "report_history", 32, command->GetReportHistory(), "") &&
        number("Files Per Class:", "files_per_class", 32, command->GetFilesPerClass(), "") &&
        page->AddString("<tr><td><label for='host_name'>Host Name:</label></td><td><input type='text' "
                        "id='host_name' name='host_name' maxlength='32' value='%s'></td></tr>",
                        H(command->GetHostName()).c_str()) &&
        page->AddText("<tr><td><label for='dsc_mode'>Count Space By:</label></td><td>") &&
        AddSelect(page, "dsc_mode", "", kDscModes, command->GetDscMode()) && page->AddText("</td></tr>") &&
        page->AddText("<tr><td><label for='sorting_mode'>Sort Results By:</label></td><td>") &&
        AddSelect(page, "sorting_mode", "", kSortingModes, command->GetSortingMode()) &&
        page->AddText("</td></tr><tr><td><label for='perf_mode'>Performance Mode:</label></td><td>") &&
        AddSelect(page, "perf_mode", "", kPerfModes, command->GetPerfMode()) && page->AddText("</td></tr>") &&
        number("Dir Scan Threads:", "scanners", 10, command->GetDirScanThreads(),
               " <span class='hint'>0: chosen while scanning</span>") &&
        number("Processing Threads:", "threads", 10, command->GetStreamCount(), "") &&
        page->AddString("<tr><td>Always Save:</td><td><div class='save_report'><label class='check'><input "
                        "type='checkbox' id='command_save_report' name='command_save_report'%s> Save the "
                        "report</label>",
                        command->GetSaveReport() ? " checked" : "") &&
        AddSelect(page, "command_report_format", " aria-label='Report format'", kReportFormats,
                  command->GetSaveReportFormat()) &&
        page->AddString("<input type='text' id='command_report_file' name='command_report_file' maxlength='130' "
                        "value='%s' aria-label='Report file' placeholder='/var/reports/report'></div></td></tr>",
                        H(command->GetSaveReportFile()).c_str()) &&
        page->AddString("<tr><td>Process User Names:</td><td><label class='check'><input type='checkbox' "
                        "id='show_users' name='show_users'%s> Process and Show Files User Names</label></td></tr>",
                        command->GetShowUsers() ? " checked" : "") &&
        page->AddText("</table><div class='toolbar'><button type='submit' class='button default'>Save</button>") &&
        m_web.AddLinkButton(context, "Cancel", CommandLink("edit_command", command->GetId()).c_str()) &&
        page->AddText("</div></form>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

// Copies the options form into command, which must be the caller's own clone, since a refusal can
// come after earlier fields are already set. A blank field does not mean the same everywhere:
// title, host name, files per class and report history keep their setting, while a blank report
// file is stored as blank.
int ZRK_ClsWebSrvCommands::UpdateCommandOptions(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsCommand* command)
{
    ZRK_ConfigObj* form = context->request->GetPostData();
    // Each refusal answers the error page; the result is then 0.
    auto refuse = [&](const char* text) {
        m_web.AnswerFormError(context, 400, text);
        return 0;
    };
    std::string title = Posted(form, "report_title");
    if (title.size() >= ZRK_NAME_SIZE) return refuse("The report title is too long.");
    if (!title.empty()) command->SetReportTitle(title.c_str());
    uint32_t value = 0;
    // read is 1, 0 or -1 from ReadNumber; 0 skips the setter, so a value left over from an earlier
    // field is not stored by mistake.
    int read = ReadNumber(form, "dsc_mode", 0, 1, &value);
    if (read < 0) return refuse("Invalid space counting mode.");
    if (read) command->SetDscMode(value);
    read = ReadNumber(form, "sorting_mode", 0, 3, &value);
    if (read < 0) return refuse("Invalid sorting mode.");
    if (read) command->SetSortingMode(value);
    read = ReadNumber(form, "perf_mode", 0, 2, &value);
    if (read < 0) return refuse("Invalid performance mode.");
    if (read) command->SetPerfMode(value);
    // Thread counts: the scanners' 0 leaves the count to the engine; a
    // count above the product's maximum is that maximum.
    const uint32_t maximum = WPQ_GetMaxProcThreads(m_config->GetProductType());
    // The range is the whole of uint32_t, so only text that cannot be read as a number is refused.
    // A large count is lowered instead: with a maximum of 8, 20 becomes 8, and 0 stays 0.
    read = ReadNumber(form, "scanners", 0, 0xFFFFFFFF, &value);
    if (read < 0) return refuse("Enter the number of directory scan threads.");
    if (read) command->SetDirScanThreads(value > maximum ? maximum : value);
    read = ReadNumber(form, "threads", 0, 0xFFFFFFFF, &value);
    if (read < 0) return refuse("Enter the number of processing threads.");
    // Here 0 becomes 1, unlike the scanners; with a maximum of 8, 3 stays 3 and 20 becomes 8.
    if (read) command->SetStreamCount(value == 0 ? 1 : value > maximum ? maximum : value);
    // A blank field keeps the setting. Past this test the field is known to be posted, so
    // ReadNumber cannot return 0 and checking for a negative result is enough.
    if (!ZRK_ClsWebSrv::GetParam(form, "files_per_class").empty()) {
        if (ReadNumber(form, "files_per_class", 0, kMaxCount, &value) < 0)
            return refuse("Enter the number of files per class (0 to 1000000).");
        command->SetFilesPerClass(value);
    }
    if (!ZRK_ClsWebSrv::GetParam(form, "report_history").empty()) {
        if (ReadNumber(form, "report_history", 0, kMaxCount, &value) < 0)
            return refuse("Enter the number of reports to keep (0 to 1000000).");
        // A posted 0 is accepted but not stored as such: the configuration's own maximum of report
        // files takes its place.
        command->SetReportHistory(value ? value : m_userConfig->GetMaxReportFiles());
    }
    std::string host = Posted(form, "host_name");
    if (host.size() >= ZRK_NAME_SIZE) return refuse("The host name is too long.");
    if (!host.empty()) command->SetHostName(host.c_str());
    // Browsers post "on" for a ticked check box without a value attribute and nothing at all for a
    // cleared one, so a missing field has to mean off here rather than unchanged.
    command->SetSaveReport(ZRK_ClsWebSrv::GetParam(form, "command_save_report") == "on");
    if (form->IsFieldExists("command_report_format")) {
        if (!ZRK_ClsWebSrv::GetParam(form, "command_report_format", &value) || !Offered(kReportFormats, value))
            return refuse("Invalid report format.");
        command->SetSaveReportFormat(value);
    }
    if (form->IsFieldExists("command_report_file")) {
        std::string file = Posted(form, "command_report_file");
        if (file.size() >= ZRK_PATH_SIZE) return refuse("The report file name is too long.");
        command->SetSaveReportFile(file.c_str());
    }
    command->SetShowUsers(ZRK_ClsWebSrv::GetParam(form, "show_users") == "on");
    return 1;
}

// Follows the same steps as EditCommand with the options form. The network location test is not
// needed because the options do not touch the inputs. A saved form leads back to the command's
// edit page.
int ZRK_ClsWebSrvCommands::EditCommandOptions(tagZRK_HTTP_WEB_DATA* context)
{
    std::unique_ptr<ZRK_ClsCommand> copy;
    {
        ZRK_MutexLock config(GetConfigLock());
        ZRK_ClsCommand* command = FindCommandParam(context, "Invalid command ID - %lu");
        if (!command) return 1;
        copy.reset(command->Clone());
        if (!copy) return m_web.AnswerError(context, 500, "Cannot copy command");
        if (context->request->GetMethod() == ZRK_HTTP_POST) {
            if (!UpdateCommandOptions(context, copy.get())) return 1;
            if (!command->SetContent(copy.get())) return m_web.AnswerError(context, 500, "Cannot update command");
            m_userConfig->GetCommandList()->Touch();
            if (!m_web.SaveUserConfig())
                return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
            return context->reply->GetPage()->RedirectTo("%s", CommandLink("edit_command", command->GetId()).c_str());
        }
    }
    return ShowCommandOptions(context, copy.get());
}

// ---- rename and delete -----------------------------------------------------------

int ZRK_ClsWebSrvCommands::RenameCommand(tagZRK_HTTP_WEB_DATA* context)
{
    tagZRK_WEB_COMMAND found;
    if (!m_web.GetCommandParam(context, &found, "Invalid command ID - %lu")) return 1;
    tagZRK_WEB_COMMAND_STATE state;
    m_web.GetCommandState(found, &state);
    if (state.active)
        return m_web.AnswerFormError(
            context, 409, (H(found.name) + " - Command is Running<br>Stop the command and try again.").c_str());
    std::string action = CommandLink("rename_command", found.id);
    ZRK_HttpPage* page = context->reply->GetPage();
    if (context->request->GetMethod() != ZRK_HTTP_POST) {
        if (!page->OpenPage("Rename Command")) return 0;
        int done =
            m_web.AddPageHeader(context) && page->AddText("<div class='caption'>Rename Command</div>") &&
            m_web.AddFormStart(context, action.c_str()) && page->AddText("<table class='dialog rename_command'>") &&
            page->AddString("<tr><td><label for='command_name'>Rename Command:</label></td><td><input "
                            "type='text' class='command_name' id='command_name' name='command_name' "
                            "maxlength='%lu' value='%s' required autofocus></td></tr>",
                            (unsigned long)kNameLength, H(found.name).c_str()) &&
            page->AddText("</table><div class='toolbar'><button type='submit' class='button "
                          "default'>Save</button>") &&
            m_web.AddBackButton(context, "Cancel") && page->AddText("</div></form>") && m_web.AddPageFooter(context);
        return done ? 1 : 0;
    }
    ZRK_ConfigObj* form = context->request->GetPostData();
    std::string name = Posted(form, "command_name");
    if (name.empty()) return m_web.AnswerFormError(context, 400, "Enter a new file classification command name.");
    if (name.size() >= ZRK_NAME_SIZE) return m_web.AnswerFormError(context, 400, "The command name is too long.");
    if (!ZRK_ValidateFileName(name.c_str()))
        return m_web.AnswerFormError(context, 400, "The command name contains one or more special characters.");
    // The tests on the text alone are done; from here the uniqueness test, the rename and the save
    // work on the same locked list.
    ZRK_MutexLock config(GetConfigLock());
    ZRK_ClsCommandList* list = m_userConfig->GetCommandList();
    ZRK_ClsCommand* command = nullptr;
    // The command may have been deleted since found was read, so it is looked up again by id under
    // the lock.
    if (!list->GetCommand(found.id, &command) || !command) {
        char text[ZRK_NAME_SIZE];
        snprintf(text, sizeof text, "Invalid command ID - %lu", (unsigned long)found.id);
        return m_web.AnswerError(context, 404, text);
    }
    ZRK_ClsCommand* other = nullptr;
    // Finding the command itself is no conflict, which lets an unchanged name through to the next
    // test, where it ends without a rename or a save.
    if (list->GetCommand(name.c_str(), &other) && other != command)
        return m_web.AnswerFormError(context, 409, "The specified command name is already in use.");
    if (name == command->GetName()) return page->RedirectTo("status");
    // Copied into a string of its own, as the log line after the rename still needs the old name.
    std::string old = command->GetName();
    if (!list->RenameCommand(old.c_str(), name.c_str()))
        return m_web.AnswerFormError(context, 500, "ZRK_ClsWebSrv::RenameCommand: cannot rename file search command");
    REPORT(ZRK_LEVEL_INFO, "%s - Command Renamed To - %s", WPQ_Escape::Printable(old.c_str()).c_str(),
           WPQ_Escape::Printable(name.c_str()).c_str());
    if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
    return page->RedirectTo("status");
}

// Deletes in two requests: a GET asks for confirmation and a POST does the work. The POST removes
// the finished run first, then the command, then its rule-editing copy, and saves last, so the
// saved configuration no longer has the command.
int ZRK_ClsWebSrvCommands::DeleteCommand(tagZRK_HTTP_WEB_DATA* context)
{
    tagZRK_WEB_COMMAND found;
    if (!m_web.GetCommandParam(context, &found, "Invalid command ID - %lu")) return 1;
    tagZRK_WEB_COMMAND_STATE state;
    m_web.GetCommandState(found, &state);
    const char* running = "The command is running. Stop the command and try again.";
    if (state.active) return m_web.AnswerFormError(context, 409, running);
    if (context->request->GetMethod() != ZRK_HTTP_POST)
        return m_web.AnswerConfirm(context, "Delete Command", CommandLink("delete_command", found.id).c_str(),
                                   ("<b>Delete Command</b> - " + H(Short(found.name.c_str(), 40))).c_str(),
                                   "Are you sure you would like to delete the command?");
    // A finished run of the command leaves the task manager first.
    if (state.taskId != ZRK_TASK_NO_ID) {
        // Done before this method takes the lock, as the call can wait on the task manager for the
        // time ZRK_TASK_WAIT_SHORT allows.
        int deleted = m_web.CallTaskManager(ZRK_TASK_CMD_DELETE, state.taskId, ZRK_TASK_WAIT_SHORT, 0, nullptr);
        if (deleted < 0) return 0;
        if (!deleted) {
            char text[ZRK_NAME_SIZE];
            snprintf(text, sizeof text, "Cannot Delete Task - %ld", (long)state.taskId);
            return m_web.AnswerError(context, 500, text);
        }
    }
    ZRK_MutexLock config(GetConfigLock());
    // A run started meanwhile keeps its command.
    tagZRK_WEB_COMMAND now;
    // The state is read afresh because the check at the top was made before this lock was taken.
    // If the command can no longer be read, the test is skipped and DeleteCommand below decides
    // the outcome.
    if (m_web.ReadCommand(found.id, &now)) {
        m_web.GetCommandState(now, &state);
        if (state.active) return m_web.AnswerFormError(context, 409, running);
    }
    REPORT(ZRK_LEVEL_INFO, "Delete Command: %s (CmdId=%lu)", WPQ_Escape::Printable(found.name.c_str()).c_str(),
           (unsigned long)found.id);
    if (!m_userConfig->GetCommandList()->DeleteCommand(found.id)) return 0;
    // Its rule-editing copy goes with it.
    m_web.ForgetRuleCommand(found.id);
    if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
    return context->reply->GetPage()->RedirectTo("status");
}
