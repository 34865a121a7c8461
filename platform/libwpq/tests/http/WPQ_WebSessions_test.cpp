// Web sessions and the login throttle, on a clock the tests turn.
#include "http/WPQ_LoginThrottle.h"
#include "http/WPQ_WebSessions.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
struct Clock {
    uint64_t now = 1000000;
    std::function<uint64_t()> Fn()
    {
        return [this] { return now; };
    }
};
} // namespace

TEST(WPQ_WebSessions, RandomIdsAndTokensThatExpireWhenIdle)
{
    Clock clock;
    WPQ_WebSessions sessions(60, 3600, 100);
    sessions.SetClock(clock.Fn());
    std::set<std::string> seen;
    WPQ_WebSession a, b;
    ASSERT_TRUE(sessions.Create("alice", 3, 7, &a, nullptr));
    ASSERT_TRUE(sessions.Create("bob", 0xFFFFFFFF, 0, &b, nullptr));
    for (const char* text : {a.id, a.token, b.id, b.token}) {
        EXPECT_TRUE(WPQ_WebSessions::IsWellFormed(text)) << text;
        EXPECT_TRUE(seen.insert(text).second) << "repeated: " << text;
    }
    WPQ_WebSession found;
    ASSERT_EQ(sessions.Find(a.id, &found), WPQ_SESSION_VALID);
    EXPECT_EQ(found.user, "alice");
    EXPECT_EQ(found.userId, 3u);
    EXPECT_EQ(found.permissions, 7u);
    EXPECT_STREQ(found.token, a.token);

    // Use keeps a session alive; 60 s without use ends it, once.
    clock.now += 59000;
    EXPECT_EQ(sessions.Find(a.id, nullptr), WPQ_SESSION_VALID);
    clock.now += 59000;
    EXPECT_EQ(sessions.Find(a.id, nullptr), WPQ_SESSION_VALID);
    EXPECT_EQ(sessions.Find(b.id, nullptr), WPQ_SESSION_EXPIRED);
    EXPECT_EQ(sessions.Find(b.id, nullptr), WPQ_SESSION_UNKNOWN);
    clock.now += 60000;
    EXPECT_EQ(sessions.Sweep(), 1u);
    EXPECT_EQ(sessions.Count(), 0u);
    // A swept session still tells its browser that it expired, once.
    EXPECT_EQ(sessions.Find(a.id, nullptr), WPQ_SESSION_EXPIRED);
    EXPECT_EQ(sessions.Find(a.id, nullptr), WPQ_SESSION_UNKNOWN);
}

TEST(WPQ_WebSessions, AbsoluteLifetimeLogoutAndUserRemoval)
{
    Clock clock;
    WPQ_WebSessions sessions(600, 1000, 100);
    sessions.SetClock(clock.Fn());
    WPQ_WebSession a, b, c;
    ASSERT_TRUE(sessions.Create("alice", 1, 0, &a, nullptr));
    ASSERT_TRUE(sessions.Create("alice", 1, 0, &b, nullptr));
    ASSERT_TRUE(sessions.Create("carol", 2, 0, &c, nullptr));
    EXPECT_TRUE(sessions.Remove(a.id));
    EXPECT_FALSE(sessions.Remove(a.id));
    EXPECT_EQ(sessions.Find(a.id, nullptr), WPQ_SESSION_UNKNOWN);
    EXPECT_EQ(sessions.RemoveUser("alice"), 1u);
    EXPECT_EQ(sessions.Find(b.id, nullptr), WPQ_SESSION_UNKNOWN);
    // However busy, a session ends at its absolute lifetime.
    for (int i = 0; i < 9; ++i) {
        clock.now += 100000;
        EXPECT_EQ(sessions.Find(c.id, nullptr), WPQ_SESSION_VALID);
    }
    clock.now += 100000;
    EXPECT_EQ(sessions.Find(c.id, nullptr), WPQ_SESSION_EXPIRED);
}

