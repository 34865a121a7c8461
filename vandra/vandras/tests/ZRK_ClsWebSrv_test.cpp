// The web frame in process, over real sockets on loopback: the command
// table, sessions and login, the forms' token, permissions, the confinement
// of resources and report files, and the background web tasks with the
// report export. The browser tests (tests/web) drive the real program.
#include "HttpTestClient.h"
#include "VandrasTestKit.h"
#include "WebTestReport.h"
#include "ZRK_Error.h"
#include "config/ZRK_WpqUserList.h"
#include "jobs/ZRK_PeriodicJob.h"
#include "jobs/ZRK_PeriodicJobs.h"
#include "reports/ZRK_ClsReportManager.h"
#include "sql/ZRK_SqlManager.h"
#include "web/ZRK_ClsWebSrv.h"
#include "web/ZRK_WebTaskReport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vandratest;

namespace
{
// Read by WithASessionEveryCommandAnswersAndChangesOnlyByPost, which wants 405 for a GET of these
// names and some other answer for a POST with the token. A command that shows a page on GET, such
// as stop_all_commands, does not belong here, because its GET answers 200.
const char* const kPostOnly[] = {"start_command",        "save_command_errors", "delete_command_rule", "enable_job",
                                 "disable_job",          "enable_all_jobs",     "disable_all_jobs",    "delete_reports",
                                 "backup_configuration", "save_message_log",    "clear_message_log"};

// A web server in process on a controller of a scratch folder, plain HTTP
// on loopback, with its own copy of the web files.
class WebFixture : public ::testing::Test
{
  protected:
    // The controller starts first because the web server is built on a pointer to it. Restart
    // comes last, so the server comes up with HTTP enabled, the copied folder set and both users
    // in the list.
    void SetUp() override
    {
        ASSERT_TRUE(m_core.Start());
        m_web = std::make_unique<ZRK_ClsWebSrv>(&m_core.Ctrl());
        m_webDir = m_core.Path("web");
        // The tests work on a copy because ResourcesAndReportFilesStayInTheirFolders adds links, a
        // hidden file and a subfolder, which must not end up in the build tree. VANDRA_BINARY_DIR
        // has to be set, since a std::string cannot be built from a null pointer.
        VandrasServer::Shell("mkdir -p '" + m_webDir + "' && cp '" + std::string(getenv("VANDRA_BINARY_DIR")) +
                             "/share/vandra/resources/'* '" + m_webDir + "/'");
        {
            // The block gives the lock back before Restart, which takes the same lock itself when
            // it is given a session time.
            ZRK_MutexLock config(m_core.ConfigLock());
            m_core.User()->SetWebEnableHttp(1);
            m_core.Ctrl().GetConfig()->SetHttpdDir(m_webDir.c_str());
            ZRK_WpqUser* user = nullptr;
            m_core.User()->GetUserList()->AddUser("viewer", "viewer-pw", ZRK_PERMISSION_VIEW_REPORTS, &user);
            // The id is read here because the next AddUser writes another user into the same
            // pointer.
            m_viewerId = user->GetUserId();
            m_core.User()->GetUserList()->AddUser("nobody", "nobody-pw", 0, &user);
        }
        Restart();
    }
    // Ends the web server while the controller it points to still exists. The order of the members
    // gives the same result, as m_web is declared after m_core and so is destroyed before it.
    void TearDown() override { m_web.reset(); }

    // Brings the server down and up again; sessionSeconds 0 leaves the configured timeout as it
    // is. The new port goes into m_base, so a client made before the call still points at the old
    // address and a test has to log in afterwards. A failed ASSERT leaves only this method, not
    // the test that called it.
    void Restart(uint32_t sessionSeconds = 0)
    {
        if (sessionSeconds) {
            ZRK_MutexLock config(m_core.ConfigLock());
            m_core.User()->SetWebSessionTimeout(sessionSeconds);
        }
        m_web->StopAll();
        uint32_t err = 0;
        // The command table survives StopAll, and a second InitCommands returns false, so the
        // commands are registered only while the table is empty.
        if (!m_web->GetCommandCount()) {
            ASSERT_TRUE(m_web->InitCommands());
        }
        ASSERT_TRUE(m_web->Configure(&err));
        // No fixed port is asked for, so test runs side by side do not collide; the address is
        // therefore built from GetPort, and only after the start.
        ASSERT_TRUE(m_web->StartProcess(0, &err)) << ZRK_GetErrorDescr(err);
        m_base = "http://127.0.0.1:" + std::to_string(m_web->GetPort());
    }

    // A client logged in as user; the page's token in token.
    std::unique_ptr<HttpTestClient> Login(const char* user = kAdmin, const char* password = kAdminPassword,
                                          std::string* token = nullptr)
    {
        // Name and password go into the form as they are, so they must not hold characters that a
        // form has to escape. A refused login is recorded with EXPECT and the client is returned
        // all the same; the token is then empty, which is why several tests check it before they
        // go on.
        auto client = std::make_unique<HttpTestClient>(m_base);
        HttpTestAnswer answer = client->Post("/login", std::string("username=") + user + "&password=" + password);
        EXPECT_EQ(answer.status, 303) << answer.body;
        EXPECT_EQ(answer.Header("location"), "/status");
        // The token costs one more request and is fetched only on demand. It belongs to the
        // session in this client's cookie, so another client cannot use it.
        if (token) *token = Token(client->Get("/status").body);
        return client;
    }
    // The status of web task wt once it has ended (1 or 0); false when it
    // did not end within 30 s.
    static bool WaitTaskEnd(HttpTestClient* client, const std::string& wt, HttpTestAnswer* status)
    {
        // Polls the status page and leaves the last answer in status, also after a timeout, so
        // that the caller can print it.
        return WaitFor(
            [&] {
                *status = client->Get("/wtask_status?wt=" + wt);
                // The closing quote matters: a running task reports status='11', which a search
                // for status='1 without the quote would take for a finished one.
                return status->body.find("status='1'") != std::string::npos ||
                       status->body.find("status='0'") != std::string::npos;
            },
            30000);
    }
    static std::string Token(const std::string& page)
    {
        // Takes the 32 lower-case hex digits out of the form field and returns an empty string
        // when the page has none. The pattern relies on the name attribute standing right before
        // the value, so a change to the form's markup shows up here first.
        std::smatch match;
        std::regex pattern("name='token' value='([0-9a-f]{32})'");
        return std::regex_search(page, match, pattern) ? match[1].str() : "";
    }
    uint32_t AddReport()
    {
        // Files a report with the label Web Export; AReportIsExportedThroughAWebTask looks for
        // that label in the name of the exported file. Callers keep only the id and ask the report
        // manager for the stored report.
        ZRK_ClsReport report(m_core.Ctrl().GetConfig(), m_core.User());
        webtest::FillReport(report, "Web Export", 1);
        uint32_t id = 0;
        EXPECT_TRUE(m_core.Ctrl().GetReportManager()->AddReport(uint32_t(0), &report, &id));
        return id;
    }

