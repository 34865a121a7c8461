// The wizard's presets: what each one writes into a command (title and rules
// with their settings), the owner preset, the fallback type, and the menu
// order.
#include "commands/WPQ_WizardPresets.h"
#include "commands/ZRK_ClsCommand.h"
#include "rules/ZRK_SearchRuleList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Applies wizard presets to a command and compares the rules that result with a table. Rules
// flattens the command's linked rule list into these plain records, so a whole preset can be
// compared as one vector. Apply clears the rules already there before it writes its own, and the
// tests reuse one command to show this. The menu order is checked separately, as one string.
struct Expected {
    uint32_t kind, op;
    uint64_t value;
    // In the date rules 0 goes with a count of days (7, 30, 365) and 3 with a count of years, so
    // {8, 2, 5, 3} is more than five years.
    uint32_t units;
};

struct PresetCase {
    uint32_t type;
    const char* title;
    std::vector<Expected> rules;
};

// The rules as the command holds them.
std::vector<Expected> Rules(ZRK_ClsCommand& command)
{
    std::vector<Expected> out;
    // The list's own order is kept, so a preset that writes the right rules in another order does
    // not match.
    for (auto* item = command.GetSearchRules()->GetRuleList()->GetHead(); item; item = item->GetNext()) {
        ZRK_SearchRule* r = item->GetValue();
        out.push_back({r->GetRuleType(), r->GetOperator(), r->GetNumber1(), r->GetUnits()});
    }
    return out;
}

// Comparing two vectors needs an equality for their elements, and a plain struct has none of its
// own.
bool operator==(const Expected& a, const Expected& b)
{
    return a.kind == b.kind && a.op == b.op && a.value == b.value && a.units == b.units;
}

} // namespace

TEST(WizardPresets, EachPresetWritesItsTitleAndRules)
{
    // Shared by types 12 to 14, where it must come second, after the age rule.
    const Expected large = {7, 2, 10, 2};
    // Operator 3 goes with the "during this" presets and 2 with the "more than" ones. Type 11 is
    // left out because its attribute mask is checked on its own below.
    const PresetCase cases[] = {
        {0, "All Files on the Computer", {}},
        {1, "Files Created During This Week", {{9, 3, 7, 0}}},
        {2, "Files Created During This Month", {{9, 3, 30, 0}}},
        {3, "Files Created During This Year", {{9, 3, 365, 0}}},
        {4, "Files Modified During This Week", {{10, 3, 7, 0}}},
        {5, "Files Modified During This Month", {{10, 3, 30, 0}}},
        {6, "Files Modified During This Year", {{10, 3, 365, 0}}},
        {7, "Files Last Accessed More Than 1 Year Ago", {{8, 2, 1, 3}}},
        {8, "Files Last Accessed More Than 3 Years Ago", {{8, 2, 3, 3}}},
        {9, "Files Last Accessed More Than 5 Years Ago", {{8, 2, 5, 3}}},
        {10, "Files With Long File Names", {{26, 2, 260, 0}}},
        {12, "Large Files Created Long Time Ago", {{9, 2, 3, 3}, large}},
        {13, "Large Files Modified Long Time Ago", {{10, 2, 3, 3}, large}},
        {14, "Large Files Accessed Long Time Ago", {{8, 2, 3, 3}, large}},
    };
    for (const PresetCase& c : cases) {
        ZRK_ClsCommand command;
        // Rules of an earlier use are replaced, not kept.
        ASSERT_TRUE(WPQ_WizardPresets::Apply(13, &command, nullptr, nullptr, "Test"));
        // Type 13 has just left two rules, so a preset that only added would show three for type 1
        // and two for type 0, which expects none.
        ASSERT_TRUE(WPQ_WizardPresets::Apply(c.type, &command, nullptr, nullptr, "Test")) << c.type;
        EXPECT_STREQ(command.GetReportTitle(), c.title) << c.type;
        EXPECT_TRUE(Rules(command) == c.rules) << c.type;
    }
    // System and hidden files: the attribute mask of hidden (2) and system (4).
    ZRK_ClsCommand command;
    ASSERT_TRUE(WPQ_WizardPresets::Apply(11, &command, nullptr, nullptr, "Test"));
    ASSERT_EQ(command.GetSearchRules()->GetRuleCount(), 1u);
    ZRK_SearchRule* rule = command.GetSearchRules()->GetRuleList()->GetHead()->GetValue();
    EXPECT_EQ(rule->GetRuleType(), 11u);
    EXPECT_EQ(rule->GetNumber1(), 6u);
    EXPECT_STREQ(command.GetReportTitle(), "System and Hidden Files");
}

