// The process and filter progress dialogs over real worker threads: a real
// delete manager on a real tree, and small workers whose end the test
// controls. A dialog returns only once the worker's thread has ended, Stop
// and Cancel leave no thread running, and the status table shows the final
// values.
#include "GuiTestKit.h"
#include "ZRK_Event.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_String.h"
#include "ZRK_ThreadObj.h"
#include "actions/ZRK_DelManager.h"
#include "commands/ZRK_DelCommand.h"
#include "dialogs/ZRK_FilterProgressDlg.h"
#include "dialogs/ZRK_ProcessDlg.h"
#include "run/WPQ_ProcManager.h"
#include "run/ZRK_ProcessLog.h"
#include "run/ZRK_ViewClassifier.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_StatusList.h"
#include "window/WPQ_MainWindow.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QtTest/QTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Builds a fresh tree under VANDRA_HOME, which must be set. An earlier tree of the same name is
// wiped first, so the file count is exact. Odd numbers go to sub: with 40 files, f0, f2 and so on
// up to f38 lie in the root and the other 20 in sub.
std::string ScratchTree(const std::string& name, int files)
{
    std::string root = std::string(getenv("VANDRA_HOME")) + "/scratch/" + name;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/sub");
    for (int i = 0; i < files; ++i)
        std::ofstream(root + (i % 2 ? "/sub/f" : "/f") + std::to_string(i) + ".txt") << "data " << i;
    return root;
}

// Counts regular files, so folders that outlive a delete do not matter. The iterator throws if
// root itself is gone, so a caller relies on the delete leaving the root folder in place.
size_t CountFiles(const std::string& root)
{
    size_t count = 0;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) ++count;
    return count;
}

// Records the sound ids instead of playing them, so a test can compare the whole list and notice a
// wrong id as well as a second sound.
class SoundWindow : public WPQ_MainWindow
{
  public:
    SoundWindow() : WPQ_MainWindow(nullptr) {}
    int PlayNotificationSound(uint32_t soundId) override
    {
        sounds.push_back(soundId);
        return 1;
    }
    std::vector<uint32_t> sounds;
};

