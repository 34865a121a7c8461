// The task manager on a controller in process: real classification runs of
// scratch trees, filed in a real report store.
#include "VandrasTestKit.h"

#include "ZRK_Time.h"
#include "agents/ZRK_ClsTaskCall.h"
#include "engine/ZRK_ClsManager.h"
#include "jobs/ZRK_PeriodicJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

using namespace vandratest;

namespace
{

// Holds the manager thread at its next command until Release.
struct CommandGate {
    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;
    int waiting = 0;

    std::function<void(uint32_t, uint32_t)> Hook()
    {
        return [this](uint32_t, uint32_t) {
            std::unique_lock<std::mutex> guard(lock);
            ++waiting;
            changed.notify_all();
            changed.wait(guard, [this] { return !closed; });
            --waiting;
        };
    }
    void Close()
    {
        std::lock_guard<std::mutex> guard(lock);
        closed = true;
    }
    void Release()
    {
        std::lock_guard<std::mutex> guard(lock);
        closed = false;
        changed.notify_all();
    }
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [this] { return waiting > 0; });
    }
};

} // namespace

// A run from start to its filed report, then its results and process log.
TEST(TaskManager, RunIsFiledAndItsResultsStayReadable)
{
    ServerCore core;
    MakeTree(core.Path("tree"), 30);
    uint32_t id = core.Add("small", core.Path("tree"));
    ASSERT_TRUE(core.Start());

    uint32_t task = core.Start(id);
    ASSERT_EQ(task, 0u) << "the first task of the manager is 0";
    EXPECT_EQ(core.WaitFinal(task), uint32_t(ZRK_STATUS_COMPLETED));
    uint32_t report = core.TaskReport(task);
    ASSERT_NE(report, 0xFFFFFFFFu);
    EXPECT_EQ(core.Ctrl().GetReportManager()->IsReportExists(0, report), 1);
    EXPECT_EQ(core.Tasks()->GetCompletedCount(), 1u);
    EXPECT_EQ(core.Tasks()->GetActiveCount(), 0u);
    {
        ZRK_MutexLock config(core.ConfigLock());
        EXPECT_EQ(core.Command(id)->GetLastReportId(), report);
        EXPECT_EQ(core.Command(id)->GetTotalFiles(), 30u);
        EXPECT_EQ(core.User()->GetTotalTasks(), 1u);
    }
    uint32_t errors = 9, files = 0;
    uint64_t space = 0;
    core.Tasks()->GetCounters(&errors, &files, &space);
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(files, 30u);
    EXPECT_EQ(space, 3000u);

    // The report's memory went back; its results and process log did not.
    ZRK_ClsTaskCall call(core.Tasks(), 1);
    ZRK_ConfigObj results("Results"), log("Log");
    call.GetData()->SetOutput(&results);
    ASSERT_EQ(call.Run(ZRK_TASK_CMD_GET_RESULTS, task, ZRK_TASK_WAIT_LONG), 1);
    EXPECT_GT(results.GetFieldCount(), 0u);
    call.GetData()->SetOutput(&log);
    ASSERT_EQ(call.Run(ZRK_TASK_CMD_GET_PROCESS_LOG, task, ZRK_TASK_WAIT_LONG), 1);
    // No output object: refused.
    call.GetData()->SetOutput(nullptr);
    EXPECT_EQ(call.Run(ZRK_TASK_CMD_GET_RESULTS, task, ZRK_TASK_WAIT_LONG), 0);

    // A second start of a finished command makes the next task and drops the first.
    uint32_t next = core.Start(id);
    EXPECT_EQ(next, 1u);
    EXPECT_EQ(core.TaskStatus(task), 0xFFFFFFFFu);
    EXPECT_EQ(core.WaitFinal(next), uint32_t(ZRK_STATUS_COMPLETED));
}

