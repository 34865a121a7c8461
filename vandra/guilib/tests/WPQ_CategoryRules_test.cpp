// The rules of the category texts of every categorize mode: the rule type,
// operator, values and set entry each text gives, and the texts of no form
// of their mode, which give none.
#include "ZRK_Report.h"
#include "ZrkTestSupport.h"
#include "results/WPQ_CategoryRules.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleList.h"
#include "rules/ZRK_SearchRuleSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace WPQ_CategoryRules;

namespace
{

// What one category text must produce. A type of 0 means that no rule may be added. The operator,
// numbers and values are compared just for rows with both result and forSet set, so in the other
// rows those fields are fillers and prove nothing.
struct Expect {
    int result;
    uint32_t type;
    uint32_t op;
    uint64_t number1, number2;
    const char* value;
    const char* value2;
    // Whether the builder hands back a rule through its last argument. This is separate from the
    // result: "Odd Files" returns 1 and adds a size rule, yet gives no set entry.
    bool forSet;
};

struct Case {
    uint32_t mode;
    const char* text;
    Expect expect;
};

// Sends a text to the builder of its mode. The time, date, year and hour builders also take the
// mode, because one function serves several modes and picks the creation, modification or access
// rule from it. A mode without a case of its own goes to Hour, as 21 and 22 do here, so a new mode
// needs its case above the default.
int Build(uint32_t mode, const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* f, ZRK_SearchRule** set)
{
    switch (mode) {
    case 0: return Extension(text, list, f, set);
    case 2: return Size(text, list, f, set);
    case 3: return User(text, list, f, set);
    case 15: return Attributes(text, list, f, set);
    case 4:
    case 5:
    case 6: return Time(mode, text, list, f, set);
    case 7:
    case 8:
    case 9: return Date(mode, text, list, f, set);
    case 17:
    case 18:
    case 19: return Year(mode, text, list, f, set);
    default: return Hour(mode, text, list, f, set);
    }
}

} // namespace

