// The progress dialogs over real worker threads: they return only once the
// thread has ended, keep the window responsive meanwhile, and a cancel hands
// a still-running worker back to the caller, who stops it.
#include "GuiTestKit.h"
#include "ZRK_Event.h"
#include "ZRK_ProgressObj.h"
#include "ZRK_String.h"
#include "ZRK_ThreadObj.h"
#include "dialogs/WPQ_ProgressRun.h"
#include "dialogs/ZRK_ProgressDlg.h"
#include "dialogs/ZRK_ProgressDlgEx.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest/QTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace
{

// A worker that counts to 100 in steps of stepMs, then sets its final status
// and only after lingerMs returns from ThreadFunc.
class CountingWorker : public ZRK_ThreadObj, public ZRK_ProgressObj
{
  public:
    CountingWorker(int stepMs, int lingerMs) : m_stepMs(stepMs), m_lingerMs(lingerMs) {}
    ~CountingWorker() override
    {
        m_held = false;
        Unlock("CountingWorker");
    }

    int Start()
    {
        m_status = ZRK_STATUS_RUNNING;
        uint32_t err = 0;
        return Lock(&err);
    }
    uint32_t ThreadFunc() override
    {
        for (int i = 0; i <= 100; ++i) {
            // Held half-way until released (a test that must meet it running).
            while (i == 50 && m_held)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_progress = uint32_t(i);
            SetText("Processing Files ...");
            if (GetStopEvent()->Wait(uint32_t(m_stepMs)) == ZRK_WAIT_OK) {
                SetText("Operation Canceled");
                m_status = ZRK_STATUS_CANCELED;
                return 0;
            }
        }
        SetText("Operation Successfully Completed");
        m_status = m_final.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(m_lingerMs));
        m_returned = true;
        return 0;
    }
    uint32_t GetProgress() override { return m_progress; }
    void SetProgress(uint32_t p) override { m_progress = p; }
    uint32_t GetProcessStatus() override { return m_status; }
    const char* GetStatusString() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ZRK_StrnCpy(m_copy, m_text, sizeof m_copy);
        return m_copy;
    }
    void StopAll() { Unlock("CountingWorker::StopAll"); }

    std::atomic<bool> m_returned{false};
    std::atomic<bool> m_held{false};
    // The status the work ends with.
    std::atomic<uint32_t> m_final{ZRK_STATUS_COMPLETED};

  private:
    void SetText(const char* text)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ZRK_StrnCpy(m_text, text, sizeof m_text);
    }
    int m_stepMs;
    int m_lingerMs;
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_status{ZRK_STATUS_IDLE};
    std::mutex m_lock;
    char m_text[260] = "";
    char m_copy[260] = "";
};

} // namespace

TEST(ProgressDialogConcurrency, ReturnsOnlyAfterTheWorkerThreadEnded)
{
    // The worker waits half-way until the dialog's event loop has run a
    // heartbeat five times: a dialog that blocked its thread while the work
    // ran would never release it (a watchdog does after 20 s, and the test
    // fails). Counting ticks against the clock instead failed on a loaded
    // machine, where the window's first show took the whole run.
    CountingWorker worker(1, 300);
    worker.m_held = true;
    ASSERT_TRUE(worker.Start());
    ZRK_ProgressDlgEx dialog(nullptr, &worker, 1, 1);
    ASSERT_TRUE(dialog.StartProcess());
    int ticks = 0;
    bool releasedByTheLoop = false;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        if (++ticks == 5 && worker.m_held) {
            releasedByTheLoop = true;
            worker.m_held = false;
        }
    });
    heartbeat.start(20);
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int ms = 0; ms < 20000 && !done; ms += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        worker.m_held = false;
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    done = true;
    watchdog.join();
    EXPECT_TRUE(worker.m_returned) << "the dialog returned while the worker thread still ran";
    EXPECT_EQ(worker.GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED));
    EXPECT_TRUE(releasedByTheLoop) << "the event loop kept running while the work ran";
    EXPECT_FALSE(dialog.WasCanceled());
}

