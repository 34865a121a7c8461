// Path interning: ids handed out, ids restored from a stored report, the next
// id above the highest restored one, refused restores, deep copies.
#include "ZRK_Heap.h"
#include "ZRK_Report.h"
#include "ZrkTestSupport.h"
#include "report/WPQ_PathHash.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Brings a fresh table to the next id n by interning n paths.
void InternUpTo(WPQ_PathHash& table, uint32_t n)
{
    // Each path text differs, so each call takes a new id. With n = 3 a fresh table has given out
    // 0, 1 and 2 and its next id is 3; with n = 0 it stays untouched.
    for (uint32_t i = 0; i < n; ++i)
        table.GetPathId(("/interned/" + std::to_string(i)).c_str());
}

} // namespace

TEST(PathHash, InterningHandsOutIdsOnce)
{
    WPQ_PathHash table;
    EXPECT_EQ(table.GetNextPathId(), 0u);
    EXPECT_EQ(table.GetPathId("/data/a"), 0u);
    EXPECT_EQ(table.GetPathId("/data/a"), 0u) << "a known path keeps its id";
    EXPECT_EQ(table.GetPathId("/data/b"), 1u);
    EXPECT_EQ(table.GetPathId("/data/A"), 2u) << "paths are case-sensitive";
    EXPECT_EQ(table.GetPathId("/data/\xe9\xff"), 3u) << "any bytes, not only UTF-8";
    EXPECT_STREQ(table.GetPath(0), "/data/a");
    EXPECT_STREQ(table.GetPath(2), "/data/A");
    EXPECT_STREQ(table.GetPath(3), "/data/\xe9\xff");
    EXPECT_EQ(table.GetPath(4), nullptr) << "an id never given";
    EXPECT_EQ(table.GetPathCount(), 4u);

    EXPECT_EQ(table.GetPathId(nullptr), 4u) << "a null path still consumes an id";
    EXPECT_EQ(table.GetPath(4), nullptr);
    EXPECT_EQ(table.GetPathId("/data/c"), 5u);
    // The count covers stored paths, not used ids: ids 0 to 5 are gone, but id 4 went to the null
    // path and holds nothing, so the answer is 5.
    EXPECT_EQ(table.GetPathCount(), 5u);

    // Ids beyond one bucket round (1024) resolve to their own paths.
    for (uint32_t i = 6; i < 3000; ++i)
        ASSERT_EQ(table.GetPathId(("/many/" + std::to_string(i)).c_str()), i);
    // 1030 is 1024 + 6 and 2054 is 2 * 1024 + 6, so both leave the same remainder as id 6. A
    // lookup that took the first entry of a shared bucket without comparing ids would return the
    // wrong path here.
    EXPECT_STREQ(table.GetPath(1030), "/many/1030");
    EXPECT_STREQ(table.GetPath(2054), "/many/2054");
}

TEST(PathHash, RestoredIdsMoveTheNextIdAboveTheHighest)
{
    // The rows cover the ways a restored id can lie against the next id: above it with a gap (3,
    // 7), equal to it (5, 5), below it (6, 2), and id 0 in a fresh table. Only a restored id at or
    // above the next id may move it, to that id + 1.
    struct Case {
        uint32_t nextBefore;
        uint32_t restored;
        uint32_t nextAfter;
    } cases[] = {{3, 7, 8}, {5, 5, 6}, {6, 2, 6}, {0, 0, 1}};
    for (const Case& c : cases) {
        WPQ_PathHash table;
        InternUpTo(table, c.nextBefore);
        // Interned ids that a case restores again would be refused: give the
        // interned path of that id up for the case (a fresh sparse table).
        if (c.restored < c.nextBefore) {
            // Reached only by the row {6, 2, 6}. Interning six paths would occupy id 2, so a
            // single entry at id 5 brings the next id to 6 while id 2 stays free.
            table = WPQ_PathHash();
            ASSERT_EQ(table.AddPath(c.nextBefore - 1, "/last"), 1);
        }
        // Both ways of preparing the table must arrive at the same starting point, or the row
        // would test something else.
        ASSERT_EQ(table.GetNextPathId(), c.nextBefore);
        ASSERT_EQ(table.AddPath(c.restored, "/restored"), 1);
        EXPECT_EQ(table.GetNextPathId(), c.nextAfter) << c.nextBefore << " + " << c.restored;
        EXPECT_EQ(table.GetPathId("/new"), c.nextAfter) << "a new path continues above the restored ids";
        EXPECT_STREQ(table.GetPath(c.restored), "/restored");
    }
}

