// The automatic scanner count: when the pilot adds workers, how it reads a
// thread's state, and a walk with the automatic count.
#include "scan/WPQ_ScanPilot.h"
#include "scan/ZRK_FileScanner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

// Decide keeps no state of its own here: the caller's streak carries the count of samples with a
// quarter waiting from one call to the next. Falling below a quarter sets it back to 0, and so
// does adding workers, so the next growth needs two fresh samples.
TEST(WPQ_ScanPilot, AddsWorkersOnlyWhileAQuarterWaitsTwiceWithWorkQueued)
{
    struct Case {
        const char* name;
        uint32_t waiting, workers;
        size_t queued;
        uint32_t max, streakBefore, added, streakAfter;
    };
    // With 8 workers a quarter is 2. Doubling 40 would add 40, but a maximum of 64 leaves room for
    // 24. With nothing queued or no room left, nothing is added and the streak still grows (1 to
    // 2, 5 to 6).
    const Case cases[] = {
        {"none waiting", 0, 8, 100, 64, 1, 0, 0},
        {"below a quarter", 1, 8, 100, 64, 1, 0, 0},
        {"first sample of a quarter", 2, 8, 100, 64, 0, 0, 1},
        {"second sample: double", 2, 8, 100, 64, 1, 8, 0},
        {"all waiting, no directory queued", 8, 8, 0, 64, 1, 0, 2},
        {"doubling stops at the maximum", 30, 40, 100, 64, 1, 24, 0},
        {"at the maximum", 64, 64, 100, 64, 5, 0, 6},
        {"one worker waiting", 1, 1, 3, 64, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // A copy, since Decide writes the new streak through the pointer and the table is const.
        uint32_t streak = c.streakBefore;
        EXPECT_EQ(WPQ_ScanPilot::Decide(c.waiting, c.workers, c.queued, c.max, &streak), c.added) << c.name;
        EXPECT_EQ(streak, c.streakAfter) << c.name;
    }
}

TEST(WPQ_ScanPilot, ReadsAThreadStateSleepingAndRunningThreadAreNotWaiting)
{
    std::atomic<pid_t> tid{0};
    std::atomic<bool> stop{false};
    std::thread sleeper([&] {
        tid = gettid();
        while (!stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    // 0 is no thread's id, so it means "not stored yet"; going on early would look for a stat file
    // that does not exist.
    while (!tid.load())
        std::this_thread::yield();
    // The second id is this thread's own, which is running while it reads its state. The sleeper
    // has to live until both are read, or its entry under /proc is gone.
    for (pid_t t : {tid.load(), gettid()}) {
        std::string path = "/proc/self/task/" + std::to_string(t) + "/stat";
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << path;
        EXPECT_EQ(WPQ_ScanPilot::IsWaitingOnDisk(fd), 0);
        close(fd);
    }
    // Must come before the join, which would otherwise wait forever on the sleeper's loop.
    stop = true;
    sleeper.join();
    EXPECT_EQ(WPQ_ScanPilot::IsWaitingOnDisk(-1), 0) << "a state that cannot be read is no wait";
    EXPECT_GE(WPQ_ScanPilot::InitialWorkers(), 1u);
}

namespace
{

// The counters are atomic because several workers may report at once.
class CountingSink : public WPQ_ScanSink
{
  public:
    void OnDirectory(const WPQ_ScanDir&, const WPQ_ScanEntry*, uint32_t count) override { files += count; }
    void OnScanError(const char*, uint32_t, const char*) override { ++errors; }
    std::atomic<uint32_t> files{0}, errors{0};
};

} // namespace

TEST(WPQ_ScanPilot, AutomaticCountWalksEverythingWithOneWorkerPerCoreOrMore)
{
    std::string root =
        std::string(getenv("VANDRA_HOME") ? getenv("VANDRA_HOME") : "/tmp") + "/pilot-" + std::to_string(getpid());
    std::filesystem::remove_all(root);
    for (int d = 0; d < 30; ++d) {
        // Numbering by d keeps all 30 leaf folders distinct while they share five parents: d = 7
        // gives d2/e7.
        std::string dir = root + "/d" + std::to_string(d % 5) + "/e" + std::to_string(d);
        std::filesystem::create_directories(dir);
        for (int f = 0; f < 7; ++f)
            std::ofstream(dir + "/f" + std::to_string(f)) << "x";
    }
    CountingSink sink;
    ZRK_FileScanner scanner;
    // 0 asks for the automatic count. The setting still reads 0 after the walk; the number of
    // workers used comes from GetWorkerCount.
    scanner.SetDirScanThreads(0);
    scanner.SetSink(&sink);
    ASSERT_TRUE(scanner.AddInput(root.c_str()));
    uint32_t err = 0;
    ASSERT_TRUE(scanner.Run(&err)) << err;
    EXPECT_EQ(sink.files.load(), 30u * 7u);
    EXPECT_EQ(sink.errors.load(), 0u);
    EXPECT_EQ(scanner.GetDirScanThreads(), 0u);
    uint32_t cores = WPQ_ScanPilot::InitialWorkers();
    // Only bounds can be checked, as the pilot may add workers during the walk; on a machine with
    // more cores than kMaxThreads the lower bound is kMaxThreads.
    EXPECT_GE(scanner.GetWorkerCount(), cores < ZRK_FileScanner::kMaxThreads ? cores : ZRK_FileScanner::kMaxThreads);
    EXPECT_LE(scanner.GetWorkerCount(), uint32_t(ZRK_FileScanner::kMaxThreads));
    std::filesystem::remove_all(root);
}
