// kill -9 of the server while a run is under way: after a restart the store
// lists no partial report, the configuration loads as it was, and the run
// that was lost runs again and is filed whole. Every request that changes
// the configuration has saved it when it answers OK (kill -9 right after
// loses nothing), and answers ERR when it cannot save.
#include "VandrasTestKit.h"

#include "ZRK_Time.h"
#include "config/ZRK_WpqUser.h"
#include "config/ZRK_WpqUserList.h"
#include "jobs/ZRK_PeriodicJobs.h"
#include "jobs/ZRK_SpaceMon.h"
#include "jobs/ZRK_SpaceMonList.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportManager.h"
#include "volumes/ZRK_NetShareList.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vandratest;

namespace
{

// Counts the names that start with report_, leaving out report_index.qzc. A folder that cannot be
// opened counts as 0, so a result of 0 does not prove that the folder exists.
int CountReportFiles(const std::string& folder)
{
    int count = 0;
    DIR* dir = opendir(folder.c_str());
    // With a null dir the condition is null at once, so readdir is never called on a folder that
    // did not open.
    while (dirent* entry = dir ? readdir(dir) : nullptr)
        count +=
            std::string(entry->d_name).rfind("report_", 0) == 0 && std::string(entry->d_name) != "report_index.qzc";
    if (dir) closedir(dir);
    return count;
}

// A change over the control protocol and what the saved configuration must
// show of it.
struct Change {
    // Serves only as the label in failure messages; the call itself is in make.
    const char* request;
    // Returns the client's answer, where 1 is OK.
    std::function<int(ZRK_VandraInterface*)> make;
    // Runs on the configuration read back from disk after all changes were made, so it must hold
    // for their combined result and not just right after its own request.
    std::function<bool(ZRK_ClsConfigUser&)> saved;
};

// Keeps the order of the list, because the check of MoveUserDown compares positions as well as
// names.
std::vector<std::string> UserNames(ZRK_ClsConfigUser& user)
{
    std::vector<std::string> names;
    for (auto* item = user.GetUserList()->GetHead(); item; item = item->GetNext())
        names.push_back(item->GetValue()->GetUserName());
    return names;
}

} // namespace