    // Declared before m_web on purpose: members are destroyed in reverse order, so the controller
    // outlives the web server that uses it.
    ServerCore m_core;
    std::unique_ptr<ZRK_ClsWebSrv> m_web;
    std::string m_base, m_webDir;
    // Kept so that AServerUserHasTheRightsOfTheListNow can find the viewer again under the lock
    // instead of holding a pointer into the user list.
    uint32_t m_viewerId = 0;
};
} // namespace

TEST_F(WebFixture, TheTableHoldsTheSixtyTwoCommandsOnce)
{
    EXPECT_EQ(m_web->GetCommandCount(), uint32_t(ZRK_WEB_COMMAND_COUNT));
    int open = 0;
    for (const char* name : {"status", "login", "wtask", "wtask_status", "set_oem_info", "commands"}) {
        const tagZRK_CLS_WEB_CMD* command = m_web->FindCommand(name);
        ASSERT_NE(command, nullptr) << name;
        // Counts the commands that may be called without a session; of the six names looked up
        // here only one may add to it.
        open += !command->needsSession;
    }
    EXPECT_EQ(open, 1); // only "login"
    // The lookup itself is case-sensitive. A request for /STATUS still works, as a later test
    // shows, so the case of a path has to be folded before the table is asked.
    EXPECT_EQ(m_web->FindCommand("STATUS"), nullptr);
    // The refused second registration must leave the count unchanged. Restart depends on this
    // refusal and asks for the count first.
    EXPECT_FALSE(m_web->InitCommands()); // a second registration is a duplicate
    EXPECT_EQ(m_web->GetCommandCount(), uint32_t(ZRK_WEB_COMMAND_COUNT));
    // A name of 300 characters must be refused rather than cut short, as a shortened name could
    // coincide with another one.
    EXPECT_FALSE(m_web->RegisterCommand(std::string(300, 'x').c_str(), &ZRK_ClsWebSrv::ShowAbout, 1));
}

TEST_F(WebFixture, LoginLogoutAndTheSessionCookie)
{
    HttpTestClient client(m_base);
    HttpTestAnswer form = client.Get("/login");
    EXPECT_EQ(form.status, 200);
    EXPECT_NE(form.body.find("name='password'"), std::string::npos);
    // A missing user name is tried both as an empty field and as an absent one. The viewer with
    // the administrator's password shows that a password counts only for its own user, and the
    // 300-character name must give the same message as any unknown user. Be careful with more
    // wrong logins here: after enough of them the correct login below would get 429 instead of
    // 303, as RepeatedFailedLoginsAreSlowed shows.
    struct Case {
        std::string form;
        const char* message;
    } refused[] = {
        {"username=admin&password=wrong", "incorrect"},
        {"username=&password=x", "User name is missing."},
        {"password=x", "User name is missing."},
        {"username=admin", "Password is missing."},
        {"username=viewer&password=" + std::string(kAdminPassword), "incorrect"},
        {"username=" + std::string(300, 'a') + "&password=x", "incorrect"},
    };
    for (const auto& c : refused) {
        HttpTestAnswer answer = client.Post("/login", c.form);
        // A refused login is answered with 200 and the form again, not with an error status, so
        // the message and the absent cookie are what tell it from a success.
        EXPECT_EQ(answer.status, 200) << c.form;
        EXPECT_NE(answer.body.find(c.message), std::string::npos) << c.form;
        // The first case uses this very word as its password. The check therefore also requires
        // that the page's own text does without it, which the message does by saying incorrect.
        EXPECT_EQ(answer.body.find("wrong"), std::string::npos); // the password is never echoed
        EXPECT_EQ(answer.Header("set-cookie"), "");
    }
    HttpTestAnswer in = client.Post("/login", std::string("username=admin&password=") + kAdminPassword);
    ASSERT_EQ(in.status, 303);
    std::string cookie = in.Header("set-cookie");
    std::string id = client.Cookie("vandra_sid");
    EXPECT_EQ(id.size(), 32u);
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    EXPECT_NE(cookie.find("Path=/"), std::string::npos);
    EXPECT_EQ(cookie.find("Secure"), std::string::npos); // plain HTTP here; the TLS test sees Secure

    HttpTestAnswer home = client.Get("/status");
    EXPECT_EQ(home.status, 200);
    EXPECT_NE(home.body.find("class='header_menu'"), std::string::npos);
    EXPECT_NE(home.body.find(">admin<"), std::string::npos);
    // The session id travels in the HttpOnly cookie alone. If a page held it, a script in that
    // page could read it in spite of that flag.
    EXPECT_EQ(home.body.find(id), std::string::npos); // never in a page
    EXPECT_EQ(client.Get("/").Header("location"), "/status");

    // Logout is a form: without its token, or as GET, nothing ends.
    EXPECT_EQ(client.Post("/logout", "").status, 403);
    EXPECT_EQ(client.Get("/logout").status, 405);
    EXPECT_EQ(client.Get("/about").status, 200);
    // This token comes from the page that was loaded before the two refused attempts, so a refused
    // logout must leave the session and its token as they were.
    HttpTestAnswer out = client.Post("/logout", "token=" + Token(home.body));
    EXPECT_EQ(out.status, 303);
    EXPECT_EQ(out.Header("location"), "/login?loggedout=1");
    EXPECT_EQ(client.Get("/about").Header("location"), "/login");
    // The old id is worth nothing, also when sent by hand.
    HttpTestClient replay(m_base);
    // The client's own cookie may simply have been cleared by the logout. Sending the old id from
    // a fresh client shows that the server itself has ended the session.
    replay.SetCookie("Set-Cookie: vandra_sid=" + id + "; Path=/");
    EXPECT_EQ(replay.Get("/about").Header("location"), "/login");
}

