// Chart values: shares of the total, the order, and the "Others" rest of the
// display list and of a limited value list.
#include "analysis/ZRK_ChartData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

struct Slice {
    std::string name;
    uint64_t value;
    double percent;
};

// Copies the names and numbers out of the list, so a result stays usable after the chart rebuilds
// or clears that list.
std::vector<Slice> Slices(ZRK_List<tagZRK_CHART_VALUE*>* list)
{
    std::vector<Slice> out;
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        out.push_back({item->GetValue()->name, item->GetValue()->value, item->GetValue()->percent});
    return out;
}

} // namespace

TEST(ZRK_ChartData, SharesOrderAndTheOthersRest)
{
    ZRK_ChartData chart;
    // The values add up to 1000, so each share is simply the value divided by 10. The equal values
    // of alpha and delta test the order of ties, and zero tests an entry without a share.
    const std::pair<const char*, uint64_t> values[] = {{"alpha", 100}, {"beta", 500}, {"gamma", 250},
                                                       {"delta", 100}, {"eps", 50},   {"zero", 0}};
    for (const auto& [name, value] : values)
        ASSERT_TRUE(chart.AddValue(name, value, 0.0));
    // The largest uint32_t as the limit leaves all six values in the list. The shares come from
    // this call, as AddValue was given 0.0 for each.
    ASSERT_TRUE(chart.CalcChartData(0xFFFFFFFF, 1));
    EXPECT_EQ(chart.GetTotal(), 1000u);
    std::vector<Slice> all = Slices(chart.GetValueList());
    ASSERT_EQ(all.size(), 6u);
    const char* order[] = {"beta", "gamma", "alpha", "delta", "eps", "zero"};
    double sum = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].name, order[i]) << "largest first, equal values in their order";
        EXPECT_DOUBLE_EQ(all[i].percent, double(all[i].value) / 10.0);
        sum += all[i].percent;
    }
    EXPECT_DOUBLE_EQ(sum, 100.0);

    // Room for four entries: three slices and the rest.
    ASSERT_TRUE(chart.InitDisplayList(4));
    // The rest takes one of the four places: beta, gamma and alpha stay, and 100 + 50 + 0 = 150 of
    // 1000 makes 15 %.
    std::vector<Slice> shown = Slices(chart.GetDisplayList());
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[2].name, "alpha");
    EXPECT_EQ(shown[3].name, "Others");
    EXPECT_EQ(shown[3].value, 150u) << "delta, eps and zero";
    EXPECT_DOUBLE_EQ(shown[3].percent, 15.0);
    // Room for all: no rest; rebuilding replaces the list.
    ASSERT_TRUE(chart.InitDisplayList(6));
    EXPECT_EQ(Slices(chart.GetDisplayList()).size(), 6u);
    // With exactly as many places as values, the last one keeps its own name and isn't turned into
    // a rest of one.
    EXPECT_EQ(Slices(chart.GetDisplayList()).back().name, "zero");
    ASSERT_TRUE(chart.InitDisplayList(1));
    shown = Slices(chart.GetDisplayList());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].value, 1000u) << "one entry: everything is the rest";
    // No places is a valid request: the call succeeds and leaves an empty list.
    ASSERT_TRUE(chart.InitDisplayList(0));
    EXPECT_EQ(chart.GetDisplayList()->Count(), 0u);
    EXPECT_EQ(chart.GetValueList()->Count(), 6u) << "the display list never changes the values";

    // A limited value list keeps the largest values and one rest.
    ASSERT_TRUE(chart.CalcChartData(3, 1));
    // Here too the rest counts towards the limit: two values stay, and 100 + 100 + 50 + 0 = 250 is
    // gathered into the third entry.
    all = Slices(chart.GetValueList());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "beta");
    EXPECT_EQ(all[1].name, "gamma");
    EXPECT_EQ(all[2].name, "Others");
    EXPECT_EQ(all[2].value, 250u);
    EXPECT_DOUBLE_EQ(all[2].percent, 25.0);
}

TEST(ZRK_ChartData, EmptyAndZeroTotals)
{
    ZRK_ChartData chart;
    // A chart without values is not an error for either call.
    ASSERT_TRUE(chart.CalcChartData(0xFFFFFFFF, 1));
    ASSERT_TRUE(chart.InitDisplayList(10));
    EXPECT_EQ(chart.GetDisplayList()->Count(), 0u);
    ASSERT_TRUE(chart.AddValue("host-a", 0, 0.0));
    ASSERT_TRUE(chart.AddValue("host-b", 0, 0.0));
    ASSERT_TRUE(chart.CalcChartData(0xFFFFFFFF, 1));
    ASSERT_TRUE(chart.InitDisplayList(10));
    for (const Slice& s : Slices(chart.GetDisplayList()))
        EXPECT_DOUBLE_EQ(s.percent, 0.0) << "a total of 0 gives every value 0 %";
    chart.SetTitle(std::string(400, 't').c_str());
    // A title that is too long is cut to 259 characters, not refused.
    EXPECT_EQ(strlen(chart.GetTitle()), 259u);
    chart.ClearAll();
    EXPECT_EQ(chart.GetValueList()->Count(), 0u);
    EXPECT_EQ(chart.GetTotal(), 0u);
}