// Pause, resume, a start of a live command, stop (filed), delete (not filed).
TEST(TaskManager, PauseResumeStopAndDelete)
{
    ServerCore core;
    MakeTree(core.Path("slow"), 6000, 10);
    uint32_t id = core.Add("slow", core.Path("slow"), 2);
    ASSERT_TRUE(core.Start());
    zrktest::CaptureSink messages;

    uint32_t task = core.Start(id);
    ASSERT_NE(task, 0xFFFFFFFFu);
    ASSERT_EQ(core.Send(ZRK_TASK_CMD_PAUSE, task), 1);
    EXPECT_EQ(core.TaskStatus(task), uint32_t(ZRK_STATUS_PAUSED));
    // Starting a paused command resumes it and names its live task.
    EXPECT_EQ(core.Start(id), task);
    EXPECT_EQ(core.TaskStatus(task), uint32_t(ZRK_STATUS_RUNNING));
    EXPECT_EQ(core.Start(id), task) << "a running command's task, not 0";
    ASSERT_EQ(core.Send(ZRK_TASK_CMD_PAUSE, task), 1);
    ASSERT_EQ(core.Send(ZRK_TASK_CMD_RESUME, task), 1);
    EXPECT_EQ(core.TaskStatus(task), uint32_t(ZRK_STATUS_RUNNING));

    // Refusals: unknown task, a task that is not active.
    EXPECT_EQ(core.Send(ZRK_TASK_CMD_PAUSE, 77), 0);
    EXPECT_TRUE(messages.Has(ZRK_LEVEL_ERROR, "Invalid task id - 77"));
    EXPECT_EQ(core.Send(ZRK_TASK_CMD_STOP, 77), 0);
    EXPECT_TRUE(messages.Has(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoStopTask: Invalid task id - 77"));
    EXPECT_EQ(core.Send(ZRK_TASK_CMD_START, 999), 0);
    EXPECT_TRUE(messages.Has(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::DoStartTask: Invalid command ID - 999"));

    // A stopped run that holds files is filed like a completed one (stopped
    // while paused, so that it cannot end by itself first).
    ASSERT_TRUE(WaitFor(
        [&] {
            ZRK_ClsTaskManager::Holder hold(core.Tasks());
            return core.Tasks()->FindTask(task)->GetManager()->GetProcessedFiles() > 0;
        },
        20000));
    ASSERT_EQ(core.Send(ZRK_TASK_CMD_PAUSE, task), 1);
    ASSERT_EQ(core.Send(ZRK_TASK_CMD_STOP, task), 1);
    EXPECT_EQ(core.TaskStatus(task), uint32_t(ZRK_STATUS_CANCELED));
    EXPECT_NE(core.TaskReport(task), 0xFFFFFFFFu);
    EXPECT_TRUE(messages.Has(ZRK_LEVEL_INFO, "slow - stop command (Canceled)"));
    EXPECT_EQ(core.Send(ZRK_TASK_CMD_PAUSE, task), 0);
    EXPECT_TRUE(messages.Has(ZRK_LEVEL_ERROR, std::to_string(task) + " - Task is not active."));
    EXPECT_EQ(core.Tasks()->GetCompletedCount(), 1u);

    // Delete: removed, nothing more filed.
    uint32_t again = core.Start(id);
    ASSERT_NE(again, 0xFFFFFFFFu);
    uint32_t reports = core.Ctrl().GetReportManager()->GetReportCount();
    ASSERT_EQ(core.Send(ZRK_TASK_CMD_DELETE, again), 1);
    EXPECT_EQ(core.TaskStatus(again), 0xFFFFFFFFu);
    EXPECT_EQ(core.Ctrl().GetReportManager()->GetReportCount(), reports);
    EXPECT_EQ(core.Tasks()->GetActiveCount(), 0u);
    EXPECT_EQ(core.Send(ZRK_TASK_CMD_DELETE, again), 0);
}

// With a maximum of one, a second command waits (pending) until the first
// ends; start mode 1 starts at once; a pending task that is stopped is
// canceled without a report; an empty run is not filed.
TEST(TaskManager, RunLimitPendingAndEmptyRuns)
{
    ServerCore core;
    MakeTree(core.Path("slow"), 3000, 10);
    MakeTree(core.Path("small"), 5);
    VandrasServer::Shell("mkdir -p '" + core.Path("empty") + "'");
    uint32_t slow = core.Add("slow", core.Path("slow"), 2);
    uint32_t waiting = core.Add("waiting", core.Path("small"));
    uint32_t canceled = core.Add("canceled", core.Path("small"));
    uint32_t parallel = core.Add("parallel", core.Path("small"));
    uint32_t empty = core.Add("empty", core.Path("empty"));
    {
        ZRK_MutexLock config(core.ConfigLock());
        core.User()->SetMaxActiveTasks(1);
    }
    ASSERT_TRUE(core.Start());

    uint32_t first = core.Start(slow);
    uint32_t second = core.Start(waiting);
    uint32_t third = core.Start(canceled);
    EXPECT_EQ(core.TaskStatus(first), uint32_t(ZRK_STATUS_RUNNING));
    EXPECT_EQ(core.TaskStatus(second), uint32_t(ZRK_STATUS_PENDING));
    EXPECT_EQ(core.Tasks()->GetPendingCount(), 2u);
    uint32_t fourth = core.Start(parallel, 1);
    EXPECT_NE(core.TaskStatus(fourth), uint32_t(ZRK_STATUS_PENDING));

    ASSERT_EQ(core.Send(ZRK_TASK_CMD_STOP, third), 1);
    EXPECT_EQ(core.TaskStatus(third), uint32_t(ZRK_STATUS_CANCELED));
    EXPECT_EQ(core.TaskReport(third), 0xFFFFFFFFu);
    EXPECT_EQ(core.TaskStatus(second), uint32_t(ZRK_STATUS_PENDING));

    ASSERT_EQ(core.Send(ZRK_TASK_CMD_STOP, first), 1);
    EXPECT_EQ(core.WaitFinal(second), uint32_t(ZRK_STATUS_COMPLETED));
    EXPECT_EQ(core.Tasks()->GetPendingCount(), 0u);
    // 17 for the run stopped with files, 1 and 1; the canceled pending task is not counted.
    EXPECT_EQ(core.WaitFinal(fourth), uint32_t(ZRK_STATUS_COMPLETED));
    EXPECT_EQ(core.Tasks()->GetCompletedCount(), 3u);

    uint32_t none = core.Start(empty);
    EXPECT_EQ(core.WaitFinal(none), uint32_t(ZRK_STATUS_COMPLETED));
    EXPECT_EQ(core.TaskReport(none), 0xFFFFFFFFu) << "a run without files is not filed";
}

// A command that removes itself when it finishes, and the 33rd command while 32 wait.
TEST(TaskManager, DeleteAfterFinishAndRingOverflow)
{
    // The gate outlives the server: the manager's thread calls its hook until
    // the server ends.
    CommandGate gate;
    ServerCore core;
    MakeTree(core.Path("small"), 5);
    uint32_t id = core.Add("once", core.Path("small"));
    {
        ZRK_MutexLock config(core.ConfigLock());
        core.Command(id)->SetDeleteCommandAfterFinish(1);
    }
    core.Tasks()->SetCommandHook(gate.Hook());
    ASSERT_TRUE(core.Start());
    uint32_t task = core.Start(id);
    ASSERT_TRUE(WaitFor(
        [&] {
            ZRK_MutexLock config(core.ConfigLock());
            return core.Command(id) == nullptr;
        },
        20000));
    EXPECT_EQ(core.TaskStatus(task), 0xFFFFFFFFu);
    EXPECT_EQ(core.Ctrl().GetReportManager()->GetReportCount(), 1u);

    zrktest::CaptureSink messages;
    gate.Close();
    ASSERT_EQ(core.Tasks()->SendCommand(ZRK_TASK_CMD_PAUSE, 1000, nullptr), 1);
    ASSERT_TRUE(gate.WaitHeld());
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(core.Tasks()->SendCommand(ZRK_TASK_CMD_PAUSE, 1000, nullptr), 1) << i;
    EXPECT_EQ(core.Tasks()->SendCommand(ZRK_TASK_CMD_PAUSE, 1000, nullptr), 0);
    EXPECT_TRUE(messages.Has(ZRK_LEVEL_ERROR, "ZRK_ClsTaskManager::SendCommand: command queue overflow"));
    gate.Release();
}

// A caller that gave up never gets that reply for its next command, and the
// manager writes nothing into the output it was given.
TEST(TaskManager, LateReplyIsDroppedNotHandedToTheNextCommand)
{
    // The gate outlives the server: the manager's thread calls its hook until
    // the server ends.
    CommandGate gate;
    ServerCore core;
    MakeTree(core.Path("small"), 5);
    uint32_t id = core.Add("small", core.Path("small"));
    core.Tasks()->SetCommandHook(gate.Hook());
    ASSERT_TRUE(core.Start());
    uint32_t task = core.Start(id);
    ASSERT_EQ(core.WaitFinal(task), uint32_t(ZRK_STATUS_COMPLETED));

    gate.Close();
    {
        ZRK_ClsTaskCall call(core.Tasks(), 5);
        auto results = std::make_unique<ZRK_ConfigObj>("Results");
        call.GetData()->SetOutput(results.get());
        EXPECT_EQ(call.Run(ZRK_TASK_CMD_GET_RESULTS, task, 50), 0);
        EXPECT_TRUE(call.TimedOut());
        results.reset(); // the caller frees its output at once
    }
    ASSERT_TRUE(gate.WaitHeld());
    {
        // The same caller's next command: its own reply (a failure), not the
        // success that is still queued for the first.
        ZRK_ClsTaskCall call(core.Tasks(), 5);
        gate.Release();
        EXPECT_EQ(call.Run(ZRK_TASK_CMD_PAUSE, task, ZRK_TASK_WAIT_SHORT), 0);
        EXPECT_FALSE(call.TimedOut());
        EXPECT_EQ(call.GetData()->GetResult(), 0);
    }
    // A released record outlives the command that still names it.
    gate.Close();
    uint32_t records = core.Tasks()->GetRecordCount();
    ZRK_ClsTaskData* record = nullptr;
    ASSERT_EQ(core.Tasks()->GetTaskData(9, &record), 1);
    ASSERT_EQ(core.Tasks()->SendCommand(ZRK_TASK_CMD_PAUSE, task, nullptr), 1);
    ASSERT_TRUE(gate.WaitHeld());
    ASSERT_EQ(core.Tasks()->SendCommand(ZRK_TASK_CMD_PAUSE, task, record), 1);
    core.Tasks()->PutTaskData(record);
    core.Tasks()->ReleaseTaskData(9);
    gate.Release();
    ASSERT_TRUE(WaitFor([&] { return core.Tasks()->GetRecordCount() == records; }, 5000));
}

// Free memory below the floor stops every task within ten passes, again
// while tasks run.
TEST(TaskManager, LowMemoryGuardStopsAllTasks)
{
    ServerCore core;
    MakeTree(core.Path("slow"), 3000, 10);
    uint32_t id = core.Add("slow", core.Path("slow"), 2);
    std::atomic<bool> low{false};
    core.Tasks()->SetMemoryProbe([&](uint64_t* total, uint64_t* available) {
        *total = 8ull << 30;
        *available = low ? 100ull << 20 : 4ull << 30;
        return 1;
    });
    {
        ZRK_MutexLock config(core.ConfigLock());
        core.User()->SetCheckFreeMemory(1);
        core.User()->SetMinFreeMemory(256);
    }
    ASSERT_TRUE(core.Start());
    zrktest::CaptureSink messages;
    uint32_t task = core.Start(id);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(core.TaskStatus(task), uint32_t(ZRK_STATUS_RUNNING));
    low = true;
    EXPECT_EQ(core.WaitFinal(task, 5000), uint32_t(ZRK_STATUS_CANCELED));
    EXPECT_TRUE(messages.Has(ZRK_LEVEL_ERROR, "Not enough system memory (less than 256 MB)"));
    EXPECT_TRUE(messages.Has(ZRK_LEVEL_ERROR, "Canceling all running tasks ..."));
}

// A job whose time comes runs once and is scheduled again; a start time that
// passed while the server was down runs once at the start; a job that names a
// command that no longer exists is disabled.
TEST(TaskManager, PeriodicJobsFire)
{
    ServerCore core;
    MakeTree(core.Path("small"), 5);
    uint32_t id = core.Add("job command", core.Path("small"));
    uint32_t missedId = core.Add("missed command", core.Path("small"));
    ZRK_PeriodicJob* soon = nullptr;
    ZRK_PeriodicJob* missed = nullptr;
    ZRK_PeriodicJob* broken = nullptr;
    uint64_t now = ZRK_GetAbsTime();
    {
        ZRK_MutexLock config(core.ConfigLock());
        ZRK_PeriodicJobs* jobs = core.User()->GetPeriodicJobs();
        ASSERT_EQ(jobs->AddJobA("soon", &soon), 1);
        soon->SetTimeUnits(ZRK_JOB_UNITS_MINUTES);
        soon->SetTimeValue(1);
        soon->AddCommand(id);
        // Next start one second from now.
        ASSERT_EQ(soon->ResetAt(now - 59 * ZRK_TICKS_PER_SECOND), 1);
        ASSERT_EQ(jobs->AddJobA("missed", &missed), 1);
        missed->SetTimeUnits(ZRK_JOB_UNITS_HOURS);
        missed->SetTimeValue(1);
        missed->AddCommand(missedId);
        ASSERT_EQ(missed->ResetAt(now - 3 * 3600 * ZRK_TICKS_PER_SECOND), 1);
        ASSERT_EQ(jobs->AddJobA("broken", &broken), 1);
        broken->SetTimeUnits(ZRK_JOB_UNITS_MINUTES);
        broken->AddCommand(4242);
        broken->SetStartNow(1);
    }
    zrktest::CaptureSink messages;
    ASSERT_TRUE(core.Start());
    ASSERT_TRUE(WaitFor([&] { return messages.Has(ZRK_LEVEL_INFO, "missed Periodic Job Started"); }, 5000));
    EXPECT_FALSE(messages.Has(ZRK_LEVEL_INFO, "soon Periodic Job Started")) << "not before its time";
    ASSERT_TRUE(WaitFor([&] { return messages.Has(ZRK_LEVEL_INFO, "soon Periodic Job Started"); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return core.Tasks()->GetCompletedCount() == 2; }, 20000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ZRK_MutexLock config(core.ConfigLock());
    int started = 0;
    for (const std::string& text : messages.Texts())
        started += text == "missed Periodic Job Started";
    EXPECT_EQ(started, 1) << "a missed start runs once";
    EXPECT_GT(missed->GetNextStart(), now);
    EXPECT_GT(soon->GetNextStart(), now + 30 * ZRK_TICKS_PER_SECOND);
    EXPECT_EQ(broken->IsEnabled(), 0);
    EXPECT_TRUE(messages.Has(ZRK_LEVEL_ERROR, "Periodic Job: broken - invalid command ID - 4242"));
}
