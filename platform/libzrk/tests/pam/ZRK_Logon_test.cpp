// Operating-system logons through PAM, against the test accounts of
// pam_matrix (the program runs under pam_wrapper, see vandra_tests PAM).
#include "ZRK_Error.h"
#include "ZRK_Logon.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Logon, AccountsArePassedOrRefusedWithTheirReason)
{
    // The rows fall into three groups: a logon that passes, credentials that are refused, and
    // arguments that are rejected as invalid. An empty password belongs to the second group, while
    // a null one, an empty or null user and nonzero flags belong to the third.
    struct Case {
        const char* user;
        const char* password;
        uint32_t flags;
        int result;
        uint32_t err;
    } cases[] = {
        {"alice", "wonderland", 0, 1, 0},
        {"alice", "Wonderland", 0, 0, ZRK_ERR_LOGON_FAILED},
        {"alice", "", 0, 0, ZRK_ERR_LOGON_FAILED},
        {"carol", "wonderland", 0, 0, ZRK_ERR_LOGON_FAILED},
        {"", "wonderland", 0, 0, ZRK_ERR_INVALID_ARG},
        {nullptr, "wonderland", 0, 0, ZRK_ERR_INVALID_ARG},
        {"alice", nullptr, 0, 0, ZRK_ERR_INVALID_ARG},
        {"alice", "wonderland", 1, 0, ZRK_ERR_INVALID_ARG},
    };
    for (const Case& c : cases) {
        // Reset for each row, so an error left by the row before cannot satisfy the check.
        uint32_t err = 0;
        EXPECT_EQ(ZRK_LogonUser(c.user, c.password, c.flags, &err), c.result) << (c.user ? c.user : "(null)");
        EXPECT_EQ(err, c.err) << (c.user ? c.user : "(null)") << " / " << (c.password ? c.password : "(null)");
    }
}

TEST(Logon, ThreadConcurrentLogonsDoNotMixUpTheirPasswords)
{
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                // Good and bad passwords alternate by round and between neighbouring threads. With
                // i = 1 and round = 0 the sum is odd, so bob tries "builder" and must be refused;
                // in round 1 he tries "builder-2" and must pass.
                bool good = (i + round) % 2 == 0;
                uint32_t err = 0;
                int ok = i % 2 ? ZRK_LogonUser("bob", good ? "builder-2" : "builder", 0, &err)
                               : ZRK_LogonUser("alice", good ? "wonderland" : "bob", 0, &err);
                // Counts both kinds of mix-up, a good password refused and a bad one accepted.
                if (ok != (good ? 1 : 0)) ++wrong;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}