// Makes every change on one live server, kills it, then reads the file with fresh objects in the
// test process. A second round does the same for the requests that empty whole lists.
TEST(VandrasCrash, EveryConfigurationChangeIsSavedBeforeItsOk)
{
    VandrasServer server;
    const std::string tree = server.Base() + "/tree";
    MakeTree(tree, 3);
    // Filled in by the lambda below while the file is written; the requests later address the job
    // and the monitor by these ids.
    uint32_t jobId = 0, monitorId = 0;
    ASSERT_TRUE(WriteServerConfig(server.Home(), [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        ZRK_WpqUser* added = nullptr;
        for (const char* name : {"anna", "bert", "cleo"})
            user.GetUserList()->AddUser(name, "pw-of-a-user-1", 0, &added);
        ZRK_PeriodicJob* job = nullptr;
        user.GetPeriodicJobs()->AddJobA("Hourly", JobObject("Hourly", 1).get(), &job);
        jobId = job->GetJobId();
        user.GetSpaceMonitors()->AddMonitorA(MonitorObject(tree).get(), &monitorId);
        // Starts above 0, so that the 0 expected after ResetTasksStatistics can only come from a
        // saved reset.
        user.SetTotalFiles(1234);
    }));
    ASSERT_TRUE(server.StartReady()) << server.Output();
    auto admin = LoginClient(server.Port());
    ASSERT_TRUE(admin);
    uint32_t id = 0, status = 0;
    ZRK_NetShareList shares;
    ZRK_NetShareInfo share;
    share.SetShareName("//files/public");
    shares.AddShare(share, nullptr);
    // The order of the entries matters. The users go from anna, bert, cleo to anna, bert, cleo,
    // dora, then bert, cleo, dora, and moving bert down gives cleo, bert, dora, the list that
    // MoveUserDown checks.
    const Change changes[] = {
        {"AddUser", [&](ZRK_VandraInterface* c) { return c->AddUser("dora", "pw-of-dora-1", 1, &id); },
         [](ZRK_ClsConfigUser& u) { return u.GetUserList()->IsUserExists("dora"); }},
        {"DeleteUser", [](ZRK_VandraInterface* c) { return c->DeleteUser("anna"); },
         [](ZRK_ClsConfigUser& u) { return !u.GetUserList()->IsUserExists("anna"); }},
        {"SetUserObj",
         [](ZRK_VandraInterface* c) {
             ZRK_WpqUser bert;
             bert.SetUserName("bert");
             bert.SetPermissions(ZRK_PERMISSION_VIEW_REPORTS);
             ZRK_ConfigObj object("UserObj");
             bert.SerializePublic(&object);
             // The qualified name calls the ZRK_VandraClient member directly, without virtual
             // dispatch and even where a derived class hides the name.
             return c->ZRK_VandraClient::SetUserObj("bert", &object);
         },
         [](ZRK_ClsConfigUser& u) {
             ZRK_WpqUser* bert = nullptr;
             return u.GetUserList()->GetUser("bert", &bert) && bert->GetPermissions() == ZRK_PERMISSION_VIEW_REPORTS;
         }},
        {"MoveUserDown", [](ZRK_VandraInterface* c) { return c->MoveUserDown("bert"); },
         [](ZRK_ClsConfigUser& u) {
             return UserNames(u) == std::vector<std::string>{"cleo", "bert", "dora"};
         }},
        {"AddPeriodicJobObj",
         [](ZRK_VandraInterface* c) {
             // The temporary that owns the job object lives until the end of the full expression,
             // so the raw pointer is valid for the whole call but not after it.
             return c->ZRK_VandraClient::AddPeriodicJobObj("Daily", JobObject("Daily", 24).get());
         },
         [](ZRK_ClsConfigUser& u) { return u.GetPeriodicJobs()->IsJobExists("Daily"); }},
        {"SetPeriodicJobObj",
         [&](ZRK_VandraInterface* c) {
             return c->ZRK_VandraClient::SetPeriodicJobObj(jobId, JobObject("Hourly", 3).get());
         },
         [&](ZRK_ClsConfigUser& u) {
             ZRK_PeriodicJob* job = nullptr;
             return u.GetPeriodicJobs()->GetJobA(jobId, &job) && job->GetTimeValue() == 3;
         }},
        {"AddSpaceMonitorObj",
         [&](ZRK_VandraInterface* c) {
             // A path other than the one of the monitor written at the start, so the check cannot
             // mistake that monitor for the new one.
             return c->ZRK_VandraClient::AddSpaceMonitorObj(MonitorObject(tree + "/d0").get());
         },
         [&](ZRK_ClsConfigUser& u) {
             for (auto* item = u.GetSpaceMonitors()->GetHead(); item; item = item->GetNext())
                 if (tree + "/d0" == item->GetValue()->GetPath()) return true;
             return false;
         }},
        {"DeleteSpaceMonitor", [&](ZRK_VandraInterface* c) { return c->DeleteSpaceMonitor(monitorId); },
         [&](ZRK_ClsConfigUser& u) {
             ZRK_SpaceMon* monitor = nullptr;
             return !u.GetSpaceMonitors()->GetMonitor(monitorId, &monitor);
         }},
        {"SetNetShareList", [&](ZRK_VandraInterface* c) { return c->SetNetShareList(&shares); },
         [](ZRK_ClsConfigUser& u) { return u.GetNetShares()->IsShareExists("//files/public"); }},
        {"SetupSmtpServer",
         [&](ZRK_VandraInterface* c) {
             // Both values count: the request must be answered 1 and the status it hands back must
             // be 1 too.
             return c->SetupSmtpServer("mail.example", "", "", "vandra@example", 25, 0, 0, 0, 0, &status) &&
                    status == 1;
         },
         [](ZRK_ClsConfigUser& u) { return std::string(u.GetEmailServer()) == "mail.example"; }},
        {"ResetTasksStatistics", [](ZRK_VandraInterface* c) { return c->ResetTasksStatistics(); },
         [](ZRK_ClsConfigUser& u) { return u.GetTotalFiles() == 0; }},
    };
    // ASSERT rather than EXPECT, since later entries build on the users left by earlier ones.
    for (const Change& change : changes)
        ASSERT_EQ(change.make(admin.get()), 1) << change.request << "\n" << server.Output();
    // Killed at once: what was answered OK is in the file.
    EXPECT_EQ(server.Kill(), 128 + SIGKILL);
    {
        // The user object is given the address of config, so config is declared first and
        // destroyed last.
        WPQ_Config config(ZRK_VANDRA_SERVER_PRODUCT);
        ZRK_ClsConfigUser user(&config, nullptr);
        ASSERT_TRUE(ReadServerConfig(server.Home(), &config, &user));
        for (const Change& change : changes)
            EXPECT_TRUE(change.saved(user)) << change.request;
    }
    // The emptying requests too, and the restarted server knows no deleted user.
    ASSERT_TRUE(server.StartReady()) << server.Output();
    // The old client's connection ended with the killed process, so a new login is needed, with
    // the port asked for again.
    admin = LoginClient(server.Port());
    ASSERT_TRUE(admin);
    EXPECT_FALSE(LoginClient(server.Port(), "anna", "pw-of-a-user-1")) << "a deleted account stays deleted";
    // None of the three lists is empty here: the jobs Hourly and Daily, the monitor on d0, and
    // cleo, bert and dora remain. The counts of 0 below therefore show saved deletions.
    EXPECT_EQ(admin->DeleteAllPeriodicJobs(), 1);
    EXPECT_EQ(admin->DeleteAllSpaceMonitors(), 1);
    EXPECT_EQ(admin->DeleteAllUsers(), 1);
    EXPECT_EQ(server.Kill(), 128 + SIGKILL);
    WPQ_Config config(ZRK_VANDRA_SERVER_PRODUCT);
    ZRK_ClsConfigUser user(&config, nullptr);
    ASSERT_TRUE(ReadServerConfig(server.Home(), &config, &user));
    EXPECT_EQ(user.GetPeriodicJobs()->Count(), 0u);
    EXPECT_EQ(user.GetSpaceMonitors()->Count(), 0u);
    EXPECT_EQ(user.GetUserList()->Count(), 0u);
}

