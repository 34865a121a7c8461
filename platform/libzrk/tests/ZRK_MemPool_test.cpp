// Page pools: limits, page growth, alignment and integrity of every block,
// reuse of released blocks by size class, emptying, and the memory a large
// pool gives back.
#include "ZRK_Heap.h"
#include "ZRK_MemPool1.h"
#include "ZRK_MemPool2.h"
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "ZrkTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Allocates blocks of many lengths, fills each with its own byte and checks
// that every block is 8-aligned and that no block overwrote another.
void CheckBlocksAlignedAndDisjoint(ZRK_MemPool& pool, uint32_t maxLength)
{
    struct Block {
        unsigned char* data;
        uint32_t length;
    };
    std::vector<Block> blocks;
    // A fixed seed gives the same lengths on every run, so a block number in a failure message can
    // be reproduced.
    uint32_t seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Every 97th block, the first included, has the largest length the pool accepts. The
        // others have 0 to 300 bytes, taken from the upper bits of the seed because the low bits
        // of such a generator repeat quickly.
        uint32_t length = (i % 97 == 0) ? maxLength : (seed >> 16) % 301;
        unsigned char* data = pool.AllocBuffer(length);
        // A request for 0 bytes must return a pointer too. A failed ASSERT leaves only this
        // helper, which has to return void for it, and the calling test goes on.
        ASSERT_NE(data, nullptr) << length;
        ASSERT_EQ(reinterpret_cast<uintptr_t>(data) % 8, 0u) << "block " << i << " of " << length << " bytes";
        if (length >= 8) {
            uint64_t wide = 0x0102030405060708ull; // what the records store
            memcpy(data, &wide, sizeof wide);
        }
        // Neighbouring blocks get different bytes, as the pattern repeats only after 256 blocks. A
        // block that reaches into the next one therefore shows.
        memset(data, i & 0xFF, length);
        blocks.push_back({data, length});
    }
    // Checked only after all blocks are filled, since a later block can damage an earlier one.
    for (size_t i = 0; i < blocks.size(); ++i)
        for (uint32_t b = 0; b < blocks[i].length; ++b)
            ASSERT_EQ(blocks[i].data[b], static_cast<unsigned char>(i & 0xFF)) << "block " << i << " overwritten";
}

} // namespace

TEST(MemPool1, PagesLimitsAndAbandonedRest)
{
    ZRK_MemPool1 pool;
    ASSERT_TRUE(ZRK_IsCreated(&pool));
    unsigned char* first = pool.AllocBuffer(20000);
    unsigned char* second = pool.AllocBuffer(20000);
    ASSERT_TRUE(first && second);
    // A page holds 32,768 bytes. After the first block the rest is too small for another 20,000,
    // so a second page is opened and the pool does not go back to the first.
    EXPECT_EQ(pool.GetPageCount(), 2u) << "the 12,768 bytes left on the first page are not used";
    EXPECT_EQ(pool.GetAllocatedLength(), 40000u);
    EXPECT_EQ(pool.AllocBuffer(0), second + 20000) << "0 bytes: the current position";
    // This pool never takes single blocks back: the call answers 0 and the memory stays in use
    // until Reset or ClearAll.
    EXPECT_EQ(pool.ReleaseBuffer(first), 0);

    EXPECT_NE(pool.AllocBuffer(32768), nullptr) << "a whole page";
    EXPECT_EQ(pool.GetPageCount(), 3u);
    // Made right before the refused request, so that the captured texts hold this one report and
    // nothing else.
    zrktest::CaptureSink sink;
    EXPECT_EQ(pool.AllocBuffer(32769), nullptr);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0], "ZRK_MemPool1: Unsupported buffer length - 32769");
    EXPECT_EQ(pool.GetAllocatedLength(), 40000u + 32768u);
}