// Compares the label without its mnemonic marker, so tests give the plain text. ADD_FAILURE
// records the miss but does not end the test; the null pointer still reaches the caller.
QPushButton* Button(QDialog* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (WPQ_Mnemonics::Plain(button->text()) == text) return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// A manager that works in steps until it is told to finish, logs the errors
// it is given and records pauses. Its thread lingers a little after the
// final status, as real workers do.
class StepManager : public WPQ_ProcManager, public ZRK_ThreadObj
{
  public:
    StepManager() : m_log(100) {}
    // The thread runs ThreadFunc on this object's members, so it has to end here, before they are
    // destroyed; a base destructor would come too late.
    ~StepManager() override { Unlock("StepManager"); }

    // Written by the test's thread and read by the worker's, hence atomic. Set errors before
    // finish, because the worker reads errors once it has left its loop.
    std::atomic<bool> finish{false};
    std::atomic<int> errors{0};
    std::atomic<int> pauses{0}, continues{0};
    // Becomes true as the worker's last act, well after the final status. It lets a test tell a
    // finished status from a finished thread.
    std::atomic<bool> returned{false};

    int StartProcess() override
    {
        // Set before Lock starts the thread. Set afterwards, it could overwrite the COMPLETED of a
        // worker that was quick to finish.
        m_status = ZRK_STATUS_RUNNING;
        uint32_t err = 0;
        return Lock(&err);
    }
    // Counts the call and reports success through the comma operator. The worker itself keeps
    // stepping, since the tests check the dialog's side of pausing.
    int Pause() override { return ++pauses, 1; }
    int Continue() override { return ++continues, 1; }
    int StopProcess(int) override
    {
        Unlock("StepManager::StopProcess");
        // Unlock comes first, so the worker no longer changes the status at this point. A run that
        // had already completed keeps COMPLETED; one cut short goes from RUNNING to IDLE.
        if (m_status == ZRK_STATUS_RUNNING) m_status = ZRK_STATUS_IDLE;
        return 1;
    }
    uint32_t ThreadFunc() override
    {
        while (!finish) {
            ++m_steps;
            // The wait is both the 5 ms step and the check for a stop, so either signal is noticed
            // within about one step. A stopped worker leaves the status at RUNNING for StopProcess
            // to settle, and returned stays false.
            if (GetStopEvent()->Wait(5) == ZRK_WAIT_OK) return 0;
        }
        // The log and the text are filled before the status changes, so a dialog that sees
        // COMPLETED finds all the errors and the final text.
        for (int i = 0; i < errors; ++i)
            m_log.AddOperation(("/srv/data/locked" + std::to_string(i) + ".db").c_str(), "Permission denied");
        ZRK_StrnCpy(m_text, "Operation Completed", sizeof m_text);
        m_status = ZRK_STATUS_COMPLETED;
        // Keeps the thread alive for 200 ms after COMPLETED. A dialog that trusted the status
        // alone would return in this gap, with returned still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        returned = true;
        return 0;
    }
    int IsProgressReported() override { return 1; }
    uint32_t GetProgress() override { return finish ? 100 : 40; }
    uint32_t GetProcessStatus() override { return m_status; }
    const char* GetStatusString() override { return m_text; }
    int UpdateStatusString() override { return 1; }
    ZRK_ProcessLog* GetProcessLog() override { return &m_log; }
    WPQ_Command* GetCommand() override { return nullptr; }
    ZRK_ConfigObj* GetResults() override { return nullptr; }
    uint32_t GetTotalFiles() override { return m_steps; }
    uint64_t GetTotalSpace() override { return 0; }
    uint32_t GetStatusCount() override { return 1; }
    // There is one row, Steps. Another index yields NA and 0. The caller's buffers must hold 260
    // characters.
    int GetStatusInfo(uint32_t i, char* name, char* value) override
    {
        ZRK_StrnCpy(name, i == 0 ? "Steps" : "NA", 260);
        ZRK_StrnCpy(value, i == 0 ? "0" : "NA", 260);
        return i == 0;
    }
    int GetStatusValue(uint32_t i, char* value) override
    {
        // The temporary string lives until the end of the full expression, so its c_str stays
        // valid during the copy.
        ZRK_StrnCpy(value, i == 0 ? std::to_string(m_steps.load()).c_str() : "NA", 260);
        return i == 0;
    }

  private:
    std::atomic<uint32_t> m_status{ZRK_STATUS_IDLE};
    std::atomic<uint32_t> m_steps{0};
    char m_text[260] = "";
    ZRK_ProcessLog m_log;
};

// A classifier that runs until told how to end.
class StepClassifier : public ZRK_ThreadObj, public ZRK_ViewClassifier
{
  public:
    ~StepClassifier() override { Unlock("StepClassifier"); }
    // RUNNING means carry on. Another value is both the signal to end and the status to end with,
    // so one store releases the worker with its result.
    std::atomic<uint32_t> endWith{ZRK_STATUS_RUNNING};
    std::atomic<bool> returned{false};
    int Start()
    {
        m_status = ZRK_STATUS_RUNNING;
        uint32_t err = 0;
        return Lock(&err);
    }
    uint32_t ThreadFunc() override
    {
        while (endWith == ZRK_STATUS_RUNNING) {
            // Holds at 90 while waiting, so 100 is reported only once the test has released the
            // worker.
            if (m_progress < 90) ++m_progress;
            if (GetStopEvent()->Wait(5) == ZRK_WAIT_OK) {
                m_status = ZRK_STATUS_CANCELED;
                return 0;
            }
        }
        m_progress = 100;
        m_status = endWith.load();
        // Leaves a gap between the final status and the end of the thread, so a dialog that
        // returns on the status alone is caught by returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        returned = true;
        return 0;
    }
    uint32_t GetProcessStatus() override { return m_status; }
    uint32_t GetProgress() override { return m_progress; }

  private:
    std::atomic<uint32_t> m_status{ZRK_STATUS_IDLE};
    std::atomic<uint32_t> m_progress{0};
};

} // namespace

