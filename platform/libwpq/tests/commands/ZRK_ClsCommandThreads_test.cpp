// A large command list is read and imaged on several threads: the list read
// is the one a single thread reads, from objects and from an image read in
// place, and a bad command anywhere (a helper's share included) leaves the
// list as it was; the image is the tree's, byte for byte, also when a late
// command brings a name of its own or a limit is passed in a helper's part.
// A reply's list is read as it is parsed, and a parse refused half-way stops
// the helpers before its records go.
#include "ZRK_ConfigImage.h"
#include "ZRK_ConfigImageSink.h"
#include "ZRK_ConfigIndex.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_System.h"
#include "commands/ZRK_ClsCommandList.h"
#include "commands/ZRK_ClsCommandStream.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr size_t kCommands = 700; // enough for several threads anywhere

// Commands unlike each other: some with rules, inputs and long texts, so
// that a command read from another's records would show.
void Fill(ZRK_ClsCommandList& list)
{
    ZRK_SearchRuleFactory factory(nullptr, 1);
    for (size_t i = 0; i < kCommands; ++i) {
        auto* command = new ZRK_ClsCommand();
        ASSERT_TRUE(command->SetName(("command " + std::to_string(i)).c_str()));
        ASSERT_TRUE(command->SetHostName(("host" + std::to_string(i % 7)).c_str()));
        command->SetProcessMode(static_cast<uint32_t>(i % 3));
        command->SetTotalFiles(static_cast<uint32_t>(i * 1000));
        if (i % 5 == 0) {
            ASSERT_TRUE(command->AddInputDir(("/data/" + std::string(i % 300, 'p')).c_str()));
        }
        if (i % 3 == 0) {
            auto* item = factory.GetRuleList()->GetHead();
            for (size_t r = 0; item && r <= i % 4; item = item->GetNext()) {
                const uint32_t kind = item->GetValue()->kind;
                if (kind == ZRK_RULE_NESTED) continue;
                ZRK_SearchRule* rule = nullptr;
                ASSERT_TRUE(command->GetSearchRules()->AddRule(&factory, kind, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
                rule->SetRuleName(("rule " + std::to_string(r)).c_str());
                rule->SetValue(("value " + std::to_string(i)).c_str());
                ++r;
            }
        }
        uint32_t id = 0;
        ASSERT_TRUE(list.AddCommand(command, &id));
    }
}

std::vector<uint8_t> Image(const ZRK_ClsCommandList& list, uint16_t version)
{
    std::vector<uint8_t> bytes;
    ZRK_ConfigImageSink sink(bytes, "CommandListObj", ZRK_ConfigLimits(), version);
    uint32_t err = 0;
    EXPECT_TRUE(list.Serialize(sink));
    EXPECT_TRUE(sink.Finish(&err)) << err;
    return bytes;
}

// The image of the list's tree (one thread), and its error code (0: none).
std::vector<uint8_t> TreeImage(const ZRK_ClsCommandList& list, uint16_t version, const ZRK_ConfigLimits& limits,
                               uint32_t* code)
{
    ZRK_ConfigObj object("CommandListObj");
    EXPECT_TRUE(list.Serialize(&object));
    std::vector<uint8_t> bytes;
    *code = 0;
    ZRK_ConfigImage::Write(object, bytes, limits, code, version);
    return bytes;
}

// A rule of a kind no command before it has: its fields' names are new.
void AddRareRule(ZRK_ClsCommandList& list, const char* name)
{
    ZRK_ClsCommand* command = nullptr;
    ASSERT_TRUE(list.GetCommand(name, &command));
    ZRK_SearchRuleFactory factory(nullptr, 1);
    const tagZRK_SEARCH_RULE_FACTORY* last = nullptr;
    for (auto* item = factory.GetRuleList()->GetHead(); item; item = item->GetNext())
        if (item->GetValue()->kind != ZRK_RULE_NESTED) last = item->GetValue();
    ASSERT_NE(last, nullptr);
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(command->GetSearchRules()->AddRule(&factory, last->kind, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetRuleName("rare");
}

// The list as objects, with the command at changed's field replaced by text.
ZRK_ConfigObj Changed(const ZRK_ClsCommandList& list, uint32_t changed, const char* name, const std::string& text)
{
    ZRK_ConfigObj object("CommandListObj");
    EXPECT_TRUE(list.Serialize(&object));
    ZRK_Field* field = nullptr;
    EXPECT_TRUE(object.GetFieldByIndex(changed, &field));
    ZRK_ConfigObj* command = field ? field->AsConfigObj() : nullptr;
    EXPECT_NE(command, nullptr);
    if (command) {
        ZRK_Field* old = command->RemoveField(name);
        ZRK_Object::DestroyObject(old);
        EXPECT_TRUE(command->AddField(name, text.c_str(), 0));
    }
    return object;
}

// A list of one command, which a reading that fails must leave as it is.
struct KeptList {
    ZRK_ClsCommandList list;
    uint32_t stamp = 0;

    KeptList()
    {
        uint32_t id = 0;
        EXPECT_TRUE(list.AddCommand("kept", &id));
        stamp = list.GetCommandsStatus();
    }
    void ExpectKept() const
    {
        EXPECT_EQ(list.Count(), 1u);
        EXPECT_TRUE(list.IsCommandExists("kept"));
        EXPECT_EQ(list.GetCommandsStatus(), stamp);
    }
};

// A reply as the server sends it: the list among other fields.
std::vector<uint8_t> Reply(const ZRK_ConfigObj& listObject, uint16_t version)
{
    ZRK_ConfigObj root("Data");
    root.AddField("Before", "text", 0);
    EXPECT_TRUE(ZRK_ConfigNode(&listObject).CopyTo(root.AddConfigObj("CommandListObj")));
    root.AddConfigObj("After")->AddField("Value", 1u, 0);
    std::vector<uint8_t> bytes;
    uint32_t err = 0;
    EXPECT_TRUE(ZRK_ConfigImage::Write(root, bytes, ZRK_ConfigLimits(), &err, version)) << err;
    return bytes;
}

ZRK_ConfigObj ObjectOf(const ZRK_ClsCommandList& list)
{
    ZRK_ConfigObj object("CommandListObj");
    EXPECT_TRUE(list.Serialize(&object));
    return object;
}

} // namespace

TEST(CommandListReading, LargeListReadsBackTheSameOnEveryPath)
{
    if (ZRK_GetCpuCount() > 1) {
        ASSERT_GT(ZRK_ClsCommandList::ThreadsFor(kCommands), 1u) << "this list is read on one thread";
    }
    EXPECT_EQ(ZRK_ClsCommandList::ThreadsFor(10), 1u) << "a short list starts no thread";
    ZRK_ClsCommandList list;
    Fill(list);
    ASSERT_EQ(list.Count(), kCommands);
    for (uint16_t version : {ZRK_ConfigImage::kVersion, ZRK_ConfigImage::kCompactVersion}) {
        SCOPED_TRACE(version);
        const std::vector<uint8_t> bytes = Image(list, version);
        ZRK_ConfigIndex index;
        uint32_t err = 0;
        ASSERT_TRUE(index.Parse(bytes.data(), bytes.size(), ZRK_ConfigLimits(), &err)) << err;
        ZRK_ClsCommandList inPlace;
        ASSERT_TRUE(inPlace.Deserialize(index.Root()));
        EXPECT_TRUE(Image(inPlace, version) == bytes) << "the list read in place differs";
        ZRK_ClsCommandList again;
        ASSERT_TRUE(again.Deserialize(index.Root()));
        EXPECT_TRUE(Image(again, version) == bytes) << "a second read differs";
    }
    ZRK_ConfigObj object("CommandListObj");
    ASSERT_TRUE(list.Serialize(&object));
    ZRK_ClsCommandList fromObjects;
    ASSERT_TRUE(fromObjects.Deserialize(&object));
    EXPECT_TRUE(Image(fromObjects, ZRK_ConfigImage::kVersion) == Image(list, ZRK_ConfigImage::kVersion));
    // The ids came along, in order.
    ZRK_ClsCommand* command = nullptr;
    ASSERT_TRUE(fromObjects.GetCommand("command 650", &command));
    ZRK_ClsCommand* original = nullptr;
    ASSERT_TRUE(list.GetCommand("command 650", &original));
    EXPECT_EQ(command->GetId(), original->GetId());
}

TEST(CommandListReading, BadOrDuplicateCommandAnywhereLeavesTheListAsItWas)
{
    ZRK_ClsCommandList list;
    Fill(list);
    // A title longer than its buffer fails a command's reading after its
    // name is read; a name longer than its own, before.
    const std::string tooLong(5000, 'n');
    struct Case {
        const char* what;
        uint32_t changed;
        const char* field;
        std::string text;
    } cases[] = {
        {"first command unreadable", 0, "ReportTitle", tooLong},
        {"a late command unreadable", 640, "ReportTitle", tooLong},
        {"last command unreadable", kCommands - 1, "ReportTitle", tooLong},
        {"a late command without a name that fits", 500, "Name", tooLong},
        {"a late command named as an early one", 600, "Name", "command 2"},
        {"an early command named as a late one", 1, "Name", "command 690"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeptList target;
        ZRK_ConfigObj object = Changed(list, c.changed, c.field, c.text);
        EXPECT_FALSE(target.list.Deserialize(&object));
        std::vector<uint8_t> bytes;
        uint32_t err = 0;
        ASSERT_TRUE(object.SaveToBuffer(bytes, &err)) << err;
        ZRK_ConfigIndex index;
        ASSERT_TRUE(index.Parse(bytes.data(), bytes.size(), ZRK_ConfigLimits(), &err)) << err;
        EXPECT_FALSE(target.list.Deserialize(index.Root()));
        target.ExpectKept();
    }
}

TEST(CommandListReading, ListsReadAtOnceFromManyThreads)
{
    ZRK_ClsCommandList list;
    Fill(list);
    const std::vector<uint8_t> bytes = Image(list, ZRK_ConfigImage::kCompactVersion);
    ZRK_ConfigIndex index;
    uint32_t err = 0;
    ASSERT_TRUE(index.Parse(bytes.data(), bytes.size(), ZRK_ConfigLimits(), &err)) << err;
    // More readers than the helpers: some read with a few, some alone.
    std::vector<std::vector<uint8_t>> read(6);
    std::vector<std::thread> readers;
    for (auto& out : read)
        readers.emplace_back([&index, &out] {
            ZRK_ClsCommandList mine;
            if (mine.Deserialize(index.Root())) out = Image(mine, ZRK_ConfigImage::kCompactVersion);
        });
    for (auto& reader : readers)
        reader.join();
    for (const auto& out : read)
        EXPECT_TRUE(out == bytes);
}

TEST(CommandListImaging, OnThreadsItIsTheTreesImageByteForByte)
{
    ZRK_ClsCommandList list;
    Fill(list);
    // Names first met in a helper's part: those parts are written again in
    // place, and the parts after them still name the table's entries.
    AddRareRule(list, "command 400");
    AddRareRule(list, "command 401");
    AddRareRule(list, "command 690");
    for (uint16_t version : {ZRK_ConfigImage::kVersion, ZRK_ConfigImage::kCompactVersion}) {
        SCOPED_TRACE(version);
        uint32_t code = 0;
        const std::vector<uint8_t> tree = TreeImage(list, version, ZRK_ConfigLimits(), &code);
        ASSERT_EQ(code, 0u);
        EXPECT_TRUE(Image(list, version) == tree) << "the list imaged on threads is not the tree's image";
    }
}

TEST(CommandListImaging, LimitPassedInAPartFailsAsOnOneThread)
{
    ZRK_ClsCommandList list;
    Fill(list);
    uint32_t code = 0;
    const size_t size = TreeImage(list, ZRK_ConfigImage::kCompactVersion, ZRK_ConfigLimits(), &code).size();
    const size_t firstForm = TreeImage(list, ZRK_ConfigImage::kVersion, ZRK_ConfigLimits(), &code).size();
    ZRK_ConfigObj object("CommandListObj");
    ASSERT_TRUE(list.Serialize(&object));
    const uint32_t records = object.GetTotalFieldCount();
    struct Case {
        const char* what;
        ZRK_ConfigLimits limits;
    } cases[4];
    cases[0].what = "the image a little too large";
    cases[0].limits.maxImageSize = size - 100;
    cases[1].what = "the first form a little too large";
    cases[1].limits.maxImageSize = firstForm - 100;
    cases[2].what = "a few records too many";
    cases[2].limits.maxFieldCount = records - 3;
    cases[3].what = "a late command's path too long";
    cases[3].limits.maxTextSize = 250;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint16_t version : {ZRK_ConfigImage::kVersion, ZRK_ConfigImage::kCompactVersion}) {
            uint32_t want = 0;
            TreeImage(list, version, c.limits, &want);
            std::vector<uint8_t> bytes;
            ZRK_ConfigImageSink sink(bytes, "CommandListObj", c.limits, version);
            uint32_t got = 0;
            list.Serialize(sink);
            sink.Finish(&got);
            EXPECT_NE(want, 0u) << "version " << version << ": the limit is not passed";
            EXPECT_EQ(got, want) << "version " << version;
            EXPECT_TRUE(bytes.empty());
        }
    }
}

TEST(CommandListStreaming, ReplyListIsReadAsItIsParsed)
{
    ZRK_ClsCommandList list;
    Fill(list);
    // Read twice into one list: the second reading frees the first's commands.
    ZRK_ClsCommandList read;
    for (uint16_t version : {ZRK_ConfigImage::kVersion, ZRK_ConfigImage::kCompactVersion}) {
        SCOPED_TRACE(version);
        const std::vector<uint8_t> bytes = Reply(ObjectOf(list), version);
        ZRK_ConfigIndex index;
        ZRK_ClsCommandStream stream(nullptr);
        uint32_t err = 0;
        ASSERT_TRUE(index.Parse(bytes.data(), bytes.size(), ZRK_ConfigLimits(), &err, &stream)) << err;
        ZRK_ConfigNode node = index.Root().GetConfigObj("CommandListObj");
        ASSERT_NE(stream.ReaderOf(node), nullptr) << "the list was not read as it was parsed";
        EXPECT_EQ(stream.ReaderOf(index.Root().GetConfigObj("After")), nullptr);
        const uint32_t stamp = read.GetCommandsStatus();
        ASSERT_TRUE(read.Deserialize(node, stream));
        EXPECT_EQ(read.GetCommandsStatus(), stamp + 1);
        EXPECT_TRUE(Image(read, version) == Image(list, version)) << "the list read as it was parsed differs";
    }
}

TEST(CommandListStreaming, BadCommandOrRefusedParseLeavesTheListAsItWas)
{
    ZRK_ClsCommandList list;
    Fill(list);
    const std::string tooLong(3000, 'n');
    ZRK_ConfigLimits tight;
    tight.maxTextSize = 2000; // the long title is refused by the parse
    struct Case {
        const char* what;
        uint32_t changed;
        const char* field;
        std::string text;
        ZRK_ConfigLimits limits;
    } cases[] = {
        {"a late command unreadable", 640, "ReportTitle", tooLong, ZRK_ConfigLimits()},
        {"the last command unreadable", kCommands - 1, "ReportTitle", tooLong, ZRK_ConfigLimits()},
        {"a late command named as an early one", 600, "Name", "command 2", ZRK_ConfigLimits()},
        {"the parse refused at a late command", 650, "ReportTitle", tooLong, tight},
        {"the parse refused at the last command", kCommands - 1, "ReportTitle", tooLong, tight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeptList target;
        for (uint16_t version : {ZRK_ConfigImage::kVersion, ZRK_ConfigImage::kCompactVersion}) {
            const std::vector<uint8_t> bytes = Reply(Changed(list, c.changed, c.field, c.text), version);
            ZRK_ConfigIndex index;
            ZRK_ClsCommandStream stream(nullptr);
            uint32_t err = 0;
            const bool parsed = index.Parse(bytes.data(), bytes.size(), c.limits, &err, &stream);
            EXPECT_EQ(parsed, c.limits.maxTextSize == ZRK_ConfigLimits().maxTextSize) << err;
            EXPECT_FALSE(target.list.Deserialize(index.Root().GetConfigObj("CommandListObj"), stream));
        }
        target.ExpectKept();
    }
}