TEST(MemPool1, FailedPageKeepsTheOldPageCurrent)
{
    ZRK_MemPool1 pool;
    // Leaves 768 bytes on the page. The next 1,000 bytes need a new page, which the armed fault
    // prevents, while a later 8 bytes still fit on the old one.
    unsigned char* big = pool.AllocBuffer(32000);
    ASSERT_NE(big, nullptr);
    zrktest::CaptureSink sink;
    ZRK_SetHeapAllocFaults(1);
    EXPECT_EQ(pool.AllocBuffer(1000), nullptr);
    ZRK_SetHeapAllocFaults(0);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0], "Cannot alloc " + std::to_string(sizeof(tagZRK_QUIL_MEM_PAGE)) + " bytes of memory");
    EXPECT_EQ(pool.GetPageCount(), 1u);
    EXPECT_EQ(pool.AllocBuffer(8), big + 32000) << "the old page still serves what fits";
}

TEST(MemPool, EveryBlockIsAlignedAndIntact)
{
    ZRK_MemPool1 pool1;
    CheckBlocksAlignedAndDisjoint(pool1, ZRK_MemPool1::kPageData);
    ZRK_MemPool2 pool2;
    CheckBlocksAlignedAndDisjoint(pool2, ZRK_MemPool2::kMaxBlock);
    // The helper asks for the largest block at i = 0, 97, and so on up to 2910, which is 31 times,
    // and each of these takes a whole page.
    EXPECT_GT(pool2.GetPageCount(), 30u);
}

TEST(MemPool2, LimitsAndPageGrowth)
{
    ZRK_MemPool2 pool;
    EXPECT_NE(pool.AllocBuffer(16380), nullptr) << "fills a page with its length";
    zrktest::CaptureSink sink;
    EXPECT_EQ(pool.AllocBuffer(16381), nullptr);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0], "ZRK_MemPool2: Unsupported buffer length - 16381");

    ZRK_MemPool2 grow;
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(grow.AllocBuffer(1000), nullptr);
    // 1,000 bytes and their length make 1,004, padded to 1,008. 16 of these fit into 16,384 bytes,
    // so 100 blocks fill 6 pages and start a seventh.
    EXPECT_EQ(grow.GetPageCount(), 7u) << "16 blocks of 1,008 bytes (length, data, padding) per page";
    EXPECT_EQ(grow.GetAllocCount(), 100u);
    // Counts the bytes asked for, without the stored lengths and the padding.
    EXPECT_EQ(grow.GetAllocatedLength(), 100000u);
    EXPECT_EQ(ZRK_MemPool2::StoredLength(grow.AllocBuffer(77)), 77u);
}

TEST(MemPool2, ReleasedBlocksAreReusedWithinTheirSizeClass)
{
    // With a granule of 16 the class is the length divided by 16, rounded down: 35, 40 and 45 fall
    // into class 2, 20 into class 1 and 64 into class 4.
    ZRK_MemPool2 pool(16);
    unsigned char* forty = pool.AllocBuffer(40);
    ASSERT_EQ(pool.ReleaseBuffer(forty), 1);
    EXPECT_EQ(pool.GetAllocatedLength(), 0u);

    unsigned char* longer = pool.AllocBuffer(45);
    EXPECT_NE(longer, forty) << "class 2 as well, but 40 bytes are too few";
    EXPECT_EQ(pool.GetReuseCount(), 0u);
    unsigned char* shorter = pool.AllocBuffer(35);
    EXPECT_EQ(shorter, forty);
    EXPECT_EQ(pool.GetReuseCount(), 1u);
    EXPECT_EQ(ZRK_MemPool2::StoredLength(shorter), 40u) << "a reused block keeps its length";
    // 45 for the longer block and 40 for the reused one. A reused block counts with its stored
    // length, not with the 35 bytes asked for, so that releasing it takes off the same amount.
    EXPECT_EQ(pool.GetAllocatedLength(), 85u);

    unsigned char* other = pool.AllocBuffer(64); // class 4
    ASSERT_EQ(pool.ReleaseBuffer(other), 1);
    EXPECT_NE(pool.AllocBuffer(20), other) << "another class is never searched";
    EXPECT_EQ(pool.ReleaseBuffer(nullptr), 0);

    // Allocate, release, reuse, release: the allocated length comes back.
    ZRK_MemPool2 again;
    const uint64_t before = again.GetAllocatedLength();
    unsigned char* ten = again.AllocBuffer(10);
    again.ReleaseBuffer(ten);
    EXPECT_EQ(again.AllocBuffer(10), ten);
    again.ReleaseBuffer(ten);
    EXPECT_EQ(again.GetAllocatedLength(), before);
}

