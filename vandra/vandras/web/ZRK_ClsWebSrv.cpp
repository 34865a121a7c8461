/*
 * Serves the pages of the web interface: it turns the first element of a request's path into a
 * file, a redirect or a web command's handler. InitCommands must run before Configure and before
 * any request, because it fills the command table and the host name that page titles and the
 * Origin test use. Each request gets its own context on the stack; ReadSession fills it first, and
 * the checks after it read the session from there. A method that has filled the reply returns 1,
 * even for a refusal, while 0 means that it produced no answer. Settings under the configuration
 * lock are copied out, so that file work runs without it.
 */
#include "web/ZRK_ClsWebSrv.h"

#include "ZRK_Error.h"
#include "ZRK_Home.h"
#include "ZRK_Mutex.h"
#include "ZRK_NetTlsContext.h"
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "agents/ZRK_VandraCtrl.h"
#include "agents/ZRK_VandraGuards.h"
#include "base/WPQ_Escape.h"
#include "base/WPQ_Paths.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "config/ZRK_WpqUser.h"
#include "http/WPQ_WebEscape.h"
#include "protocol/ZRK_VandraLoginCheck.h"
#include "reports/ZRK_ClsReportManager.h"
#include "web/ZRK_WebPage.h"
#include "web/ZRK_WebTask.h"

#include <arpa/inet.h>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <new>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// A macro, not a function, so that __LINE__ is the line of the message and not one fixed place.
#define REPORT ZRK_GetReportFunction("ZRK_ClsWebSrv", __LINE__)

namespace
{
// Resources the login page needs; every other file needs a session. (Web
// pictures are always named with their folder, as the pages link them.)
const char* const kPublicResources[] = {"resources/vandra.css", "resources/vandra.js", "resources/favicon.ico",
                                        "resources/vandra_64px.png", "resources/vandra_32px.png"};

// Resources a browser may keep for a while (they change only with the server).
bool Cacheable(const char* name)
{
    // A name whose type is unknown gives null and is not kept by the browser.
    const char* type = ZRK_HttpData::GetContentTypeOf(name);
    // Only the start is compared, so a type with a suffix such as "text/css; charset=utf-8" still
    // counts; 8, 15 and 6 are the lengths of the three prefixes.
    return type && (strncmp(type, "text/css", 8) == 0 || strncmp(type, "text/javascript", 15) == 0 ||
                    strncmp(type, "image/", 6) == 0);
}

// A path element that names a file of one folder: not empty, no "/", not
// "." or "..", no hidden name, no control byte.
bool PlainName(const std::string& name)
{
    // The test of the first character covers ".", ".." and hidden names together.
    if (name.empty() || name[0] == '.' || name.size() >= ZRK_NAME_SIZE) return false;
    // The bytes are read unsigned: as signed values, the bytes of UTF-8 letters would be negative
    // and fail the control byte test.
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7f) return false;
    return true;
}

// The file of folder named name, resolved through every link and still
// inside the folder, as a regular file; empty when not.
std::string ConfinedFile(const char* folder, const std::string& name)
{
    // An empty folder has to stop here, since joined would otherwise be "/name", a file of the
    // file system's root.
    if (!folder || !*folder || !PlainName(name)) return "";
    char root[PATH_MAX], file[PATH_MAX];
    std::string joined = std::string(folder) + "/" + name;
    // realpath resolves every link and fails for a path that does not exist, so a missing file
    // ends here. The folder is resolved too, because it may itself be reached through a link and
    // the two results are compared as text.
    if (!realpath(folder, root) || !realpath(joined.c_str(), file)) return "";
    size_t length = strlen(root);
    // The file must be the folder's path, one "/" and a last element. With root "/srv/web" the
    // length is 8: "/srv/web/a.css" has its "/" at index 8 and passes, "/srv/web2/a.css" has a "2"
    // there and fails, and "/srv/web/sub/a.css" fails on its further "/".
    if (strncmp(file, root, length) != 0 || file[length] != '/' || strchr(file + length + 1, '/')) return "";
    struct stat st {
    };
    // Folders, pipes and devices are refused; only a regular file can be sent as a body.
    if (stat(file, &st) != 0 || !S_ISREG(st.st_mode)) return "";
    // The resolved path is returned, not the joined one, so callers open the file that was tested
    // and not the link that led to it.
    return file;
}

// One row of the table below, which InitCommands copies into a tagZRK_CLS_WEB_CMD. The session
// need has no column: it is derived from the handler.
struct CommandEntry {
    // In lower case, as ProcessRequest lowers the path element before it looks the command up.
    const char* name;
    // A member of a page group; the pointer converts to one of ZRK_ClsWebSrv because that class
    // derives from the group.
    ZRK_WebHandler handler;
    uint32_t flags;
    uint32_t group;
    // Needed by GET and POST alike; 0 lets every user with a session in.
    uint32_t view;
    // Added to view for a POST only, so a user without these bits can still open the page that
    // holds the form.
    uint32_t change;
};

constexpr uint32_t kPost = ZRK_WEB_CMD_POST_ONLY;
constexpr uint32_t kXml = ZRK_WEB_CMD_XML;
constexpr uint32_t kView = ZRK_PERMISSION_VIEW_REPORTS;
constexpr uint32_t kControl = ZRK_PERMISSION_CONTROL_COMMANDS;
constexpr uint32_t kModifyCommands = ZRK_PERMISSION_MODIFY_COMMANDS;
constexpr uint32_t kModifyJobs = ZRK_PERMISSION_MODIFY_PERIODIC_JOBS;
constexpr uint32_t kConfig = ZRK_PERMISSION_MODIFY_CONFIG;
constexpr uint32_t kServer = ZRK_PERMISSION_MANAGE_SERVER;

