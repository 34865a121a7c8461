// The shared status of the polls: no reply comes from a build older than its
// request, and the requests that come while one build runs share one more.
#include "agents/ZRK_StatusShare.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// A builder that numbers its builds and, when asked, waits in the first one
// until it is let go, so that the test can line requests up behind it.
struct CountingBuilder {
    std::atomic<uint32_t> builds{0};
    std::mutex lock;
    std::condition_variable changed;
    bool holdFirst = false;
    bool inFirst = false;
    bool letGo = false;
    bool fail = false;

    int Build(ZRK_StatusShare::Snapshot* s)
    {
        uint32_t number = ++builds;
        s->commandsStatusId = number;
        if (number == 1 && holdFirst) {
            std::unique_lock<std::mutex> hold(lock);
            inFirst = true;
            changed.notify_all();
            changed.wait(hold, [&] { return letGo; });
        }
        return fail ? 0 : s->server.AddField("Build", number, 0);
    }
    ZRK_StatusShare::Builder Fn()
    {
        return [this](ZRK_StatusShare::Snapshot* s) { return Build(s); };
    }
};

} // namespace

TEST(StatusShare, EveryRequestOneAtATimeGetsAFreshBuild)
{
    ZRK_StatusShare share;
    CountingBuilder builder;
    for (uint32_t i = 1; i <= 3; ++i) {
        auto snapshot = share.Get(builder.Fn());
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->commandsStatusId, i) << "a request alone is never answered from an older build";
    }
    builder.fail = true;
    EXPECT_FALSE(share.Get(builder.Fn())) << "a failed build fails its requests";
    builder.fail = false;
    EXPECT_TRUE(share.Get(builder.Fn())) << "and the next request builds again";
}

TEST(StatusShare, RequestsDuringABuildShareTheNextOne)
{
    ZRK_StatusShare share;
    CountingBuilder builder;
    builder.holdFirst = true;
    std::shared_ptr<const ZRK_StatusShare::Snapshot> first;
    std::thread starter([&] { first = share.Get(builder.Fn()); });
    {
        std::unique_lock<std::mutex> hold(builder.lock);
        builder.changed.wait(hold, [&] { return builder.inFirst; });
    }
    // Twenty requests come while the first build runs: it began before them,
    // so none may take it; one further build serves them all.
    constexpr int kLate = 20;
    std::vector<std::shared_ptr<const ZRK_StatusShare::Snapshot>> late(kLate);
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kLate; ++i)
        threads.emplace_back([&, i] {
            ++started;
            late[i] = share.Get(builder.Fn());
        });
    while (started.load() < kLate)
        std::this_thread::yield();
    // The late requests are on their way into the share; one that is slow to
    // get there only costs a build more, so the check below is of sharing at
    // all (fewer builds than requests), not of an exact count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        std::lock_guard<std::mutex> hold(builder.lock);
        builder.letGo = true;
    }
    builder.changed.notify_all();
    starter.join();
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->commandsStatusId, 1u);
    for (const auto& s : late) {
        ASSERT_TRUE(s);
        EXPECT_GE(s->commandsStatusId, 2u) << "a request was answered from a build that began before it";
    }
    EXPECT_LT(builder.builds.load(), uint32_t(kLate)) << "the requests that waited together did not share a build";
}

TEST(StatusShare, ManyPollersNeverGetAnOlderBuildAndBuildOneAtATime)
{
    ZRK_StatusShare share;
    // Each request changes the state first: a build that began after the
    // request reads that change or a later one.
    std::atomic<uint32_t> state{0};
    std::atomic<int> building{0}, overlapped{0}, stale{0};
    ZRK_StatusShare::Builder build = [&](ZRK_StatusShare::Snapshot* s) {
        if (building.fetch_add(1) != 0) ++overlapped;
        s->commandsStatusId = state.load();
        std::this_thread::yield();
        building.fetch_sub(1);
        return 1;
    };
    std::vector<std::thread> pollers;
    for (int t = 0; t < 16; ++t)
        pollers.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                const uint32_t changed = ++state;
                auto snapshot = share.Get(build);
                if (!snapshot || snapshot->commandsStatusId < changed) ++stale;
            }
        });
    for (auto& t : pollers)
        t.join();
    EXPECT_EQ(stale.load(), 0) << "a request was answered from a build older than itself";
    EXPECT_EQ(overlapped.load(), 0) << "two builds ran at once";
}