TEST(MemPool2, ReleasedPagesComeAndGo)
{
    ZRK_MemPool2 pool(16);
    std::vector<unsigned char*> blocks;
    // One released page cannot file 257 blocks of one class, so a second page has to be chained to
    // it.
    for (int i = 0; i < 257; ++i)
        blocks.push_back(pool.AllocBuffer(48));
    for (unsigned char* block : blocks)
        ASSERT_EQ(pool.ReleaseBuffer(block), 1);
    uint32_t classes = 0, pages = 0;
    ASSERT_EQ(pool.GetReleasedCounts(&classes, &pages), 1);
    EXPECT_EQ(classes, 1u);
    EXPECT_EQ(pages, 2u);
    for (int i = 0; i < 257; ++i)
        ASSERT_NE(pool.AllocBuffer(48), nullptr);
    // Each of the 257 requests must find a released block, which means the search also has to
    // cross from one released page to the other.
    EXPECT_EQ(pool.GetReuseCount(), 257u);
    EXPECT_EQ(pool.GetAllocCount(), 257u) << "nothing new was cut";
    pool.GetReleasedCounts(&classes, &pages);
    EXPECT_EQ(classes, 0u);
    EXPECT_EQ(pages, 0u);

    // Lengths of 256 granules and more wrap around to the low classes.
    EXPECT_EQ(pool.SizeClassOf(16 * 256 + 32), 2u);
}

TEST(MemPool2, ReleasePageFailureLosesOnlyTheFiling)
{
    ZRK_MemPool2 pool;
    unsigned char* block = pool.AllocBuffer(24);
    zrktest::CaptureSink sink;
    ZRK_SetHeapAllocFaults(1);
    EXPECT_EQ(pool.ReleaseBuffer(block), 0);
    ZRK_SetHeapAllocFaults(0);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0], "Cannot alloc released buffer page (2056)");
    uint32_t classes = 9, pages = 9;
    pool.GetReleasedCounts(&classes, &pages);
    EXPECT_EQ(classes, 0u);
    // The release did not take place for the bookkeeping either: the 24 bytes still count as
    // allocated, and the block will not be offered again.
    EXPECT_EQ(pool.GetAllocatedLength(), 24u);
}