// The web commands in their order, each with the handler of its page group
// and what it needs: the permission bits of the control protocol's request
// that does the same, for every request (view) or for a POST (change).
const CommandEntry kCommands[] = {
    {"status", &ZRK_ClsWebSrvStatus::ShowStatus, 0, ZRK_WEB_GROUP_HOME, 0, 0},
    {"classify", &ZRK_ClsWebSrvClassify::Classify, 0, ZRK_WEB_GROUP_CLASSIFY, 0,
     ZRK_PERMISSION_ADD_COMMANDS | kControl},
    {"commands", &ZRK_ClsWebSrvStatus::GetCommandsXml, kXml, ZRK_WEB_GROUP_HOME, 0, 0},
    {"login", &ZRK_ClsWebSrvLogin::Login, 0, ZRK_WEB_GROUP_NONE, 0, 0},
    {"command", &ZRK_ClsWebSrvStatus::ShowCommand, 0, ZRK_WEB_GROUP_HOME, 0, 0},
    {"command_status", &ZRK_ClsWebSrvStatus::GetCommandStatusXml, kXml, ZRK_WEB_GROUP_HOME, 0, 0},
    {"start_command", &ZRK_ClsWebSrvStatus::StartCommand, kPost, ZRK_WEB_GROUP_HOME, 0, kControl},
    {"stop_command", &ZRK_ClsWebSrvStatus::StopCommand, 0, ZRK_WEB_GROUP_HOME, 0, kControl},
    {"start_all_commands", &ZRK_ClsWebSrvStatus::StartAllCommands, 0, ZRK_WEB_GROUP_HOME, 0, kControl},
    {"stop_all_commands", &ZRK_ClsWebSrvStatus::StopAllCommands, 0, ZRK_WEB_GROUP_HOME, 0, kControl},
    {"command_errors", &ZRK_ClsWebSrvStatus::ShowCommandErrors, 0, ZRK_WEB_GROUP_HOME, 0, 0},
    {"save_command_errors", &ZRK_ClsWebSrvStatus::SaveCommandErrors, kPost, ZRK_WEB_GROUP_HOME, 0, 0},
    {"command_results", &ZRK_ClsWebSrvReports::ShowCommandResults, 0, ZRK_WEB_GROUP_REPORTS, kView, 0},
    {"report_details", &ZRK_ClsWebSrvReports::ShowReportDetails, 0, ZRK_WEB_GROUP_REPORTS, kView, 0},
    {"save_report", &ZRK_ClsWebSrvReports::SaveReport, 0, ZRK_WEB_GROUP_REPORTS, kView, 0},
    {"add_command", &ZRK_ClsWebSrvCommands::AddCommand, 0, ZRK_WEB_GROUP_HOME, 0, ZRK_PERMISSION_ADD_COMMANDS},
    {"edit_command", &ZRK_ClsWebSrvCommands::EditCommand, 0, ZRK_WEB_GROUP_HOME, 0, kModifyCommands},
    {"edit_command_options", &ZRK_ClsWebSrvCommands::EditCommandOptions, 0, ZRK_WEB_GROUP_HOME, 0, kModifyCommands},
    {"rename_command", &ZRK_ClsWebSrvCommands::RenameCommand, 0, ZRK_WEB_GROUP_HOME, 0, kModifyCommands},
    {"delete_command", &ZRK_ClsWebSrvCommands::DeleteCommand, 0, ZRK_WEB_GROUP_HOME, 0, ZRK_PERMISSION_DELETE_COMMANDS},
    {"edit_command_rules", &ZRK_ClsWebSrvRules::EditCommandRules, 0, ZRK_WEB_GROUP_HOME, 0, kModifyCommands},
    {"add_command_rule", &ZRK_ClsWebSrvRules::AddCommandRule, 0, ZRK_WEB_GROUP_HOME, 0, kModifyCommands},
    {"edit_command_rule", &ZRK_ClsWebSrvRules::EditCommandRule, 0, ZRK_WEB_GROUP_HOME, 0, kModifyCommands},
    {"delete_command_rule", &ZRK_ClsWebSrvRules::DeleteCommandRule, kPost, ZRK_WEB_GROUP_HOME, 0, kModifyCommands},
    {"rule_select_category", &ZRK_ClsWebSrvRules::CommandRuleSelectCategory, 0, ZRK_WEB_GROUP_HOME, 0, kModifyCommands},
    {"plugin_get_categories", &ZRK_ClsWebSrvRules::PluginGetCategories, kXml, ZRK_WEB_GROUP_HOME, 0, 0},
    {"rule_select_attributes", &ZRK_ClsWebSrvRules::CommandRuleSelectAttributes, 0, ZRK_WEB_GROUP_HOME, 0,
     kModifyCommands},
    {"rule_select_exif_tag", &ZRK_ClsWebSrvRules::CommandRuleSelectExifTag, 0, ZRK_WEB_GROUP_HOME, 0, kModifyCommands},
    {"periodic_jobs", &ZRK_ClsWebSrvJobs::ShowPeriodicJobs, 0, ZRK_WEB_GROUP_SCHEDULE, 0, 0},
    {"get_jobs_status", &ZRK_ClsWebSrvJobs::GetJobsStatusXml, kXml, ZRK_WEB_GROUP_SCHEDULE, 0, 0},
    {"add_job", &ZRK_ClsWebSrvJobs::AddJob, 0, ZRK_WEB_GROUP_SCHEDULE, 0, ZRK_PERMISSION_ADD_PERIODIC_JOBS},
    {"edit_job", &ZRK_ClsWebSrvJobs::EditJob, 0, ZRK_WEB_GROUP_SCHEDULE, 0, kModifyJobs},
    {"enable_job", &ZRK_ClsWebSrvJobs::EnableJob, kPost, ZRK_WEB_GROUP_SCHEDULE, 0, kModifyJobs},
    {"disable_job", &ZRK_ClsWebSrvJobs::DisableJob, kPost, ZRK_WEB_GROUP_SCHEDULE, 0, kModifyJobs},
    {"enable_all_jobs", &ZRK_ClsWebSrvJobs::EnableAllJobs, kPost, ZRK_WEB_GROUP_SCHEDULE, 0, kModifyJobs},
    {"disable_all_jobs", &ZRK_ClsWebSrvJobs::DisableAllJobs, kPost, ZRK_WEB_GROUP_SCHEDULE, 0, kModifyJobs},
    {"delete_job", &ZRK_ClsWebSrvJobs::DeleteJob, 0, ZRK_WEB_GROUP_SCHEDULE, 0, ZRK_PERMISSION_DELETE_PERIODIC_JOBS},
    {"delete_all_jobs", &ZRK_ClsWebSrvJobs::DeleteAllJobs, 0, ZRK_WEB_GROUP_SCHEDULE, 0,
     ZRK_PERMISSION_DELETE_PERIODIC_JOBS},
    {"view_reports", &ZRK_ClsWebSrvReports::ViewReports, 0, ZRK_WEB_GROUP_REPORTS, kView, 0},
    {"view_report", &ZRK_ClsWebSrvReports::ViewReport, 0, ZRK_WEB_GROUP_REPORTS, kView, 0},
    {"delete_report", &ZRK_ClsWebSrvReports::DeleteReport, 0, ZRK_WEB_GROUP_REPORTS, kView,
     ZRK_PERMISSION_DELETE_REPORTS},
    {"delete_reports", &ZRK_ClsWebSrvReports::DeleteReports, kPost, ZRK_WEB_GROUP_REPORTS, kView,
     ZRK_PERMISSION_DELETE_REPORTS},
    {"analyze_reports", &ZRK_ClsWebSrvAnalysis::AnalyzeReports, 0, ZRK_WEB_GROUP_REPORTS, kView, 0},
    {"settings", &ZRK_ClsWebSrvSettings::ShowSettings, 0, ZRK_WEB_GROUP_SETTINGS, 0, 0},
    {"backup_configuration", &ZRK_ClsWebSrvBackup::BackupConfig, kPost, ZRK_WEB_GROUP_SETTINGS, kConfig, 0},
    {"restore_configuration", &ZRK_ClsWebSrvBackup::RestoreConfig, 0, ZRK_WEB_GROUP_SETTINGS, 0, kConfig},
    {"server_options", &ZRK_ClsWebSrvSettings::ServerOptions, 0, ZRK_WEB_GROUP_SETTINGS, 0, kConfig},
    {"setup_ports", &ZRK_ClsWebSrvSettings::SetupPorts, 0, ZRK_WEB_GROUP_SETTINGS, 0, kConfig},
    {"setup_login", &ZRK_ClsWebSrvSettings::SetupLogin, 0, ZRK_WEB_GROUP_SETTINGS, 0,
     kConfig | ZRK_PERMISSION_MANAGE_USERS},
    {"setup_smtp", &ZRK_ClsWebSrvSettings::SetupSmtp, 0, ZRK_WEB_GROUP_SETTINGS, 0, kServer},
    {"test_smtp", &ZRK_ClsWebSrvSettings::TestSmtp, 0, ZRK_WEB_GROUP_SETTINGS, kServer, 0},
    {"setup_odbc", &ZRK_ClsWebSrvSettings::SetupOdbc, 0, ZRK_WEB_GROUP_SETTINGS, 0, kServer},
    {"test_odbc", &ZRK_ClsWebSrvSettings::TestOdbc, 0, ZRK_WEB_GROUP_SETTINGS, kServer, 0},
    {"restart_server", &ZRK_ClsWebSrvSettings::RestartServer, 0, ZRK_WEB_GROUP_SETTINGS, 0, kServer},
    {"message_console", &ZRK_ClsWebSrvAbout::ShowMessageConsole, 0, ZRK_WEB_GROUP_MESSAGES, 0, 0},
    {"save_message_log", &ZRK_ClsWebSrvAbout::SaveMessageLog, kPost, ZRK_WEB_GROUP_MESSAGES, 0, 0},
    {"clear_message_log", &ZRK_ClsWebSrvAbout::ClearMessageLog, kPost, ZRK_WEB_GROUP_MESSAGES, 0, kServer},
    {"help", &ZRK_ClsWebSrvAbout::ShowHelp, 0, ZRK_WEB_GROUP_HELP, 0, 0},
    {"about", &ZRK_ClsWebSrvAbout::ShowAbout, 0, ZRK_WEB_GROUP_HELP, 0, 0},
    {"set_oem_info", &ZRK_ClsWebSrvAbout::SetOemInfo, 0, ZRK_WEB_GROUP_HELP, 0, kConfig},
    {"wtask", &ZRK_ClsWebSrvTasks::ShowWebTask, 0, ZRK_WEB_GROUP_REPORTS, kView, 0},
    {"wtask_status", &ZRK_ClsWebSrvTasks::GetWebTaskStatusXml, kXml, ZRK_WEB_GROUP_REPORTS, kView, 0},
};
// A row added or removed without a change of ZRK_WEB_COMMAND_COUNT stops the build.
static_assert(sizeof kCommands / sizeof kCommands[0] == ZRK_WEB_COMMAND_COUNT, "the table of web commands");

