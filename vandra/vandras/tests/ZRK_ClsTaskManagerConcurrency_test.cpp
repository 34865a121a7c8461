// Many callers at once: every reply reaches the caller that asked, also when
// callers share an id; batch commands started again or deleted while their
// tasks are queued.
#include "VandrasTestKit.h"

#include "agents/ZRK_ClsTaskCall.h"
#include "jobs/ZRK_BatchCommand.h"
#include "jobs/ZRK_BatchCommandList.h"
#include "jobs/ZRK_BatchHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vandratest;

// 200 commands from 20 threads: each thread starts its own command ten times
// and reads the run's results; callers 0 (shared, as web pages and the space
// monitor are) and one id per thread.
TEST(TaskManagerConcurrency, RepliesReachTheirCallers)
{
    ServerCore core;
    const int threads = 20, rounds = 10;
    std::vector<uint32_t> ids;
    for (int t = 0; t < threads; ++t) {
        std::string dir = core.Path("tree" + std::to_string(t));
        MakeTree(dir, t + 1, 10);
        ids.push_back(core.Add(("command " + std::to_string(t)).c_str(), dir));
    }
    {
        ZRK_MutexLock config(core.ConfigLock());
        core.User()->SetMaxActiveTasks(4);
    }
    ASSERT_TRUE(core.Start());
    std::atomic<int> mismatches{0}, failures{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t)
        callers.emplace_back([&, t] {
            uint32_t caller = t % 2 ? 0 : uint32_t(100 + t);
            for (int r = 0; r < rounds; ++r) {
                uint32_t task = 0xFFFFFFFF;
                {
                    ZRK_ClsTaskCall call(core.Tasks(), caller);
                    if (!call.Run(ZRK_TASK_CMD_START, ids[t], ZRK_TASK_WAIT_LONG)) {
                        ++failures;
                        continue;
                    }
                    task = call.GetTaskId();
                }
                {
                    ZRK_ClsTaskManager::Holder hold(core.Tasks());
                    ZRK_ClsTask* found = core.Tasks()->FindTask(task);
                    if (!found || std::string(found->GetCommandName()) != "command " + std::to_string(t)) ++mismatches;
                }
                core.WaitFinal(task);
                // The results of this thread's run: its own file count.
                ZRK_ClsTaskCall call(core.Tasks(), caller);
                ZRK_ConfigObj results("Results");
                call.GetData()->SetOutput(&results);
                if (!call.Run(ZRK_TASK_CMD_GET_RESULTS, task, ZRK_TASK_WAIT_LONG)) {
                    ++failures;
                    continue;
                }
                uint32_t files = 0;
                if (!results.GetField("TotalFiles", &files) || files != uint32_t(t + 1)) ++mismatches;
            }
        });
    for (auto& c : callers)
        c.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(core.Tasks()->GetCompletedCount(), uint32_t(threads * rounds));
    EXPECT_EQ(core.Tasks()->GetActiveCount(), 0u);
    EXPECT_EQ(core.Tasks()->GetPendingCount(), 0u);
}

namespace
{

// A batch command over folders standing in for the shares of three hosts.
uint32_t AddBatch(ServerCore& core, const char* name, const char* command, const std::vector<std::string>& hosts,
                  uint32_t mode)
{
    ZRK_MutexLock config(core.ConfigLock());
    ZRK_BatchCommand* batch = nullptr;
    ZRK_BatchCommandList* list = core.Ctrl().GetBatchCommands();
    if (!list->AddCommand(name, &batch)) return 0xFFFFFFFF;
    ZRK_ClsCommand* base = nullptr;
    core.User()->GetCommand(command, &base);
    batch->AddCommand(base ? base->GetId() : 0, command);
    batch->SetProcessMode(mode);
    for (size_t i = 0; i < hosts.size(); ++i) {
        ZRK_BatchHost* host = nullptr;
        batch->AddHost(("host" + std::to_string(i + 1)).c_str(), &host);
        host->AddShare(hosts[i].c_str());
    }
    return batch->GetCommandId();
}

uint32_t BatchStatus(ServerCore& core, uint32_t id, uint32_t* completed = nullptr, uint32_t* errors = nullptr)
{
    ZRK_MutexLock config(core.ConfigLock());
    ZRK_BatchCommand* batch = nullptr;
    if (!core.Ctrl().GetBatchCommands()->GetCommand(id, &batch)) return 0xFFFFFFFF;
    if (completed) *completed = batch->GetCompletedTasks();
    if (errors) *errors = batch->GetErrorTasks();
    return batch->GetProcessStatus();
}

} // namespace