TEST(CategoryRules, EveryFormOfEveryModeGivesItsRule)
{
    // Size ranges include both ends and stop one byte short of the next: 100 KB ... 10 MB is
    // 102400 (100 * 1024) to 10485759 (10 * 1024 * 1024 - 1), and Large Files start at 10485760.
    // Ages are in days, so 2 weeks is 14, 1 - 3 months is 30 to 90 and 2 years is 730. A date that
    // names no day or month has 00 in that place. Extensions and users come out in upper case.
    const Case cases[] = {
        {0, "TXT", {1, ZRK_RULE_EXTENSION, 0, 0, 0, "TXT", "", true}},
        {0, "jpeg", {1, ZRK_RULE_EXTENSION, 0, 0, 0, "JPEG", "", true}},
        {0, "NOEXT", {1, ZRK_RULE_EXTENSION, 0, 0, 0, "", "", true}},
        {2, "Zero-Length Files", {1, ZRK_RULE_SIZE, ZRK_RULE_OP_EQ, 0, 0, "", "", true}},
        {2, "Tiny Files (1 Byte ... 1 KB)", {1, ZRK_RULE_SIZE, ZRK_RULE_OP_IN, 1, 1023, "", "", true}},
        {2, "Small Files (1 KB ... 100 KB)", {1, ZRK_RULE_SIZE, ZRK_RULE_OP_IN, 1024, 102399, "", "", true}},
        {2,
         "Medium-Sized Files (100 KB ... 10 MB)",
         {1, ZRK_RULE_SIZE, ZRK_RULE_OP_IN, 102400, 10485759, "", "", true}},
        {2, "Large Files (10 MB ... 100 MB)", {1, ZRK_RULE_SIZE, ZRK_RULE_OP_IN, 10485760, 104857599, "", "", true}},
        {2,
         "Very Large Files (100 MB ... 1 GB)",
         {1, ZRK_RULE_SIZE, ZRK_RULE_OP_IN, 104857600, 1073741823, "", "", true}},
        {2, "Huge Files (More Than 1 GB)", {1, ZRK_RULE_SIZE, ZRK_RULE_OP_GE, 1073741824, 0, "", "", true}},
        {2, "Odd Files", {1, ZRK_RULE_SIZE, ZRK_RULE_OP_EQ, 0, 0, "", "", false}},
        {3, "nobody", {1, ZRK_RULE_OWNER, 0, 0, 0, "NOBODY", "", true}},
        {4, "Created Today", {1, ZRK_RULE_CREATION_AGE, ZRK_RULE_OP_EQ, 0, 0, "", "", true}},
        {4, "Created Yesterday", {1, ZRK_RULE_CREATION_AGE, ZRK_RULE_OP_EQ, 1, 0, "", "", true}},
        {5, "Last Modified More Than 2 Weeks", {1, ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_GT, 14, 0, "", "", true}},
        {5, "Last Modified 1 - 3 Months", {1, ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_IN, 30, 90, "", "", true}},
        {6, "Last Accessed 2 - 6 Days", {1, ZRK_RULE_ACCESS_AGE, ZRK_RULE_OP_IN, 2, 6, "", "", true}},
        {6, "Last Accessed More Than 2 Years", {1, ZRK_RULE_ACCESS_AGE, ZRK_RULE_OP_GT, 730, 0, "", "", true}},
        {4, "Created in the Future", {1, ZRK_RULE_CREATION_AGE, ZRK_RULE_OP_FUTURE, 0, 0, "", "", true}},
        {5, "Last Modified More Often", {0, ZRK_RULE_MODIFICATION_AGE, 0, 0, 0, "", "", false}},
        {5, "Last Modified 1 - 3 Fortnights", {0, ZRK_RULE_MODIFICATION_AGE, 0, 0, 0, "", "", false}},
        {4, "Created", {0, ZRK_RULE_CREATION_AGE, 0, 0, 0, "", "", false}},
        {7, "Created Mar-2019", {1, ZRK_RULE_CREATION_DATE, ZRK_RULE_OP_EQ, 0, 0, "2019/03/00", "", true}},
        {8, "Last Modified Dec-2023", {1, ZRK_RULE_MODIFICATION_DATE, ZRK_RULE_OP_EQ, 0, 0, "2023/12/00", "", true}},
        {9, "Last Accessed Foo-2019", {0, ZRK_RULE_ACCESS_DATE, 0, 0, 0, "", "", false}},
        {17, "Created 2019", {1, ZRK_RULE_CREATION_DATE, ZRK_RULE_OP_EQ, 0, 0, "2019/00/00", "", true}},
        {19, "Last Accessed 2019", {1, ZRK_RULE_ACCESS_DATE, ZRK_RULE_OP_EQ, 0, 0, "2019/00/00", "", true}},
        {21,
         "Created At 14:00 - 14:59",
         {1, ZRK_RULE_CREATION_HOUR, ZRK_RULE_OP_IN, 0, 0, "14:00:00", "14:59:59", true}},
        {22,
         "Last Modified At 07:00 - 07:59",
         {1, ZRK_RULE_MODIFICATION_HOUR, ZRK_RULE_OP_IN, 0, 0, "07:00:00", "07:59:59", true}},
        {15, "Hidden", {1, ZRK_RULE_ATTRIBUTES, ZRK_RULE_OP_CS, 0x2, 0, "", "", true}},
        {15, "Shiny", {1, 0, 0, 0, 0, "", "", false}},
    };
    // The factory is shared by the whole table, while the list is made anew for each row, so that
    // the head item and the rule count belong to the text under test.
    ZRK_SearchRuleFactory factory(nullptr, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        zrktest::CaptureSink capture;
        ZRK_SearchRuleList list(nullptr);
        // Starts as null for each row, so a builder that leaves the argument untouched counts as
        // giving no set entry.
        ZRK_SearchRule* forSet = nullptr;
        EXPECT_EQ(Build(c.mode, c.text, &list, &factory, &forSet), c.expect.result);
        EXPECT_EQ(forSet != nullptr, c.expect.forSet);
        // "Shiny" takes this branch: an unknown attribute returns 1 like a success but leaves the
        // list empty, so there is no rule to look at.
        if (!c.expect.type) {
            EXPECT_EQ(list.GetRuleCount(), 0u) << "a text that names nothing adds no rule";
            continue;
        }
        ZRK_SearchRule* rule = nullptr;
        // A refused text must leave a rule too: "Last Accessed Foo-2019" returns 0, and still a
        // ZRK_RULE_ACCESS_DATE rule is expected at the head. The assertion is fatal because the
        // rule is dereferenced next, so a failure here also ends the remaining rows.
        ASSERT_TRUE(list.GetRuleList()->GetHeadItem(&rule));
        EXPECT_EQ(rule->GetRuleType(), c.expect.type);
        if (!c.expect.result || !c.expect.forSet) continue;
        EXPECT_EQ(rule->GetOperator(), c.expect.op);
        EXPECT_EQ(rule->GetNumber1(), c.expect.number1);
        EXPECT_EQ(rule->GetNumber2(), c.expect.number2);
        EXPECT_STREQ(rule->GetValue(), c.expect.value);
        EXPECT_STREQ(rule->GetValue2(), c.expect.value2);
    }
}