// The account this process runs under.
void AccountName(char* name, size_t size)
{
    // The name stays empty when the account cannot be found.
    name[0] = '\0';
    passwd entry{};
    passwd* found = nullptr;
    // The strings of entry lie in this buffer, so the name must be copied out before the function
    // returns.
    char work[16384];
    // getpwuid_r returns 0 with found null for an id without an entry, so both are tested. The
    // effective user id counts, not the one that started the process.
    if (getpwuid_r(geteuid(), &entry, work, sizeof work, &found) == 0 && found) ZRK_StrnCpy(name, found->pw_name, size);
}
} // namespace

// The bases are built before this class's members, so a page group's constructor may keep the
// reference to the server but must not use those members through it. The controller's objects are
// fetched once and kept as plain pointers: they must exist before this object and outlive it. A
// null controller leaves them all null.
ZRK_ClsWebSrv::ZRK_ClsWebSrv(ZRK_VandraCtrl* controller)
    : ZRK_ClsWebSrvLogin(*this, controller), ZRK_ClsWebSrvClassify(*this, controller),
      ZRK_ClsWebSrvBackup(*this, controller), ZRK_ClsWebSrvAbout(*this, controller),
      ZRK_ClsWebSrvTasks(*this, controller), ZRK_ClsWebSrvStatus(*this, controller),
      ZRK_ClsWebSrvCommands(*this, controller), ZRK_ClsWebSrvJobs(*this, controller),
      ZRK_ClsWebSrvRules(*this, controller), ZRK_ClsWebSrvReports(*this, controller),
      ZRK_ClsWebSrvAnalysis(*this, controller), ZRK_ClsWebSrvSettings(*this, controller), m_controller(controller),
      m_config(controller ? controller->GetConfig() : nullptr),
      m_userConfig(controller ? controller->GetUserConfig() : nullptr),
      m_taskManager(controller ? controller->GetTaskManager() : nullptr),
      m_reportManager(controller ? controller->GetReportManager() : nullptr),
      m_options(controller ? controller->GetOptions() : nullptr)
{
    // The null test comes first, so without a controller the object is invalid whatever
    // IsValidObject says.
    m_valid = controller && IsValidObject() ? 1 : 0;
}

