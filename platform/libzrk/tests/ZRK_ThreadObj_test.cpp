// Worker threads started and stopped through the thread base, and the
// progress interface's reported status.
#include "ZRK_Error.h"
#include "ZRK_ProgressObj.h"
#include "ZRK_Report.h"
#include "ZRK_ThreadObj.h"
#include "ZrkTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// Counts its rounds in 10 ms steps until the stop event is set, or ends on its
// own after `rounds` rounds (0: never).
class CountingWorker : public ZRK_ThreadObj
{
  public:
    explicit CountingWorker(uint32_t rounds = 0) : ZRK_ThreadObj(0), m_rounds(rounds) {}
    // The worker has to be stopped here and not left to the base destructor: by then m_done is
    // gone and ThreadFunc no longer resolves to this class while the thread might still be running
    // it.
    ~CountingWorker() override { Unlock("CountingWorker"); }
    uint32_t ThreadFunc() override
    {
        // One call serves as both the 10 ms step and the check for a stop, so a stop request ends
        // the wait early.
        while (GetStopEvent()->Wait(10) != ZRK_WAIT_OK) {
            // The count is raised before it is compared, so with 0 rounds the first comparison is
            // 1 == 0. m_done is not reset between runs; a restarted worker counts on from its old
            // value.
            if (++m_done == m_rounds) return 7;
        }
        // Differs from the 7 above so that the exit code tells a stopped worker from one that
        // finished its rounds.
        return 3;
    }
    std::atomic<uint32_t> m_done{0};

  private:
    const uint32_t m_rounds;
};

// Ignores the stop event for a while.
class SlowWorker : public ZRK_ThreadObj
{
  public:
    ~SlowWorker() override { Unlock("SlowWorker"); }
    uint32_t ThreadFunc() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return 0;
    }
};

// Lets an exception leave ThreadFunc. Unless the thread base catches it, an exception that escapes
// a thread ends the whole program.
class ThrowingWorker : public ZRK_ThreadObj
{
  public:
    ~ThrowingWorker() override { Unlock("ThrowingWorker"); }
    uint32_t ThreadFunc() override { throw std::runtime_error("disk gone"); }
};

} // namespace

TEST(ThreadObj, StartStopAndRestart)
{
    CountingWorker worker;
    ASSERT_TRUE(ZRK_IsCreated(&worker));
    EXPECT_EQ(worker.GetStatus(), ZRK_THREAD_IDLE);
    EXPECT_EQ(worker.Wait(0), ZRK_WAIT_OK) << "nothing runs yet";
    EXPECT_EQ(worker.Unlock("test"), 0) << "stopping an idle worker";

    uint32_t err = 0;
    ASSERT_EQ(worker.Lock(&err), 1);
    EXPECT_EQ(worker.GetStatus(), ZRK_THREAD_RUNNING);
    // The refused second start must leave the first run alone, which the timed-out Wait below
    // confirms.
    EXPECT_EQ(worker.Lock(&err), 0);
    EXPECT_EQ(err, ZRK_ERR_ALREADY_RUNNING);
    EXPECT_EQ(worker.Wait(30), ZRK_WAIT_TIMEOUT);

    EXPECT_EQ(worker.Unlock("test"), 1);
    EXPECT_EQ(worker.GetStatus(), ZRK_THREAD_IDLE);
    EXPECT_EQ(worker.GetExitCode(), 3u);
    EXPECT_EQ(worker.Wait(0), ZRK_WAIT_OK);

    // The count carries over from the first run, so the loop below waits for it to move past this
    // value; that proves the second run really entered ThreadFunc.
    const uint32_t before = worker.m_done.load();
    ASSERT_EQ(worker.Lock(&err), 1) << "a stopped worker starts again";
    EXPECT_EQ(worker.GetStopEvent()->IsSet(), 0) << "the new run does not see the old stop";
    while (worker.m_done.load() == before)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(worker.Unlock("test"), 1);
}

TEST(ThreadObj, WorkerThatEndsOnItsOwnStaysRunningUntilCollected)
{
    // Three rounds of 10 ms end the worker after about 30 ms with exit code 7; the 5000 ms below
    // is only an upper limit.
    CountingWorker worker(3);
    uint32_t err = 0;
    ASSERT_EQ(worker.Lock(&err), 1);
    EXPECT_EQ(worker.Wait(5000), ZRK_WAIT_OK);
    EXPECT_EQ(worker.GetExitCode(), 7u);
    // The thread's function has returned, yet the status changes only when Unlock collects it.
    // Until then a new Lock is refused.
    EXPECT_EQ(worker.GetStatus(), ZRK_THREAD_RUNNING);
    EXPECT_EQ(worker.Lock(&err), 0);
    EXPECT_EQ(worker.Unlock("test"), 1);
    EXPECT_EQ(worker.GetStatus(), ZRK_THREAD_IDLE);
}

