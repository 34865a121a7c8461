// The guard of every control request against the real vandras: each of the
// 112 requests is sent on a connection that has not logged in, by a user
// without the request's permission bit and by a user with it. The expected
// answers come from the request table (ZRK_VandraGuards, made from
// ZRK_VandraRequests.h), which docs/GUARDS.md, the table administrators
// read, must show as it is; a refused request must leave the server's state
// as it was.
#include "VandrasTestKit.h"
#include "ZRK_ConfigImage.h"
#include "agents/ZRK_VandraGuards.h"
#include "config/ZRK_WpqUser.h"
#include "jobs/ZRK_BatchCommand.h"
#include "jobs/ZRK_PeriodicJob.h"
#include "jobs/ZRK_SpaceMon.h"
#include "protocol/ZRK_VandraClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace vandratest;

namespace
{

// Each bit gives two accounts, only_N and but_N. Check finds its sessions by those names, so a
// permission bit that a guard in the request table uses must also stand in this list, or there is
// no logged in session to send the request on.
constexpr uint32_t kBits[] = {1, 2, 4, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192};

// The part of a table row that Check needs. A bit of 0 means that no permission is asked for, so
// any login is enough, and with login false the request must be answered even before a login.
struct Expected {
    bool login = false;
    uint32_t bit = 0;
};

// The guard column of docs/GUARDS.md for a guard of the table: "none",
// "login" or "login + 32 `ZRK_PERMISSION_...`".
std::string GuardText(const tagZRK_REQUEST_GUARD& g)
{
    // The order of the two tests matters: a guard without login is "none" whatever its permission
    // field holds, and the bit is written out only when both are set. A permission of 32 gives
    // "login + 32 " and then the bit's name between backquotes.
    if (!g.login) return "none";
    if (!g.permission) return "login";
    return "login + " + std::to_string(g.permission) + " `" + g.bitName + "`";
}

// The rows of the request table of docs/GUARDS.md, as they stand.
std::vector<std::string> ReadGuardDocument()
{
    // If the document cannot be opened, the loop below reads nothing and the result is empty.
    // DocumentShowsTheTable then fails on the number of rows, so a missing file does not pass
    // unnoticed.
    std::ifstream in(std::string(VANDRA_TEST_SOURCE_DIR) + "/docs/GUARDS.md");
    std::vector<std::string> rows;
    // Lines before the exact header line are passed over, so another table earlier in the document
    // adds no rows. A change to the wording of that header leaves the result empty.
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "| Request | Guard |") inTable = true;
        // Inside the table a row is a line that begins with a bar and a space. The header line and
        // a separator beginning "| ---" have the same beginning and are left out by name.
        if (inTable && line.rfind("| ", 0) == 0 && line != "| Request | Guard |" && line.rfind("| ---", 0) != 0)
            rows.push_back(line);
        // The first empty line after a row ends the table, which keeps the rows of later tables
        // out. An empty line directly under the header does not end it, because no row has been
        // collected yet.
        if (inTable && line.empty() && !rows.empty()) break;
    }
    return rows;
}

// Indexes the server's own table by request name. A name listed twice falls together into one
// entry, the later guard winning, so a repeated name that stands in place of another shows in
// SetUp as fewer than 112 entries.
std::map<std::string, Expected> GuardTable()
{
    std::map<std::string, Expected> table;
    uint32_t count = 0;
    const tagZRK_REQUEST_GUARD* guards = ZRK_VandraGuards::GetTable(&count);
    for (uint32_t i = 0; i < count; ++i)
        table[guards[i].request] = Expected{guards[i].login != 0, guards[i].permission};
    return table;
}

// Account names such as only_32 and but_32. The number after the underscore is read back when the
// accounts are made again after DeleteAllUsers, so the form of the name and that parsing must
// change together.
std::string UserFor(const char* kind, uint32_t bit)
{
    return std::string(kind) + "_" + std::to_string(bit);
}

// The password follows from the name alone, for example pw-only_32-9 for only_32. SetUp,
// ConnectAll and the accounts added again after DeleteAllUsers all use this, so no list of
// passwords has to be kept. The administrator has the test kit's own password.
std::string PasswordOf(const std::string& user)
{
    return user == kAdmin ? kAdminPassword : "pw-" + user + "-9";
}

// Turns an object into bytes so that two states of the server can be compared as text. A null
// object gives an empty image, and the object stays the caller's to free.
std::vector<uint8_t> Image(const ZRK_ConfigObj* object)
{
    std::vector<uint8_t> image;
    uint32_t err = 0;
    if (object) ZRK_ConfigImage::Write(*object, image, ZRK_ConfigLimits(), &err);
    return image;
}

// An object made by a data class's Serialize.
template <class F> std::unique_ptr<ZRK_ConfigObj> MakeObject(const char* name, F fill)
{
    // The filler gets a plain pointer for the length of the call and must not keep or free it: the
    // object belongs to the returned pointer.
    auto object = std::make_unique<ZRK_ConfigObj>(name);
    fill(object.get());
    return object;
}

