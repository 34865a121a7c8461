// A run's status text is rewritten by the run's thread (its progress ticks,
// its final text) while other threads poll it: a console rebuilds and prints
// the line, a server answers status requests, a window redraws. Every kind of
// run is polled by two threads at once here; each reader must get whole texts
// and ThreadSanitizer must see no race.
#include "EngineTestTree.h"
#include "FileActionTestKit.h"
#include "WPQ_ReportTestKit.h"
#include "WPQ_TestPaths.h"
#include "actions/ZRK_ClsProc.h"
#include "actions/ZRK_CopyManager.h"
#include "report/ZRK_ClsReport.h"
#include "writers/ZRK_ClsReporter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

const char kDone[] = "Operation Successfully Completed";

// files small files in folders of ten under root/in.
std::string MakeInputs(const std::string& root, int files)
{
    const std::string in = root + "/in";
    for (int i = 0; i < files; ++i)
        EngineWriteFile(in + "/d" + std::to_string(i / 10) + "/f" + std::to_string(i) + ".txt", 16);
    return in;
}

// Two threads call update (the console's UpdateStatusString; may do nothing)
// and read the text until running() turns false; returns the reads made.
uint32_t PollWhileRunning(const std::function<void()>& update, const std::function<const char*()>& read,
                          const std::function<bool()>& running)
{
    std::atomic<bool> over{false};
    std::atomic<uint32_t> reads{0};
    std::vector<std::thread> pollers;
    for (int i = 0; i < 2; ++i) {
        pollers.emplace_back([&] {
            do { // one read at least, however late a loaded machine starts the thread
                update();
                std::string text = read(); // a copy, as a console prints it
                EXPECT_LT(text.size(), 260u);
                reads.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            } while (!over.load());
        });
    }
    while (running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    over = true;
    for (auto& t : pollers)
        t.join();
    return reads.load();
}

} // namespace

TEST(StatusPoll, ClassificationRunWithItsFileAction)
{
    const std::string root = WPQ_TestScratchDir();
    ZRK_ClsCommand command;
    command.SetName("Polled Copy");
    command.AddInput(0, MakeInputs(root, 400).c_str());
    command.SetProcessMode(ZRK_PROCESS_COPY);
    command.SetActionValue((root + "/out").c_str());
    command.SetPerfMode(2); // paced: the run lasts while the pollers read
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    ASSERT_TRUE(manager.Init(&command) && manager.StartProcess());
    uint32_t reads = PollWhileRunning([&] { manager.UpdateStatusString(); }, [&] { return manager.GetStatusString(); },
                                      [&] { return manager.GetProcessStatus() == ZRK_STATUS_RUNNING; });
    manager.WaitProcess(ZRK_INFINITE);
    EXPECT_GT(reads, 0u);
    EXPECT_EQ(manager.GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED));
    EXPECT_STREQ(manager.GetStatusString(), kDone);
    EXPECT_EQ(manager.GetDoneFiles(), 400u);
}

TEST(StatusPoll, FileActionOfAReport)
{
    const std::string root = WPQ_TestScratchDir();
    const std::string in = MakeInputs(root, 400);
    ZRK_ClsReport report;
    WPQ_ReportTestKit::FillReportFromTree(report, in);
    report.GetInputs()->AddItemToTail(0u, in.c_str());
    ZRK_ClsCommand command;
    command.SetProcessMode(ZRK_PROCESS_COPY);
    command.SetActionValue((root + "/out").c_str());
    command.SetFileDelay(20); // a pause after every 100 files
    ZRK_ClsProc proc(nullptr, nullptr);
    ASSERT_EQ(proc.InitReport(&command, &report), 1);
    ASSERT_EQ(proc.StartProcess(), 1);
    uint32_t reads = PollWhileRunning([&] { proc.UpdateStatusString(); }, [&] { return proc.GetStatusString(); },
                                      [&] { return proc.GetProcessStatus() == ZRK_STATUS_RUNNING; });
    while (proc.Wait(100) != ZRK_WAIT_OK) {
    }
    EXPECT_GT(reads, 0u);
    EXPECT_EQ(proc.GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED));
    EXPECT_STREQ(proc.GetStatusString(), kDone);
}

TEST(StatusPoll, FolderCopy)
{
    const std::string root = WPQ_TestScratchDir();
    ZRK_CopyCommand command;
    command.AddInputDir(MakeInputs(root, 400).c_str());
    command.SetDestDir((root + "/out").c_str());
    command.SetFileDelay(20);
    ZRK_CopyManager manager(nullptr, nullptr, nullptr);
    ASSERT_EQ(manager.Init(&command, nullptr), 1);
    ASSERT_EQ(manager.StartProcess(), 1);
    uint32_t reads = PollWhileRunning([&] { manager.UpdateStatusString(); }, [&] { return manager.GetStatusString(); },
                                      [&] { return manager.GetProcessStatus() == ZRK_STATUS_RUNNING; });
    while (manager.Wait(100) != ZRK_WAIT_OK) {
    }
    EXPECT_GT(reads, 0u);
    EXPECT_EQ(manager.GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED));
    EXPECT_STREQ(manager.GetStatusString(), kDone);
}

TEST(StatusPoll, ReportExport)
{
    const std::string root = WPQ_TestScratchDir();
    ZRK_ClsReport report;
    WPQ_ReportTestKit::FillReportFromTree(report, MakeInputs(root, 2000));
    ZRK_ClsReporter reporter(nullptr, nullptr, nullptr);
    reporter.SetFilesPerClass(0xFFFFFFFF);
    const std::string file = root + "/report.html";
    ASSERT_EQ(reporter.StartExport(&report, 0, file.c_str()), 1);
    uint32_t reads = PollWhileRunning([] {}, [&] { return reporter.GetStatusString(); },
                                      [&] { return reporter.GetProcessStatus() == ZRK_STATUS_RUNNING; });
    EXPECT_GT(reads, 0u);
    EXPECT_EQ(reporter.GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED));
    EXPECT_STREQ(reporter.GetStatusString(), kDone);
}