TEST_F(WebFixture, WithoutASessionEveryCommandLeadsToTheLogin)
{
    HttpTestClient anonymous(m_base);
    HttpTestClient forged(m_base);
    // The id has the right form, 32 hex digits, but was not issued by the server, so a check of
    // the form alone would let it through.
    forged.SetCookie("Set-Cookie: vandra_sid=0123456789abcdef0123456789abcdef; Path=/");
    const char* names[] = {"status",
                           "classify",
                           "commands",
                           "command",
                           "command_status",
                           "start_command",
                           "stop_command",
                           "start_all_commands",
                           "stop_all_commands",
                           "command_errors",
                           "save_command_errors",
                           "command_results",
                           "report_details",
                           "save_report",
                           "add_command",
                           "edit_command",
                           "edit_command_options",
                           "rename_command",
                           "delete_command",
                           "edit_command_rules",
                           "add_command_rule",
                           "edit_command_rule",
                           "delete_command_rule",
                           "rule_select_category",
                           "plugin_get_categories",
                           "rule_select_attributes",
                           "rule_select_exif_tag",
                           "periodic_jobs",
                           "get_jobs_status",
                           "add_job",
                           "edit_job",
                           "enable_job",
                           "disable_job",
                           "enable_all_jobs",
                           "disable_all_jobs",
                           "delete_job",
                           "delete_all_jobs",
                           "view_reports",
                           "view_report",
                           "delete_report",
                           "delete_reports",
                           "analyze_reports",
                           "settings",
                           "backup_configuration",
                           "restore_configuration",
                           "server_options",
                           "setup_ports",
                           "setup_login",
                           "setup_smtp",
                           "test_smtp",
                           "setup_odbc",
                           "test_odbc",
                           "restart_server",
                           "message_console",
                           "save_message_log",
                           "clear_message_log",
                           "help",
                           "about",
                           "set_oem_info",
                           "wtask",
                           "wtask_status"};
    // The list is written out by hand so that a new command fails here until someone adds it. With
    // the 61 names here and login, the table of 62 is complete; logout is therefore answered
    // without an entry in it.
    ASSERT_EQ(sizeof names / sizeof names[0], size_t(ZRK_WEB_COMMAND_COUNT - 1));
    for (const char* name : names) {
        // Catches a misspelt name, which would otherwise be counted and hide a command that is
        // left out.
        ASSERT_NE(m_web->FindCommand(name), nullptr) << name;
        for (HttpTestClient* client : {&anonymous, &forged}) {
            // The parameters name things that need not exist. The redirect has to come before they
            // are looked at, or the answer would depend on what the server holds.
            HttpTestAnswer get = client->Get(std::string("/") + name + "?cid=1&wt=0");
            EXPECT_EQ(get.status, 303) << name;
            EXPECT_EQ(get.Header("location"), "/login") << name;
            // The token is worthless, yet the expected answer is the login page and not 403: the
            // session is checked before the token.
            HttpTestAnswer post = client->Post(std::string("/") + name, "token=x&cid=1");
            EXPECT_EQ(post.Header("location"), "/login") << name;
        }
    }
    EXPECT_EQ(anonymous.Get("/").Header("location"), "/login");
    // No report has been filed in this test, and the answer is still the redirect. A visitor
    // without a session cannot learn from it whether a report file exists.
    EXPECT_EQ(anonymous.Get("/reports/report_000001.qzr").Header("location"), "/login");
    EXPECT_EQ(anonymous.Get("/no_such_command").status, 404);
}

TEST_F(WebFixture, WithASessionEveryCommandAnswersAndChangesOnlyByPost)
{
    std::string token;
    auto client = Login(kAdmin, kAdminPassword, &token);
    ASSERT_EQ(token.size(), 32u);
    uint32_t reached = 0;
    // Names that need no parameters or can answer without them. Even login and save_report, called
    // without a report id, must give a page of their own; a redirect would lower the count below
    // six.
    for (const char* name : {"status", "about", "wtask", "settings", "login", "save_report"}) {
        HttpTestAnswer answer = client->Get(std::string("/") + name);
        EXPECT_NE(answer.Header("location"), "/login") << name;
        reached += answer.status != 303;
    }
    EXPECT_EQ(reached, 6u);
    // The status of a mixed-case path is the same command.
    EXPECT_EQ(client->Get("/STATUS").status, 200);
    for (const char* name : kPostOnly) {
        HttpTestAnswer get = client->Get(std::string("/") + name + "?cid=1&jid=1&rid=1");
        EXPECT_EQ(get.status, 405) << name;
        // The handler may well refuse the request, since command 1 need not exist. Only 405 and
        // 403 are ruled out, which shows that the method and the token were accepted. The same
        // token has to last for all the names in the loop.
        HttpTestAnswer post = client->Post(std::string("/") + name + "?cid=1", "token=" + token);
        EXPECT_NE(post.status, 405) << name;
        EXPECT_NE(post.status, 403) << name;
    }
}

TEST_F(WebFixture, FormsNeedTheTokenOfTheSessionAndComeFromThisServer)
{
    std::string token, other;
    auto client = Login(kAdmin, kAdminPassword, &token);
    auto second = Login(kAdmin, kAdminPassword, &other);
    // Both sessions belong to the same user, so the tokens must differ by session and not merely
    // by user.
    ASSERT_NE(token, other); // every session has its own
    // The same length as the token, differing only in its last character.
    std::string near = token;
    ASSERT_FALSE(near.empty());
    // Always changes the last digit: a 0 becomes 1 and any other digit becomes 0. A comparison
    // that stops before the end of the token would accept the result. The check for an empty
    // string stands above because back() must not be called on one.
    near.back() = near.back() == '0' ? '1' : '0';
    struct Case {
        std::string form;
        std::vector<std::string> headers;
        long status;
    } cases[] = {
        {"", {}, 403},
        {"token=", {}, 403},
        {"token=" + other, {}, 403},
        {"token=" + near, {}, 403},
        {"token=" + token, {"Origin: http://evil.example"}, 403},
        {"token=" + token, {"Origin: http://127.0.0.1:1"}, 403},
        {"token=" + token, {}, 303},
        {"token=" + token, {"Origin: " + m_base}, 303},
    };
    for (const auto& c : cases) {
        // Nothing runs in this test, so stopping all commands can be posted again and again
        // without changing what the next case meets.
        HttpTestAnswer answer = client->Post("/stop_all_commands", c.form, c.headers);
        EXPECT_EQ(answer.status, c.status) << c.form << (c.headers.empty() ? "" : " " + c.headers[0]);
    }
    // The login form is refused from another site too.
    HttpTestClient fresh(m_base);
    // Before a login there is no session whose token could be checked, so the Origin header has to
    // decide. The password is the right one, which leaves the origin as the only reason for the
    // 403.
    EXPECT_EQ(
        fresh.Post("/login", std::string("username=admin&password=") + kAdminPassword, {"Origin: http://evil.example"})
            .status,
        403);
}

TEST_F(WebFixture, AServerUserHasTheRightsOfTheListNow)
{
    std::string token;
    auto viewer = Login("viewer", "viewer-pw", &token);
    EXPECT_EQ(viewer->Get("/view_reports").status, 200);      // viewing reports: allowed
    EXPECT_EQ(viewer->Get("/stop_all_commands").status, 200); // a page without a change
    // The token is valid, so the refusal can only come from the missing right; the text in the
    // body tells it from a 403 for a bad token.
    HttpTestAnswer denied = viewer->Post("/stop_all_commands", "token=" + token);
    EXPECT_EQ(denied.status, 403);
    EXPECT_NE(denied.body.find("Permission to"), std::string::npos);
    auto nobody = Login("nobody", "nobody-pw");
    EXPECT_EQ(nobody->Get("/view_reports").status, 403);
    // The file does not exist, yet 403 is expected and not 404: the right to view reports is
    // checked before the file is looked for.
    EXPECT_EQ(nobody->Get("/reports/x.csv").status, 403);
    EXPECT_EQ(nobody->Get("/status").status, 200);
    // Rights change at once; a user deleted meanwhile has no session any more.
    {
        ZRK_MutexLock config(m_core.ConfigLock());
        ZRK_WpqUser* user = nullptr;
        ASSERT_TRUE(m_core.User()->GetUserList()->GetUser(m_viewerId, &user));
        // SetPermissions gets the whole set of rights, so the right to view reports is named again
        // beside the new one. The viewer does not log in again: the same cookie and token work at
        // the next request because the rights are read from the list.
        user->SetPermissions(ZRK_PERMISSION_VIEW_REPORTS | ZRK_PERMISSION_CONTROL_COMMANDS);
    }
    EXPECT_EQ(viewer->Post("/stop_all_commands", "token=" + token).status, 303);
    {
        ZRK_MutexLock config(m_core.ConfigLock());
        ASSERT_TRUE(m_core.User()->GetUserList()->DeleteUser("viewer"));
    }
    // The cookie is still sent, but its user is gone. The answer is the plain login page, not the
    // one with expired=1 that an idle session gets.
    EXPECT_EQ(viewer->Get("/view_reports").Header("location"), "/login");
}