TEST(PathHash, RestoreOfAStoredReportsPathTable)
{
    // The path table of a stored report, as its reader hands it back: not in
    // id order, with a gap, one directory listed under two ids.
    const std::vector<std::pair<uint32_t, const char*>> stored = {
        {3, "/srv/share"}, {0, "/home/ann"}, {1, "/home/bob"}, {9, "/home/ann/Music"}, {2, "/home/ann"},
    };
    WPQ_PathHash table;
    for (const auto& [id, path] : stored)
        ASSERT_EQ(table.AddPath(id, path), 1) << id;
    // Entries are counted one by one: the gap between 3 and 9 adds nothing, and the directory
    // listed under ids 0 and 2 counts twice.
    EXPECT_EQ(table.GetPathCount(), 5u);
    for (const auto& [id, path] : stored)
        EXPECT_STREQ(table.GetPath(id), path) << id;
    EXPECT_EQ(table.GetPath(5), nullptr) << "the gap names no path";
    EXPECT_EQ(table.GetPathId("/home/ann"), 0u) << "a path listed twice answers with its first id";
    // The highest restored id is 9, so the next one is 10. The free ids 4 to 8 are not filled,
    // which keeps an id absent from the stored table from gaining a meaning later.
    EXPECT_EQ(table.GetPathId("/home/carl"), 10u);
    EXPECT_EQ(table.GetPathCount(), 6u);

    // The plain counterpart: ids 0 to 3 restored in order and without a gap, so interning goes on
    // directly at 4.
    WPQ_PathHash four;
    for (uint32_t id = 0; id < 4; ++id)
        ASSERT_EQ(four.AddPath(id, ("/d" + std::to_string(id)).c_str()), 1);
    EXPECT_EQ(four.GetPathId("/d4"), 4u);
    EXPECT_EQ(four.GetPathCount(), 5u);
}

TEST(PathHash, RestoresThatWouldCorruptTheTableAreRefused)
{
    // Each row is one AddPath call that must return 0 and report exactly this text. Id 8 in the
    // last row is free, so that refusal can only come from the null path.
    struct Case {
        const char* what;
        uint32_t id;
        const char* path;
        const char* message;
    } cases[] = {
        {"id restored twice", 3, "/other", "WPQ_PathHash::AddPath: duplicate path ID - 3"},
        {"id already interned", 4, "/other", "WPQ_PathHash::AddPath: duplicate path ID - 4"},
        {"id of an interned null path", 5, "/other", "WPQ_PathHash::AddPath: duplicate path ID - 5"},
        {"reserved id", 0xFFFFFFFF, "/other", "WPQ_PathHash::AddPath: invalid path ID - 4294967295"},
        {"null path", 8, nullptr, "WPQ_PathHash::AddPath: cannot add path to the hash"},
    };
    for (const Case& c : cases) {
        WPQ_PathHash table;
        // Sets up the three kinds of occupied id: 3 is restored, 4 is interned above it, and 5 is
        // consumed by a null path. Id 5 names no path, yet it must still count as taken.
        ASSERT_EQ(table.AddPath(3, "/three"), 1);
        ASSERT_EQ(table.GetPathId("/four"), 4u);
        ASSERT_EQ(table.GetPathId(nullptr), 5u);
        // Created after the setup calls, so the messages it holds come from the refused call
        // alone.
        zrktest::CaptureSink sink;
        EXPECT_EQ(table.AddPath(c.id, c.path), 0) << c.what;
        std::vector<ZRK_ReportMessage> messages = sink.Messages();
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].level, ZRK_LEVEL_ERROR);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_STREQ(table.GetPath(3), "/three") << c.what << ": the table keeps what it had";
        EXPECT_STREQ(table.GetPath(4), "/four") << c.what;
        // Id 6 shows two things: the refused call left no entry for the path, and it did not move
        // the next id. Had the null path row counted its id 8, the answer would be 9.
        EXPECT_EQ(table.GetPathId("/other"), 6u) << c.what << ": the refused path was not added";
        // "/three", "/four" and the "/other" just interned; the null path at id 5 is not counted.
        EXPECT_EQ(table.GetPathCount(), 3u) << c.what;
    }
}