TEST(CategoryRules, AnUnknownMonthIsReported)
{
    ZRK_SearchRuleFactory factory(nullptr, 1);
    ZRK_SearchRuleList list(nullptr);
    ZRK_SearchRule* forSet = nullptr;
    zrktest::CaptureSink capture;
    // The sink has to exist before this call to catch the message. The message names just the
    // month part, "Foo", and not the whole category text.
    EXPECT_EQ(Date(7, "Created Foo-2019", &list, &factory, &forSet), 0);
    EXPECT_TRUE(capture.Has(ZRK_LEVEL_ERROR, "Cannot build a date filter: unknown month - Foo"));
}

// A top directory is the folder below an input (its files and everything
// under it), or the input itself (its own files only).
TEST(CategoryRules, TopDirectoriesAreFoldersOfTheInputs)
{
    ZRK_SearchRuleFactory factory(nullptr, 1);
    // The number stored with a path tells folders (0) from single files (1). The second folder
    // ends in a slash on purpose: the expected names "/home/b/docs" and "/home/b" show that it is
    // neither doubled nor kept.
    ZRK_List<uint32_t> one, two, none;
    one.AddItemToTail(0u, "/srv/tree");
    two.AddItemToTail(0u, "/srv/tree");
    two.AddItemToTail(0u, "/home/b/");
    two.AddItemToTail(1u, "/home/b/file.txt"); // a single file is no folder
    // Rules are listed in the order of the inputs. For "b" with two folders, "/srv/tree" does not
    // end in "b" and gives the directory "/srv/tree/b", while "/home/b/" does and gives the input
    // itself as a file path rule.
    struct Case {
        ZRK_List<uint32_t>* inputs;
        const char* text;
        std::vector<std::pair<uint32_t, std::string>> rules; // type, name
    } cases[] = {
        {&one, "docs", {{ZRK_RULE_DIRECTORY, "/srv/tree/docs"}}},
        {&one, "tree", {{ZRK_RULE_FILE_PATH, "/srv/tree"}}},
        {&two, "docs", {{ZRK_RULE_DIRECTORY, "/srv/tree/docs"}, {ZRK_RULE_DIRECTORY, "/home/b/docs"}}},
        {&two, "b", {{ZRK_RULE_DIRECTORY, "/srv/tree/b"}, {ZRK_RULE_FILE_PATH, "/home/b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZRK_SearchRuleList list(nullptr);
        ZRK_SearchRule* forSet = nullptr;
        ASSERT_EQ(Directory(c.text, c.inputs, &list, &factory, &forSet), 1);
        ASSERT_NE(forSet, nullptr);
        // Where the rules are depends on their number: a single one sits directly in the caller's
        // list, several are wrapped in one nested list that is also the set entry.
        ZRK_SearchRuleList* holder = &list;
        if (c.rules.size() > 1) {
            ASSERT_EQ(forSet->GetRuleType(), uint32_t(ZRK_RULE_NESTED));
            // The cast is valid because the assertion above has established that the rule is a
            // nested list.
            holder = static_cast<ZRK_SearchRuleList*>(forSet);
            EXPECT_EQ(holder->GetRuleLogic(), 0u) << "any input's folder";
        }
        ASSERT_EQ(holder->GetRuleCount(), c.rules.size());
        size_t i = 0;
        // Walks rules and expectations in step. The count was asserted first, so the index stays
        // inside the expected vector.
        for (auto* item = holder->GetRuleList()->GetHead(); item; item = item->GetNext(), ++i) {
            EXPECT_EQ(item->GetValue()->GetRuleType(), c.rules[i].first);
            EXPECT_EQ(std::string(item->GetValue()->GetValue()), c.rules[i].second);
        }
    }
    // Without folder inputs, the text is a component of the path.
    ZRK_SearchRuleList list(nullptr);
    ZRK_SearchRule* forSet = nullptr;
    ASSERT_EQ(Directory("docs", &none, &list, &factory, &forSet), 1);
    EXPECT_EQ(forSet->GetRuleType(), uint32_t(ZRK_RULE_PATH_COMPONENT));
}

TEST(CategoryRules, CustomCategoriesCopyTheirListsAndUnknownFilesNegatesThemAll)
{
    ZRK_SearchRuleFactory factory(nullptr, 1);
    ZRK_SearchRuleSet custom(nullptr);
    ZRK_SearchRuleList empty(nullptr);
    ZRK_SearchRule* forSet = nullptr;

    // "Unknown Files" of an empty set, and a text of no list: nothing.
    ASSERT_EQ(Custom("Unknown Files", &custom, &empty, &factory, &forSet), 1);
    // Both calls return 1 although they add nothing, so the result alone does not tell a caller
    // that a rule was built.
    ASSERT_EQ(Custom("Nothing", &custom, &empty, &factory, &forSet), 1);
    EXPECT_EQ(empty.GetRuleCount(), 0u);

    ZRK_SearchRuleList docs(nullptr), big(nullptr);
    ZRK_SearchRule* rule = nullptr;
    // Each list gets its rule before it joins the set, so the test does not depend on whether the
    // set copies the list or refers to it. The types differ, but just the counts are checked
    // later.
    ASSERT_TRUE(docs.AddRule(&factory, ZRK_RULE_EXTENSION, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    ASSERT_TRUE(big.AddRule(&factory, ZRK_RULE_SIZE, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    ASSERT_TRUE(custom.AddRuleList("Documents", &docs));
    ASSERT_TRUE(custom.AddRuleList("Big", &big));
    ZRK_SearchRuleList list(nullptr);
    ASSERT_EQ(Custom("Documents", &custom, &list, &factory, &forSet), 1);
    ASSERT_NE(forSet, nullptr);
    EXPECT_EQ(forSet->GetRuleType(), uint32_t(ZRK_RULE_NESTED));
    EXPECT_EQ(static_cast<ZRK_SearchRuleList*>(forSet)->GetRuleCount(), 1u);
    // Uses the list that already holds the "Documents" entry, and forSet still points to that
    // entry. The null expected next therefore shows that the call clears the argument rather than
    // leaving it alone.
    ASSERT_EQ(Custom("Unknown Files", &custom, &list, &factory, &forSet), 1);
    EXPECT_EQ(forSet, nullptr) << "no set entry for the files of no list";
    ZRK_SearchRule* none = nullptr;
    // The new rule is read from the tail, because the head is still the nested list of
    // "Documents".
    ASSERT_TRUE(list.GetRuleList()->GetTailItem(&none));
    auto* negated = static_cast<ZRK_SearchRuleList*>(none);
    EXPECT_EQ(negated->IsNegative(), 1);
    EXPECT_EQ(negated->GetRuleLogic(), 1u);
    // One entry for each list of the set, Documents and Big, under a single negation.
    EXPECT_EQ(negated->GetRuleCount(), 2u);
}