TEST(WPQ_WebSessions, MalformedIdsAndTheLeastRecentlyUsedMakeRoom)
{
    Clock clock;
    WPQ_WebSessions sessions(600, 3600, 2);
    sessions.SetClock(clock.Fn());
    WPQ_WebSession a, b, c;
    ASSERT_TRUE(sessions.Create("a", 1, 0, &a, nullptr));
    clock.now += 10;
    ASSERT_TRUE(sessions.Create("b", 2, 0, &b, nullptr));
    clock.now += 10;
    EXPECT_EQ(sessions.Find(a.id, nullptr), WPQ_SESSION_VALID); // a is now the more recent
    ASSERT_TRUE(sessions.Create("c", 3, 0, &c, nullptr));
    EXPECT_EQ(sessions.Count(), 2u);
    EXPECT_EQ(sessions.Find(b.id, nullptr), WPQ_SESSION_UNKNOWN);
    EXPECT_EQ(sessions.Find(a.id, nullptr), WPQ_SESSION_VALID);

    std::string upper = a.id;
    for (char& ch : upper)
        ch = char(toupper(ch));
    for (const char* id : {"", "abc", upper.c_str(), "0123456789abcdef0123456789abcdeg", (const char*)nullptr})
        EXPECT_EQ(sessions.Find(id, nullptr), WPQ_SESSION_UNKNOWN) << (id ? id : "null");
    EXPECT_TRUE(WPQ_WebSessions::SameSecret(a.token, std::string(a.token).c_str()));
    EXPECT_FALSE(WPQ_WebSessions::SameSecret(a.token, c.token));
    EXPECT_FALSE(WPQ_WebSessions::SameSecret(a.token, ""));
    EXPECT_FALSE(WPQ_WebSessions::SameSecret(a.token, nullptr));
}

TEST(WPQ_LoginThrottle, WaitsDoubleAfterTheFreeFailuresOfANameFromAnAddressAndSuccessClears)
{
    Clock clock;
    WPQ_LoginThrottle throttle(3, 2, 30, 900);
    throttle.SetClock(clock.Fn());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(throttle.GetWait("ip1", "alice"), 0u);
        throttle.Failed("ip1", "alice");
    }
    EXPECT_EQ(throttle.GetWait("ip1", "alice"), 0u);
    throttle.Failed("ip1", "alice"); // 4th: 2 s
    EXPECT_EQ(throttle.GetWait("ip1", "alice"), 2u);
    clock.now += 2000;
    EXPECT_EQ(throttle.GetWait("ip1", "alice"), 0u);
    throttle.Failed("ip1", "alice"); // 5th: 4 s
    EXPECT_EQ(throttle.GetWait("ip1", "alice"), 4u);
    for (int i = 0; i < 10; ++i)
        throttle.Failed("ip1", "alice");
    EXPECT_EQ(throttle.GetWait("ip1", "alice"), 30u); // capped
    // Another address, and another name from the same address, go on.
    EXPECT_EQ(throttle.GetWait("ip2", "alice"), 0u);
    EXPECT_EQ(throttle.GetWait("ip1", "admin"), 0u);
    throttle.Succeeded("ip1", "alice");
    EXPECT_EQ(throttle.GetWait("ip1", "alice"), 0u);

    for (int i = 0; i < 6; ++i)
        throttle.Failed("ip3", "x");
    EXPECT_GT(throttle.GetWait("ip3", "x"), 0u);
    clock.now += 900000; // forgotten after a quiet while
    throttle.Failed("ip3", "x");
    EXPECT_EQ(throttle.GetWait("ip3", "x"), 0u);
}

TEST(WPQ_LoginThrottle, AnAddressThatFailsWithManyNamesWaitsForEveryName)
{
    Clock clock;
    WPQ_LoginThrottle throttle(3, 2, 30, 900, 10);
    throttle.SetClock(clock.Fn());
    // One guess for each of many names: the first ten cost nothing.
    for (int i = 0; i < 10; ++i)
        throttle.Failed("sprayer", "user" + std::to_string(i));
    EXPECT_EQ(throttle.GetWait("sprayer", "admin"), 0u);
    throttle.Failed("sprayer", "user10");
    EXPECT_EQ(throttle.GetWait("sprayer", "admin"), 2u) << "every name waits";
    EXPECT_EQ(throttle.GetWait("elsewhere", "admin"), 0u);
    // A success of the sprayer's own account washes nothing away.
    throttle.Succeeded("sprayer", "user3");
    EXPECT_EQ(throttle.GetWait("sprayer", "admin"), 2u);
    // Guessing one name again and again is one name.
    for (int i = 0; i < 50; ++i)
        throttle.Failed("guesser", "admin");
    EXPECT_EQ(throttle.GetWait("guesser", "other"), 0u);
}