TEST_F(WebFixture, CommandsThatActAsTheServerAreStartedOnlyWithTheRightToManageIt)
{
    uint32_t runnerId = 0, jobId = 0;
    {
        ZRK_MutexLock config(m_core.ConfigLock());
        runnerId = AddCommand(m_core.User(), "Runner", m_core.Path("tree"));
        ZRK_ClsCommand* runner = m_core.Command(runnerId);
        ASSERT_TRUE(runner);
        // This mode is what sets the command apart for the checks below; with the operator's
        // rights alone it must not be startable.
        runner->SetProcessMode(ZRK_PROCESS_DELETE);
        ZRK_WpqUser* user = nullptr;
        // The operator has both rights that the pages ask for, to control commands and to change
        // jobs. An ordinary permission check would let the requests through, so a 403 has to come
        // from the additional rule.
        m_core.User()->GetUserList()->AddUser(
            "operator", "operator-pw", ZRK_PERMISSION_CONTROL_COMMANDS | ZRK_PERMISSION_MODIFY_PERIODIC_JOBS, &user);
        ZRK_PeriodicJob* job = nullptr;
        ASSERT_TRUE(m_core.User()->GetPeriodicJobs()->AddJobA("Sweep", &job));
        job->AddCommand(runnerId);
        // The job starts out disabled, so that the refused request has something it could have
        // changed and the job cannot start the command by itself during the test.
        job->SetEnabled(0);
        jobId = job->GetJobId();
    }
    std::string token, adminToken;
    auto op = Login("operator", "operator-pw", &token);
    const std::string cid = "?cid=" + std::to_string(runnerId), jid = "?jid=" + std::to_string(jobId);
    // A command can be started directly, through a job that holds it, or together with all the
    // others. All three ways are tried, since closing one of them would be of little use while
    // another stays open. The message about the server's account confirms which rule refused.
    for (const std::string& path : {"/start_command" + cid, "/enable_job" + jid}) {
        HttpTestAnswer denied = op->Post(path, "token=" + token + "&cid=" + std::to_string(runnerId));
        EXPECT_EQ(denied.status, 403) << path;
        EXPECT_NE(denied.body.find("server's account"), std::string::npos) << path;
    }
    EXPECT_EQ(op->Post("/start_all_commands", "token=" + token + "&cid=" + std::to_string(runnerId)).status, 403);
    {
        ZRK_MutexLock config(m_core.ConfigLock());
        ZRK_PeriodicJob* job = nullptr;
        // The status code alone is not enough: the job is fetched again by its id to see that the
        // refused request left it disabled.
        ASSERT_TRUE(m_core.User()->GetPeriodicJobs()->GetJobA(jobId, &job));
        EXPECT_EQ(job->IsEnabled(), 0);
    }
    // The counter-check: with the right to manage the server the same job can be enabled, so the
    // rule does not block the command for everybody.
    auto admin = Login(kAdmin, kAdminPassword, &adminToken);
    EXPECT_EQ(admin->Post("/enable_job" + jid, "token=" + adminToken).status, 303);
}

TEST_F(WebFixture, ResourcesAndReportFilesStayInTheirFolders)
{
    // The file lies beside the web folder, so ../secret.txt would reach it from there. Its unusual
    // text is looked for in the body of each answer below, whatever the status is.
    std::string secret = m_core.Path("secret.txt");
    std::ofstream(secret) << "outside-secret-7f3a";
    // Prepares one example of each kind that is refused or allowed: a file in a subfolder, a
    // hidden file, a link that leads out, a link to a file in the same folder and a file without
    // an extension.
    VandrasServer::Shell("mkdir -p '" + m_webDir + "/sub' && echo x > '" + m_webDir + "/sub/in.css' && echo h > '" +
                         m_webDir + "/.hidden.css' && ln -sf '" + secret + "' '" + m_webDir +
                         "/out.txt' && ln -sf vandra.css '" + m_webDir + "/alias.css' && echo n > '" + m_webDir +
                         "/noext'");
    char reports[ZRK_PATH_SIZE];
    {
        ZRK_MutexLock config(m_core.ConfigLock());
        // The path is copied under the lock because the configuration owns the string and it is
        // used after the lock is gone.
        ZRK_StrnCpy(reports, m_core.User()->GetReportsDir(), sizeof reports);
    }
    std::string dir = reports;
    std::ofstream(dir + "/export one.csv") << "a,b\n";
    VandrasServer::Shell("ln -sf '" + secret + "' '" + dir + "/link.csv' && mkdir -p '" + dir + "/sub'");

    HttpTestClient anonymous(m_base);
    // The style sheet and the icon are served without a session, as the login page is shown before
    // there is one; the script for the web tasks is not.
    HttpTestAnswer css = anonymous.Get("/resources/vandra.css");
    EXPECT_EQ(css.status, 200);
    EXPECT_EQ(css.Header("content-type"), "text/css; charset=utf-8");
    EXPECT_EQ(css.Header("cache-control"), "private, max-age=300");
    EXPECT_EQ(anonymous.Get("/favicon.ico").status, 200);
    EXPECT_EQ(anonymous.Get("/resources/wtask.js").Header("location"), "/login");

    auto client = Login();
    // The paths that climb out are tried plainly and with the dots, the slash or both
    // percent-encoded, because a check made before decoding would miss the encoded ones. A refused
    // path gets 404 like a missing file, so the answer does not tell the two apart.
    struct Case {
        std::string path;
        long status;
    } cases[] = {
        {"/resources/wtask.js", 200},
        {"/resources/alias.css", 200}, // a link inside the folder
        {"/resources/out.txt", 404},   // a link out of it
        {"/resources/../secret.txt", 404},
        {"/resources/..%2fsecret.txt", 404},
        {"/resources/%2e%2e/secret.txt", 404},
        {"/resources/%2e%2e%2fsecret.txt", 404},
        {"/resources/.hidden.css", 404},
        {"/resources/sub/in.css", 404},
        {"/resources/sub", 404},
        {"/resources/", 404},
        {"/resources/%00vandra.css", 404},
        {"/resources/nonexistent.css", 404},
        {"/resources/noext", 404},
        {"/reports/export%20one.csv", 200},
        {"/reports/link.csv", 404},
        {"/reports/../secret.txt", 404},
        {"/reports/%2e%2e%2fsecret.txt", 404},
        {"/reports/sub", 404},
        {"/reports/", 404},
    };
    for (const auto& c : cases) {
        HttpTestAnswer answer = client->Get(c.path);
        EXPECT_EQ(answer.status, c.status) << c.path;
        EXPECT_EQ(answer.body.find("outside-secret-7f3a"), std::string::npos) << c.path;
    }
    HttpTestAnswer js = client->Get("/resources/wtask.js");
    EXPECT_EQ(js.Header("content-type"), "text/javascript; charset=utf-8");
    HttpTestAnswer download = client->Get("/reports/export%20one.csv");
    EXPECT_EQ(download.body, "a,b\n");
    // As an attachment the file is saved and not shown as a page of this server. It must not be
    // cached either, while the resources above may be kept for 300 seconds.
    EXPECT_NE(download.Header("content-disposition").find("attachment"), std::string::npos);
    EXPECT_EQ(download.Header("cache-control"), "no-store");
}