TEST(WizardPresets, OwnerPresetAndFallback)
{
    ZRK_ClsCommand command;
    ASSERT_TRUE(command.SetReportTitle("Old Title"));
    // No name: nothing but the cleared rules.
    ASSERT_TRUE(WPQ_WizardPresets::Apply(3, &command, nullptr, nullptr, "Test"));
    // The preset before this left one rule, so the count of 0 shows that the rules are cleared
    // even though the call fails. A caller cannot rely on a failed Apply to leave the command as
    // it was.
    EXPECT_FALSE(WPQ_WizardPresets::Apply(WPQ_WIZARD_OWNER, &command, nullptr, "", "Test"));
    EXPECT_EQ(command.GetSearchRules()->GetRuleCount(), 0u);

    ASSERT_TRUE(WPQ_WizardPresets::Apply(WPQ_WIZARD_OWNER, &command, nullptr, "alice.m-2", "Test"));
    EXPECT_STREQ(command.GetReportTitle(), "Files Owned By - alice.m-2");
    ASSERT_EQ(command.GetSearchRules()->GetRuleCount(), 1u);
    ZRK_SearchRule* rule = command.GetSearchRules()->GetRuleList()->GetHead()->GetValue();
    EXPECT_EQ(rule->GetRuleType(), 21u);
    EXPECT_EQ(rule->GetOperator(), 0u);
    // The rule holds the name in upper case, while the title keeps it as it was given.
    EXPECT_STREQ(rule->GetValue(), "ALICE.M-2");

    // Any other type clears the rules and keeps the title.
    ASSERT_TRUE(WPQ_WizardPresets::Apply(16, &command, nullptr, nullptr, "Test"));
    EXPECT_EQ(command.GetSearchRules()->GetRuleCount(), 0u);
    EXPECT_STREQ(command.GetReportTitle(), "Files Owned By - alice.m-2");
    EXPECT_STREQ(WPQ_WizardPresets::GetDescription(16), "All Types of Files");
    EXPECT_STREQ(WPQ_WizardPresets::GetIconName(99), "plugin_16px.png");
    // The description is a text apart from the report title, which for type 8 reads "Files Last
    // Accessed More Than 3 Years Ago".
    EXPECT_STREQ(WPQ_WizardPresets::GetDescription(8), "Files Accessed More Than 3 Years Ago");
    EXPECT_STREQ(WPQ_WizardPresets::GetIconName(15), "user_16px.png");
}

TEST(WizardPresets, MenuOrderShowsEveryPresetOnce)
{
    uint32_t count = 0;
    const uint32_t* order = WPQ_WizardPresets::GetMenuOrder(&count);
    std::string shown;
    for (uint32_t i = 0; i < count; ++i)
        shown += order[i] == WPQ_WIZARD_SEPARATOR ? std::string("|") : " " + std::to_string(order[i]) + " ";
    // Each number brings a space on both sides, hence the double spaces between neighbours. Types
    // 0 to 15 appear once each, in groups of 1, 3, 3, 3, 3 and 3; type 16, which sets no rules, is
    // not offered.
    EXPECT_EQ(shown, " 0 | 1  2  3 | 4  5  6 | 7  8  9 | 12  13  14 | 15  10  11 ");
}