TEST(PathHash, FailedEntryConsumesNoRestoredIdButAnInternedOne)
{
    zrktest::CaptureSink sink;
    WPQ_PathHash table;
    // The id is free and the path valid, so the failure below comes from the heap fault and not
    // from a check of the arguments.
    ZRK_SetHeapAllocFaults(1);
    EXPECT_EQ(table.AddPath(7, "/seven"), 0);
    ZRK_SetHeapAllocFaults(0);
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].text, "WPQ_PathHash::AddPath: cannot add path to the hash");
    // A failed restore must leave the next id alone; moving it first would show 8 here.
    EXPECT_EQ(table.GetNextPathId(), 0u);
    EXPECT_EQ(table.GetPath(7), nullptr);
    EXPECT_EQ(table.AddPath(7, "/seven"), 1) << "the id is still free";

    ZRK_SetHeapAllocFaults(1);
    // Interning differs from restoring: the caller gets an id even though no entry could be
    // stored, so id 8 is used up for good.
    EXPECT_EQ(table.GetPathId("/lost"), 8u);
    ZRK_SetHeapAllocFaults(0);
    EXPECT_EQ(table.GetPath(8), nullptr) << "the id names no path";
    EXPECT_EQ(table.GetPathId("/lost"), 9u) << "interned again on the next call";
    EXPECT_STREQ(table.GetPath(9), "/lost");
}

TEST(PathHash, HighestIdIsNeverHandedOut)
{
    WPQ_PathHash table;
    ASSERT_EQ(table.AddPath(0, "/first"), 1);
    // 0xFFFFFFFE is the highest id a restore may use, since 0xFFFFFFFF is refused as reserved. The
    // next id then equals the reserved value, which marks the table as full.
    ASSERT_EQ(table.AddPath(0xFFFFFFFE, "/last"), 1);
    EXPECT_EQ(table.GetNextPathId(), 0xFFFFFFFFu);
    EXPECT_EQ(table.GetPathId("/new"), 0xFFFFFFFFu) << "no id left: the answer names no path";
    EXPECT_EQ(table.GetPath(0xFFFFFFFF), nullptr);
    EXPECT_EQ(table.GetNextPathId(), 0xFFFFFFFFu) << "the next id did not wrap onto id 0";
    EXPECT_STREQ(table.GetPath(0), "/first");
}

TEST(PathHash, CopiesOwnTheirPaths)
{
    auto* source = new WPQ_PathHash;
    // 1029 is 1024 + 5, so it shares its remainder with id 5, and both carry the same path. Adding
    // the larger id first lets the copies prove that they keep the order of insertion and not the
    // order of ids.
    ASSERT_EQ(source->AddPath(1029, "/same"), 1);
    ASSERT_EQ(source->AddPath(5, "/same"), 1);
    ASSERT_EQ(source->GetPathId("/a"), 1030u);
    ASSERT_EQ(source->GetPathId(nullptr), 1031u);

    WPQ_PathHash copy(*source);
    WPQ_PathHash assigned;
    // Gives the target something of its own, which the assignment has to drop.
    assigned.GetPathId("/old");
    assigned = *source;
    source->GetPathId("/only-in-source");
    // The source goes away before the copies are read, so a path text still shared with it would
    // no longer be valid in the loop below.
    source->Destroy();

    for (WPQ_PathHash* table : {&copy, &assigned}) {
        EXPECT_TRUE(ZRK_IsCreated(table));
        EXPECT_STREQ(table->GetPath(1029), "/same");
        EXPECT_STREQ(table->GetPath(5), "/same");
        EXPECT_STREQ(table->GetPath(1030), "/a");
        EXPECT_EQ(table->GetPath(1031), nullptr);
        EXPECT_EQ(table->GetPathId("/same"), 1029u) << "the first entry stays first";
        // Two entries for "/same" and one for "/a". The path interned into the source after
        // copying must not appear.
        EXPECT_EQ(table->GetPathCount(), 3u);
        // Id 1031 went to a null path and has no entry, so 1032 is right only if the next id
        // itself was copied and not worked out from the stored entries.
        EXPECT_EQ(table->GetPathId("/b"), 1032u);
        // A new id shows that the assigned table forgot its earlier "/old"; the copy-constructed
        // one never had it.
        EXPECT_EQ(table->GetPathId("/old"), 1033u);
    }
}
