// The shared configuration under many connections at once: a controller in
// process (so that the thread checker sees the server's own threads) serves
// clients that change the command, user, job and monitor lists while others
// read them whole and poll the status, beside a thread that reads the lists
// as the web pages do. Readers must always get a whole list.
#include "VandrasTestKit.h"
#include "config/ZRK_WpqUser.h"
#include "jobs/ZRK_PeriodicJob.h"
#include "jobs/ZRK_SpaceMon.h"
#include "protocol/ZRK_VandraClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace vandratest;

namespace
{

class InProcessServer
{
  public:
    InProcessServer() : m_scope(m_dir.Path())
    {
        char program[] = "vandras", option[] = "-control_port", port[] = "0";
        char* argv[] = {program, option, port, nullptr};
        uint32_t code = 0;
        m_ok = WriteServerConfig(m_dir.Path(),
                                 [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
                                     ZRK_SpaceMon monitor;
                                     monitor.SetPath(m_dir.Path().c_str());
                                     ZRK_ConfigObj object("SpaceMonObj");
                                     monitor.Serialize(&object, 0);
                                     user.GetSpaceMonitors()->AddMonitorA(&object); // measured by the monitor thread
                                 }) &&
               m_ctrl.Init(3, argv, &code) && m_ctrl.StartProcess() &&
               WaitFor([&] { return m_ctrl.GetControlPort() != 0; }, 20000);
    }
    ~InProcessServer() { m_ctrl.StopProcess(); }

    bool Ok() const { return m_ok; }
    uint16_t Port() { return m_ctrl.GetControlPort(); }
    ZRK_VandraCtrl& Ctrl() { return m_ctrl; }

  private:
    zrktest::ScratchDir m_dir;
    HomeScope m_scope;
    ZRK_VandraCtrl m_ctrl;
    bool m_ok = false;
};

} // namespace

TEST(AgentConcurrency, ListsChangedAndReadByManyConnectionsStayWhole)
{
    InProcessServer server;
    ASSERT_TRUE(server.Ok());
    constexpr int kRounds = 15;
    std::atomic<int> failures{0}, reads{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&, w] {
            auto client = LoginClient(server.Port());
            if (!client) return void(++failures);
            for (int i = 0; i < kRounds; ++i) {
                std::string name = "W" + std::to_string(w) + "-" + std::to_string(i);
                uint32_t id = 0;
                ZRK_PeriodicJob job(name.c_str());
                job.SetEnabled(0);
                ZRK_SpaceMon monitor;
                monitor.SetEnabled(0);
                monitor.SetPath("/");
                bool ok = client->AddCommand(name.c_str()) &&
                          client->RenameCommand(name.c_str(), (name + "r").c_str()) &&
                          client->AddUser(name.c_str(), "pw-1", 0, &id) && client->AddPeriodicJob(name.c_str(), &job) &&
                          client->AddSpaceMonitor(&monitor) && client->DeleteUser(name.c_str()) &&
                          client->DeleteCommand((name + "r").c_str());
                if (!ok) ++failures;
            }
        });
    for (int r = 0; r < 2; ++r)
        threads.emplace_back([&] {
            auto client = LoginClient(server.Port());
            if (!client) return void(++failures);
            ZRK_VandraClient* raw = client.get();
            for (int i = 0; i < kRounds * 2; ++i) {
                ZRK_WpqUserList users;
                ZRK_SpaceMonList monitors;
                ZRK_ConfigObj *status = nullptr, *list = nullptr, *monitorStatus = nullptr;
                ZRK_List<uint32_t> names(0);
                bool ok = client->GetCommandInfoList(&names) && client->GetUserList(&users) &&
                          client->GetSpaceMonitorList(&monitors) && raw->GetStatusEx(&status, &list, &monitorStatus);
                // Every command the summary lists has a name: no half-made item.
                for (auto* item = names.GetHead(); ok && item; item = item->GetNext())
                    ok = item->GetName() && item->GetName()[0];
                delete status;
                delete list;
                delete monitorStatus;
                if (!ok) ++failures;
                ++reads;
            }
        });
    // What a web page does: the lists under the configuration hold.
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds * 4; ++i) {
            ZRK_VandraCtrl::ConfigHold hold(&server.Ctrl(), 1);
            ZRK_ClsConfigUser* user = server.Ctrl().GetUserConfig();
            uint32_t named = 0;
            for (auto* item = user->GetCommandList()->GetHead(); item; item = item->GetNext())
                named += item->GetValue()->GetName()[0] ? 1 : 0;
            if (named != user->GetCommandList()->Count()) ++failures;
            std::this_thread::yield();
        }
    });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(reads.load(), 2 * kRounds * 2);
    // The writers' work is all there: commands and users gone again, jobs and
    // monitors added.
    ZRK_VandraCtrl::ConfigHold hold(&server.Ctrl(), 1);
    ZRK_ClsConfigUser* user = server.Ctrl().GetUserConfig();
    EXPECT_EQ(user->GetPeriodicJobs()->Count(), uint32_t(2 * kRounds));
    EXPECT_EQ(user->GetSpaceMonitors()->Count(), uint32_t(2 * kRounds + 1));
}