std::unique_ptr<ZRK_ConfigObj> BatchObject(const char* name)
{
    // The lambda takes the name by reference, which holds because MakeObject runs it before
    // returning. The batch has a name and nothing else set on it here.
    return MakeObject("BatchCommand", [&](ZRK_ConfigObj* o) {
        ZRK_BatchCommand batch;
        batch.SetCommandName(name);
        batch.Serialize(o);
    });
}

// One server serves the whole table of requests, so what one row changes is there for the rows
// after it. SetUp writes the configuration, starts the server, logs every test account in and then
// makes the objects that the requests name.
class VandrasGuards : public ::testing::Test
{
  protected:
    using Call = std::function<int(ZRK_VandraClient*)>;

    // One request of the table with the way to send it. The call must return 1 for an answered
    // request and 0 for a refused one, since Check compares with exactly these values, and it must
    // work with whichever session it is handed.
    struct Row {
        const char* request;
        Call call;
        std::function<void()> after = {}; // once the call with the bit answered
    };

    void SetUp() override
    {
        // The count is checked before anything is started: a request added to or taken from the
        // table fails here until this number, the number in the test and the rows are brought into
        // line.
        m_guards = GuardTable();
        ASSERT_EQ(m_guards.size(), 112u) << "the request table must list every request once";
        m_tree = m_server.Base() + "/tree";
        MakeTree(m_tree, 30);
        // Accounts, commands, jobs and monitors go into the configuration before the server
        // starts. Names with ToDelete or ToRename are used up by one row each, so that the rows
        // working on Cmd, Job or Batch still find theirs.
        ASSERT_TRUE(WriteServerConfig(m_server.Home(), [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
            AddCommand(&user, "Cmd", m_tree);
            AddCommand(&user, "ToRename", m_tree);
            AddCommand(&user, "ToDelete", m_tree);
            ZRK_WpqUserList* users = user.GetUserList();
            // AddUser wants a place for the new account, but the pointer is not used afterwards:
            // the accounts are addressed by name from here on.
            ZRK_WpqUser* added = nullptr;
            for (const char* name : {"nobits", "ToDeleteUser", "ToSetUser"})
                users->AddUser(name, PasswordOf(name).c_str(), 0, &added);
            // For bit 32, only_32 holds 32 and nothing else, while but_32 holds all permissions
            // except 32. The first shows that the bit is enough by itself, the second that no
            // other permission can stand in for it.
            for (uint32_t bit : kBits) {
                users->AddUser(UserFor("only", bit).c_str(), PasswordOf(UserFor("only", bit)).c_str(), bit, &added);
                users->AddUser(UserFor("but", bit).c_str(), PasswordOf(UserFor("but", bit)).c_str(),
                               ZRK_PERMISSION_ALL & ~bit, &added);
            }
            ZRK_PeriodicJob* job = nullptr;
            // The fourth character tells the two names apart: "Job" has its closing zero there and
            // fills m_jobId, "JobToDelete" has a T and fills m_jobToDelete. A further name of the
            // same kind would need another way to choose.
            for (const char* name : {"Job", "JobToDelete"}) {
                user.GetPeriodicJobs()->AddJobA(name, JobObject(name).get(), &job);
                (name[3] ? m_jobToDelete : m_jobId) = job->GetJobId();
            }
            // Two monitors on the same folder: m_monitorId is for reading and changing,
            // m_monitorToDelete for moving and then deleting. The ids are taken while the
            // configuration is written and used later against the running server.
            for (uint32_t* id : {&m_monitorId, &m_monitorToDelete})
                user.GetSpaceMonitors()->AddMonitorA(MonitorObject(m_tree).get(), id);
        }));
        VandrasServer::Launch launch;
        launch.args = {"-web_access_port", "0"};
        ASSERT_TRUE(m_server.StartReady(launch)) << m_server.Output();
        ConnectAll();
        Prepare();
    }

    // Drops the old sessions and logs all accounts in again on the port the server has now. It
    // runs at the start, after RestartServer and after DeleteAllUsers. Pointers taken from
    // m_sessions before the call are dead after it.
    void ConnectAll()
    {
        m_sessions.clear();
        for (const std::string& user : AllUsers())
            m_sessions[user] = LoginClient(m_server.Port(), user.c_str(), PasswordOf(user).c_str());
        // The logins are all tried first and looked at afterwards, so the failure names the first
        // account in name order that got no session, together with the server's output.
        for (auto& [name, session] : m_sessions)
            ASSERT_TRUE(session) << name << "\n" << m_server.Output();
    }

    // A bare connection without a login, or null when the server does not accept it. The caller
    // owns it, and it closes with the returned pointer.
    std::unique_ptr<ZRK_VandraInterface> Connect()
    {
        auto client = std::make_unique<ZRK_VandraInterface>();
        uint32_t err = 0;
        return client->Connect("127.0.0.1", m_server.Port(), 10000, &err) ? std::move(client) : nullptr;
    }

    // The accounts that send requests: the administrator, nobits and two for each bit, 28 with the
    // 13 bits above. ToDeleteUser and ToSetUser are missing on purpose: requests are made about
    // them, not by them, so they need no session.
    std::vector<std::string> AllUsers() const
    {
        std::vector<std::string> users = {kAdmin, "nobits"};
        for (uint32_t bit : kBits) {
            users.push_back(UserFor("only", bit));
            users.push_back(UserFor("but", bit));
        }
        return users;
    }

