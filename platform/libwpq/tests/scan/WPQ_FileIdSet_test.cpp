// The set that counts a hard-linked file once: of all the threads that insert
// one identity, exactly one is told it is new, across shard growth, for
// identities that differ only in the device, and for device 0 / inode 0.
#include "scan/WPQ_FileIdSet.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(WPQ_FileIdSet, EachFileIsNewOnceWhateverThreadMeetsItFirst)
{
    // Dense inode numbers as a file system hands them out, on two devices,
    // plus the all-zero identity that marks a free slot inside the table.
    constexpr uint64_t kInodes = 40000;
    constexpr int kThreads = 8;
    WPQ_FileIdSet set;
    std::atomic<uint64_t> firsts{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            uint64_t mine = 0;
            for (uint64_t i = 0; i < kInodes; ++i) {
                // Every thread meets every file, in its own order.
                uint64_t inode = (i * 7919 + uint64_t(t) * 104729) % kInodes;
                mine += set.Insert(1, inode) ? 1 : 0;
                mine += set.Insert(2, inode) ? 1 : 0;
            }
            firsts += mine;
        });
    for (auto& th : threads)
        th.join();
    // inode 0 on device 1 and 2 are ordinary identities; (0, 0) comes next.
    EXPECT_EQ(firsts.load(), 2 * kInodes);
    EXPECT_EQ(set.Count(), size_t(2 * kInodes));
    EXPECT_TRUE(set.Insert(0, 0));
    EXPECT_FALSE(set.Insert(0, 0));
    EXPECT_FALSE(set.Insert(2, 17));
    EXPECT_TRUE(set.Insert(3, 17));
    EXPECT_EQ(set.Count(), size_t(2 * kInodes + 2));

    set.Clear();
    EXPECT_EQ(set.Count(), 0u);
    EXPECT_TRUE(set.Insert(1, 5));
    EXPECT_TRUE(set.Insert(0, 0));
}