TEST(ProgressDialogConcurrency, CancelHandsBackARunningWorkerThatTheCallerStops)
{
    CountingWorker worker(50, 0);
    ASSERT_TRUE(worker.Start());
    ZRK_ProgressDlg dialog(nullptr, &worker, 1, 1);
    ASSERT_TRUE(dialog.StartProcess());
    int result = guitest::ExecWith(&dialog, [](QDialog* d) {
        guitest::WaitFor([] { return false; }, 150);
        guitest::Shoot(d, "progress_dialog");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(dialog.WasCanceled());
    ASSERT_EQ(worker.GetProcessStatus(), uint32_t(ZRK_STATUS_RUNNING)) << "cancel leaves stopping to the caller";
    QElapsedTimer clock;
    clock.start();
    worker.StopAll();
    EXPECT_LT(clock.elapsed(), 2000)
        << "the worker ends promptly when stopped (not after the rest of its 5 s of steps)";
    EXPECT_EQ(worker.GetProcessStatus(), uint32_t(ZRK_STATUS_CANCELED));
}

TEST(ProgressDialogConcurrency, StaysOpenWithTheResultWhenAskedAndCannotBeLeftEarly)
{
    CountingWorker worker(2, 0);
    // Still running when Escape comes, however long the dialog takes to show.
    worker.m_held = true;
    ASSERT_TRUE(worker.Start());
    ZRK_ProgressDlgEx dialog(nullptr, &worker, 0, 0);
    ASSERT_TRUE(dialog.StartProcess());
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        QTest::keyClick(d, Qt::Key_Escape); // not cancelable: ignored
        EXPECT_TRUE(d->isVisible());
        worker.m_held = false;
        ASSERT_TRUE(guitest::WaitFor([&] { return static_cast<ZRK_ProgressDlg*>(d)->IsFinished() != 0; }));
        guitest::WaitFor([] { return false; }, 150);
        EXPECT_TRUE(d->isVisible()) << "closeWhenDone 0 keeps the final status on screen";
        guitest::Shoot(d, "progress_dialog_done");
        d->findChild<QPushButton*>()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(ZRK_ProgressDlg(nullptr, nullptr).StartProcess()) << "nothing to follow";
}

TEST(ProgressDialogConcurrency, AWorkerThatEndedBeforeTheDialogClosesItAtOnce)
{
    CountingWorker worker(0, 0);
    ASSERT_TRUE(worker.Start());
    ASSERT_EQ(worker.Wait(5000), uint32_t(ZRK_WAIT_OK));
    ZRK_ProgressDlg dialog(nullptr, &worker, 1, 1);
    ASSERT_TRUE(dialog.StartProcess()) << "an early end is no failure";
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_LT(clock.elapsed(), 5000) << "exec must not wait for the user";
}

TEST(ProgressDialogConcurrency, FollowTellsHowTheWorkerEndedAndStopsACanceledOne)
{
    using End = WPQ_ProgressRun::End;
    struct Case {
        const char* name;
        uint32_t final;
        bool cancel;
        int extended;
        End end;
        uint32_t statusAfter;
        QStringList told;
    };
    const Case cases[] = {
        {"completed", ZRK_STATUS_COMPLETED, false, 1, End::Completed, ZRK_STATUS_COMPLETED, {}},
        {"failed", ZRK_STATUS_FAILED, false, 0, End::Failed, ZRK_STATUS_FAILED, {}},
        {"canceled", ZRK_STATUS_COMPLETED, true, 1, End::Canceled, ZRK_STATUS_CANCELED, {"Operation Canceled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingWorker worker(c.cancel ? 50 : 1, 0);
        worker.m_final = c.final;
        ASSERT_TRUE(worker.Start());
        if (c.cancel) guitest::WhenOpened([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
        guitest::PromptRecorder prompts;
        WPQ_ProgressRun::Look look;
        look.extended = c.extended;
        EXPECT_EQ(WPQ_ProgressRun::Follow(nullptr, &worker, look), c.end);
        // A canceled worker was stopped before Follow returned.
        EXPECT_EQ(worker.GetProcessStatus(), c.statusAfter);
        EXPECT_EQ(prompts.Texts(), c.told);
    }
}