// The manager is started by the test, and the dialog joins a run already under way. Forty small
// files may even be gone before exec starts, and the outcome must be the same.
TEST(ProcessDialogConcurrency, ARealDeleteIsFollowedToItsEndWithFinalFigures)
{
    std::string root = ScratchTree("delete_all", 40);
    ZRK_DelCommand command;
    ASSERT_TRUE(command.AddInputDir(root.c_str()));
    ZRK_DelManager manager(nullptr, nullptr, nullptr);
    ASSERT_TRUE(manager.Init(&command, nullptr));
    ASSERT_TRUE(manager.StartProcess());
    SoundWindow window;
    ZRK_ProcessDlg dialog(nullptr, 0x3000, &window, nullptr, nullptr, &manager, "Delete", 282);
    ASSERT_TRUE(dialog.StartProcess());
    EXPECT_EQ(dialog.exec(), QDialog::Accepted) << "a clean run closes the dialog by itself";
    // A zero timeout asks without waiting, so OK means that the thread had already ended when exec
    // returned.
    EXPECT_EQ(manager.Wait(0), uint32_t(ZRK_WAIT_OK)) << "the dialog returned while the manager's thread ran";
    EXPECT_EQ(manager.GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED));
    EXPECT_EQ(CountFiles(root), 0u);
    EXPECT_EQ(dialog.GetStatusList()->ValueOf("Total Files"), "40") << "the table shows the final values";
    EXPECT_EQ(dialog.GetStatusList()->ValueOf("Errors"), "0");
    EXPECT_EQ(dialog.GetStatusList()->topLevelItemCount(), 6);
    EXPECT_EQ(dialog.GetStatusLabel()->GetKind(), 1u);
    // Exactly one sound, with id 1 for a clean run; the run with errors below expects id 2.
    EXPECT_EQ(window.sounds, std::vector<uint32_t>{1});
}

TEST(ProcessDialogConcurrency, StopEndsTheRunAndItsThreadBeforeTheDialogReturns)
{
    // The delete pauses a second after each 100 files: 1000 files take ten
    // seconds, far more than a loaded machine needs to show the dialog.
    std::string root = ScratchTree("delete_stopped", 1000);
    ZRK_DelCommand command;
    ASSERT_TRUE(command.AddInputDir(root.c_str()));
    command.SetFileDelay(1000);
    ZRK_DelManager manager(nullptr, nullptr, nullptr);
    ASSERT_TRUE(manager.Init(&command, nullptr));
    ASSERT_TRUE(manager.StartProcess());
    ZRK_ProcessDlg dialog(nullptr, 0x3000, nullptr, nullptr, nullptr, &manager, "Delete", 282);
    dialog.keepOpen = 1;
    ASSERT_TRUE(dialog.StartProcess());
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        // The first missing file proves that the delete is at work. The condition in the next line
        // is never true, which makes it a plain 250 ms wait.
        ASSERT_TRUE(guitest::WaitFor([&] { return CountFiles(root) < 1000; }));
        guitest::WaitFor([] { return false; }, 250);
        // An ASSERT inside this lambda leaves the lambda, not the test. Without a running manager,
        // the click on Stop would prove nothing.
        ASSERT_EQ(manager.GetProcessStatus(), uint32_t(ZRK_STATUS_RUNNING));
        guitest::Shoot(d, "process_dialog");
        QPushButton* stop = Button(d, "Stop");
        ASSERT_NE(stop, nullptr);
        stop->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(dialog.WasStopped());
    EXPECT_EQ(manager.Wait(0), uint32_t(ZRK_WAIT_OK)) << "Stop left the manager's thread running";
    EXPECT_NE(manager.GetProcessStatus(), uint32_t(ZRK_STATUS_RUNNING));
    // The first pause falls after 100 files, so a stop about 250 ms after the first deletion
    // should leave around 900 of the 1000.
    size_t left = CountFiles(root);
    EXPECT_GT(left, 0u) << "the run was stopped before its end";
    // A thread that was still deleting would lower the count during this wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(CountFiles(root), left) << "nothing is deleted after the dialog returned";
}