TEST(MemPool, ClearAllResetAndInitServeAgain)
{
    ZRK_MemPool2 pool;
    for (int i = 0; i < 40; ++i)
        pool.AllocBuffer(1000);
    // Files one released block, so that Reset has something to forget. Its page may be freed, and
    // a later request must not be served from it.
    pool.ReleaseBuffer(pool.AllocBuffer(100));
    ASSERT_GT(pool.GetPageCount(), 1u);

    EXPECT_EQ(pool.Reset(), 1);
    EXPECT_EQ(pool.GetPageCount(), 1u);
    uint32_t classes = 9, pages = 9;
    pool.GetReleasedCounts(&classes, &pages);
    EXPECT_EQ(classes + pages, 0u) << "released blocks of the old contents are forgotten";
    EXPECT_EQ(pool.GetAllocatedLength(), 0u);
    unsigned char* again = pool.AllocBuffer(100);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(pool.GetReuseCount(), 0u);
    EXPECT_EQ(pool.GetPageCount(), 1u);

    // Reset keeps one page, ClearAll keeps none. The pool stays usable: the next AllocBuffer opens
    // a page by itself, and Init brings the pool back to one page.
    EXPECT_EQ(pool.ClearAll(), 1);
    EXPECT_EQ(pool.GetPageCount(), 0u);
    EXPECT_EQ(pool.GetAllocCount(), 0u);
    EXPECT_NE(pool.AllocBuffer(8), nullptr);
    EXPECT_EQ(pool.Init(), 1);
    EXPECT_EQ(pool.GetPageCount(), 1u);

    ZRK_MemPool1 pool1;
    for (int i = 0; i < 5; ++i)
        pool1.AllocBuffer(30000);
    EXPECT_EQ(pool1.Reset(), 1);
    EXPECT_EQ(pool1.GetPageCount(), 1u);
    EXPECT_EQ(pool1.GetAllocatedLength(), 0u);
    // A full page fits only if the position on the kept page went back to its start. Otherwise a
    // second page would be opened.
    EXPECT_NE(pool1.AllocBuffer(32768), nullptr) << "the kept page is empty again";
    EXPECT_EQ(pool1.GetPageCount(), 1u);
    EXPECT_EQ(pool1.ClearAll(), 1);
    EXPECT_EQ(pool1.GetPageCount(), 0u);
    EXPECT_EQ(pool1.Init(), 1);
    EXPECT_EQ(pool1.GetPageCount(), 1u);
}

// Pools filled by threads of their own (the allocator gives each such
// thread a heap of its own, whose freed top it keeps) and cleared give their
// memory back to the system, though the programs keep freed heap for the
// next large set (ZRK_InitSystem): what an analysis of a walk's threads
// leaves is their pools' first pages, however many analyses ran.
TEST(MemPoolConcurrency, ClearedPoolsLeaveNothingInTheirThreadsHeaps)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers bring an allocator of their own";
#endif
    ASSERT_TRUE(ZRK_InitSystem(0xFFFFFFFF));
    enum : uint64_t { kThreads = 8, kFilled = 6u << 20 };
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        std::vector<std::unique_ptr<ZRK_MemPool>> pools;
        for (uint64_t i = 0; i < kThreads; ++i)
            pools.push_back(kind == 1 ? std::unique_ptr<ZRK_MemPool>(new ZRK_MemPool1)
                                      : std::unique_ptr<ZRK_MemPool>(new ZRK_MemPool2));
        uint32_t err = 0;
        uint64_t before = 0, filled = 0, after = 0;
        // Measured after the pools were created, so their first pages are already part of the
        // starting value.
        ASSERT_TRUE(ZRK_GetMemoryUsage(&before, nullptr, &err));
        std::vector<std::thread> threads;
        for (auto& pool : pools)
            threads.emplace_back([&pool] {
                for (uint64_t used = 0; used < kFilled; used += 1000) {
                    unsigned char* block = pool->AllocBuffer(1000);
                    if (!block) return;
                    // Writing to the block makes its memory resident. Memory that was only
                    // reserved might not show in the usage measured below.
                    memset(block, 1, 1000);
                }
            });
        // All threads must have ended before the usage is read and the pools are cleared, as they
        // work on the pools without a lock.
        for (std::thread& t : threads)
            t.join();
        ASSERT_TRUE(ZRK_GetMemoryUsage(&filled, nullptr, &err));
        // Eight threads with 6 MB each make 48 MB, of which 90 percent must show. This also
        // catches a thread that stopped early because an allocation failed.
        EXPECT_GE(filled, before + kThreads * kFilled * 9 / 10) << "the pools' memory is in use";
        for (auto& pool : pools)
            pool->ClearAll();
        ZRK_ReleaseFreedMemory();
        ASSERT_TRUE(ZRK_GetMemoryUsage(&after, nullptr, &err));
        // Up to 8 MB of the 48 may stay resident, which leaves room for what the allocator keeps
        // for itself but not for a pool that gives nothing back.
        EXPECT_LT(after, before + (8u << 20)) << "resident before " << (before >> 20) << " MB, filled "
                                              << (filled >> 20) << " MB, cleared " << (after >> 20) << " MB";
    }
}
