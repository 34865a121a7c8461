// The radix sort of a listing's sizes against the standard library's stable
// sort, both ways: sizes over the whole 64 bits, sizes that differ only in
// a high byte, many equal sizes (whose order must stay as it came), one
// size for all, and the short lists.
#include "writers/WPQ_SizeSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
struct Item {
    uint64_t size;
    uint32_t met;
};
} // namespace

TEST(WPQ_SizeSort, OrdersAsAStableSortBothWays)
{
    std::mt19937_64 random(48);
    struct Case {
        const char* what;
        size_t count;
        uint64_t (*size)(std::mt19937_64&);
    } cases[] = {
        {"any 64-bit size", 5000, [](std::mt19937_64& r) { return uint64_t(r()); }},
        {"a high byte apart", 3000, [](std::mt19937_64& r) { return (r() % 4) << 56 | 12345u; }},
        {"many equal", 4000, [](std::mt19937_64& r) { return uint64_t(r() % 17); }},
        {"one size", 100, [](std::mt19937_64&) { return uint64_t(4096); }},
        {"two", 2, [](std::mt19937_64& r) { return uint64_t(r() % 1000); }},
        {"one", 1, [](std::mt19937_64& r) { return uint64_t(r()); }},
        {"none", 0, [](std::mt19937_64& r) { return uint64_t(r()); }},
    };
    std::vector<Item> scratch;
    for (const Case& c : cases) {
        for (bool ascending : {true, false}) {
            std::vector<Item> items;
            for (uint32_t i = 0; i < c.count; ++i)
                items.push_back({c.size(random), i});
            std::vector<Item> expected = items;
            std::stable_sort(expected.begin(), expected.end(), [ascending](const Item& a, const Item& b) {
                return ascending ? a.size < b.size : a.size > b.size;
            });
            WPQ_SizeSort::Sort(&items, &scratch, ascending);
            ASSERT_EQ(items.size(), expected.size()) << c.what;
            for (size_t i = 0; i < items.size(); ++i) {
                ASSERT_EQ(items[i].size, expected[i].size) << c.what << (ascending ? ", ascending" : ", descending");
                ASSERT_EQ(items[i].met, expected[i].met) << c.what << ": equal sizes keep their order";
            }
        }
    }
}