    // The pointer belongs to m_sessions, so it must be fetched again after ConnectAll rather than
    // kept across it.
    ZRK_VandraClient* Admin() { return m_sessions[kAdmin].get(); }

    // A finished run with its report, an uploaded report file, report views
    // and batch commands: what the requests with the bit work on.
    void Prepare()
    {
        // The steps build on each other: the run must end before its status gives a report id, and
        // the report must exist before its file can be downloaded and uploaded again.
        ZRK_VandraClient* admin = Admin();
        uint32_t taskId = 0;
        ASSERT_EQ(admin->StartCommand("Cmd", 0, 0, &taskId), 1);
        WaitFinished();
        uint32_t status = 0, lastTask = 0, files = 0, errors = 0;
        ASSERT_EQ(admin->GetCommandStatusEx("Cmd", &status, &lastTask, &m_reportId, &files, &errors), 1);
        ASSERT_EQ(status, 1u);
        // 0xFFFFFFFF stands for no report here. Going on with it would make the report rows fail
        // for a reason that has nothing to do with their guards.
        ASSERT_NE(m_reportId, 0xFFFFFFFFu);
        m_taskId = lastTask;
        ZRK_ConfigObj* report = nullptr;
        ASSERT_EQ(admin->GetReportObj(0, m_reportId, &report), 1);
        // The reply object is the caller's to free, so the member takes it over at once. The
        // AddReportObj row sends this same object back to the server.
        m_report.reset(report);
        // A report file uploaded under a fresh name, for ImportReport: by
        // the account that imports it (an upload is its account's).
        char stored[260] = "";
        ASSERT_EQ(admin->GetReportFileName(m_reportId, stored), 1);
        std::string local = m_server.Base() + "/copy.qzr";
        uint32_t err = 0;
        ASSERT_TRUE(Admin()->GetNetTransport()->DownloadFile(stored, local.c_str(), 1, &err, nullptr));
        ZRK_VandraInterface* importer = m_sessions[UserFor("only", ZRK_PERMISSION_ADD_REPORTS)].get();
        // The name comes from the server and is asked for on the importer's session, the same one
        // that uploads. The ImportReport row is answered for the account with just this bit, which
        // is why the administrator does not upload the file.
        char upload[260] = "";
        ASSERT_EQ(importer->GetNextReportFileName(upload), 1);
        m_upload = upload;
        ASSERT_TRUE(importer->GetNetTransport()->UploadFile(local.c_str(), upload, 1, &err, nullptr));
        // One view stays for AnalyzeReports and GetReportViewObj, the other is there to be
        // deleted.
        for (uint32_t* view : {&m_viewId, &m_viewToDelete})
            ASSERT_EQ(admin->AddReportView(0, 0, 0, 0, "", view), 1);
        for (const char* name : {"Batch", "BatchToDelete"})
            ASSERT_EQ(admin->AddBatchCommandObj(name, BatchObject(name).get()), 1);
        // One pointer receives five replies in turn. Each must be handed to its member before the
        // next request overwrites the pointer, or the object would leak. The Set rows later send
        // these objects back, so they carry content the server itself produced.
        ZRK_ConfigObj* config = nullptr;
        ASSERT_EQ(admin->GetProductConfig(&config), 1);
        m_productConfig.reset(config);
        ASSERT_EQ(admin->GetUserConfig(&config), 1);
        m_userConfig.reset(config);
        ASSERT_EQ(admin->GetCustomRulesObj(&config), 1);
        m_rules.reset(config);
        ASSERT_EQ(admin->GetCommandObj("Cmd", &config), 1);
        m_command.reset(config);
        ASSERT_EQ(admin->GetUserObj("ToSetUser", &config), 1);
        m_user.reset(config);
        m_smtpPort = VandrasServer::FreePort(); // nobody answers there
    }

    // A refused or failed status request counts as not finished, so the wait goes on until an
    // answer shows a task that is no longer live. Without this wait a run could still add its
    // report between two fingerprints and make a refused request look as if it had changed
    // something.
    void WaitFinished()
    {
        EXPECT_TRUE(WaitFor(
            [&] {
                uint32_t status = 0, taskId = 0;
                return Admin()->GetCommandStatus("Cmd", &status, &taskId) == 1 && !ZRK_ClsTask::IsLive(status);
            },
            30000));
    }

