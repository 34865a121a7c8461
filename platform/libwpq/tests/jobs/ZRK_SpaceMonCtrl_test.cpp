/*
 * Drives the controller of the space monitors against a real folder, through a subclass that notes
 * each action instead of carrying it out. One test calls RunOnce with chosen times, so that due
 * times and triggers are exact; the other lets the worker thread run its own rounds while the list
 * is edited. In both, the list's ready event serves as the lock: whoever waits for it has to set
 * it again.
 */
#include "WpqTestUtil.h"
#include "jobs/ZRK_SpaceMonCtrl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr uint64_t MINUTE = 60ULL * ZRK_TICKS_PER_SECOND;

class RecordingCtrl : public ZRK_SpaceMonCtrl
{
  public:
    using ZRK_SpaceMonCtrl::ZRK_SpaceMonCtrl;
    // The worker has to end while this class is still whole, because it calls the overrides, and
    // they write to m_calls.
    ~RecordingCtrl() override { StopAll(); }

    int ExecuteDefaultCommand(ZRK_SpaceMon* monitor, ZRK_SpaceMonAction*) override
    {
        return Record("default " + std::string(monitor->GetPath()));
    }
    int ExecuteCommand(ZRK_SpaceMon*, ZRK_SpaceMonAction* action) override
    {
        return Record("command " + std::string(action->GetCommandName()));
    }
    int SendEmailNotice(ZRK_SpaceMon*, ZRK_SpaceMonAction* action) override
    {
        return Record("mail " + std::string(action->GetEmailAddress()));
    }
    // Returns a copy taken under the mutex, since the test polls while the worker may be
    // appending.
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

  private:
    int Record(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
        return 1;
    }
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// A monitor of the test folder whose actions always or never trigger.
uint32_t AddMonitor(ZRK_SpaceMonList* list, int enabled, uint32_t frequency)
{
    ZRK_SpaceMon monitor;
    monitor.SetPath(TestHome().c_str());
    monitor.SetEnabled(enabled);
    monitor.SetFrequency(frequency);
    ZRK_SpaceMonAction always;
    always.SetCondType(ZRK_SPACE_COND_FREE_PERCENT_BELOW);
    // Free space cannot exceed 100 percent, so "below 101" holds for a measured volume. With
    // command and mail both on, this one action makes two calls.
    always.SetCondValue(101);
    always.SetExecuteCommand(1);
    always.SetSendEmail(1);
    always.SetEmailAddress("ops@example.org");
    monitor.AddAction(always, nullptr);
    ZRK_SpaceMonAction named = always;
    named.SetSendEmail(0);
    named.SetCommandType(ZRK_SPACE_CMD_NAMED);
    named.SetCommandName("Clean up");
    monitor.AddAction(named, nullptr);
    ZRK_SpaceMonAction never = always;
    never.SetCondType(ZRK_SPACE_COND_USED_PERCENT_ABOVE);
    never.SetCondValue(100);
    monitor.AddAction(never, nullptr);
    ZRK_ConfigObj obj("SpaceMon");
    monitor.Serialize(&obj, 0);
    uint32_t id = 0;
    EXPECT_EQ(list->AddMonitorA(&obj, &id), 1);
    return id;
}

TEST(SpaceMonCtrlTest, RoundsMeasureDueMonitorsAndCarryOutNewTriggers)
{
    ZRK_SpaceMonList list;
    uint32_t active = AddMonitor(&list, 1, 10);
    AddMonitor(&list, 0, 10);
    RecordingCtrl ctrl(&list);
    ASSERT_TRUE(ZRK_IsCreated(&ctrl));

    // The result counts triggered actions, not calls: two actions fire, but the first both runs a
    // command and sends a mail, which makes three calls. The disabled monitor adds none.
    EXPECT_EQ(ctrl.RunOnce(MINUTE), 2u);
    std::string path = TestHome();
    EXPECT_EQ(ctrl.Calls(), (std::vector<std::string>{"default " + path, "mail ops@example.org", "command Clean up"}));
    ZRK_SpaceMon* monitor = nullptr;
    ASSERT_EQ(list.GetMonitor(active, &monitor), 1);
    EXPECT_EQ(monitor->GetStatus(), ZRK_STATUS_COMPLETED);
    EXPECT_EQ(monitor->GetRepStatus(), ZRK_REP_STATUS_WARNING);
    ZRK_SpaceMon* disabled = list.GetTail()->GetValue();
    EXPECT_EQ(disabled->GetUpdateTime(), 0u);

    EXPECT_EQ(ctrl.RunOnce(2 * MINUTE), 0u);  // not due yet
    EXPECT_EQ(ctrl.RunOnce(11 * MINUTE), 0u); // measured again, already triggered
    // Measured at minute 1 with a frequency of 10, the monitor is due at minute 11 exactly. The
    // new update time proves the measurement, since no action fired.
    EXPECT_EQ(monitor->GetUpdateTime(), 11 * MINUTE);
    EXPECT_EQ(ctrl.Calls().size(), 3u);
    // The event that locks the list was handed back.
    EXPECT_EQ(list.GetReady()->Wait(0), static_cast<uint32_t>(ZRK_WAIT_OK));
    list.GetReady()->Set();
}

TEST(SpaceMonCtrlTest, WorkerThreadRunsRoundsUntilStopped)
{
    ZRK_SpaceMonList list;
    AddMonitor(&list, 1, 1);
    RecordingCtrl ctrl(&list);
    uint32_t err = 0;
    ASSERT_EQ(ctrl.StartProcess(20, &err), 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The first round makes the three calls. The deadline keeps a worker that does nothing from
    // hanging the test.
    while (ctrl.Calls().size() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // An agent edits the list meanwhile, under the ready event.
    list.GetReady()->Wait(ZRK_INFINITE);
    list.MoveMonitorDown(0);
    list.GetReady()->Set();
    EXPECT_EQ(ctrl.StopAll(), 1);
    EXPECT_EQ(ctrl.GetStatus(), static_cast<uint32_t>(ZRK_THREAD_IDLE));
    // Still three: the actions do not repeat, so further rounds add no calls.
    EXPECT_EQ(ctrl.Calls().size(), 3u);
}

} // namespace