ZRK_ClsWebSrv::~ZRK_ClsWebSrv()
{
    // No request may reach the pages once this object is going; the page
    // groups (the web tasks, the rule pages' copies) go after this body.
    StopAll();
    // The list holds pointers to records that RegisterCommand allocated; they are deleted here,
    // and Clear then drops the entries that point to them.
    for (auto* item = m_commands.GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    m_commands.Clear();
}

// Needs a controller: the lock is the controller's own, shared with its other users, not one of
// this object.
ZRK_Mutex& ZRK_ClsWebSrv::GetConfigLock() const
{
    return m_controller->GetConfigLock();
}

// ---- the command table ----------------------------------------------------------

int ZRK_ClsWebSrv::InitCommands()
{
    // CollectOwnHosts adds this name to those a browser may use, so it has to be known before
    // Configure runs.
    ZRK_GetHostName(m_hostName, sizeof m_hostName);
    AccountName(m_accountName, sizeof m_accountName);
    m_systemAccount = strcmp(m_accountName, "SYSTEM") == 0;
    // The first failure ends the loop; records added until then stay in the list and go with the
    // destructor. A second call fails at its first row, since "status" is then a duplicate.
    for (const CommandEntry& entry : kCommands) {
        tagZRK_CLS_WEB_CMD command;
        ZRK_StrnCpy(command.name, entry.name, sizeof command.name);
        // The handler decides, not the name: the row that points to Login is the one that works
        // without a session.
        command.needsSession = entry.handler != &ZRK_ClsWebSrv::Login;
        command.handler = entry.handler;
        command.flags = entry.flags;
        command.group = entry.group;
        command.viewPermission = entry.view;
        command.changePermission = entry.change;
        if (!RegisterCommand(command)) return 0;
    }
    return 1;
}

// Registers a command with the defaults of tagZRK_CLS_WEB_CMD for the rest: no flags, no
// navigation group and no permission bits, so it takes GET and POST from any user whom the session
// rule lets in.
int ZRK_ClsWebSrv::RegisterCommand(const char* name, ZRK_WebHandler handler, int needsSession)
{
    tagZRK_CLS_WEB_CMD command;
    if (!name || !ZRK_StrCpyWhole(command.name, name, sizeof command.name)) return 0;
    command.handler = handler;
    command.needsSession = needsSession;
    return RegisterCommand(command);
}

// Stores a copy of the record on the heap, owned by m_commands, so the caller's may be a local
// one. The list is changed without a lock, which is why registration belongs before the first
// request.
int ZRK_ClsWebSrv::RegisterCommand(const tagZRK_CLS_WEB_CMD& command)
{
    // The name is the key of the list, so a second command of that name is refused and the first
    // stays as it was.
    if (FindCommand(command.name)) {
        REPORT(ZRK_LEVEL_ERROR, "Duplicate command name - %s", command.name);
        return 0;
    }
    auto* record = new (std::nothrow) tagZRK_CLS_WEB_CMD(command);
    if (!record) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot alloc command - %s", command.name);
        return 0;
    }
    if (!m_commands.AddItemToTail(record, record->name)) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot add command (%s) to the list", command.name);
        // The list did not take the record, so it is still owned here.
        delete record;
        return 0;
    }
    return 1;
}

// Gives null for a null or unknown name. The record stays in place until the destructor, so a
// request can keep the pointer in its context.
const tagZRK_CLS_WEB_CMD* ZRK_ClsWebSrv::FindCommand(const char* name) const
{
    tagZRK_CLS_WEB_CMD* command = nullptr;
    return name && m_commands.GetItem(name, &command) ? command : nullptr;
}

// ---- settings -------------------------------------------------------------------

