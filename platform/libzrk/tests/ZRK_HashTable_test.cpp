// Name and id hash tables: bucket choice, first entry wins, exact keys,
// bucket lists made on first use, values left alone, deep copies.
#include "ZRK_Heap.h"
#include "ZRK_IdHashTable.h"
#include "ZRK_NameHashTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Checks the two hash tables with keys picked so that the expected bucket can be worked out by
// hand: byte sums modulo 256 for names, the low ten bits for ids. The tests fill tables, then
// compare lookups, the length of single bucket lists and the number of buckets in use, so a wrong
// bucket shows even when the lookup succeeds. The two instantiations make the compiler build the
// member functions for these value types, including ones no test calls.
template class ZRK_NameHashTable<uint32_t>;
template class ZRK_IdHashTable<ZRK_ListItem<uint32_t>*>;

TEST(NameHashTable, BucketIsTheByteSumOfTheKey)
{
    // "abc" is 97 + 98 + 99 = 294, less 256 is 38. Order plays no part in a sum, so "ab" and "ba"
    // collide.
    struct Case {
        const char* key;
        uint32_t bucket;
    } cases[] = {
        {"abc", 38}, {"", 0}, {"ab", 195}, {"ba", 195}, {"\xff\x01", 0}, {"\x80\x80\x80", 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZRK_NameHashTable<int>::GetBucketIndex(c.key), c.bucket) << c.key;
}

TEST(NameHashTable, KeysAreExactAndTheFirstEntryWins)
{
    ZRK_NameHashTable<int> table;
    EXPECT_EQ(table.AddItem(1, "ab"), 1);
    EXPECT_EQ(table.AddItem(2, "ba"), 1);
    EXPECT_EQ(table.AddItem(3, "Ab"), 1);
    EXPECT_EQ(table.AddItem(4, "ab"), 1) << "a key added again gets a second entry";
    EXPECT_EQ(table.AddItem(5, ""), 1);
    EXPECT_EQ(table.AddItem(6, nullptr), 0);

    struct Case {
        const char* key;
        int found;
        int value;
    } cases[] = {
        {"ab", 1, 1}, {"ba", 1, 2}, {"Ab", 1, 3}, {"", 1, 5}, {"a", 0, -1}, {"abc", 0, -1}, {nullptr, 0, -1},
    };
    for (const Case& c : cases) {
        // Set again for each key: a miss must leave the caller's value at -1.
        int value = -1;
        EXPECT_EQ(table.GetItem(c.key, &value), c.found) << (c.key ? c.key : "null");
        EXPECT_EQ(value, c.value) << (c.key ? c.key : "null");
    }
    EXPECT_EQ(table.GetBucket(195)->Count(), 3u) << "ab, ba, ab share a bucket; Ab does not";
    EXPECT_EQ(table.GetBucket(163)->Count(), 1u);
    // Buckets 195, 163 and, for the empty key, 0.
    EXPECT_EQ(table.GetUsedBuckets(), 3u);
}

TEST(NameHashTable, BucketListsAreMadeOnFirstUse)
{
    // 300 distinct keys whose byte sums fall into 40 buckets.
    ZRK_NameHashTable<uint32_t> table;
    std::set<uint32_t> buckets;
    for (uint32_t i = 0; i < 300; ++i) {
        std::string key = "k" + std::to_string(i);
        uint32_t target = (i % 40) * 6 + 1;
        // For i = 0, "k0" sums to 155 and the target is 1, so the last byte is 1 - 155 + 256 =
        // 102; 155 + 102 = 257 falls into bucket 1.
        uint8_t last = static_cast<uint8_t>(target - ZRK_NameHashTable<uint32_t>::GetBucketIndex(key.c_str()));
        // A zero byte would end the C string early. The bytes 1 and 255 add 256 instead, which
        // leaves the bucket as it was.
        if (last == 0) key += '\x01', --last;
        key += static_cast<char>(last);
        ASSERT_EQ(ZRK_NameHashTable<uint32_t>::GetBucketIndex(key.c_str()), target);
        buckets.insert(target);
        ASSERT_EQ(table.AddItem(i, key.c_str()), 1);
    }
    EXPECT_EQ(buckets.size(), 40u);
    EXPECT_EQ(table.GetUsedBuckets(), 40u);
    // Targets run from 1 to 235, so bucket 0 never gets a list; 256 is one past the last index.
    EXPECT_EQ(table.GetBucket(0), nullptr);
    EXPECT_EQ(table.GetBucket(256), nullptr);
}

TEST(NameHashTable, FailedKeyCopyAddsNothing)
{
    ZRK_NameHashTable<int> table;
    ZRK_SetHeapAllocFaults(1);
    EXPECT_EQ(table.AddItem(1, "key"), 0) << "an entry without its key could never be found";
    ZRK_SetHeapAllocFaults(0);
    // The bucket's list exists although the add failed, so it can be asked for its count.
    EXPECT_EQ(table.GetBucket(ZRK_NameHashTable<int>::GetBucketIndex("key"))->Count(), 0u);
    EXPECT_EQ(table.AddItem(2, "key"), 1);
    int value = 0;
    ASSERT_EQ(table.GetItem("key", &value), 1);
    EXPECT_EQ(value, 2);
}

TEST(IdHashTable, BucketIsTheLowTenBits)
{
    ZRK_IdHashTable<const char*> table;
    EXPECT_EQ(table.AddItem("five", 5), 1);
    EXPECT_EQ(table.AddItem("1029", 1029), 1);
    EXPECT_EQ(table.AddItem("again", 5), 1);
    EXPECT_EQ(table.AddItem("max", 0xFFFFFFFF), 1);
    // 5 and 1029 (1024 + 5) share bucket 5; 0xFFFFFFFF goes to 1023. Id 2053 also leads to bucket
    // 5 but has no entry there.
    EXPECT_EQ(table.GetUsedBuckets(), 2u);
    EXPECT_EQ(table.GetBucket(5)->Count(), 3u);

    struct Case {
        uint32_t id;
        const char* value;
    } cases[] = {{5, "five"}, {1029, "1029"}, {0xFFFFFFFF, "max"}, {6, nullptr}, {2053, nullptr}};
    for (const Case& c : cases) {
        const char* value = nullptr;
        EXPECT_EQ(table.GetItem(c.id, &value), c.value ? 1 : 0) << c.id;
        EXPECT_STREQ(value, c.value) << c.id;
    }
}

TEST(HashTables, CopiesAreDeepAndValuesOutliveTheTable)
{
    int objects[3] = {10, 20, 30};
    auto* names = new ZRK_NameHashTable<int*>;
    names->AddItem(&objects[0], "a");
    names->AddItem(&objects[1], "b");
    auto* ids = new ZRK_IdHashTable<int*>;
    ids->AddItem(&objects[2], 7);

    ZRK_NameHashTable<int*> nameCopy(*names);
    ZRK_IdHashTable<int*> idCopy;
    idCopy = *ids;
    // Added after both copies were taken, so a copy that shared its lists with the source would
    // find "c" too.
    names->AddItem(&objects[2], "c");
    names->Destroy();
    ids->Destroy();

    int* value = nullptr;
    ASSERT_EQ(nameCopy.GetItem("b", &value), 1);
    EXPECT_EQ(*value, 20) << "the copy keeps its entries and the objects live on";
    EXPECT_EQ(nameCopy.GetItem("c", &value), 0) << "an add to the source does not reach the copy";
    EXPECT_EQ(nameCopy.GetUsedBuckets(), 2u);
    ASSERT_EQ(idCopy.GetItem(7, &value), 1);
    EXPECT_EQ(*value, 30);
}