// A batch over three hosts, two at a time; every run is filed and every
// command copy goes; a restart while it runs and a deletion while its tasks
// are queued leave nothing behind that refers to freed tasks.
TEST(TaskManagerConcurrency, BatchCommandOverThreeHosts)
{
    ServerCore core;
    std::vector<std::string> hosts;
    for (int i = 1; i <= 3; ++i) {
        hosts.push_back(core.Path("host" + std::to_string(i)));
        MakeTree(hosts.back(), 10 * i);
    }
    MakeTree(core.Path("slow"), 3000, 10);
    core.Add("base", core.Path("host1"));
    core.Add("slow base", core.Path("slow"), 2);
    uint32_t batch = AddBatch(core, "three hosts", "base", hosts, 1);
    ASSERT_NE(batch, 0xFFFFFFFFu);
    uint32_t commands = 0;
    {
        ZRK_MutexLock config(core.ConfigLock());
        core.User()->SetMaxBatchTasks(2);
        commands = core.User()->GetCommandList()->Count();
    }
    ASSERT_TRUE(core.Start());

    ZRK_ClsTaskCall call(core.Tasks(), 3);
    ZRK_ConfigObj tasks("BatchTasks");
    call.GetData()->SetBatchTasksOutput(&tasks);
    ASSERT_EQ(call.Run(ZRK_TASK_CMD_START_BATCH, batch, ZRK_TASK_WAIT_LONG), 1);
    EXPECT_EQ(tasks.GetFieldCount(), 3u);
    uint32_t most = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            most = std::max(most, core.Tasks()->GetActiveCount());
            return BatchStatus(core, batch) != uint32_t(ZRK_STATUS_RUNNING);
        },
        60000));
    uint32_t completed = 0, errors = 9;
    EXPECT_EQ(BatchStatus(core, batch, &completed, &errors), uint32_t(ZRK_STATUS_COMPLETED));
    EXPECT_EQ(completed, 3u);
    EXPECT_EQ(errors, 0u);
    EXPECT_LE(most, 2u);
    EXPECT_EQ(core.Ctrl().GetReportManager()->GetReportCount(), 3u);
    {
        ZRK_MutexLock config(core.ConfigLock());
        EXPECT_EQ(core.User()->GetCommandList()->Count(), commands) << "the command copies are deleted";
        ZRK_BatchCommand* command = nullptr;
        core.Ctrl().GetBatchCommands()->GetCommand(batch, &command);
        for (auto* item = command->GetTaskList()->GetHead(); item; item = item->GetNext())
            EXPECT_NE(item->GetValue()->GetReportId(), 0xFFFFFFFFu);
    }
    // Stop of a finished batch: nothing happens.
    EXPECT_EQ(call.Run(ZRK_TASK_CMD_STOP_BATCH, batch, ZRK_TASK_WAIT_LONG), 1);
    EXPECT_EQ(BatchStatus(core, batch), uint32_t(ZRK_STATUS_COMPLETED));
    // A batch command of an unknown process mode starts nothing and names the mode.
    {
        zrktest::CaptureSink messages;
        uint32_t odd = AddBatch(core, "odd mode", "base", hosts, 7);
        EXPECT_EQ(call.Run(ZRK_TASK_CMD_START_BATCH, odd, ZRK_TASK_WAIT_LONG), 0);
        EXPECT_TRUE(messages.Has(ZRK_LEVEL_ERROR,
                                 "ZRK_ClsTaskManager::DoStartBatchCommand: invalid batch command process mode - 7"));
        EXPECT_FALSE(messages.Contains(ZRK_LEVEL_ERROR, "cannot add batch task object"));
    }

    // Slow runs: started again while running, then deleted while queued.
    std::vector<std::string> slow(3, core.Path("slow"));
    uint32_t slowBatch = AddBatch(core, "slow hosts", "slow base", slow, 0);
    call.GetData()->SetBatchTasksOutput(nullptr);
    ASSERT_EQ(call.Run(ZRK_TASK_CMD_START_BATCH, slowBatch, ZRK_TASK_WAIT_LONG), 1);
    ASSERT_TRUE(WaitFor([&] { return core.Tasks()->GetActiveCount() > 0; }, 10000));
    ASSERT_EQ(call.Run(ZRK_TASK_CMD_START_BATCH, slowBatch, ZRK_TASK_WAIT_LONG), 1);
    ASSERT_TRUE(WaitFor([&] { return core.Tasks()->GetActiveCount() > 0; }, 10000));
    {
        ZRK_MutexLock config(core.ConfigLock());
        ASSERT_EQ(core.Ctrl().GetBatchCommands()->DeleteCommand("slow hosts"), 1);
    }
    // The manager drops the orphans: their runs stop, their copies go.
    ASSERT_TRUE(WaitFor([&] { return core.Tasks()->GetActiveCount() == 0; }, 20000));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(core.Tasks()->GetActiveCount(), 0u);
    ZRK_MutexLock config(core.ConfigLock());
    EXPECT_EQ(core.User()->GetCommandList()->Count(), commands);
}