// The server starts with a good configuration and loses the ability to save only afterwards, so
// each 0 below is the answer to a request made on a running, logged-in session.
TEST(VandrasCrash, AChangeThatCannotBeSavedIsAnsweredErr)
{
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home(), [](WPQ_Config&, ZRK_ClsConfigUser& user) {
        ZRK_WpqUser* added = nullptr;
        user.GetUserList()->AddUser("anna", "pw-of-a-user-1", 0, &added);
    }));
    ASSERT_TRUE(server.StartReady()) << server.Output();
    auto admin = LoginClient(server.Port());
    ASSERT_TRUE(admin);
    ZRK_ConfigObj* rules = nullptr;
    // Fetched while the file is still in place and sent back unchanged below, so that the content
    // of the rules gives no reason for a refusal.
    ASSERT_EQ(admin->ZRK_VandraClient::GetCustomRulesObj(&rules), 1);
    std::unique_ptr<ZRK_ConfigObj> owned(rules);
    // Where the configuration is written, a folder now stands: as on a
    // full disk, nothing can be saved.
    const std::string file = server.Home() + "/vandrag_user.qzc";
    // The file has to go first, because mkdir fails on a name that exists.
    ASSERT_EQ(unlink(file.c_str()), 0);
    ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
    // A folder with something in it can be neither replaced by a rename nor removed by rmdir. This
    // stops root as well, whom permission bits would not.
    VandrasServer::Shell("touch '" + file + "/x'");
    uint32_t id = 0, status = 0;
    EXPECT_EQ(admin->AddUser("dora", "pw-of-dora-1", 0, &id), 0);
    // anna is in the configuration, so the 0 is not the answer for an unknown account.
    EXPECT_EQ(admin->DeleteUser("anna"), 0);
    EXPECT_EQ(admin->ZRK_VandraClient::AddPeriodicJobObj("Daily", JobObject("Daily", 24).get()), 0);
    EXPECT_EQ(admin->ZRK_VandraClient::AddSpaceMonitorObj(MonitorObject(server.Base()).get()), 0);
    EXPECT_EQ(admin->ZRK_VandraClient::SetCustomRulesObj(rules), 0);
    EXPECT_EQ(admin->SetupSmtpServer("mail.example", "", "", "vandra@example", 25, 0, 0, 0, 0, &status), 0);
    EXPECT_EQ(admin->ResetTasksStatistics(), 0);
    EXPECT_TRUE(server.OutputHas("The change of the request AddUser cannot be saved"));
    EXPECT_FALSE(server.OutputHas("ZRK_VandraAgent")) << "no name of the code in what the journal shows";
}

