// kill -9 of the server while a run is under way: after a restart the store
// lists no partial report, the configuration loads as it was, and the run
// that was lost runs again and is filed whole.
#include "VandrasTestKit.h"

#include "ZRK_ClsReportManager.h"
#include "ZRK_Time.h"
#include "jobs/ZRK_PeriodicJobs.h"
#include "report/ZRK_ClsReport.h"

#include <gtest/gtest.h>

#include <dirent.h>

using namespace vandratest;

namespace
{

int CountReportFiles(const std::string& folder)
{
    int count = 0;
    DIR* dir = opendir(folder.c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr)
        count +=
            std::string(entry->d_name).rfind("report_", 0) == 0 && std::string(entry->d_name) != "report_index.qzc";
    if (dir) closedir(dir);
    return count;
}

} // namespace

TEST(VandrasCrash, KillDuringARunLeavesStoreAndConfigurationIntact)
{
    VandrasServer server;
    std::string tree = server.Base() + "/tree";
    MakeTree(tree, 6000, 10);
    // A job that was due while the server was down runs once when it starts.
    ASSERT_TRUE(WriteServerConfig(server.Home(), [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        uint32_t id = AddCommand(&user, "crash run", tree, 2);
        ZRK_PeriodicJob* job = nullptr;
        user.GetPeriodicJobs()->AddJobA("hourly", &job);
        job->SetTimeUnits(ZRK_JOB_UNITS_HOURS);
        job->SetTimeValue(1);
        job->AddCommand(id);
        job->ResetAt(ZRK_GetAbsTime() - 3 * 3600 * ZRK_TICKS_PER_SECOND);
    }));
    ASSERT_TRUE(server.StartReady()) << server.Output();
    ASSERT_TRUE(server.WaitOutput("crash run - start command", 10000)) << server.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(server.Kill(), 128 + SIGKILL);
    std::string reports = server.Home() + "/reports";
    EXPECT_EQ(CountReportFiles(reports), 0) << "nothing of the run was filed";

    // The restart: no "corrupted", the job runs the lost run again, whole.
    ASSERT_TRUE(server.StartReady()) << server.Output();
    ASSERT_TRUE(server.WaitOutput("crash run - command finished (Completed)", 30000)) << server.Output();
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_FALSE(server.OutputHas("corrupted")) << server.Output();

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
    EXPECT_EQ(store.GetReportCount(), 1u);
    EXPECT_EQ(CountReportFiles(reports), 1);
    ZRK_ClsReportManager::Holder hold(&store);
    ZRK_ClsReport* report = nullptr;
    ASSERT_EQ(store.GetReport(0, command->GetLastReportId(), &report), 1);
    EXPECT_EQ(report->GetTotalFiles(), 6000u);
}