TEST(ProcessDialogConcurrency, ARunWithErrorsStaysOnScreenWithItsLog)
{
    StepManager manager;
    manager.errors = 3;
    ASSERT_TRUE(manager.StartProcess());
    SoundWindow window;
    ZRK_ProcessDlg dialog(nullptr, 0x3000, &window, nullptr, nullptr, &manager, "Copy", 282);
    ASSERT_TRUE(dialog.StartProcess());
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        // Pause has to be clicked first: the next lookup expects a button that reads Continue, and
        // the label to say Paused.
        Button(d, "Pause")->click();
        EXPECT_EQ(manager.pauses, 1);
        EXPECT_EQ(static_cast<ZRK_ProcessDlg*>(d)->GetStatusLabel()->GetText(), "Paused");
        Button(d, "Continue")->click();
        EXPECT_EQ(manager.continues, 1);
        QTest::keyClick(d, Qt::Key_Return); // Enter must not stop the run
        EXPECT_FALSE(static_cast<ZRK_ProcessDlg*>(d)->WasStopped());
        manager.finish = true;
        ASSERT_TRUE(guitest::WaitFor([&] { return static_cast<ZRK_ProcessDlg*>(d)->IsFinished() != 0; }));
        EXPECT_TRUE(manager.returned) << "finished only once the thread has returned";
        // Gives the dialog time to close by itself, as it does after a clean run; without the wait
        // the visibility check could pass too early.
        guitest::WaitFor([] { return false; }, 300);
        EXPECT_TRUE(d->isVisible()) << "errors keep the outcome on screen";
        EXPECT_TRUE(Button(d, "View Errors ...")->isEnabled());
        guitest::Shoot(d, "process_dialog_errors");
        Button(d, "Close")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.GetStatusLabel()->GetKind(), 7u);
    // The dialog joins the manager's own text with the number of logged errors, here the three set
    // at the start.
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "Operation Completed (3 errors)");
    EXPECT_EQ(window.sounds, std::vector<uint32_t>{2});
    EXPECT_FALSE(ZRK_ProcessDlg(nullptr, 0, nullptr, nullptr, nullptr, nullptr, "x", 282).StartProcess());
}

TEST(FilterProgressConcurrency, AcceptedOnlyWhenTheFilterWasApplied)
{
    struct Case {
        uint32_t endWith;
        int expected;
    } cases[] = {{ZRK_STATUS_COMPLETED, QDialog::Accepted}, {ZRK_STATUS_FAILED, QDialog::Rejected}};
    // Each case has its own classifier and dialog, so neither a used thread nor an old status
    // carries over.
    for (const Case& c : cases) {
        StepClassifier classifier;
        ASSERT_TRUE(classifier.Start());
        ZRK_FilterProgressDlg dialog(nullptr, &classifier);
        ASSERT_TRUE(dialog.StartProcess());
        int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
            // Lets the dialog follow a running classifier for a while before the release, so the
            // end is met inside exec.
            guitest::WaitFor([] { return false; }, 100);
            if (c.endWith == ZRK_STATUS_COMPLETED) guitest::Shoot(d, "filter_progress_dialog");
            classifier.endWith = c.endWith;
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_TRUE(classifier.returned) << "the dialog returned while the classifier's thread ran";
    }
}

TEST(FilterProgressConcurrency, CancelLeavesTheRunningClassifierToTheCallerWhoStopsIt)
{
    StepClassifier classifier;
    ASSERT_TRUE(classifier.Start());
    ZRK_FilterProgressDlg dialog(nullptr, &classifier);
    ASSERT_TRUE(dialog.StartProcess());
    int result = guitest::ExecWith(&dialog, [](QDialog* d) {
        guitest::WaitFor([] { return false; }, 100);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(classifier.GetProcessStatus(), uint32_t(ZRK_STATUS_RUNNING)) << "still 11: the caller stops it";
    // Unlock raises the stop event, and the classifier's loop answers with CANCELED. The zero wait
    // that follows shows that Unlock itself waited for the thread to end.
    classifier.Unlock("test");
    EXPECT_EQ(classifier.Wait(0), uint32_t(ZRK_WAIT_OK));
    EXPECT_EQ(classifier.GetProcessStatus(), uint32_t(ZRK_STATUS_CANCELED));
}