TEST_F(WebFixture, AnIdleSessionExpires)
{
    // Has to come before the login, because a restart changes the address the client is built
    // with.
    Restart(1);
    auto client = Login();
    EXPECT_EQ(client->Get("/about").status, 200);
    // The wait counts from the request just above and is longer than the timeout of one second,
    // with 300 ms to spare.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    HttpTestAnswer late = client->Get("/about");
    EXPECT_EQ(late.status, 303);
    EXPECT_EQ(late.Header("location"), "/login?expired=1");
    // A maximum age of 0 makes the browser drop the cookie, so that its next request comes without
    // the dead session id.
    EXPECT_NE(late.Header("set-cookie").find("Max-Age=0"), std::string::npos);
    EXPECT_NE(client->Get("/login?expired=1").body.find("Your session has expired"), std::string::npos);
}

TEST_F(WebFixture, RepeatedFailedLoginsAreSlowed)
{
    HttpTestClient client(m_base);
    const std::string right = std::string("username=admin&password=") + kAdminPassword;
    // Four wrong passwords in a row still get the ordinary message; the wait applies only to the
    // attempt that follows the fourth.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(client.Post("/login", "username=admin&password=guess" + std::to_string(i)).body.find("incorrect"),
                  std::string::npos);
    // The fourth failure costs a wait, which not even the right password skips.
    HttpTestAnswer waiting = client.Post("/login", right);
    EXPECT_EQ(waiting.status, 429);
    EXPECT_NE(waiting.body.find("Too many failed logins"), std::string::npos);
    // By now the wait has to be over. If the delay after the fourth failure is ever made longer
    // than about two seconds, this pause has to grow with it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(client.Post("/login", right).status, 303);
}

