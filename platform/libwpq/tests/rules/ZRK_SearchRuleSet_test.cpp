// Rule sets and the text forms of rules: descriptors, configuration objects,
// XML, and copies that own their rules.
#include "ZRK_ConfigIndex.h"
#include "ZRK_ConfigObj.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleName.h"
#include "rules/ZRK_SearchRuleSet.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Turns a rule into the bytes of its saved form, so one comparison of two images covers every
// parameter that is saved. EXPECT is used because ASSERT cannot return from a function that has a
// result.
std::vector<uint8_t> ImageOf(ZRK_SearchRule& rule)
{
    ZRK_ConfigObj object("Rule");
    EXPECT_TRUE(rule.Serialize(&object));
    std::vector<uint8_t> image;
    uint32_t err = 0;
    EXPECT_TRUE(object.SaveToBuffer(image, &err));
    return image;
}

// Adds two rules whose values are hard to carry: the text holds the separators of a descriptor,
// the special characters of XML and a byte that is not valid UTF-8, and the second number is the
// largest 64-bit value. The position and id of 0xFFFFFFFF mean at the end and with the next id.
void AddSample(ZRK_SearchRuleList& list)
{
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(list.AddRule(nullptr, ZRK_RULE_FILE_NAME, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetOperator(ZRK_RULE_OP_WILDCARD);
    rule->SetValue("*.txt;a=b%c;\"<&>\"\xff");
    ASSERT_TRUE(list.AddRule(nullptr, ZRK_RULE_SIZE, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetOperator(ZRK_RULE_OP_IN);
    rule->SetNumber1(1);
    rule->SetNumber2(~0ull);
    rule->SetUnits(ZRK_RULE_UNIT_GB);
}
// Calls read with a node of the tree and with one of its image read in
// place: a reader reads both forms alike.
void ForBothForms(const ZRK_ConfigObj& tree, const std::function<void(ZRK_ConfigNode)>& read)
{
    // The index reads this buffer in place, so the buffer is declared first and must stay
    // unchanged while a node of the index is in use.
    std::vector<uint8_t> image;
    uint32_t err = 0;
    ASSERT_TRUE(tree.SaveToBuffer(image, &err)) << err;
    ZRK_ConfigIndex index;
    ASSERT_TRUE(index.Parse(image.data(), image.size(), ZRK_ConfigLimits(), &err)) << err;
    for (ZRK_ConfigNode node : {ZRK_ConfigNode(&tree), index.Root()})
        read(node);
}

} // namespace

TEST(SearchRuleForms, DescriptorTextRoundTrip)
{
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(ZRK_SearchRuleFactory::CreateRule(ZRK_RULE_MODIFICATION_DATE, &rule));
    // The name consists partly of the characters that structure a descriptor, so it survives only
    // if they are escaped when written and restored when read.
    rule->SetRuleName("when;=%");
    rule->SetOperator(ZRK_RULE_OP_IN);
    rule->SetValue("2019/03/00");
    rule->SetValue2("2020/00/00\n");
    rule->SetFlags(5);
    char text[ZRK_PATH_SIZE];
    ASSERT_TRUE(rule->BuildRuleDescriptor(text, sizeof text));
    ZRK_SearchRule* read = nullptr;
    ASSERT_TRUE(ZRK_SearchRuleFactory::CreateRule(ZRK_RULE_MODIFICATION_DATE, &read));
    ASSERT_TRUE(read->Init(text));
    EXPECT_EQ(ImageOf(*read), ImageOf(*rule));
    EXPECT_STREQ(read->GetRuleName(), "when;=%");
    // Each text breaks the form in its own way: an unknown key, the kind of another rule, an
    // unknown operator, an escape cut short, an escape for a zero byte and a negative number.
    for (const char* bad : {"RuleType=16;Nope=1", "RuleType=7", "Operator=ZZ", "Value=%4", "Value=%00", "Units=-1"})
        EXPECT_FALSE(read->Init(bad)) << bad;
    // The comparison comes after all refused texts, so a partial change by one of them would show
    // here.
    EXPECT_EQ(ImageOf(*read), ImageOf(*rule)) << "a refused descriptor changes nothing";
    // Rules made by the factory belong to the caller, unlike those that AddRule puts into a list.
    rule->Destroy();
    read->Destroy();
}

TEST(SearchRuleForms, NestedListThroughObjectAndXml)
{
    ZRK_SearchRuleList list;
    list.SetRuleLogic(0);
    list.SetRuleName("top & <all>");
    AddSample(list);
    ZRK_SearchRule* nested = nullptr;
    // The nested list goes to position 0, ahead of the two samples, and gets id 40. Position and
    // id differ, so a mix-up of the two would be noticed.
    ASSERT_TRUE(list.AddRule(nullptr, ZRK_RULE_NESTED, &nested, 0, 40));
    // The cast holds because the nested kind is itself a rule list.
    static_cast<ZRK_SearchRuleList*>(nested)->SetNegative(1);
    AddSample(*static_cast<ZRK_SearchRuleList*>(nested));

    ZRK_ConfigObj object("Rules");
    ASSERT_TRUE(list.Serialize(&object));
    std::vector<uint8_t> image;
    uint32_t err = 0;
    ASSERT_TRUE(object.SaveToBuffer(image, &err));
    ZRK_ConfigObj loaded;
    ASSERT_TRUE(loaded.LoadFromBuffer(image.data(), image.size(), &err));
    ZRK_SearchRuleList fromObject;
    ASSERT_TRUE(fromObject.Deserialize(&loaded));
    EXPECT_EQ(ImageOf(fromObject), ImageOf(list));
    ZRK_SearchRule* found = nullptr;
    // The id path names the root, then the nested list with id 40, then its first sample, which
    // got id 1.
    ASSERT_TRUE(fromObject.GetRuleById("R.40.1", 0, &found)) << "ids survive the round trip";
    EXPECT_EQ(found->GetRuleType(), static_cast<uint32_t>(ZRK_RULE_FILE_NAME));

    pugi::xml_document document;
    ASSERT_TRUE(list.ExportXml(document));
    // The document is written out as text and parsed again, so the escaping of quotes, brackets
    // and odd bytes is tested and not just the tree in memory.
    std::ostringstream xml;
    document.save(xml);
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string(xml.str().c_str()));
    ZRK_SearchRuleList fromXml;
    ASSERT_TRUE(fromXml.ImportXml(parsed.child("RuleList")));
    EXPECT_EQ(ImageOf(fromXml), ImageOf(list));

    // An unknown kind inside refuses the whole list.
    ZRK_ConfigObj* child = loaded.GetConfigObj("Rule");
    // RemoveField hands the field over to the caller, who deletes it. The new kind 27 is one the
    // factory does not make.
    delete child->RemoveField("RuleType");
    child->AddField("RuleType", 27u, 0);
    ZRK_SearchRuleList refused;
    EXPECT_FALSE(refused.Deserialize(&loaded));
    // No rule read before the unknown one may stay behind in the refused list.
    EXPECT_EQ(refused.GetRuleCount(), 0u);
}

// A rule's texts read from a node, as a tree and as an image read in place:
// a text that fills its buffer to the terminator is taken, one byte more
// refuses the whole rule, which keeps every parameter it had.
TEST(SearchRuleReading, TextsFillTheirBuffersOrLeaveTheRuleAsItWas)
{
    // The sizes include the terminator, so a length of size - 1 is the longest that fits. Each
    // refused case has one text too long and keeps the other two short.
    struct Case {
        const char* what;
        size_t name, value, value2; // lengths of the texts read
        bool taken;
    } cases[] = {
        {"every text filling its buffer", ZRK_RULE_NAME_SIZE - 1, ZRK_RULE_TEXT_SIZE - 1, ZRK_RULE_TEXT2_SIZE - 1,
         true},
        {"a name one byte long", ZRK_RULE_NAME_SIZE, 1, 1, false},
        {"a value one byte long", 1, ZRK_RULE_TEXT_SIZE, 1, false},
        {"a second value one byte long", 1, 1, ZRK_RULE_TEXT2_SIZE, false},
    };
    for (const Case& c : cases) {
        ZRK_ConfigObj tree("Rule");
        tree.AddField("RuleType", uint32_t(ZRK_RULE_FILE_NAME), 0);
        tree.AddField("RuleName", std::string(c.name, 'n').c_str(), 0);
        tree.AddField("Value", std::string(c.value, 'v').c_str(), 0);
        tree.AddField("Value2", std::string(c.value2, 'w').c_str(), 0);
        tree.AddField("Number1", uint64_t(7), 0);
        ForBothForms(tree, [&](ZRK_ConfigNode node) {
            // A new rule for each form, so that the second reading also starts from the old texts.
            ZRK_SearchRuleName rule(ZRK_RULE_FILE_NAME);
            ASSERT_TRUE(rule.SetRuleName("old name") && rule.SetValue("old value") && rule.SetValue2("old second"));
            EXPECT_EQ(rule.Deserialize(node), c.taken ? 1 : 0) << c.what;
            EXPECT_EQ(rule.GetRuleName(), c.taken ? std::string(c.name, 'n') : "old name") << c.what;
            EXPECT_EQ(rule.GetValue(), c.taken ? std::string(c.value, 'v') : "old value") << c.what;
            EXPECT_EQ(rule.GetValue2(), c.taken ? std::string(c.value2, 'w') : "old second") << c.what;
            // The number is valid in every case. That it stays 0 in the refused ones shows that
            // the rule is taken as a whole, not field by field.
            EXPECT_EQ(rule.GetNumber1(), c.taken ? 7u : 0u) << c.what;
        });
    }
    // A number where a text is expected is read as its decimal text.
    ZRK_ConfigObj numbers("Rule");
    numbers.AddField("RuleType", uint32_t(ZRK_RULE_FILE_NAME), 0);
    numbers.AddField("RuleName", uint32_t(12), 0);
    // The largest unsigned 64-bit value would come out as -1 if it were printed as signed; the -5
    // below must keep its sign.
    numbers.AddField("Value", uint64_t(18446744073709551615ull), 0);
    numbers.AddField("Value2", -5, 0);
    ForBothForms(numbers, [](ZRK_ConfigNode node) {
        ZRK_SearchRuleName rule(ZRK_RULE_FILE_NAME);
        ASSERT_TRUE(rule.Deserialize(node));
        EXPECT_STREQ(rule.GetRuleName(), "12");
        EXPECT_STREQ(rule.GetValue(), "18446744073709551615");
        EXPECT_STREQ(rule.GetValue2(), "-5");
    });
}

TEST(SearchRuleSets, NamedListsOwnTheirCopies)
{
    ZRK_SearchRuleSet set;
    ZRK_SearchRuleList documents;
    AddSample(documents);
    ASSERT_TRUE(set.AddRuleList("Documents", &documents));
    ZRK_SearchRule* single = nullptr;
    ASSERT_TRUE(ZRK_SearchRuleFactory::CreateRule(ZRK_RULE_OWNER, &single));
    single->SetValue("ALICE");
    // Without a list, the single rule becomes a list of its own with one entry.
    ASSERT_TRUE(set.AddRuleList("Alice's & <files>", nullptr, single));
    single->Destroy();
    documents.ClearAll(); // the set holds its own copies
    EXPECT_EQ(set.IsRuleListExists("Documents"), 1);
    EXPECT_EQ(set.IsRuleListExists("documents"), 0);
    EXPECT_EQ(set.IsRuleListExists(nullptr), 0);
    ZRK_SearchRuleList* list = nullptr;
    // The list handed out still belongs to the set, so it is not destroyed here.
    ASSERT_TRUE(set.GetRuleList("Documents", &list));
    EXPECT_EQ(list->GetRuleCount(), 2u);
    ASSERT_TRUE(set.GetRuleList("Alice's & <files>", &list));
    ASSERT_EQ(list->GetRuleCount(), 1u);
    EXPECT_STREQ(list->GetRuleList()->GetHead()->GetValue()->GetValue(), "ALICE");

    // The copy is saved and deleted while the original set lives on. Both destroy their rules in
    // the end, so each must own separate ones.
    auto* copy = new ZRK_SearchRuleSet(set);
    ZRK_ConfigObj object("CustomRules");
    ASSERT_TRUE(copy->Serialize(&object));
    delete copy;
    ZRK_SearchRuleSet read;
    ASSERT_TRUE(read.Deserialize(&object));
    ASSERT_EQ(read.Count(), 2u);
    // Saving and loading keep the order in which the lists were added.
    EXPECT_STREQ(read.GetItemNameByPos(1), "Alice's & <files>");
    ASSERT_TRUE(read.DeleteRuleList("Documents"));
    EXPECT_EQ(read.Count(), 1u);
}

TEST(SearchRuleFactory, CatalogueOfKinds)
{
    ZRK_SearchRuleFactory factory(nullptr, 1);
    ASSERT_TRUE(factory.IsValidObject());
    // The numbers have gaps at 19, 20, 22, 23 and 27, so the count of kinds is 26 and not the
    // highest number plus one.
    const uint32_t known[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                              13, 14, 15, 16, 17, 18, 21, 24, 25, 26, 28, 29, 30};
    EXPECT_EQ(factory.GetRuleList()->Count(), sizeof known / sizeof known[0]);
    for (uint32_t kind : known) {
        ZRK_SearchRule* rule = nullptr;
        ASSERT_TRUE(factory.NewRule(kind, &rule)) << kind;
        EXPECT_EQ(rule->GetRuleType(), kind);
        tagZRK_SEARCH_RULE_FACTORY* record = nullptr;
        // The records are filed under the kind as item id, so gaps do not shift the lookup.
        ASSERT_TRUE(factory.GetRuleList()->GetItem(kind, &record));
        EXPECT_STREQ(record->label, WPQ_GetRuleTypeLabel(kind));
        rule->Destroy();
    }
    EXPECT_STREQ(WPQ_GetRuleTypeLabel(7), "File Size");
    EXPECT_STREQ(WPQ_GetRuleTypeLabel(24), "Directory");
    // A number without a kind still gets a general label instead of null.
    EXPECT_STREQ(WPQ_GetRuleTypeLabel(19), "Rule Value");
    ZRK_SearchRule* rule = nullptr;
    // Covers every gap, the first number after the last kind and the largest 32-bit value.
    for (uint32_t kind : {19u, 20u, 22u, 23u, 27u, 31u, 0xFFFFFFFFu})
        EXPECT_FALSE(factory.NewRule(kind, &rule)) << kind;
}
