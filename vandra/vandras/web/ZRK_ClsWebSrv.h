#pragma once
// The server's web interface: the frame every web page shares. It runs on
// the HTTP server base of libwpq (one thread per connection) and owns the
// table of the 62 web commands, the dispatch of a request by the first
// element of its path, the static resources and report downloads, the web
// sessions, the page header (navigation) and footer, and the helpers every
// page uses (ZRK_ClsWebSrv.cpp, ZRK_ClsWebSrvFrame.cpp). The pages behind
// the commands are page groups, a class per group with its own file (see
// ZRK_ClsWebSrvPages): status, commands, classify, rules, jobs, reports,
// analysis, settings, backup, about, login and the web tasks. This class
// derives from every group, so that the command table maps each command to
// its group's handler and every handler is a member operation of this class.
//
// Requests, in order (ProcessRequest):
//   "/"            -> "status" with a session, else "login"
//   "resources/x"  -> a file of the web folder; without a session only the
//                     files the login page needs (vandra.css, vandra.js,
//                     favicon.ico, vandra_64px.png)
//   "favicon.ico"  -> the same as "resources/favicon.ico"
//   "reports/x"    -> a file of the reports folder, as a download; needs a
//                     session and the right to view reports
//   "logout"       -> POST with the token: ends the session
//   "<command>"    -> the command's handler, after these checks: a session
//                     (else a redirect to "login"); GET, HEAD or POST; a
//                     POST carries the session's anti-forgery token in the
//                     form field "token" and, when the browser says where it
//                     comes from (Origin), comes from this server; a
//                     post-only command refuses GET; the user has the
//                     command's permission bits (see the table).
// A GET never changes anything: every change is a POST through a form that
// AddFormStart or AddPostButton writes (they add the token).
//
// Sessions are random 128-bit ids held by the server (WPQ_WebSessions) in
// an HttpOnly, SameSite=Strict cookie (Secure over HTTPS), never in a URL
// or a page; they end after the configured idle time (WebSessionTimeout),
// after 12 hours, or at logout. A session belongs to the user who logged in;
// a listed server user's permissions are looked up at every request.
//
// Pages write HTML through the HTTP base (ZRK_HttpPage::AddString) and put
// every outside text through WPQ_WebEscape (Html for text and attribute
// values, Url for link parameters, Xml for the XML replies). No inline
// script: page scripts are files under "resources/" that start themselves;
// "resources/vandra.js" (on every page) gives the common behaviours:
//   <a class='button' href='...'>             a button that leads somewhere
//   <button type='button' data-back>          goes back in the history
//   <select data-submit-mode='N'>             on change: sets the form's
//                                             "submit_mode" to N and posts it
//   <input type='checkbox' data-check-all='name'>  checks every "name" box
//   Vandra.poll(url, ms, onXml)               polls an XML reply with the
//                                             session cookie; a reply that is
//                                             no XML (the session ended)
//                                             reloads the page
//
// Threads: ProcessRequest runs on the connection threads, several at once;
// the command table is only read after InitCommands; sessions and web tasks
// guard themselves. Pages that read or change the configurations or their
// lists hold the controller's configuration lock (GetConfigLock) while they
// do; the task manager is called through ZRK_ClsTaskCall with caller id 0.
//
// Lifecycle: the controller creates it, calls InitCommands and StartProcess
// (StartWebServer) and deletes it to stop it (StopWebServer); the destructor
// stops the HTTP base first, then the web tasks.
#include "ZRK_List.h"
#include "ZRK_String.h"
#include "agents/ZRK_VandraCtrl.h"
#include "http/WPQ_WebSessions.h"
#include "http/ZRK_HttpServer.h"
#include "web/ZRK_ClsWebSrvAbout.h"
#include "web/ZRK_ClsWebSrvAnalysis.h"
#include "web/ZRK_ClsWebSrvBackup.h"
#include "web/ZRK_ClsWebSrvClassify.h"
#include "web/ZRK_ClsWebSrvCommands.h"
#include "web/ZRK_ClsWebSrvJobs.h"
#include "web/ZRK_ClsWebSrvLogin.h"
#include "web/ZRK_ClsWebSrvReports.h"
#include "web/ZRK_ClsWebSrvRules.h"
#include "web/ZRK_ClsWebSrvSettings.h"
#include "web/ZRK_ClsWebSrvStatus.h"
#include "web/ZRK_ClsWebSrvTasks.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_ClsReportManager;
class ZRK_ClsTaskManager;
class ZRK_ConfigObj;
class ZRK_Mutex;
class ZRK_VandraCtrl;
struct tagZRK_HTTP_WEB_DATA;