TEST(ThreadObj, SlowWorkerIsWaitedForNeverAbandoned)
{
    zrktest::CaptureSink sink;
    SlowWorker worker;
    // Far shorter than the worker's 150 ms sleep, so Unlock is bound to pass its time-out.
    worker.SetThreadExitTimeout(20);
    uint32_t err = 0;
    ASSERT_EQ(worker.Lock(&err), 1);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(worker.Unlock("ZRK_SlowCaller"), 0) << "the time-out passed";
    // 100 and not 150 because the worker may already have slept a little before start was taken.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100)) << "joined, not left running";
    EXPECT_EQ(worker.GetStatus(), ZRK_THREAD_IDLE);
    std::vector<std::string> texts = sink.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "ZRK_SlowCaller: worker thread did not stop within 20 ms; waiting for it.");
}

TEST(ThreadObj, ExceptionInWorkerIsReportedNotFatal)
{
    // Declared before the worker and so destroyed after it: anything reported while the worker is
    // destroyed still reaches this sink.
    zrktest::CaptureSink sink;
    ThrowingWorker worker;
    uint32_t err = 0;
    ASSERT_EQ(worker.Lock(&err), 1);
    EXPECT_EQ(worker.Wait(5000), ZRK_WAIT_OK);
    // A worker that threw still counts as stopped in time; only the exit code and the report tell
    // of the failure.
    EXPECT_EQ(worker.Unlock("test"), 1);
    EXPECT_EQ(worker.GetExitCode(), 0xFFFFFFFFu);
    std::vector<std::string> texts = sink.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "ZRK_ThreadObj: worker failed - disk gone");
}

TEST(ThreadObj, WithoutEventsItCannotStartAndWaitAnswersZero)
{
    zrktest::CaptureSink sink;
    ZRK_SetSyncCreateFaults(ZRK_SYNC_FAULT_EVENT);
    CountingWorker worker;
    ZRK_SetSyncCreateFaults(0);
    EXPECT_FALSE(ZRK_IsCreated(&worker));
    Clock::time_point start = Clock::now();
    EXPECT_EQ(worker.Wait(1000), 0u);
    // Returning well inside the 1000 ms asked for shows that Wait gives up at once instead of
    // letting the time run out.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    uint32_t err = 0;
    EXPECT_EQ(worker.Lock(&err), 0);
    EXPECT_EQ(worker.GetStatus(), ZRK_THREAD_IDLE);

    // A worker that is also a progress object sets this part's flag itself at
    // the end of its constructor; the missing events still keep it from starting.
    struct FlagSettingWorker : CountingWorker {
        // Runs after the base constructors and overwrites the invalid flag they left, so Lock
        // cannot rely on that flag alone to refuse the start.
        FlagSettingWorker() { m_valid = 1; }
    };
    ZRK_SetSyncCreateFaults(ZRK_SYNC_FAULT_EVENT);
    FlagSettingWorker flagged;
    ZRK_SetSyncCreateFaults(0);
    EXPECT_EQ(flagged.Lock(&err), 0);
    EXPECT_EQ(err, ZRK_ERR_INTERNAL);
}

TEST(ProgressObj, ReportedStatusTables)
{
    struct Fixed : ZRK_ProgressObj {
        uint32_t status = 0;
        uint32_t GetProgress() override { return 0; }
        void SetProgress(uint32_t) override {}
        uint32_t GetProcessStatus() override { return status; }
        const char* GetStatusString() override { return ""; }
    } object;
    // rep is the answer of GetRepStatus and narrow that of NarrowRepStatusOf. They part only at 17
    // and 22, where the first gives 4 and the second 5; of these codes only 1 counts as completed.
    struct Case {
        uint32_t status, rep, narrow;
        int completed;
    } cases[] = {
        {0, 5, 5, 0},  {1, 1, 1, 1},  {10, 3, 3, 0}, {11, 4, 4, 0}, {12, 5, 5, 0},
        {14, 5, 5, 0}, {17, 4, 5, 0}, {22, 4, 5, 0}, {24, 5, 5, 0}, {99, 5, 5, 0},
    };
    for (const Case& c : cases) {
        object.status = c.status;
        EXPECT_EQ(object.GetRepStatus(), c.rep) << c.status;
        EXPECT_EQ(ZRK_ProgressObj::NarrowRepStatusOf(c.status), c.narrow) << c.status;
        EXPECT_EQ(object.IsProcessCompleted(), c.completed) << c.status;
    }
    // The fixture overrides neither method, so this reads the base class's own answers.
    EXPECT_EQ(object.GetAuxValueA() + object.GetAuxValueB(), 0u);
    ZRK_ProgressObj::DestroyObject(nullptr);
}