int ZRK_ClsWebSrv::Configure(uint32_t* err)
{
    // Starts from the options in force, so those not set below keep their values.
    ZRK_HttpServerOptions options = GetServerOptions();
    int plain = 0;
    char certFile[ZRK_NAME_SIZE] = "", keyFile[ZRK_NAME_SIZE] = "", bind[ZRK_NAME_SIZE] = "";
    char hostNames[ZRK_NAME_SIZE] = "";
    uint32_t timeout = 1800;
    {
        // The lock covers just the copying: the strings belong to the configuration and may change
        // once it is released, and the certificate work below should not hold up others who need
        // it.
        ZRK_MutexLock config(GetConfigLock());
        plain = m_userConfig->GetWebEnableHttp();
        ZRK_StrnCpy(bind, m_userConfig->GetWebBindAddress(), sizeof bind);
        ZRK_StrnCpy(certFile, m_userConfig->GetWebCertFile(), sizeof certFile);
        ZRK_StrnCpy(keyFile, m_userConfig->GetWebKeyFile(), sizeof keyFile);
        ZRK_StrnCpy(hostNames, m_userConfig->GetWebHostNames(), sizeof hostNames);
        timeout = m_userConfig->GetWebSessionTimeout();
        options.maxPerAddress = m_userConfig->GetWebConnectionsPerAddress();
    }
    // A time-out of 0 in the configuration means the default of 1800 seconds, half an hour, not
    // sessions that end at once.
    m_sessions.SetIdleSeconds(timeout ? timeout : 1800);
    // A client has as long to send a request's head as to log in on the control port.
    options.headTimeoutSeconds = m_controller->GetLoginTimeoutSeconds();
    // Has to come before the return for plain HTTP, as the Origin test needs the names in both
    // modes.
    CollectOwnHosts(bind, hostNames);
    // Removes the certificate of an earlier call, which would otherwise stay in the options when
    // plain HTTP is now set.
    options.certPem.clear();
    options.keyPem.clear();
    // Plain HTTP carries passwords and cookies in the clear: only when the
    // administrator asks, and then only for this machine unless an address
    // is named.
    options.bindAddress = bind[0] ? bind : (plain ? "127.0.0.1" : "");
    // Returns before any certificate is looked for, so a missing one cannot stop plain HTTP.
    if (plain) {
        SetServerOptions(options);
        return 1;
    }
    // Only when neither file is configured; if just one is, the pair goes to LoadTlsFiles as it
    // stands.
    if (!certFile[0] && !keyFile[0]) {
        // The control protocol's certificate, made on first use.
        if (!ZRK_GetConfigFile(ZRK_SERVER_CERT_FILE, certFile, sizeof certFile, err) ||
            !ZRK_GetConfigFile(ZRK_SERVER_KEY_FILE, keyFile, sizeof keyFile, err))
            return 0;
        struct stat st {
        };
        if (stat(certFile, &st) != 0 || stat(keyFile, &st) != 0) {
            // Made only for the two files it leaves behind, which LoadTlsFiles reads below; the
            // context itself is not used and is deleted at once.
            ZRK_NetTlsContext* made = ZRK_NetTlsContext::CreateServer(nullptr, nullptr, err);
            if (!made) return 0;
            delete made;
        }
    }
    // On failure the options are not set, so the HTTP base keeps its former ones; the session
    // time-out and the own names have already changed by then.
    if (!LoadTlsFiles(certFile, keyFile, &options, err)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsWebSrv: cannot read the web server's certificate - %s (%s)",
               WPQ_Escape::Printable(certFile).c_str(), ZRK_GetErrorDescr(err ? *err : ZRK_ERR_INTERNAL));
        return 0;
    }
    SetServerOptions(options);
    return 1;
}

void ZRK_ClsWebSrv::OnTimer()
{
    m_sessions.Sweep();
}

// ---- dispatch -------------------------------------------------------------------

int ZRK_ClsWebSrv::ProcessRequest(ZRK_HttpRequest* request, ZRK_HttpReply* reply)
{
    // One context for each request, on this thread's stack, so requests that run at once share
    // nothing through it.
    tagZRK_HTTP_WEB_DATA context;
    context.request = request;
    context.reply = reply;
    context.urlParams = request->GetUrlParams();
    // Longer paths than a report's file name need are no request of ours.
    if (request->GetUrlLength() > ZRK_PATH_SIZE) return 0;
    ZRK_HttpPage* page = reply->GetPage();
    // Set before any check, so that error pages carry the title and style sheet too; a handler may
    // replace the title later.
    std::string title = std::string(m_config->GetProductName()) + " @ " + m_hostName;
    page->SetTitle(title.c_str());
    page->AddCssFile(m_styleSheet, "all");
    page->AddScript("resources/vandra.js", "text/javascript");
    // Comes before the routing, since the redirect for "/" and every later check read sessionFlag.
    ReadSession(&context);
    SetFrame(&context);

    std::string path = request->GetUrl();
    // All leading slashes go, so "//status" is the same as "/status".
    while (!path.empty() && path[0] == '/')
        path.erase(0, 1);
    if (path.empty()) return page->RedirectTo(context.sessionFlag ? "status" : "login");
    // "Reports/May.csv" splits into "Reports", lowered below to "reports", and "May.csv", which
    // keeps its case because file names depend on it. Without a slash, rest is empty.
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    for (char& c : first)
        c = char(tolower(static_cast<unsigned char>(c)));
    // These fixed names are tested before the command table, so a command registered as
    // "resources", "reports" or "logout" would never be reached.
    if (first == "resources") return SendResourceFile(&context, rest.c_str());
    if (first == "favicon.ico" && slash == std::string::npos) return SendResourceFile(&context, "favicon.ico");
    if (first == "reports") return SendReportFile(&context, rest.c_str());
    // "help" alone is the Help page; "help/NAME" a page of the installed help.
    if (first == "help" && slash != std::string::npos) return SendHelpFile(&context, rest.c_str());
    if (first == "logout") return Logout(&context);
    // A trailing slash is accepted: "status/" leaves rest empty and runs "status", while
    // "status/x" is refused.
    if (slash != std::string::npos && !rest.empty()) return 0; // commands take no sub-path
    return ServeCommand(&context, first.c_str());
}