    // What a refused request must not change: configurations, lists, the
    // report store, the views and the tasks (the debug log may grow).
    std::string Fingerprint()
    {
        // The state is read on the administrator's session, not on the one under test, so the
        // permissions of the account being checked do not affect what is seen. Two prints are
        // compared for equality only.
        ZRK_VandraClient* admin = Admin();
        std::string print;
        // One reply object of a request, its image and whether it came.
        auto add = [&](const std::function<int(ZRK_ConfigObj**)>& request) {
            ZRK_ConfigObj* object = nullptr;
            // The return value goes in beside the image, so a refused request and an answer with
            // an empty object give different text. Once a row has deleted a view or batch, its
            // request fails the same way in both prints and they still agree. The string is built
            // from a range, so zero bytes in the image are kept.
            int ok = request(&object);
            std::vector<uint8_t> image = Image(object);
            print += std::to_string(ok) + ":" + std::string(image.begin(), image.end()) + "|";
            delete object;
        };
        add([&](ZRK_ConfigObj** o) { return admin->GetProductConfig(o); });
        add([&](ZRK_ConfigObj** o) { return admin->GetUserConfig(o); });
        add([&](ZRK_ConfigObj** o) { return admin->GetBatchCommandsIndex(o); });
        add([&](ZRK_ConfigObj** o) { return admin->GetBatchCommandObj("Batch", o); });
        add([&](ZRK_ConfigObj** o) { return admin->GetReportIndexObj(0, o); });
        for (uint32_t view : {m_viewId, m_viewToDelete})
            add([&](ZRK_ConfigObj** o) { return admin->GetReportViewObj(view, o); });
        // Only the task count is taken out of the three status objects. If the request fails, the
        // part is left out of the print, which differs from a print that has it.
        ZRK_ConfigObj *object = nullptr, *more = nullptr, *monitors = nullptr;
        if (admin->GetStatusEx(&object, &more, &monitors)) {
            uint32_t tasks = 0;
            object->GetField("TaskCount", &tasks);
            print += "tasks:" + std::to_string(tasks);
        }
        delete object;
        delete more;
        delete monitors;
        uint32_t exists = 0;
        // access gives 0 while the uploaded file exists and -1 once it is gone. The server's name
        // for the file is used here as a local path, which works because the test and the server
        // share one file system.
        print += "upload:" + std::to_string(access(m_upload.c_str(), F_OK));
        // This account is there to be removed by the DeleteUser row, so a refused DeleteUser that
        // still did its work would show here.
        admin->IsUserExists("ToDeleteUser", &exists);
        print += "user:" + std::to_string(exists);
        return print;
    }

    // Sends a row's request in the three states and checks the answers.
    void Check(const Row& row)
    {
        // Every failure below then names the request it belongs to.
        SCOPED_TRACE(row.request);
        auto found = m_guards.find(row.request);
        ASSERT_NE(found, m_guards.end()) << "not in the request table";
        const Expected& e = found->second;
        // With bit 32 the request goes out as but_32, which must be refused, and then as only_32,
        // which must be answered. Without a bit there is nobody to refuse after a login, so nobits
        // and the administrator must both be answered.
        const std::string without = e.bit ? UserFor("but", e.bit) : "nobits";
        const std::string with = e.bit ? UserFor("only", e.bit) : kAdmin;

        // A connection of its own for every request: one that is not logged
        // in soon ends (the login deadline), and a request too large for it
        // ends it at once.
        auto anonymous = Connect();
        ASSERT_TRUE(anonymous);
        // The print is taken directly before the request and compared only after a refusal, since
        // an answered request may change the server. An answered request without a bit is carried
        // out two or three times in this method, so its row must bear being repeated.
        std::string before = Fingerprint();
        int answer = row.call(anonymous.get());
        EXPECT_EQ(answer, e.login ? 0 : 1) << "not logged in";
        if (!answer) {
            EXPECT_EQ(Fingerprint(), before) << "a request refused without a login changed the server";
        }

        // Taken afresh, because a request that needs no login has just been carried out and may
        // have changed the state.
        before = Fingerprint();
        answer = row.call(m_sessions[without].get());
        EXPECT_EQ(answer, e.bit ? 0 : 1) << "logged in as " << without;
        if (!answer) {
            EXPECT_EQ(Fingerprint(), before) << "a request refused to " << without << " changed the server";
        }

        // The permitted call comes last, so a row that deletes or renames something still finds it
        // there after the refusals. The follow-up step runs even if this expectation fails, since
        // later rows depend on what it restores.
        EXPECT_EQ(row.call(m_sessions[with].get()), 1) << "logged in as " << with << "\n" << m_server.Output();
        if (row.after) row.after();
    }

    // Declared before the sessions, so it is destroyed after them: members go in reverse order,
    // and the connections close while the server object still exists.
    VandrasServer m_server;
    std::map<std::string, Expected> m_guards;
    std::map<std::string, std::unique_ptr<ZRK_VandraInterface>> m_sessions;
    std::string m_tree, m_upload;
    uint32_t m_jobId = 0, m_jobToDelete = 0, m_monitorId = 0, m_monitorToDelete = 0;
    // These change as the rows run: StartCommand puts its new task into m_taskId, and ImportReport
    // fills m_importedId, which DeleteReport then uses. Until the import, m_importedId holds the
    // value for no report.
    uint32_t m_taskId = 0, m_reportId = 0, m_importedId = 0xFFFFFFFF, m_viewId = 0, m_viewToDelete = 0;
    uint16_t m_smtpPort = 0;
    std::unique_ptr<ZRK_ConfigObj> m_report, m_productConfig, m_userConfig, m_rules, m_command, m_user;
};

