// The helpers of a job that splits itself: every part done once, the caller
// back only when no thread is still in the job, never more helpers than
// allowed however many callers, and a forked child doing its job alone.
#include "base/WPQ_HelperThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

// A job of parts taken from a counter, each a little work; it records the
// threads that ran it and how many are in it at once.
struct SplitJob {
    static constexpr int kParts = 2000;
    std::atomic<int> next{0};
    std::vector<std::atomic<int>> done = std::vector<std::atomic<int>>(kParts);
    std::atomic<int> inside{0};
    std::mutex lock;
    std::set<std::thread::id> threads;

    void operator()()
    {
        ++inside;
        {
            std::lock_guard<std::mutex> guard(lock);
            threads.insert(std::this_thread::get_id());
        }
        for (int part; (part = next++) < kParts;) {
            volatile unsigned sum = 0;
            for (int i = 0; i < 2000; ++i)
                sum = sum + i;
            ++done[part];
        }
        --inside;
    }
};

void ExpectEveryPartOnce(SplitJob& job)
{
    for (int part = 0; part < SplitJob::kParts; ++part)
        ASSERT_EQ(job.done[part].load(), 1) << part;
}

} // namespace

TEST(HelperThreads, JobDoneOnceWithHelpersAndCallerWaitsForThem)
{
    WPQ_HelperThreads helpers(3);
    for (int round = 0; round < 20; ++round) {
        SplitJob job;
        helpers.Run(3, [&job] { job(); });
        EXPECT_EQ(job.inside.load(), 0) << "Run returned while a thread was in the job";
        ExpectEveryPartOnce(job);
        EXPECT_LE(job.threads.size(), 4u);
        EXPECT_TRUE(job.threads.count(std::this_thread::get_id())) << "the caller takes part";
    }
    SplitJob alone;
    helpers.Run(0, [&alone] { alone(); });
    ExpectEveryPartOnce(alone);
    EXPECT_EQ(alone.threads.size(), 1u);
}

TEST(HelperThreads, ManyCallersShareAFewHelpers)
{
    WPQ_HelperThreads helpers(2);
    std::mutex lock;
    std::set<std::thread::id> everyone, callers;
    std::vector<std::thread> threads;
    for (int c = 0; c < 8; ++c)
        threads.emplace_back([&] {
            {
                std::lock_guard<std::mutex> guard(lock);
                callers.insert(std::this_thread::get_id());
            }
            for (int round = 0; round < 10; ++round) {
                SplitJob job;
                helpers.Run(2, [&job] { job(); });
                EXPECT_EQ(job.inside.load(), 0);
                ExpectEveryPartOnce(job);
                std::lock_guard<std::mutex> guard(lock);
                everyone.insert(job.threads.begin(), job.threads.end());
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_LE(everyone.size(), callers.size() + 2) << "more helpers than allowed ran";
}

TEST(HelperThreads, ForkedChildRunsItsJobAlone)
{
    WPQ_HelperThreads helpers(3);
    SplitJob warm;
    helpers.Run(3, [&warm] { warm(); }); // the helpers exist now
    ExpectEveryPartOnce(warm);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SplitJob job;
        helpers.Run(3, [&job] { job(); });
        bool ok = job.threads.size() == 1 && job.inside.load() == 0;
        for (int part = 0; part < SplitJob::kParts; ++part)
            ok = ok && job.done[part].load() == 1;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's job was not done alone";
}
