// The module's name tables: every key found after the table grew many times,
// the first value of a key kept, near misses (prefixes, longer keys, the
// empty key) not found, and nothing left after Clear.
#include "modules/WPQ_KeyIndex.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(WPQ_KeyIndex, FindsEveryKeyAndOnlyThem)
{
    WPQ_KeyIndex index;
    EXPECT_EQ(index.Find("pdf"), nullptr);
    std::vector<int> values(3000);
    auto value = [&](size_t i) { return reinterpret_cast<ZRK_ClsClass*>(&values[i]); };
    auto key = [](size_t i) { return "k" + std::to_string(i * 7919); };
    for (size_t i = 0; i < values.size(); ++i)
        index.Add(key(i), value(i));
    index.Add(key(5), value(6)); // a second entry of a key does not replace the first
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(index.Find(key(i)), value(i)) << key(i);
    for (const char* missing : {"", "k", "k79", "k79191", "K0", "k0x"})
        EXPECT_EQ(index.Find(missing), nullptr) << missing;
    index.Add("", value(1));
    EXPECT_EQ(index.Find(""), value(1));
    index.Clear();
    EXPECT_EQ(index.Find(key(0)), nullptr);
    EXPECT_EQ(index.Find(""), nullptr);
}