// Output objects of a call, freed after it.
struct Outputs {
    ZRK_ConfigObj* a = nullptr;
    ZRK_ConfigObj* b = nullptr;
    ZRK_ConfigObj* c = nullptr;
    // Runs after the return value of the request has been worked out, also when the request was
    // refused. Pointers that the request did not fill are still null, and deleting null does
    // nothing.
    ~Outputs()
    {
        delete a;
        delete b;
        delete c;
    }
};

TEST_F(VandrasGuards, EveryRequestInEveryLoginState)
{
    // Places for results that the rows share. Their values are not examined, only the return value
    // of each request is, so one row overwriting another's does no harm. The lambdas hold them by
    // reference and run while this function is still active.
    uint32_t u = 0, v = 0, w = 0, x = 0, y = 0, z = 0;
    uint64_t big = 0;
    char text[260] = "", more[260] = "";
    const std::string tree = m_tree;
    // The rows run in this order and some need an earlier one: RenameCommand makes the name
    // Renamed that the two Move rows use, and ImportReport comes before DeleteReport. A request
    // that deletes everything of a kind stands after the rows that still need one of them.
    const std::vector<Row> rows = {
        {"GetDebugLog",
         [&](ZRK_VandraClient* c) {
             // A new set for each sending, so the objects of one login state are freed before the
             // request goes out in the next.
             Outputs o;
             return c->GetDebugLog(0, 10, &u, &o.a);
         }},
        {"ClearDebugLog", [&](ZRK_VandraClient* c) { return c->ClearDebugLog(); }},
        {"LoginEx2",
         [&](ZRK_VandraClient*) {
             // A login on a connection of its own: the row's sessions keep theirs.
             auto fresh = Connect();
             // The session handed in is ignored, so this row gives the same answer in all three
             // states. That fits a request whose guard is none. A failed connection ends the
             // expression early and counts as a refusal, and the login must also report status 1.
             uint32_t status = 0, id = 0, permissions = 0;
             return fresh && fresh->Login("nobits", PasswordOf("nobits").c_str(), &status, &id, &permissions) &&
                    status == 1;
         }},
        {"GetStatus", [&](ZRK_VandraClient* c) { return c->GetStatus(&u); }},
        {"GetStatusObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetStatusObj(&o.a);
         }},
        {"GetStatusEx",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetStatusEx(&o.a, &o.b, &o.c);
         }},
        {"GetServerInfo", [&](ZRK_VandraClient* c) { return c->GetServerInfo(&u, text, more); }},
        {"GetServerInfoEx", [&](ZRK_VandraClient* c) { return c->GetServerInfoEx(&u, text, more, &v, &w); }},
        {"GetServerCounters", [&](ZRK_VandraClient* c) { return c->GetServerCounters(&u, &v, &big); }},
        {"GetServiceInfo", [&](ZRK_VandraClient* c) { return c->GetServiceInfo(text, more); }},
        {"ResetTasksStatistics", [&](ZRK_VandraClient* c) { return c->ResetTasksStatistics(); }},
        {"GetProductConfig",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetProductConfig(&o.a);
         }},
        {"SetProductConfig", [&](ZRK_VandraClient* c) { return c->SetProductConfig(m_productConfig.get()); }},
        {"GetUserConfig",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetUserConfig(&o.a);
         }},
        {"SetUserConfig",
         [&](ZRK_VandraClient* c) { return c->SetUserConfig(m_userConfig.get(), WPQ_CFG_PART_GENERAL); }},
        {"GetCustomRulesObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetCustomRulesObj(&o.a);
         }},
        {"SetCustomRulesObj", [&](ZRK_VandraClient* c) { return c->SetCustomRulesObj(m_rules.get()); }},
        {"SetupSmtpServer",
         [&](ZRK_VandraClient* c) {
             // The port was free when Prepare chose it, so the TestSmtpServer row has no mail
             // server to reach. Both rows are judged by the return value, and the code written to
             // u is not looked at.
             return c->SetupSmtpServer("127.0.0.1", "mailer", "smtp-secret", "vandra@example.org", m_smtpPort, 0, 0, 1,
                                       0, &u);
         }},
        {"GetSmtpServerSetup",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetSmtpServerSetup(&o.a);
         }},
        {"TestSmtpServer", [&](ZRK_VandraClient* c) { return c->TestSmtpServer(&u); }},
        {"Suspend", [&](ZRK_VandraClient* c) { return c->Suspend(); }},
        {"StartWebServer", [&](ZRK_VandraClient* c) { return c->StartWebServer(); }},
        {"StopWebServer", [&](ZRK_VandraClient* c) { return c->StopWebServer(); }},
        {"GetDiskVolumeList",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetDiskVolumeList(&o.a);
         }},
        {"GetDirectory",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetDirectory(tree.c_str(), "*", 0, 0, 0, &u, &o.a);
         }},
        {"GetCommandCount", [&](ZRK_VandraClient* c) { return c->GetCommandCount(&u); }},
        {"GetCommandInfo", [&](ZRK_VandraClient* c) { return c->GetCommandInfo(0, text, &u); }},
        {"GetCommandStatus", [&](ZRK_VandraClient* c) { return c->GetCommandStatus("Cmd", &u, &v); }},
        {"GetCommandStatusEx", [&](ZRK_VandraClient* c) { return c->GetCommandStatusEx("Cmd", &u, &v, &w, &x, &y); }},
        {"GetCommandStatusFull",
         [&](ZRK_VandraClient* c) {
             // The seven outputs go to different variables, as they do in the other rows with
             // several results, so that the call does not write two results to one place.
             Outputs o;
             return c->GetCommandStatusFull("Cmd", &u, &v, &w, &x, &y, &z, &o.a);
         }},
        {"GetCommandDebugStatus",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetCommandDebugStatus("Cmd", &o.a);
         }},
        {"IsCommandExists", [&](ZRK_VandraClient* c) { return c->IsCommandExists("Cmd", &u, &v); }},
        {"CopyCommand", [&](ZRK_VandraClient* c) { return c->CopyCommand("Cmd", "Copied"); }},
        {"RenameCommand", [&](ZRK_VandraClient* c) { return c->RenameCommand("ToRename", "Renamed"); }},
        {"GetCommandList",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetCommandList(&o.a);
         }},
        {"GetCommandInfoList",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetCommandInfoList(&o.a);
         }},
        {"GetCommandStatusList",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetCommandStatusList(&u, &o.a);
         }},
        {"AddCommand", [&](ZRK_VandraClient* c) { return c->AddCommand("Added"); }},
        {"DeleteCommand", [&](ZRK_VandraClient* c) { return c->DeleteCommand("ToDelete"); }},
        {"MoveCommandUp", [&](ZRK_VandraClient* c) { return c->MoveCommandUp("Renamed"); }},
        {"MoveCommandDown", [&](ZRK_VandraClient* c) { return c->MoveCommandDown("Renamed"); }},
        {"GetCommandObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetCommandObj("Cmd", &o.a);
         }},
        {"SetCommandObj", [&](ZRK_VandraClient* c) { return c->SetCommandObj("Cmd", m_command.get()); }},
        {"StartCommand", [&](ZRK_VandraClient* c) { return c->StartCommand("Cmd", 0, 0, &m_taskId); },
         [&] { WaitFinished(); }},
        {"PauseCommand", [&](ZRK_VandraClient* c) { return c->PauseCommand("Cmd"); }},
        {"ResumeCommand", [&](ZRK_VandraClient* c) { return c->ResumeCommand("Cmd"); }},
        {"StopCommand", [&](ZRK_VandraClient* c) { return c->StopCommand("Cmd"); }},
        {"SetCommandPerfMode", [&](ZRK_VandraClient* c) { return c->SetCommandPerfMode("Cmd", 1); }},
        {"GetTaskStatusLabels",
         [&](ZRK_VandraClient* c) {
             // The id is read when the row runs, not when the list is built, so this is the task
             // of the StartCommand row above, which has finished by then.
             Outputs o;
             return c->GetTaskStatusLabels(m_taskId, &o.a);
         }},
        {"PauseTask", [&](ZRK_VandraClient* c) { return c->PauseTask(m_taskId); }},
        {"ResumeTask", [&](ZRK_VandraClient* c) { return c->ResumeTask(m_taskId); }},
        {"StopTask", [&](ZRK_VandraClient* c) { return c->StopTask(m_taskId); }},
        {"StopAllTasks", [&](ZRK_VandraClient* c) { return c->StopAllTasks(); }},
        {"GetCommandResultsObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetCommandResultsObj("Cmd", &o.a);
         }},
        {"GetCommandErrorsObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetCommandErrorsObj("Cmd", &o.a);
         }},
        {"GetCommandReportObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetCommandReportObj("Cmd", &o.a);
         }},
        {"GetReportIndexObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetReportIndexObj(0, &o.a);
         }},
        {"GetReportInfoObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetReportInfoObj(m_reportId, &o.a);
         }},
        {"GetReportObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetReportObj(0, m_reportId, &o.a);
         }},
        {"GetReportFileName", [&](ZRK_VandraClient* c) { return c->GetReportFileName(m_reportId, text); }},
        {"GetNextReportFileName", [&](ZRK_VandraClient* c) { return c->GetNextReportFileName(text); }},
        {"IsReportExists", [&](ZRK_VandraClient* c) { return c->IsReportExists(0, "d", "t", "h", "l", "s", &u); }},
        {"GetReportInfo", [&](ZRK_VandraClient* c) { return c->GetReportInfo(0, m_reportId, &u, text, more, &v); }},
        {"AddReportObj", [&](ZRK_VandraClient* c) { return c->AddReportObj(0, m_report.get(), &u, &v); }},
        {"ImportReport", [&](ZRK_VandraClient* c) { return c->ImportReport(0, m_upload.c_str(), &u, &m_importedId); }},
        {"DeleteReport", [&](ZRK_VandraClient* c) { return c->DeleteReport(0, m_importedId); }},
        {"AddReportView", [&](ZRK_VandraClient* c) { return c->AddReportView(0, 0, 0, 0, "", &u); }},
        {"AnalyzeReports", [&](ZRK_VandraClient* c) { return c->AnalyzeReports(m_viewId, 0); }},
        {"GetReportViewObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetReportViewObj(m_viewId, &o.a);
         }},
        {"DeleteReportView", [&](ZRK_VandraClient* c) { return c->DeleteReportView(m_viewToDelete); }},
        {"ConnectNetworkDrive",
         [&](ZRK_VandraClient* c) { return c->ConnectNetworkDrive("", "//127.0.0.1/none", "", "", &u, text); }},
        {"DisconnectNetworkDrive", [&](ZRK_VandraClient* c) { return c->DisconnectNetworkDrive("none", 0, &u, text); }},
        {"GetAvailableDiskLetters",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetAvailableDiskLetters(&o.a);
         }},
        {"GetNetShareList",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetNetShareList(&o.a);
         }},
        {"SetNetShareList",
         [&](ZRK_VandraClient* c) {
             // An empty list is sent, so no share has to exist on the machine that runs the test.
             // The object lives until the request has returned.
             auto shares = std::make_unique<ZRK_ConfigObj>("NetShareListObj");
             return c->SetNetShareList(shares.get());
         }},
        {"IsPeriodicJobExists", [&](ZRK_VandraClient* c) { return c->IsPeriodicJobExists("Job", &u); }},
        {"GetPeriodicJobsObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetPeriodicJobsObj(&o.a);
         }},
        {"AddPeriodicJobObj",
         [&](ZRK_VandraClient* c) { return c->AddPeriodicJobObj("AddedJob", JobObject("AddedJob").get()); }},
        {"GetPeriodicJobObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetPeriodicJobObj(m_jobId, &o.a);
         }},
        {"SetPeriodicJobObj",
         [&](ZRK_VandraClient* c) { return c->SetPeriodicJobObj(m_jobId, JobObject("Job").get()); }},
        {"DeletePeriodicJob", [&](ZRK_VandraClient* c) { return c->DeletePeriodicJob(m_jobToDelete); }},
        {"DeleteAllPeriodicJobs", [&](ZRK_VandraClient* c) { return c->DeleteAllPeriodicJobs(); }},
        {"GetBatchCommandsIndex",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetBatchCommandsIndex(&o.a);
         }},
        {"IsBatchCommandExists", [&](ZRK_VandraClient* c) { return c->IsBatchCommandExists("Batch", &u); }},
        {"AddBatchCommandObj",
         [&](ZRK_VandraClient* c) { return c->AddBatchCommandObj("AddedBatch", BatchObject("AddedBatch").get()); }},
        {"GetBatchCommandObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetBatchCommandObj("Batch", &o.a);
         }},
        {"SetBatchCommandObj",
         [&](ZRK_VandraClient* c) { return c->SetBatchCommandObj("Batch", BatchObject("Batch").get()); }},
        {"StartBatchCommand",
         [&](ZRK_VandraClient* c) {
             // This batch was made in Prepare with only a name. It is started before the rows that
             // ask for its tasks and status, and before DeleteAllBatchCommands removes it.
             Outputs o;
             return c->StartBatchCommand("Batch", &o.a);
         }},
        {"StopBatchCommand", [&](ZRK_VandraClient* c) { return c->StopBatchCommand("Batch"); }},
        {"GetBatchCommandTasks",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetBatchCommandTasks("Batch", &o.a);
         }},
        {"GetBatchCommandStatus",
         [&](ZRK_VandraClient* c) { return c->GetBatchCommandStatus("Batch", &u, &v, &w, &x, &y, &z); }},
        {"DeleteBatchCommand", [&](ZRK_VandraClient* c) { return c->DeleteBatchCommand("BatchToDelete"); }},
        {"DeleteAllBatchCommands", [&](ZRK_VandraClient* c) { return c->DeleteAllBatchCommands(); }},
        {"GetSpaceMonitorListObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetSpaceMonitorListObj(&o.a);
         }},
        {"AddSpaceMonitorObj", [&](ZRK_VandraClient* c) { return c->AddSpaceMonitorObj(MonitorObject(tree).get()); }},
        {"SetSpaceMonitorObj",
         [&](ZRK_VandraClient* c) { return c->SetSpaceMonitorObj(m_monitorId, MonitorObject(tree + "/d0").get()); }},
        {"GetSpaceMonitorObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             // By now this monitor watches the folder d0 in the tree, set by the row before, and
             // it must still exist, so DeleteAllSpaceMonitors comes later.
             return c->GetSpaceMonitorObj(m_monitorId, &o.a);
         }},
        {"MoveSpaceMonitorUp", [&](ZRK_VandraClient* c) { return c->MoveSpaceMonitorUp(m_monitorToDelete); }},
        {"MoveSpaceMonitorDown", [&](ZRK_VandraClient* c) { return c->MoveSpaceMonitorDown(m_monitorToDelete); }},
        {"DeleteSpaceMonitor", [&](ZRK_VandraClient* c) { return c->DeleteSpaceMonitor(m_monitorToDelete); }},
        {"DeleteAllSpaceMonitors", [&](ZRK_VandraClient* c) { return c->DeleteAllSpaceMonitors(); }},
        {"GetUserListObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetUserListObj(&o.a);
         }},
        {"IsUserExists", [&](ZRK_VandraClient* c) { return c->IsUserExists("nobits", &u); }},
        {"AddUser", [&](ZRK_VandraClient* c) { return c->AddUser("AddedUser", "added-pw", 0, &u); }},
        {"GetUserObj",
         [&](ZRK_VandraClient* c) {
             Outputs o;
             return c->GetUserObj("nobits", &o.a);
         }},
        {"SetUserObj", [&](ZRK_VandraClient* c) { return c->SetUserObj("ToSetUser", m_user.get()); }},
        {"MoveUserUp", [&](ZRK_VandraClient* c) { return c->MoveUserUp("ToSetUser"); }},
        {"MoveUserDown", [&](ZRK_VandraClient* c) { return c->MoveUserDown("ToSetUser"); }},
        {"DeleteUser", [&](ZRK_VandraClient* c) { return c->DeleteUser("ToDeleteUser"); }},
        // The three that end sessions or the server come last.
        {"RestartServer", [&](ZRK_VandraClient* c) { return c->RestartServer(); },
         [&] {
             // The services start again on a new port; every session logs in again.
             ASSERT_TRUE(m_server.WaitReady()) << m_server.Output();
             // The port is read again inside, as the old connections do not lead to the restarted
             // services.
             ConnectAll();
         }},
        {"DeleteAllUsers", [&](ZRK_VandraClient* c) { return c->DeleteAllUsers(); },
         [&] {
             // The users come back (new ids) for the last row.
             for (const std::string& user : AllUsers()) {
                 // The administrator is not added again: the test counts on that account and its
                 // session outliving the request, and it is that session which adds the others.
                 if (user == kAdmin) continue;
                 // The number comes back out of the name: only_32 gives 32. The name nobits must
                 // be handled first, because it has no underscore, so the whole word would go to
                 // stoul, which throws when there is no number.
                 uint32_t permissions = user == "nobits" ? 0 : std::stoul(user.substr(user.find('_') + 1));
                 // For but_32 the number is the bit to leave out, so the permissions are turned
                 // round to match what SetUp gave the account.
                 if (user.rfind("but_", 0) == 0) permissions = ZRK_PERMISSION_ALL & ~permissions;
                 ASSERT_EQ(Admin()->AddUser(user.c_str(), PasswordOf(user).c_str(), permissions, &u), 1);
             }
             // The sessions belonged to accounts that were deleted. StopServer still has to be
             // sent by an account without its bit and by one with it, so they log in anew.
             ConnectAll();
         }},
        {"StopServer", [&](ZRK_VandraClient* c) { return c->StopServer(); }},
    };
    // A row whose request is unknown to the table fails in Check, and this count catches a row
    // that was left out or added.
    ASSERT_EQ(rows.size(), 112u);
    for (const Row& row : rows) {
        Check(row);
        // A fatal failure inside Check or a follow-up step ends just that function, so the loop
        // has to ask for it. Going on could mean using sessions that were not made. Plain
        // expectation failures do not stop the loop, and the remaining requests are still tried.
        if (HasFatalFailure()) return;
    }
    // This relies on StopServer being the last row: its permitted call has just ended the server,
    // and nothing after it may talk to the server.
    EXPECT_EQ(m_server.WaitExit(10000), 0) << "StopServer ends the server, and cleanly\n" << m_server.Output();
}

} // namespace