// Runs the checks in an order they depend on: the session first, because CheckForm compares the
// token with that session's, then the form and the method, then the permissions. A check that
// fails has already filled the reply, hence the result 1.
int ZRK_ClsWebSrv::ServeCommand(tagZRK_HTTP_WEB_DATA* context, const char* name)
{
    const tagZRK_CLS_WEB_CMD* command = FindCommand(name);
    if (!command) return 0;
    context->command = command;
    // HEAD counts as GET here: whatever is not a POST is treated as reading.
    const int post = context->request->GetMethod() == ZRK_HTTP_POST;
    if (command->needsSession && !context->sessionFlag)
        return RedirectToLogin(context, context->sessionState == WPQ_SESSION_EXPIRED);
    if (post && !CheckForm(context)) return 1;
    if (!post && (command->flags & ZRK_WEB_CMD_POST_ONLY)) {
        context->reply->GetPage()->AddHeadData("<meta name='robots' content='noindex'>");
        return AnswerError(context, 405,
                           "This operation changes the server and is carried out only from the button of its page.");
    }
    // A GET of "delete_report" needs the right to view reports, for its confirmation; its POST
    // needs that right and the one to delete reports.
    uint32_t bits = command->viewPermission | (post ? command->changePermission : 0);
    // Commands without bits skip the check; a session is enough for them, and "login" does not
    // need even that.
    if (bits && !CheckPermission(context, bits)) return 1;
    return CallHandler(command->handler, context);
}

// A handler is a member of one page group, a base of this class: the call
// moves `this` to that base first. GCC's vptr check looks at the moved
// pointer as if it were the whole server and reports a call that is sound,
// so that one check is left out of this one call.
__attribute__((no_sanitize("vptr"))) int ZRK_ClsWebSrv::CallHandler(ZRK_WebHandler handler,
                                                                    tagZRK_HTTP_WEB_DATA* context)
{
    return (this->*handler)(context);
}

int ZRK_ClsWebSrv::ReadSession(tagZRK_HTTP_WEB_DATA* context)
{
    const char* id = context->request->GetCookie("vandra_sid");
    // Without a cookie the state is unknown, not expired, so a first visit leads to the login page
    // without the time-out notice.
    context->sessionState = id ? m_sessions.Find(id, &context->session) : WPQ_SESSION_UNKNOWN;
    // ResolvePermissions runs only for a session that was found, as it reads the user from it.
    // When it fails, sessionState still says valid, so the redirect to the login page does not
    // speak of a time-out.
    context->sessionFlag = context->sessionState == WPQ_SESSION_VALID && ResolvePermissions(context);
    if (id && !context->sessionFlag) context->reply->AddCookie(SessionCookie(context, nullptr)); // forget it
    return context->sessionFlag;
}

int ZRK_ClsWebSrv::ResolvePermissions(tagZRK_HTTP_WEB_DATA* context)
{
    // A listed server user's rights are those of the list now, as for the
    // control protocol; a user deleted meanwhile has no session any more.
    if (context->session.userId == ZRK_LOGIN_NO_USER) return 1;
    // Held until the permissions are copied: user points into the configuration's list and must
    // not be used after the lock is released.
    ZRK_MutexLock config(GetConfigLock());
    ZRK_WpqUser* user = nullptr;
    // The name is compared as well as the id, so a session does not pass to another user who now
    // has that id. Renaming a user also ends the user's sessions, each at its next request.
    if (!m_userConfig->GetUserList()->GetUser(context->session.userId, &user) || !user ||
        context->session.user != user->GetUserName()) {
        m_sessions.Remove(context->session.id);
        return 0;
    }
    // Written to this request's context, so a right that is taken away counts from the next
    // request on, without a new login.
    context->session.permissions = user->GetPermissions();
    return 1;
}

int ZRK_ClsWebSrv::CheckForm(tagZRK_HTTP_WEB_DATA* context)
{
    // A browser says where a form comes from; one from another site is
    // refused whatever it carries.
    // The Host header proves nothing: a page of another site can be served
    // under a name that leads here (DNS rebinding). The Origin must name the
    // server as it knows itself.
    const char* origin = context->request->GetOrigin();
    // An empty Origin is not refused here; the request goes on to the token test.
    if (*origin) {
        if (!IsOwnOrigin(origin, context->request->IsSecure())) {
            REPORT(ZRK_LEVEL_WARNING, "ZRK_ClsWebSrv: a form from another site was refused - %s",
                   WPQ_Escape::Printable(origin).c_str());
            AnswerError(context, 403, "This form did not come from this server.");
            return 0;
        }
    }
    // "login" has no session yet and so no token to compare; only the Origin test applies to it.
    // The same holds for a caller whose context has no command.
    if (!context->command || !context->command->needsSession) return 1;
    std::string token = GetParam(context->request->GetPostData(), "token");
    if (!WPQ_WebSessions::SameSecret(token.c_str(), context->session.token)) {
        AnswerError(context, 403, "This form is no longer valid. Please open the page again and repeat the operation.");
        return 0;
    }
    return 1;
}