// Relies on timing: the kill must fall after the start of the run and before its end. The tree of
// 6000 files is there to keep the run going that long.
TEST(VandrasCrash, KillDuringARunLeavesStoreAndConfigurationIntact)
{
    VandrasServer server;
    std::string tree = server.Base() + "/tree";
    MakeTree(tree, 6000, 10);
    // A job that was due while the server was down runs once when it starts.
    ASSERT_TRUE(WriteServerConfig(server.Home(), [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        // The command comes first because the job refers to it by id.
        uint32_t id = AddCommand(&user, "crash run", tree, 2);
        ZRK_PeriodicJob* job = nullptr;
        user.GetPeriodicJobs()->AddJobA("hourly", &job);
        job->SetTimeUnits(ZRK_JOB_UNITS_HOURS);
        job->SetTimeValue(1);
        job->AddCommand(id);
        // Three hours back with a period of one hour: even one period later is still two hours
        // ago, so the job is overdue at the start.
        job->ResetAt(ZRK_GetAbsTime() - 3 * 3600 * ZRK_TICKS_PER_SECOND);
    }));
    ASSERT_TRUE(server.StartReady()) << server.Output();
    ASSERT_TRUE(server.WaitOutput("crash run - start command", 10000)) << server.Output();
    // Lets the run get some way into the tree. If the run could finish within this time, its
    // report would be filed and the count of 0 below would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // 128 + SIGKILL is 137, the usual code for a death by signal 9; a server that had ended by
    // itself would give another value.
    EXPECT_EQ(server.Kill(), 128 + SIGKILL);
    std::string reports = server.Home() + "/reports";
    EXPECT_EQ(CountReportFiles(reports), 0) << "nothing of the run was filed";

    // The restart: no "corrupted", the job runs the lost run again, whole.
    ASSERT_TRUE(server.StartReady()) << server.Output();
    // The closing bracket right after Completed keeps a run that ended "Completed With Errors"
    // from matching.
    ASSERT_TRUE(server.WaitOutput("crash run - command finished (Completed)", 30000)) << server.Output();
    // The server has to be gone before the test opens the same configuration and store itself.
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_FALSE(server.OutputHas("corrupted")) << server.Output();

    // Declared before config, user and store, so it is destroyed after them.
    HomeScope home(server.Home());
    WPQ_Config config(ZRK_VANDRA_SERVER_PRODUCT);
    ZRK_ClsConfigUser user(&config, nullptr);
    ASSERT_TRUE(ReadServerConfig(server.Home(), &config, &user));
    ZRK_ClsCommand* command = nullptr;
    ASSERT_EQ(user.GetCommand("crash run", &command), 1);
    ZRK_PeriodicJob* job = nullptr;
    ASSERT_EQ(user.GetPeriodicJobs()->GetJobA("hourly", &job), 1);
    EXPECT_GT(job->GetNextStart(), ZRK_GetAbsTime()) << "the job is scheduled again";
    ZRK_ClsReportManager store(&config, &user, nullptr);
    ASSERT_EQ(store.Init(), 1);
    // The store's own count and the files on disk must both be 1; a leftover of the killed run
    // would show up as a difference in one of them.
    EXPECT_EQ(store.GetReportCount(), 1u);
    EXPECT_EQ(CountReportFiles(reports), 1);
    // Lives to the end of the test, so it covers both GetReport and the reading of the report it
    // returns.
    ZRK_ClsReportManager::Holder hold(&store);
    ZRK_ClsReport* report = nullptr;
    // The id comes from the saved configuration, which ties the command's last run to the report
    // in the store.
    ASSERT_EQ(store.GetReport(0, command->GetLastReportId(), &report), 1);
    // The whole tree; a report of the interrupted run would have fewer files.
    EXPECT_EQ(report->GetTotalFiles(), 6000u);
}