// A web command's handler: 1 when it filled the reply (a page, a message,
// a redirect or a data body), 0 when it made none (the base answers 404).
class ZRK_ClsWebSrv;
using ZRK_WebHandler = int (ZRK_ClsWebSrv::*)(tagZRK_HTTP_WEB_DATA* context);

enum : uint32_t {
    // Command flags.
    ZRK_WEB_CMD_POST_ONLY = 1, // changes something on every call: GET is refused
    ZRK_WEB_CMD_XML = 2,       // an XML reply polled by page scripts

    // Navigation groups of the header.
    ZRK_WEB_GROUP_NONE = 0,
    ZRK_WEB_GROUP_HOME,
    ZRK_WEB_GROUP_CLASSIFY,
    ZRK_WEB_GROUP_SCHEDULE,
    ZRK_WEB_GROUP_REPORTS,
    ZRK_WEB_GROUP_SETTINGS,
    ZRK_WEB_GROUP_MESSAGES,
    ZRK_WEB_GROUP_HELP,

    ZRK_WEB_COMMAND_COUNT = 62,
    ZRK_WEB_TASK_KEEP = 5, // finished web tasks kept beyond the newest
};

// One web command.
struct tagZRK_CLS_WEB_CMD {
    char name[ZRK_NAME_SIZE] = ""; // first path element of its URL, lower case
    int needsSession = 1;          // 0 only for "login"
    ZRK_WebHandler handler = nullptr;
    uint32_t flags = 0; // ZRK_WEB_CMD_*
    uint32_t group = ZRK_WEB_GROUP_NONE;
    uint32_t viewPermission = 0;   // permission bits every request needs
    uint32_t changePermission = 0; // permission bits a POST needs besides
};

// What a handler gets for one request.
struct tagZRK_HTTP_WEB_DATA {
    ZRK_HttpRequest* request = nullptr;
    ZRK_HttpReply* reply = nullptr;
    ZRK_ConfigObj* urlParams = nullptr;          // the request's query fields ("UrlParams")
    int sessionFlag = 0;                         // 1 with a valid session
    uint32_t sessionState = 0;                   // WPQ_SESSION_* of the cookie the browser sent
    WPQ_WebSession session;                      // the session (id and token are secrets: never shown)
    const tagZRK_CLS_WEB_CMD* command = nullptr; // null for "/", resources, reports, logout
};

// One classification command as the pages read it: a copy taken under the
// configuration lock, so that no page holds that lock while it asks the task
// manager or the report store.
struct tagZRK_WEB_COMMAND {
    uint32_t id = 0;
    std::string name;
    std::string inputs; // the input description (at most 20 inputs)
    uint32_t lastTaskId = 0xFFFFFFFF;
    uint32_t lastReportId = 0xFFFFFFFF;
    uint32_t processMode = 0; // the action after the classification
};

// The state of a command on the status pages and in their XML replies.
struct tagZRK_WEB_COMMAND_STATE {
    int active = 0;                // 1 while its task is idle, running, paused or pending
    uint32_t taskId = 0xFFFFFFFF;  // its task in the task manager's list, 0xFFFFFFFF none
    uint32_t status = 10;          // the task's status, 10 without one
    uint32_t iconStatus = 10;      // the status that chooses the icon
    uint32_t errors = 0;           // entries of the task's process log
    uint32_t files = 0;            // of the task, else of the command's last report
    uint64_t space = 0;            // bytes, likewise
    int progressKnown = 1;         // 0 while the running walk has no figure (ZRK_ClsTask::GetProgress)
    uint32_t progress = 0;         // the share of the walk done, 0 to 100
    int progressBasisKnown = 0;    // 1 once the running walk started: its figure's basis and total are known
    uint32_t progressBasis = 0;    // what the figure is measured against (WPQ_ScanProgress::Basis)
    uint64_t progressTotal = 0;    // and that total
    char icon[ZRK_NAME_SIZE] = ""; // "resources/..._16px.png"
    char statusName[ZRK_NAME_SIZE] = "NA";
};