// Builds the set that IsOwnOrigin searches, in the spelling a browser uses in an Origin. The set
// has no lock, so this must not run while requests are being served.
void ZRK_ClsWebSrv::CollectOwnHosts(const char* bind, const char* extra)
{
    m_ownHosts.clear();
    // Takes the text by value because it changes it; empty names are dropped, so callers need not
    // test for them.
    auto add = [&](std::string host) {
        if (host.empty()) return;
        for (char& c : host)
            c = char(tolower(static_cast<unsigned char>(c)));
        // A colon marks an IPv6 address, which an Origin writes in brackets: "::1" is stored as
        // "[::1]". A name with a port would be bracketed too and match nothing, so names must come
        // without one.
        if (host.find(':') != std::string::npos && host[0] != '[') host = "[" + host + "]";
        m_ownHosts.insert(host);
    };
    add("localhost");
    add(m_hostName);
    add(bind);
    ifaddrs* list = nullptr;
    // When the interfaces cannot be read, the names given above and the extra ones still count.
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* item = list; item; item = item->ifa_next) {
            // An interface may have no address, and then this pointer is null.
            if (!item->ifa_addr) continue;
            char text[INET6_ADDRSTRLEN] = "";
            const int family = item->ifa_addr->sa_family;
            if (family == AF_INET)
                inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(item->ifa_addr)->sin_addr, text, sizeof text);
            else if (family == AF_INET6)
                inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(item->ifa_addr)->sin6_addr, text, sizeof text);
            // For other address families text is still empty, and add drops it.
            add(text);
        }
        freeifaddrs(list);
    }
    std::string names = extra ? extra : "";
    // Cuts at each separator. In "a.lan, b.lan" the comma at 5 ends "a.lan", the blank at 6 gives
    // an empty name that add drops, and "b.lan" runs to the end, where no separator is found and
    // the loop stops.
    for (size_t at = 0; at < names.size();) {
        const size_t end = names.find_first_of(" ,;\t", at);
        add(names.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
}

int ZRK_ClsWebSrv::IsOwnOrigin(const char* origin, int secure) const
{
    // A null pointer becomes an empty text, which fails the scheme test below, as does the Origin
    // "null" that browsers send for a page without an origin of its own.
    std::string text = origin ? origin : "";
    for (char& c : text)
        c = char(tolower(static_cast<unsigned char>(c)));
    const std::string scheme = secure ? "https://" : "http://";
    // The scheme is part of the origin: a page loaded over http cannot post to the server over
    // https, even under the same name.
    if (text.compare(0, scheme.size(), scheme) != 0) return 0;
    std::string host = text.substr(scheme.size());
    // "host", "host:port", "[v6]" or "[v6]:port"; an origin has no path.
    uint32_t port = secure ? 443 : 80;
    // Finds the end of a bracketed IPv6 address, so that its own colons are not taken for the one
    // before the port. In "[::1]:8443" close is 4 and the colon is found at 5, which leaves the
    // host "[::1]" and the port 8443. An opening bracket without a closing one is refused.
    const size_t close = host[0] == '[' ? host.find(']') : 0;
    if (close == std::string::npos) return 0;
    const size_t colon = host.find(':', close);
    if (colon != std::string::npos) {
        const std::string digits = host.substr(colon + 1);
        // At most five digits and nothing else, so stoul cannot throw; a number above 65535 is no
        // port and fails the comparison below.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return 0;
        port = uint32_t(std::stoul(digits));
        host.resize(colon);
    }
    if (port != GetPort()) return 0;
    // Every address of the loopback block is this machine's, listed or not.
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127) return 1;
    return m_ownHosts.count(host) ? 1 : 0;
}

int ZRK_ClsWebSrv::RedirectToLogin(tagZRK_HTTP_WEB_DATA* context, int expired)
{
    return context->reply->GetPage()->RedirectTo(expired ? "login?expired=1" : "login");
}

int ZRK_ClsWebSrv::CheckPermission(tagZRK_HTTP_WEB_DATA* context, uint32_t bits)
{
    // Every requested bit must be present; having one of several is not enough.
    if (context->sessionFlag && (context->session.permissions & bits) == bits) return 1;
    uint32_t missing = bits & ~context->session.permissions;
    // The message names a single permission. If 0x0C is missing, ~missing + 1 is 0xFFFFFFF4 and
    // the AND leaves 0x04, so a user who lacks several learns of them one at a time.
    uint32_t bit = missing & (~missing + 1); // the lowest bit missing
    std::string text = std::string("Permission to '") + WPQ_GetUserPermissionName(bit) +
                       "' has been denied.<br>Your account has not enough permissions to perform the requested "
                       "operation.";
    REPORT(ZRK_LEVEL_WARNING, "ZRK_ClsWebSrv: permission to '%s' has been denied - %s", WPQ_GetUserPermissionName(bit),
           WPQ_Escape::Printable(context->session.user.c_str()).c_str());
    AnswerError(context, 403, text.c_str());
    return 0;
}

int ZRK_ClsWebSrv::MayRunCommand(tagZRK_HTTP_WEB_DATA* context, uint32_t processMode) const
{
    // A result of 0 means that the mode needs no special right, and the answer is then 1 even
    // without a session.
    const uint32_t bit = ZRK_VandraGuards::CommandPermission(processMode);
    return !bit || (context->sessionFlag && (context->session.permissions & bit) == bit);
}

int ZRK_ClsWebSrv::AnswerError(tagZRK_HTTP_WEB_DATA* context, uint32_t status, const char* text)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    // Puts the reply back to a page, in case a file or data body was chosen before the error.
    context->reply->SetKind(ZRK_HTTP_REPLY_PAGE);
    page->SetStatusCode(status);
    // The text goes out as HTML, so a caller has to escape any outside text before passing it.
    AddErrorMessage(page, 200, 1, text);
    return 1;
}

int ZRK_ClsWebSrv::AnswerUnknownId(tagZRK_HTTP_WEB_DATA* context, const char* format, uint32_t id)
{
    char text[ZRK_NAME_SIZE];
    // The cast fits the %lu that format must contain, exactly once and with no other conversion; a
    // text too long for the buffer is cut.
    snprintf(text, sizeof text, format, (unsigned long)id);
    return AnswerError(context, 404, text);
}

std::string ZRK_ClsWebSrv::GetParam(ZRK_ConfigObj* fields, const char* name, const char* def)
{
    const char* data = nullptr;
    uint32_t length = 0;
    // A missing field and a null fields object both give def, and a null def gives an empty text.
    if (!fields || !fields->GetFieldData(name, &data, &length)) return def ? def : "";
    // Built with the length, so a value with zero bytes in it is kept whole.
    return std::string(data, length);
}

