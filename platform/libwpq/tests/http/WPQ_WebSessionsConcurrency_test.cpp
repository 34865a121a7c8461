// Sessions used by many connection threads at once on the real clock.
#include "http/WPQ_WebSessions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(WPQ_WebSessions, ABusySessionStaysValidOnEveryThread)
{
    // Each thread reads the clock while others touch the session: no thread
    // may take a touch that came after its own reading for an expiry.
    WPQ_WebSessions sessions(1800, 3600, 100);
    WPQ_WebSession session;
    ASSERT_TRUE(sessions.Create("admin", 0xFFFFFFFF, 0xFFFFFFFF, &session, nullptr));
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
                if (sessions.Find(session.id, nullptr) != WPQ_SESSION_VALID) ++refused;
        });
    std::thread sweeper([&] {
        for (int i = 0; i < 2000; ++i)
            sessions.Sweep();
    });
    for (auto& thread : threads)
        thread.join();
    sweeper.join();
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(sessions.Count(), 1u);
}