class ZRK_ClsWebSrv : public ZRK_HttpServer,
                      public ZRK_ClsWebSrvLogin,
                      public ZRK_ClsWebSrvClassify,
                      public ZRK_ClsWebSrvBackup,
                      public ZRK_ClsWebSrvAbout,
                      public ZRK_ClsWebSrvTasks,
                      public ZRK_ClsWebSrvStatus,
                      public ZRK_ClsWebSrvCommands,
                      public ZRK_ClsWebSrvJobs,
                      public ZRK_ClsWebSrvRules,
                      public ZRK_ClsWebSrvReports,
                      public ZRK_ClsWebSrvAnalysis,
                      public ZRK_ClsWebSrvSettings
{
  public:
    explicit ZRK_ClsWebSrv(ZRK_VandraCtrl* controller);
    ~ZRK_ClsWebSrv() override;
    ZRK_ClsWebSrv(const ZRK_ClsWebSrv&) = delete;
    ZRK_ClsWebSrv& operator=(const ZRK_ClsWebSrv&) = delete;

    // Fills the command table; 0 when a registration fails.
    int InitCommands();
    int RegisterCommand(const char* name, ZRK_WebHandler handler, int needsSession);
    int RegisterCommand(const tagZRK_CLS_WEB_CMD& command);
    uint32_t GetCommandCount() const { return m_commands.Count(); }
    const tagZRK_CLS_WEB_CMD* FindCommand(const char* name) const;

    // Reads the web settings of the user configuration into the options of
    // the HTTP base: HTTPS with the configured certificate or the control
    // protocol's (made when missing); plain HTTP only when WebEnableHttp is
    // set, and then on loopback unless WebBindAddress names an address; the
    // session time-out. 0 with err when the certificate cannot be read.
    int Configure(uint32_t* err);
    // 1 when a browser's Origin names this server: its scheme, the web port
    // and one of its own names (the host name, "localhost", the addresses of
    // its interfaces, the bind address, the WebHostNames of the user
    // configuration; as Configure found them).
    int IsOwnOrigin(const char* origin, int secure) const;
    // Collects those names: the machine's, the bind address and extra
    // (names separated by blanks or commas).
    void CollectOwnHosts(const char* bind, const char* extra);

    int ProcessRequest(ZRK_HttpRequest* request, ZRK_HttpReply* reply) override;
    // The common header (product, navigation, user, logout, time) and the
    // footer of every page; 1, 0 when no memory.
    int AddPageHeader(tagZRK_HTTP_WEB_DATA* context);
    int AddPageFooter(tagZRK_HTTP_WEB_DATA* context);

    // ---- for the pages ----------------------------------------------------
    // "<form method='POST' action='...'>" with the session's token; action is
    // a link of this server (its parameters already Url-escaped). multipart 1
    // for a form with a file.
    int AddFormStart(tagZRK_HTTP_WEB_DATA* context, const char* action, int multipart = 0);
    // A one-button form that posts to action (a command that changes
    // something, in place of a link).
    int AddPostButton(tagZRK_HTTP_WEB_DATA* context, const char* action, const char* label,
                      const char* cssClass = "button");
    // A button that leads to link (no script).
    int AddLinkButton(tagZRK_HTTP_WEB_DATA* context, const char* label, const char* link);
    // A button that goes back in the browser's history.
    int AddBackButton(tagZRK_HTTP_WEB_DATA* context, const char* label);
    // 1 when the session's user has every bit; else the reply is a "denied"
    // message page (403) and the result 0.
    int CheckPermission(tagZRK_HTTP_WEB_DATA* context, uint32_t bits);
    // 1 when the session may start (or schedule) a command of the process
    // mode: one that acts as the server's account needs what reaches that
    // account (ZRK_VandraGuards::CommandPermission). Nothing is answered.
    int MayRunCommand(tagZRK_HTTP_WEB_DATA* context, uint32_t processMode) const;
    // A framed error page with the status code; text is HTML. 1.
    int AnswerError(tagZRK_HTTP_WEB_DATA* context, uint32_t status, const char* text);
    // The error page (404) of an id that names nothing; format takes the id
    // ("Invalid command ID - %lu"). 1.
    int AnswerUnknownId(tagZRK_HTTP_WEB_DATA* context, const char* format, uint32_t id);
    // A framed error page for a form that cannot be applied: the text (HTML)
    // and a Back button, since the browser keeps what was typed. 1.
    int AnswerFormError(tagZRK_HTTP_WEB_DATA* context, uint32_t status, const char* text);
    // A message page of cssClass ("error_message" or "info_message") whose
    // Close button leads to link; text is HTML. 1.
    int AnswerMessage(tagZRK_HTTP_WEB_DATA* context, uint32_t status, const char* cssClass, const char* link,
                      const char* text);
    // A confirmation page titled title: the warning block with the two lines
    // (HTML), Yes posts to action (with the token), No goes back. 1; 0 when
    // no memory.
    int AnswerConfirm(tagZRK_HTTP_WEB_DATA* context, const char* title, const char* action, const char* line1,
                      const char* line2);
    // A token form whose button is a picture ("resources/..."; tool columns):
    // title is the tooltip and the button's accessible name.
    int AddPostIconButton(tagZRK_HTTP_WEB_DATA* context, const char* action, const char* icon, const char* title);
    // Saves the user configuration through the controller (its lock, which a
    // caller may hold already, then the space monitors' list). 1; 0 when the
    // file cannot be written (reported).
    int SaveUserConfig();
    // The text of a query or form field (whole; bytes), or def.
    static std::string GetParam(ZRK_ConfigObj* fields, const char* name, const char* def = "");
    // A decimal u32 field; 0 (value unchanged) when missing or malformed.
    static int GetParam(ZRK_ConfigObj* fields, const char* name, uint32_t* value);
    // Every value of a repeated field, in the order posted.
    static std::vector<std::string> GetParams(ZRK_ConfigObj* fields, const char* name);
    // The class of row index of count rows of a table: "qzr" for the only
    // one, "fr" the first, "lr" the last, middle for the others.
    static const char* RowClass(uint32_t index, uint32_t count, const char* middle);

    // A POST's origin and anti-forgery token; 0 after answering 403.
    int CheckForm(tagZRK_HTTP_WEB_DATA* context);
    // A redirect to "login" (with "expired=1" after a session's time-out). 1.
    int RedirectToLogin(tagZRK_HTTP_WEB_DATA* context, int expired);

    ZRK_VandraCtrl* GetController() const { return m_controller; }
    WPQ_Config* GetConfig() const { return m_config; }
    ZRK_ClsConfigUser* GetUserConfig() const { return m_userConfig; }
    ZRK_ClsTaskManager* GetTaskManager() const { return m_taskManager; }
    ZRK_ClsReportManager* GetReportManager() const { return m_reportManager; }
    ZRK_ConfigObj* GetOptions() const { return m_options; }
    ZRK_Mutex& GetConfigLock() const ZRK_RETURN_CAPABILITY(m_controller->GetConfigLock());
    WPQ_WebSessions* GetSessions() { return &m_sessions; }
    uint32_t GetTaskDebugLevel() const { return m_taskDebugLevel; }
    const char* GetHostName() const { return m_hostName; }
    int IsSystemAccount() const { return m_systemAccount; }

  protected:
    // Sweeps expired sessions.
    void OnTimer() override;

  private:
    // ZRK_ClsWebSrv.cpp: dispatch.
    int ReadSession(tagZRK_HTTP_WEB_DATA* context);
    int ResolvePermissions(tagZRK_HTTP_WEB_DATA* context);
    int SendResourceFile(tagZRK_HTTP_WEB_DATA* context, const char* name);
    // A page of the installed help (share/vandra/help), for a session.
    int SendHelpFile(tagZRK_HTTP_WEB_DATA* context, const char* name);
    // A plain file of folder (no sub-folder, hidden file or link out of it).
    int SendFolderFile(tagZRK_HTTP_WEB_DATA* context, const char* folder, const char* name);
    int SendReportFile(tagZRK_HTTP_WEB_DATA* context, const char* name);
    int ServeCommand(tagZRK_HTTP_WEB_DATA* context, const char* name);
    int CallHandler(ZRK_WebHandler handler, tagZRK_HTTP_WEB_DATA* context);
    void SetFrame(tagZRK_HTTP_WEB_DATA* context);

    ZRK_VandraCtrl* m_controller;
    // The controller's configurations. The user configuration is used only
    // under its configuration lock; the pages read the product's texts
    // (name, file prefix, folders) without it.
    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_userConfig ZRK_PT_GUARDED_BY(m_controller->GetConfigLock());
    ZRK_ClsTaskManager* m_taskManager;
    ZRK_ClsReportManager* m_reportManager;
    ZRK_ConfigObj* m_options;
    const uint32_t m_taskDebugLevel = 0;
    ZRK_List<tagZRK_CLS_WEB_CMD*> m_commands; // named by the command, fixed after InitCommands
    WPQ_WebSessions m_sessions;
    char m_styleSheet[ZRK_NAME_SIZE] = "resources/vandra.css";
    char m_hostName[ZRK_NAME_SIZE] = "";
    // The names a browser may reach this server under, lower case, IPv6
    // addresses in brackets (Configure; only read while the server runs).
    std::set<std::string> m_ownHosts;
    char m_accountName[ZRK_NAME_SIZE] = "";
    int m_systemAccount = 0;
};