int ZRK_ClsWebSrv::GetParam(ZRK_ConfigObj* fields, const char* name, uint32_t* value)
{
    return ParseId(GetParam(fields, name, ""), value);
}

// ---- files ----------------------------------------------------------------------

int ZRK_ClsWebSrv::SendResourceFile(tagZRK_HTTP_WEB_DATA* context, const char* name)
{
    bool open = false;
    // Compares the exact spelling after "resources/", so "vandra.css" is open to all but
    // "Vandra.css" needs a session.
    for (const char* resource : kPublicResources)
        open = open || strcmp(resource + strlen("resources/"), name) == 0;
    if (!open && !context->sessionFlag) return RedirectToLogin(context, context->sessionState == WPQ_SESSION_EXPIRED);
    return SendFolderFile(context, m_config->GetHttpdDir(), name);
}

int ZRK_ClsWebSrv::SendHelpFile(tagZRK_HTTP_WEB_DATA* context, const char* name)
{
    if (!context->sessionFlag) return RedirectToLogin(context, context->sessionState == WPQ_SESSION_EXPIRED);
    char folder[ZRK_PATH_SIZE];
    if (!WPQ_Paths::GetHelpDir(folder, sizeof folder)) return AnswerError(context, 404, "Resource does not exist");
    return SendFolderFile(context, folder, name);
}

int ZRK_ClsWebSrv::SendFolderFile(tagZRK_HTTP_WEB_DATA* context, const char* folder, const char* name)
{
    // The part before a slash serves only to tell an empty name from a path into a sub-folder;
    // both get a 404, with different texts.
    const char* slash = strchr(name, '/');
    std::string fileName = slash ? std::string(name, size_t(slash - name)) : std::string(name);
    if (fileName.empty()) return AnswerError(context, 404, "Invalid HTTP Resource Name");
    // Only plain names of the folder itself: no sub-folder, "..", hidden
    // file or link out of it (a link inside it is followed).
    std::string file = slash ? "" : ConfinedFile(folder, fileName);
    if (file.empty()) return AnswerError(context, 404, "Resource does not exist");
    // PlainName has refused a leading dot, so a dot found here has a name before it. A file
    // without an extension has no known type and is left to the base to answer.
    const char* dot = strrchr(fileName.c_str(), '.');
    if (!dot || !dot[1]) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown HTTP resource file - %s", WPQ_Escape::Printable(fileName.c_str()).c_str());
        return 0;
    }
    // Only the last extension counts: "manual.tar.gz" is treated as "GZ".
    std::string extension = dot + 1;
    for (char& c : extension)
        c = char(toupper(static_cast<unsigned char>(c)));
    ZRK_HttpReply* reply = context->reply;
    ZRK_HttpData* data = reply->GetData();
    // Archives are handed over by path and not loaded into memory here, and are always offered as
    // a download.
    if (extension == "GZ" || extension == "ZIP") {
        reply->SetKind(ZRK_HTTP_REPLY_FILE);
        reply->SetFilePath(file.c_str());
        data->SetAttachment(fileName.c_str());
        return 1;
    }
    uint32_t err = 0;
    if (!data->LoadFile(file.c_str(), &err)) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot load HTTP server resource file - %s",
               WPQ_Escape::Printable(file.c_str()).c_str());
        return 0;
    }
    reply->SetKind(ZRK_HTTP_REPLY_DATA);
    // Set before the general lookup below, which is skipped once a type is there, so that the
    // style sheet keeps its charset.
    if (extension == "CSS") data->SetContentType("text/css; charset=utf-8");
    // These are sent as plain bytes to be saved, whatever type LoadFile may have set.
    if (extension == "QZC" || extension == "TXT") {
        data->SetContentType("application/octet-stream");
        data->SetAttachment(fileName.c_str());
    } else if (!data->GetContentType()[0]) {
        const char* type = ZRK_HttpData::GetContentTypeOf(fileName.c_str());
        if (type) data->SetContentType(type);
    }
    // After a style sheet, script or picture changes, a browser may go on using its old copy for
    // up to 300 seconds, five minutes.
    if (Cacheable(fileName.c_str())) reply->SetCacheSeconds(300);
    return 1;
}

int ZRK_ClsWebSrv::SendReportFile(tagZRK_HTTP_WEB_DATA* context, const char* name)
{
    if (!context->sessionFlag) return RedirectToLogin(context, context->sessionState == WPQ_SESSION_EXPIRED);
    // The denied page is already in the reply, so the result is 1.
    if (!CheckPermission(context, ZRK_PERMISSION_VIEW_REPORTS)) return 1;
    char folder[ZRK_PATH_SIZE] = "";
    {
        // Only the folder's name is copied under the lock; looking the file up on disk happens
        // after it is released.
        ZRK_MutexLock config(GetConfigLock());
        ZRK_StrnCpy(folder, m_userConfig->GetReportsDir(), sizeof folder);
    }
    if (!*name) return AnswerError(context, 404, "Invalid HTTP Resource Name");
    // Any slash refuses the name, so reports in sub-folders cannot be fetched. An unset reports
    // folder ends in the same 404, as ConfinedFile refuses an empty one.
    std::string file = strchr(name, '/') ? "" : ConfinedFile(folder, name);
    if (file.empty()) return AnswerError(context, 404, "Report file does not exist");
    context->reply->SetKind(ZRK_HTTP_REPLY_FILE);
    context->reply->SetFilePath(file.c_str());
    // The browser is offered the name it asked for; for a link that can differ from the name of
    // the resolved file that is sent.
    context->reply->GetData()->SetAttachment(name);
    return 1;
}