TEST_F(WebFixture, ARunWhoseReportCannotBeFiledShowsWhyOnItsPages)
{
    const std::string tree = m_core.Path("tree");
    MakeTree(tree, 20);
    const uint32_t id = m_core.Add("Cmd", tree);
    // The next report's file name is taken by a folder, as on a full disk.
    {
        ZRK_MutexLock config(m_core.ConfigLock());
        // No report has been filed yet, so the next one gets number 0. A folder of that name
        // cannot be written as a file, not even by root, whom missing write permission would not
        // stop; the reason Is a directory is what the last check looks for.
        VandrasServer::Shell("mkdir -p '" + std::string(m_core.User()->GetReportsDir()) + "/report_000000.qzr/x'");
    }
    const uint32_t task = m_core.Start(id);
    // The run itself goes through its files; it fails because its report cannot be filed, and that
    // has to appear in the final status.
    ASSERT_EQ(m_core.WaitFinal(task), uint32_t(ZRK_STATUS_FAILED));
    auto client = Login();
    HttpTestAnswer page = client->Get("/command?cid=" + std::to_string(id));
    EXPECT_NE(page.body.find("<span id='cs_status'>Failed</span>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("<td id='cs_errors'>1</td>"), std::string::npos);
    // The error page must give both halves of the message: that the report could not be filed, and
    // the system's reason for it.
    HttpTestAnswer errors = client->Get("/command_errors?cid=" + std::to_string(id));
    EXPECT_NE(errors.body.find("Cannot file the report in the report store: The report file"), std::string::npos)
        << errors.body;
    EXPECT_NE(errors.body.find("cannot be saved: Is a directory"), std::string::npos);
}

TEST_F(WebFixture, WebTasksAreKeptAndTrimmedOldestFirst)
{
    auto finished = [](ZRK_WebTaskReport* task) {
        // Type 2 has no work: it fails at once.
        EXPECT_TRUE(task->StartProcess());
        EXPECT_TRUE(WaitFor([&] { return task->GetTaskStatus() == ZRK_WEB_TASK_FAILED; }, 5000));
    };
    // Gets id 0 and is left unstarted, which makes it the oldest task; the six finished ones after
    // it get ids 1 to 6.
    ZRK_WebTaskReport* idle = nullptr;
    ASSERT_TRUE(m_web->AddWebTask(ZRK_WEB_TASK_LOAD_DATABASE_REPORT, &idle));
    std::vector<ZRK_WebTaskReport*> tasks;
    for (int i = 0; i < 6; ++i) {
        ZRK_WebTaskReport* task = nullptr;
        ASSERT_TRUE(m_web->AddWebTask(ZRK_WEB_TASK_LOAD_DATABASE_REPORT, &task));
        finished(task);
        tasks.push_back(task);
    }
    EXPECT_EQ(m_web->GetWebTaskCount(), 7u); // an idle oldest task stops the trimming
    char text[260], link[260];
    tasks[0]->GetStatusText(text, sizeof text, link, sizeof link);
    EXPECT_STREQ(text, "Operation Failed!");
    EXPECT_STREQ(link, "");
    EXPECT_TRUE(idle->StartProcess());
    EXPECT_TRUE(WaitFor([&] { return idle->GetTaskStatus() == ZRK_WEB_TASK_FAILED; }, 5000));
    EXPECT_FALSE(idle->StartProcess()); // only an idle task starts
    ZRK_WebTaskReport* next = nullptr;
    // With the oldest task finished too, the trimming works: of seven tasks the oldest two, ids 0
    // and 1, go, five stay, and the new one with id 7 makes six. From here on idle and tasks[0]
    // must not be used any more.
    ASSERT_TRUE(m_web->AddWebTask(ZRK_WEB_TASK_SAVE_REPORT_FILE, &next));
    EXPECT_EQ(m_web->GetWebTaskCount(), 6u); // down to five, then the new one
    EXPECT_EQ(next->GetTaskId(), 7u);
    // Type 3 is refused, but the trimming has already been done: of six tasks id 2 goes and
    // nothing is added, which leaves five.
    EXPECT_FALSE(m_web->AddWebTask(3, &next)); // after the trimming
    EXPECT_EQ(m_web->GetWebTaskCount(), 5u);

    auto client = Login();
    // The last of the six tasks has id 6 and is among those that are left, so its pointer can
    // still be used.
    HttpTestAnswer xml = client->Get("/wtask_status?wt=" + std::to_string(tasks[5]->GetTaskId()));
    EXPECT_EQ(xml.status, 200);
    EXPECT_EQ(xml.Header("content-type"), "text/xml; charset=utf-8");
    EXPECT_TRUE(std::regex_search(xml.body, std::regex("^<wtask stime='[^']+' wt='6' status='0' slink=''>"
                                                       "Operation Failed!</wtask>\n$")))
        << xml.body;
    EXPECT_EQ(client->Get("/wtask_status?wt=99").status, 404);
    EXPECT_EQ(client->Get("/wtask_status").status, 404);
    // The page for people explains an unknown id in its text, while the status that the script
    // polls answers with a plain 404.
    HttpTestAnswer missing = client->Get("/wtask?wt=99");
    EXPECT_NE(missing.body.find("Invalid web task ID - 99"), std::string::npos);
    HttpTestAnswer page = client->Get("/wtask?wt=6");
    EXPECT_NE(page.body.find("<title>Load Database Report</title>"), std::string::npos);
    EXPECT_NE(page.body.find("resources/wtask.js"), std::string::npos);
    EXPECT_NE(page.body.find("href='view_reports?rm=0'"), std::string::npos);
}

// A report without a label is exported under the name of its command (the
// file was once "_<date>.html").
TEST_F(WebFixture, AnExportWithoutALabelIsNamedAfterItsCommand)
{
    ZRK_ClsReport report(m_core.Ctrl().GetConfig(), m_core.User());
    webtest::FillReport(report, "", 3);
    // Set after FillReport, so that whatever the helper fills in cannot replace the name that the
    // test looks for.
    report.SetCommandName("Nightly Scan");
    uint32_t id = 0;
    ASSERT_TRUE(m_core.Ctrl().GetReportManager()->AddReport(uint32_t(0), &report, &id));
    std::string token;
    auto client = Login(kAdmin, kAdminPassword, &token);
    HttpTestAnswer started =
        client->Post("/save_report?rid=" + std::to_string(id),
                     "token=" + token + "&report_format=11&report_title=&report_levels=&files_per_class=5");
    ASSERT_EQ(started.status, 303) << started.body;
    // The location starts with /wtask?wt=, which is ten characters long, so the rest is the task
    // id: /wtask?wt=0 gives 0.
    const std::string wt = started.Header("location").substr(10);
    HttpTestAnswer status;
    ASSERT_TRUE(WaitTaskEnd(client.get(), wt, &status));
    // The blank in the command name appears as %20 because the name is part of a link; after it
    // come eight digits, an underscore and six digits.
    EXPECT_TRUE(std::regex_search(status.body, std::regex("slink='reports/Nightly%20Scan_[0-9]{8}_[0-9]{6}\\.html'")))
        << status.body;
}

TEST_F(WebFixture, AReportIsExportedThroughAWebTask)
{
    uint32_t id = AddReport();
    std::string token;
    auto client = Login(kAdmin, kAdminPassword, &token);
    HttpTestAnswer form = client->Get("/save_report?rid=" + std::to_string(id));
    ASSERT_EQ(form.status, 200);
    EXPECT_NE(form.body.find("<option value='13'>CSV Summary</option>"), std::string::npos);
    EXPECT_NE(form.body.find("value='File Classification Report'"), std::string::npos);
    // The form carries the same token that the login found on the status page: it is valid for the
    // session and not for a single form.
    EXPECT_EQ(Token(form.body), token);

    // Each format number comes with the file extension it should give and a piece of text that
    // only has to appear somewhere in the file.
    struct Export {
        uint32_t format;
        const char* extension;
        const char* expect;
    } exports[] = {{13, "csv", "Documents"}, {11, "html", "<html"}, {5, "xml", "<?xml"}};
    for (const auto& e : exports) {
        HttpTestAnswer started = client->Post("/save_report?rid=" + std::to_string(id),
                                              "token=" + token + "&report_format=" + std::to_string(e.format) +
                                                  "&report_title=Title+%3Cb%3E&report_levels=&files_per_class=5");
        ASSERT_EQ(started.status, 303) << started.body;
        std::string location = started.Header("location");
        // Checked first because the next step cuts off the ten characters of this prefix without
        // looking at them.
        ASSERT_EQ(location.rfind("/wtask?wt=", 0), 0u) << location;
        std::string wt = location.substr(10);
        HttpTestAnswer status;
        ASSERT_TRUE(WaitTaskEnd(client.get(), wt, &status));
        ASSERT_NE(status.body.find("status='1'"), std::string::npos) << status.body;
        std::smatch link;
        // The first group is the link and the second its extension. The match refers to the text
        // of status.body, which therefore stays unchanged until the groups have been read.
        ASSERT_TRUE(
            std::regex_search(status.body, link, std::regex("slink='(reports/Web%20Export_[0-9_]+\\.([a-z]+))'")))
            << status.body;
        EXPECT_EQ(link[2].str(), e.extension);
        EXPECT_NE(status.body.find(">Download Report File<"), std::string::npos);
        // The link is relative to the pages, so the slash is added to make it a path on the
        // server.
        HttpTestAnswer file = client->Get("/" + link[1].str());
        EXPECT_EQ(file.status, 200);
        EXPECT_NE(file.body.find(e.expect), std::string::npos) << file.body.substr(0, 200);
        HttpTestAnswer page = client->Get(location);
        EXPECT_NE(page.body.find("job_completed.png"), std::string::npos);
    }
    // The stored report keeps its title: the export wrote a copy.
    {
        // The holder keeps the report manager from changing its reports while the pointer from
        // GetReport is in use. The exports above asked for another title, which must not show up
        // in the stored report.
        ZRK_ClsReportManager::Holder holder(m_core.Ctrl().GetReportManager());
        ZRK_ClsReport* stored = nullptr;
        ASSERT_TRUE(m_core.Ctrl().GetReportManager()->GetReport(0, id, &stored));
        EXPECT_STREQ(stored->GetReportTitle(), "File Classification Report");
    }
    // Each case spoils one thing: the report id is absent or unknown, the format is unknown or
    // absent, the title is absent, or format 4 is asked for before a database is set up. The next
    // test configures one and exports with the same format.
    struct Refused {
        std::string query, form;
        const char* message;
    } refused[] = {
        {"", "report_format=13&report_title=x", "Report ID is missing"},
        {"?rid=999", "report_format=13&report_title=x", "Invalid Report ID - 999"},
        {"?rid=" + std::to_string(id), "report_format=99&report_title=x", "Invalid report format - 99"},
        {"?rid=" + std::to_string(id), "report_title=x", "Cannot get report format."},
        {"?rid=" + std::to_string(id), "report_format=13", "Cannot get report title."},
        {"?rid=" + std::to_string(id), "report_format=4&report_title=x", "The SQL Database is not configured."},
    };
    for (const auto& r : refused) {
        HttpTestAnswer answer = client->Post("/save_report" + r.query, "token=" + token + "&" + r.form);
        EXPECT_NE(answer.body.find(r.message), std::string::npos) << r.query << " " << r.form;
    }
}

// Four "Save Report" exports of one stored report at once, and a fifth
// later, on SQLite and PostgreSQL: every one ends saved, and the database
// holds the report once.
TEST_F(WebFixture, AReportIsSavedIntoTheSqlDatabaseOnce)
{
    uint32_t id = AddReport();
    char sqlite[ZRK_PATH_SIZE];
    ASSERT_TRUE(ZRK_SqlManager::BuildDefaultDataSource(m_core.Dir().c_str(), sqlite, sizeof sqlite));
    std::vector<std::string> sources = {sqlite};
    // SQLite needs only a file in the scratch folder and is tested in any case; PostgreSQL joins
    // in when the environment names a database for it.
    if (const char* pg = getenv("VANDRA_TEST_PG")) sources.push_back(pg);
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        {
            ZRK_MutexLock config(m_core.ConfigLock());
            m_core.User()->SetEnableOdbc(1);
            m_core.User()->SetOdbcDataSource(source.c_str());
        }
        // A connection of the test's own beside the server's, used to clear the table before the
        // exports and to count its reports afterwards.
        ZRK_SqlManager manager(m_core.Ctrl().GetConfig(), m_core.User(), nullptr);
        char err[1024] = "";
        ASSERT_TRUE(manager.Connect(source.c_str(), nullptr, nullptr, err, sizeof err)) << err;
        uint32_t count = 0;
        // Removes what an earlier run may have left, since a PostgreSQL database outlives the
        // test. The number it gives is not used; the deletion at the end sets it anew.
        ASSERT_TRUE(manager.DeleteReports(203, "webtest-host", "*", "*", &count));
        std::string token;
        auto client = Login(kAdmin, kAdminPassword, &token);
        // The first round starts four tasks without waiting in between, so that they meet in the
        // database; the second starts one when those have ended and finds the report already
        // there.
        for (int round : {4, 1}) {
            std::vector<std::string> tasks;
            for (int i = 0; i < round; ++i) {
                HttpTestAnswer started = client->Post("/save_report?rid=" + std::to_string(id),
                                                      "token=" + token + "&report_format=4&report_title=SQL");
                ASSERT_EQ(started.status, 303) << started.body;
                tasks.push_back(started.Header("location").substr(10));
            }
            for (const std::string& wt : tasks) {
                HttpTestAnswer status;
                ASSERT_TRUE(WaitFor(
                    [&] {
                        status = client->Get("/wtask_status?wt=" + wt);
                        // Waits for the end of the running state and not for success, so a failed
                        // task is noticed at once and the next check prints its message.
                        return status.body.find("status='11'") == std::string::npos;
                    },
                    30000));
                EXPECT_NE(status.body.find("status='1' slink=''>Report Saved To the SQL Database<"), std::string::npos)
                    << status.body;
            }
        }
        // The deletion also serves as the count: after five exports exactly one report may be
        // removed. It leaves the database clean for the next run.
        ASSERT_TRUE(manager.DeleteReports(203, "webtest-host", "*", "*", &count));
        EXPECT_EQ(count, 1u);
    }
}

namespace
{
// Initialises a controller with the command line words after the program name.
bool InitController(ZRK_VandraCtrl* ctrl, std::vector<std::string> words)
{
    // The program name goes in before the pointers are collected, because inserting moves the
    // strings. The words are the function's own copy, so the pointers in argv are good until Init
    // returns and no longer.
    words.insert(words.begin(), "vandras");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    uint32_t code = 0;
    return ctrl->Init(int(argv.size()), argv.data(), &code);
}
} // namespace

TEST(VandraCtrlWeb, TheWebSlotStartsStopsAndLeavesTheOtherServicesAlone)
{
    zrktest::ScratchDir dir;
    HomeScope scope(dir.Path());
    ASSERT_TRUE(WriteServerConfig(dir.Path(), [](WPQ_Config&, ZRK_ClsConfigUser& user) {
        user.SetEnableWebServer(1);
        user.SetWebEnableHttp(1);
    }));
    // A web port that another program holds: the server runs without its web side.
    int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string taken = std::to_string(ntohs(address.sin_port));
    {
        // The first controller lives in a block of its own so that it is gone before the second
        // one starts with the same configuration.
        ZRK_VandraCtrl ctrl;
        ASSERT_TRUE(InitController(&ctrl, {"-control_port", "0", "-web_access_port", taken}));
        ASSERT_TRUE(ctrl.StartProcess());
        // The control port shows that the server is up; only then does a web port of 0 mean that
        // the web side did not start, and not that it is still to come.
        ASSERT_TRUE(WaitFor([&] { return ctrl.GetControlPort() != 0; }, 30000));
        EXPECT_EQ(ctrl.GetWebPort(), 0);
        EXPECT_NE(ctrl.GetControlPort(), 0);
        EXPECT_TRUE(ctrl.StopProcess());
    }
    close(holder);

    ZRK_VandraCtrl ctrl;
    ASSERT_TRUE(InitController(&ctrl, {"-control_port", "0", "-web_access_port", "0"}));
    ASSERT_TRUE(ctrl.StartProcess());
    ASSERT_TRUE(WaitFor([&] { return ctrl.GetWebPort() != 0; }, 30000));
    // Kept in a variable because GetWebPort returns 0 as soon as the web server has stopped, and
    // the client needs the old address to see that nobody answers there.
    uint16_t port = ctrl.GetWebPort();
    HttpTestClient client("http://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(client.Get("/login").status, 200);
    // This only asks for the stop, which happens later on, so the test polls the port until it is
    // 0; the start below is handled in the same way.
    ctrl.RequestWebStop();
    ASSERT_TRUE(WaitFor([&] { return ctrl.GetWebPort() == 0; }, 5000));
    EXPECT_LT(client.Get("/login").status, 0); // nobody listens
    ctrl.RequestWebStart();
    ASSERT_TRUE(WaitFor([&] { return ctrl.GetWebPort() != 0; }, 5000));
    // No fixed port was given, so the restarted server may listen on another one and needs a new
    // client.
    HttpTestClient again("http://127.0.0.1:" + std::to_string(ctrl.GetWebPort()));
    EXPECT_EQ(again.Get("/login").status, 200);
    EXPECT_TRUE(ctrl.StopProcess());
    EXPECT_EQ(ctrl.GetWebPort(), 0);
}

// Pages that walk the command and task lists answer while other pages add,
// change, rename and delete commands and jobs, edit rules and start runs:
// every handler takes the server's guard (the thread checker's run sees any
// that does not), and the lists stay whole.
TEST_F(WebFixture, PagesReadWhileOthersChangeCommandsJobsAndRuns)
{
    const std::string tree = m_core.Path("tree");
    MakeTree(tree, 60, 10, 20);
    // One command is edited and the other is run, so that the expected answers of the editing
    // thread do not depend on whether a run is in progress.
    const uint32_t edited = m_core.Add("Edited", tree), run = m_core.Add("Run", tree);
    const std::string e = std::to_string(edited), r = std::to_string(run);
    // Each thread has a worker to itself, with its own session, and the counters are read only
    // after the threads are joined, so plain integers are enough.
    struct Worker {
        std::unique_ptr<HttpTestClient> client;
        std::string token;
        int failures = 0, rounds = 0;
    };
    Worker workers[4];
    for (Worker& worker : workers)
        worker.client = Login(kAdmin, kAdminPassword, &worker.token);
    std::atomic<bool> stop{false};
    // Counts each request and reports at most three wrong answers per worker, so that one broken
    // page does not flood the log. It uses ADD_FAILURE because a fatal assertion in a thread would
    // not end the test.
    auto check = [](Worker& worker, const HttpTestAnswer& answer, long expected, const std::string& what) {
        ++worker.rounds;
        if (answer.status == expected) return;
        if (++worker.failures <= 3) ADD_FAILURE() << what << ": " << answer.status << " " << answer.body.substr(0, 300);
    };
    std::vector<std::thread> threads;
    // The worker's address is copied into the lambda, while everything else is captured by
    // reference; the threads therefore have to be joined before this function's variables go.
    threads.emplace_back([&, w = &workers[0]] { // the home page, its scripts' replies and the command pages
        while (!stop) {
            check(*w, w->client->Get("/status"), 200, "status");
            check(*w, w->client->Get("/commands"), 200, "commands");
            check(*w, w->client->Get("/command_status?cid=" + r), 200, "command_status");
            check(*w, w->client->Get("/command?cid=" + e), 200, "command");
            check(*w, w->client->Get("/periodic_jobs"), 200, "periodic_jobs");
            check(*w, w->client->Get("/get_jobs_status"), 200, "get_jobs_status");
        }
    });
    threads.emplace_back([&, w = &workers[1]] { // commands changed, added, renamed and deleted
        for (int round = 0; !stop; ++round) {
            // The round number gives each added command a name of its own, so that an add cannot
            // fail because of a name from an earlier round.
            const std::string t = "token=" + w->token, name = "Passing" + std::to_string(round);
            check(*w,
                  w->client->Post("/edit_command?cid=" + e, t + "&process_dirs=" + tree + "&exclude_dirs=&plugin=1"),
                  303, "edit_command");
            check(*w,
                  w->client->Post("/edit_command_options?cid=" + e,
                                  t + "&report_title=R" + std::to_string(round) + "&threads=2&scanners=1"),
                  303, "edit_command_options");
            check(*w,
                  w->client->Post("/add_command", t + "&command_name=" + name + "&process_dirs=" + tree + "&plugin=1"),
                  303, "add_command");
            uint32_t id = 0;
            {
                // The answer to the add is only a redirect, so the id is looked up by name. The
                // number is copied under the lock, and the pointer is not used after it.
                ZRK_MutexLock config(m_core.ConfigLock());
                ZRK_ClsCommand* command = nullptr;
                if (m_core.User()->GetCommandList()->GetCommand(name.c_str(), &command)) id = command->GetId();
            }
            const std::string cid = std::to_string(id);
            check(*w, w->client->Post("/rename_command?cid=" + cid, t + "&command_name=" + name + "b"), 303,
                  "rename_command");
            check(*w, w->client->Post("/delete_command?cid=" + cid, t), 303, "delete_command");
        }
    });
    threads.emplace_back([&, w = &workers[2]] { // runs started and stopped
        while (!stop) {
            const std::string t = "token=" + w->token;
            // Start and stop must both answer 303 whatever state the last run is in, since a run
            // may end by itself between the two requests.
            check(*w, w->client->Post("/start_command?cid=" + r, t), 303, "start_command");
            check(*w, w->client->Post("/stop_command?cid=" + r, t), 303, "stop_command");
        }
    });
    threads.emplace_back([&, w = &workers[3]] { // rules edited on a copy and saved; jobs added and deleted
        for (int round = 0; !stop; ++round) {
            const std::string t = "token=" + w->token;
            check(*w, w->client->Get("/edit_command_rules?cid=" + e), 200, "edit_command_rules");
            // The logic alternates between 0 and 1, so that successive saves differ from one
            // another.
            check(*w, w->client->Post("/edit_command_rules?cid=" + e, t + "&rules_logic=" + std::to_string(round % 2)),
                  303, "save rules");
            check(*w,
                  w->client->Post("/add_job", t + "&jenable=1&job_name=J" + std::to_string(round) +
                                                  "&job_value=5&job_units=1&job_commands=" + e),
                  303, "add_job");
            check(*w, w->client->Post("/delete_all_jobs", t), 303, "delete_all_jobs");
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // The flag is read only at the top of each loop, so a round that has begun is finished. That
    // is why the last Passing command and the last job are deleted before the join, and the checks
    // below can expect exact counts.
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    // Every worker made progress; the lists hold what the last changes left.
    for (const Worker& worker : workers)
        EXPECT_GT(worker.rounds, 3);
    HttpTestAnswer xml = workers[0].client->Get("/commands");
    EXPECT_NE(xml.body.find("ccount='3'"), std::string::npos) << xml.body; // the default profile, Edited, Run
    EXPECT_EQ(m_core.User()->GetPeriodicJobs()->Count(), 0u);
    // The stop of the last round may still be under way; waiting for the final state keeps the run
    // from going on into the teardown.
    m_core.WaitFinal(m_core.Command(run)->GetLastTaskId());
}

// Saving the user configuration writes the space monitors too, which the
// monitor thread changes while it holds their list: a page's save waits for
// the list like every other writer of the configuration.
TEST_F(WebFixture, ASaveWaitsForTheSpaceMonitorList)
{
    std::string token;
    auto client = Login(kAdmin, kAdminPassword, &token);
    ZRK_Event* ready = m_core.User()->GetSpaceMonitors()->GetReady();
    // The event serves as a lock: a successful Wait takes the list and Set gives it back. While
    // the test holds it, neither the monitor thread nor a save can have it.
    ASSERT_EQ(ready->Wait(5000), ZRK_WAIT_OK); // the monitor thread's hold
    // The value 0 stands for no answer yet, as no HTTP status is 0; it is atomic because the
    // saving thread writes it while the test reads it.
    std::atomic<long> status{0};
    std::thread save([&] { status = client->Post("/disable_all_jobs", "token=" + token).status; });
    // Gives the request time to arrive and reach the save. A save that did not wait for the list
    // would normally have answered by then, and the next check would see its status.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(status.load(), 0); // still waiting
    // Has to come before the join: the saving thread is waiting for this event, and joining it
    // first would leave the two waiting for each other.
    ready->Set();
    save.join();
    EXPECT_EQ(status.load(), 303);
}