// What administrators read is the table the server keeps: every request once,
// in the table's order, with its login and permission bit.
TEST(VandrasGuardsDocument, DocumentShowsTheTable)
{
    // Builds the lines the document should have straight from the table and compares them by
    // position, so a row with the right guard in the wrong place fails too.
    uint32_t count = 0;
    const tagZRK_REQUEST_GUARD* guards = ZRK_VandraGuards::GetTable(&count);
    std::vector<std::string> want;
    for (uint32_t i = 0; i < count; ++i)
        want.push_back(std::string("| ") + guards[i].request + " | " + GuardText(guards[i]) + " |");
    std::vector<std::string> rows = ReadGuardDocument();
    // An expectation rather than an assertion, so that the loop below still runs and names the
    // first row that differs. Rows that the document has beyond the end of the table are caught
    // here alone, since the loop goes over the wanted rows.
    EXPECT_EQ(rows.size(), want.size()) << "docs/GUARDS.md lists " << rows.size() << " requests";
    // The whole table is put together in advance so that the failure message can show it as the
    // document must have it.
    std::string expected;
    for (const std::string& row : want)
        expected += row + "\n";
    for (size_t i = 0; i < want.size(); ++i)
        if (i >= rows.size() || rows[i] != want[i]) {
            // The length is tested before the row is read, both in the condition and here, so a
            // document that is too short reports "(missing)" instead of reading past the end. The
            // row number counts from 1.
            ADD_FAILURE() << "docs/GUARDS.md differs from the request table at row " << i + 1 << ": "
                          << (i < rows.size() ? rows[i] : "(missing)") << "\nThe table, as it must stand:\n"
                          << expected;
            // One row too many or too few shifts all the rows after it, so further messages would
            // repeat the same difference along with the full table.
            break;
        }
}
