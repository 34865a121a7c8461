// Configuration objects: adding with the duplicate check, typed fields, sizes,
// deep copies and removal.
#include "ConfigTreeUtil.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Report.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace cfgtest;

namespace
{

// Collects reported messages while it is installed.
struct CaptureSink : ZRK_ReportSink {
    // OnReport appends under this lock, so reports arriving from several threads at once cannot
    // corrupt the vector.
    std::mutex lock;
    std::vector<std::pair<uint32_t, std::string>> messages;
    ZRK_ReportSink* previous;
    // Keeps the sink that was active before, so that the destructor can put it back. Nested
    // captures must therefore end in the reverse order of their creation.
    CaptureSink() { previous = ZRK_SetReportSink(this); }
    ~CaptureSink() override { ZRK_SetReportSink(previous); }
    void OnReport(const ZRK_ReportMessage& m) override
    {
        std::lock_guard<std::mutex> guard(lock);
        // The text is copied into a std::string, so it can be compared after the reporting call
        // has returned.
        messages.emplace_back(m.level, m.text);
    }
};

} // namespace

// The last argument of the named adds, and the second of AddField(field, check, setParent), turns
// the duplicate check on. With 1 a taken name makes the add return 0; with 0 the field is appended
// beside its namesake.
TEST(ConfigObj, DuplicateCheckRefusesAndReportsButCheckZeroAppends)
{
    CaptureSink sink;
    ZRK_ConfigObj root("Root");
    ASSERT_EQ(root.AddField("Name", "one", 1), 1);

    // A refused add does not take the field over. The test still holds it and passes it in again
    // below, this time under its own name.
    ZRK_Field* loose = new ZRK_Field("old");
    EXPECT_EQ(root.AddField("Name", loose, 1), 0);
    EXPECT_STREQ(loose->GetName(), "old") << "a refused field is left as it was";
    EXPECT_EQ(loose->GetParent(), nullptr);
    // ASSERT rather than EXPECT, because the next lines index messages[0] and must not run on an
    // empty vector.
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].first, ZRK_LEVEL_DEBUG);
    EXPECT_EQ(sink.messages[0].second, "Duplicate field name - Name");

    EXPECT_EQ(root.AddField("Name", 5, 1), 0);
    EXPECT_EQ(root.AddField(loose, 1), 1) << "its own name is free";
    ZRK_Field* dup = new ZRK_Field("old");
    EXPECT_EQ(root.AddField(dup, 1, 0), 0);
    EXPECT_EQ(root.AddField(dup, 0, 0), 1);
    EXPECT_EQ(dup->GetParent(), nullptr) << "setParent 0 leaves the parent alone";
    EXPECT_EQ(root.AddField("Name", "two", 0), 1);

    // The four are "one", loose, dup and "two"; the three refused adds left nothing behind. Lookup
    // by name then returns the earliest match, so "Name" still reads "one".
    EXPECT_EQ(root.GetFieldCount(), 4u);
    ZRK_Field* first = nullptr;
    ASSERT_EQ(root.GetFieldByName("Name", &first), 1);
    EXPECT_STREQ(first->GetValue(), "one");
    EXPECT_EQ(root.GetFieldByName("name", &first), 0) << "case-sensitive";
    // This field lives on the stack, which works only because the add is refused: a field that
    // root accepts becomes root's to free.
    ZRK_Field unnamed;
    EXPECT_EQ(root.AddField(static_cast<const char*>(nullptr), &unnamed, 0), 0);
    EXPECT_EQ(unnamed.GetParent(), nullptr);
}

TEST(ConfigObj, SizesAndCounts)
{
    ZRK_ConfigObj root("");
    ZRK_ConfigObj* four = new ZRK_ConfigObj(nullptr);
    // The object was built without a name and takes "abcd" from the add. Its name size is the 4
    // characters plus 2, which gives 6.
    ASSERT_EQ(root.AddField("abcd", four, 0), 1);
    EXPECT_EQ(four->GetNameSize(), 6u);
    // The figures fit 9 fixed bytes plus the name size and the value size: 9 + 6 + 2 = 17 here.
    // Each one-letter child adds 9 + 3 + 2 = 14, so two of them bring the total to 45.
    EXPECT_EQ(four->GetDataSize(), 17u);
    four->AddConfigObj("x");
    four->AddConfigObj("y");
    EXPECT_EQ(four->GetDataSize(), 45u);

    ZRK_ConfigObj tree("t");
    tree.AddConfigObj("a");
    ZRK_ConfigObj* b = tree.AddConfigObj("b");
    for (const char* n : {"c", "d", "e"})
        b->AddConfigObj(n);
    // The total counts the object it is called on as well as all levels below: t, a, b, c, d and e
    // make 6.
    EXPECT_EQ(tree.GetTotalFieldCount(), 6u);

    ZRK_Field field;
    EXPECT_EQ(field.SetValue(-42), 1);
    EXPECT_STREQ(field.GetValue(), "-42");
    EXPECT_EQ(field.GetValueSize(), 5u);
    EXPECT_EQ(field.GetKind(), ZRK_FIELD_INT);
}

TEST(ConfigObj, TypedReadsAcceptOnlyWholeNumbersInRange)
{
    ZRK_ConfigObj root("R");
    // The large rows sit one above a type's maximum: 2147483648 is too big for int, 4294967296 for
    // uint32_t, and 18446744073709551616 for uint64_t but not for double. Surrounding blanks are
    // accepted, while a plus sign, a hex prefix, trailing letters and an empty text are refused.
    struct Case {
        const char* text;
        bool asInt, asU32, asU64, asDouble;
    } cases[] = {
        {"42", true, true, true, true},           {" 7\t", true, true, true, true},
        {"-1", true, false, false, true},         {"2147483648", false, true, true, true},
        {"4294967296", false, false, true, true}, {"18446744073709551616", false, false, false, true},
        {"1.5", false, false, false, true},       {"12abc", false, false, false, false},
        {"", false, false, false, false},         {"+3", false, false, false, false},
        {"0x10", false, false, false, false},
    };
    for (const Case& c : cases) {
        // Adds with check 0 pile up under the same name, so without this the field of an earlier
        // row could be read instead of the current one.
        root.Clear();
        root.AddField("F", c.text, 0);
        // These start values match no row, so a failed read that wrote anything would show up in
        // the checks below.
        int i = -99;
        uint32_t u = 99;
        uint64_t q = 99;
        double d = 99;
        EXPECT_EQ(root.GetField("F", &i) == 1, c.asInt) << c.text;
        EXPECT_EQ(root.GetField("F", &u) == 1, c.asU32) << c.text;
        EXPECT_EQ(root.GetField("F", &q) == 1, c.asU64) << c.text;
        EXPECT_EQ(root.GetField("F", &d) == 1, c.asDouble) << c.text;
        EXPECT_TRUE(c.asInt || i == -99) << "a failed read keeps the caller's default";
        EXPECT_TRUE(c.asU32 || u == 99u);
        EXPECT_TRUE(c.asU64 || q == 99u);
        EXPECT_TRUE(c.asDouble || d == 99);
    }
    root.Clear();
    root.AddField("Port", 65535u, 0);
    // 65536 is one above what uint16_t holds, so the read must fail instead of wrapping to 0.
    root.AddField("Big", 65536u, 0);
    uint16_t port = 1;
    EXPECT_EQ(root.GetField("Port", &port), 1);
    EXPECT_EQ(port, 65535);
    EXPECT_EQ(root.GetField("Big", &port), 0);
    EXPECT_EQ(root.GetField("Absent", &port), 0);
    EXPECT_EQ(port, 65535);
    root.AddField("Number", 3.25, 0);
    // Exactly the size needed: four characters and the terminator. The three-byte buffer below has
    // room for only "3." and its terminator.
    char text[5] = "xxxx";
    EXPECT_EQ(root.GetField("Number", text, sizeof text), 1);
    EXPECT_STREQ(text, "3.25");
    char tiny[3];
    EXPECT_EQ(root.GetField("Number", tiny, sizeof tiny), 1);
    EXPECT_STREQ(tiny, "3.") << "texts are cut to the caller's buffer";
    EXPECT_EQ(root.GetField("Number", text, 0), 0);
}

TEST(ConfigObj, TextFieldsForNamesAreTakenWholeOrNotAtAll)
{
    ZRK_ConfigObj root("R");
    // 259 characters and the terminator fill the 260-byte buffer exactly; one character more must
    // be refused.
    root.AddField("Fits", std::string(259, 'f').c_str(), 0);
    root.AddField("Long", std::string(260, 'l').c_str(), 0);
    root.AddFieldData("Nul", "abc\0def", 7, 0);
    root.AddField("Empty", "", 0);
    char text[260] = "old";
    EXPECT_EQ(root.GetTextField("Fits", text, sizeof text), 1);
    EXPECT_EQ(std::string(text), std::string(259, 'f'));
    EXPECT_EQ(root.GetTextField("Long", text, sizeof text), 0);
    // Unlike the numeric reads, which keep the caller's value on failure, this refusal empties the
    // buffer, so "old" is gone too.
    EXPECT_STREQ(text, "") << "refused, never cut";
    EXPECT_EQ(root.GetTextField("Nul", text, sizeof text), 0) << "a NUL inside would cut it as well";
    // An empty text that exists is a success, which the return value tells apart from an absent
    // field.
    EXPECT_EQ(root.GetTextField("Empty", text, sizeof text), 1);
    EXPECT_EQ(root.GetTextField("Absent", text, sizeof text), 0);
}

TEST(ConfigObj, LookupsByIndexAndKind)
{
    ZRK_ConfigObj root("R");
    root.AddField("Plain", "p", 0);
    ZRK_ConfigObj* child = root.AddConfigObj("Child");
    // A marker that is only compared, never dereferenced. It shows that a failed lookup does not
    // write to the output pointer.
    ZRK_Field* f = reinterpret_cast<ZRK_Field*>(0x1);
    EXPECT_EQ(root.GetFieldByIndex(2, &f), 0);
    EXPECT_EQ(f, reinterpret_cast<ZRK_Field*>(0x1));
    EXPECT_EQ(root.GetFieldByIndex(1, &f), 1);
    EXPECT_EQ(f, child);
    ZRK_ConfigObj* object = nullptr;
    EXPECT_EQ(root.GetField("Plain", &object), 0) << "a plain field is never handed out as an object";
    EXPECT_EQ(root.GetConfigObj("Plain"), nullptr);
    EXPECT_EQ(root.GetField("Child", &object), 1);
    EXPECT_EQ(object, child);
    EXPECT_EQ(child->GetParent(), &root);
    EXPECT_EQ(root.IsFieldExists("Child"), 1);
    EXPECT_EQ(root.IsFieldExists(nullptr), 0);
    EXPECT_EQ(root.DeleteFieldByIndex(0), 1);
    // Deleting index 0 moved Child down into its place, so index 1 is now past the end.
    EXPECT_EQ(root.DeleteFieldByIndex(1), 0);
    EXPECT_EQ(root.GetFieldCount(), 1u);

    ZRK_ConfigObj* attached = new ZRK_ConfigObj("Attached", &root);
    EXPECT_EQ(root.GetConfigObj("Attached"), attached) << "a parent given to the constructor owns the object";
}

TEST(ConfigObj, CopiesAreDeepAndIndependent)
{
    ZRK_ConfigObj* source = new ZRK_ConfigObj("Src");
    // The checks below depend on the sample holding an object "Child" and a field "Text" whose
    // value is "hello".
    FillSample(*source);
    source->SetValue("v");

    ZRK_ConfigObj copy(*source);
    EXPECT_EQ(Diff(*source, copy), "");
    EXPECT_EQ(copy.GetParent(), nullptr);

    ZRK_ConfigObj assigned("Other");
    // Assignment replaces what the target held, so "Old" must be gone for the comparison to match.
    assigned.AddField("Old", 1, 0);
    assigned = *source;
    EXPECT_EQ(Diff(*source, assigned), "");

    ZRK_ConfigObj viaCopyFrom("Keep");
    ASSERT_EQ(viaCopyFrom.CopyFrom(source), 1);
    // CopyFrom takes over the contents but keeps the target's own name, which is why the next
    // check compares contents only.
    EXPECT_STREQ(viaCopyFrom.GetName(), "Keep");
    EXPECT_EQ(DiffContents(*source, viaCopyFrom), "");
    EXPECT_EQ(viaCopyFrom.CopyFrom(nullptr), 0);

    // Changing or destroying the source leaves the copies whole.
    source->GetConfigObj("Child")->AddField("New", 1, 0);
    ZRK_Field* text = nullptr;
    source->GetFieldByName("Text", &text);
    text->SetValue("changed");
    delete source;
    ZRK_Field* copied = nullptr;
    ASSERT_EQ(copy.GetFieldByName("Text", &copied), 1);
    EXPECT_STREQ(copied->GetValue(), "hello");
    EXPECT_FALSE(copy.GetConfigObj("Child")->IsFieldExists("New"));
    EXPECT_EQ(Diff(copy, assigned), "");
}

TEST(ConfigObj, CopyFromOwnDescendantAndSelfAssignment)
{
    ZRK_ConfigObj root("R");
    ZRK_ConfigObj* child = root.AddConfigObj("Child");
    child->AddField("X", 1, 0);
    child->AddConfigObj("Sub")->AddField("Y", 2, 0);
    // The source is owned by the target, so its fields must be taken before root's old ones are
    // freed. Afterwards root holds X and Sub directly, and the child pointer must not be used
    // again.
    ASSERT_EQ(root.CopyFrom(child), 1);
    EXPECT_EQ(root.GetFieldCount(), 2u);
    EXPECT_TRUE(root.IsFieldExists("X"));
    EXPECT_EQ(root.GetConfigObj("Sub")->GetParent(), &root);

    ZRK_ConfigObj& alias = root;
    root = alias;
    EXPECT_EQ(root.GetFieldCount(), 2u);
    // Again the source lies inside the target, but assignment, unlike CopyFrom, brings the
    // source's name along.
    root = *root.GetConfigObj("Sub");
    EXPECT_STREQ(root.GetName(), "Sub");
    EXPECT_TRUE(root.IsFieldExists("Y"));
}

// Short texts are kept inside the field, long ones apart: every length about
// that border survives setting, copying, assigning from an own child, and
// setting from a text inside the field itself.
TEST(ConfigObj, TextsOfEveryLengthAboutTheShortBorderSurviveCopiesAndSelfReference)
{
    for (size_t length : {0, 1, 20, 21, 22, 23, 24, 29, 30, 31, 32, 33, 200}) {
        // The extra letter makes each text one longer than length, so length 0 gives "N". Dropping
        // the first character further down then also covers a text that becomes empty.
        const std::string name = std::string(length, 'n') + "N";
        const std::string value = std::string(length, 'v') + "V";
        ZRK_ConfigObj root("Root");
        ZRK_ConfigObj* child = root.AddConfigObj(name.c_str());
        ASSERT_NE(child, nullptr);
        child->SetValue(value.c_str());
        ASSERT_EQ(child->AddField(name.c_str(), value.c_str(), 0), 1);

        ZRK_ConfigObj copy(root);
        ZRK_ConfigObj* copied = copy.GetConfigObj(name.c_str());
        ASSERT_NE(copied, nullptr) << length;
        EXPECT_EQ(std::string(copied->GetValue()), value);
        EXPECT_EQ(copied->GetValueSize(), value.size() + 2);

        root = *child; // the source lies inside the target
        EXPECT_EQ(std::string(root.GetName()), name) << length;
        EXPECT_EQ(std::string(root.GetValue()), value) << length;
        ZRK_Field* field = nullptr;
        ASSERT_EQ(root.GetFieldByName(name.c_str(), &field), 1) << length;
        EXPECT_EQ(std::string(field->GetValue()), value);

        // The new text starts one character into the field's own buffer. Freeing or overwriting
        // that buffer before the text is read would spoil the result.
        ASSERT_EQ(field->SetValue(field->GetValue() + 1), 1);
        EXPECT_EQ(std::string(field->GetValue()), value.substr(1)) << length;
        ASSERT_EQ(field->SetName(field->GetName() + 1), 1);
        EXPECT_EQ(std::string(field->GetName()), name.substr(1)) << length;
        // The name is now one character shorter, so its size is (name.size() - 1) + 2.
        EXPECT_EQ(field->GetNameSize(), name.size() + 1);
        EXPECT_EQ(Diff(root, ZRK_ConfigObj(root)), "");
    }
}

TEST(ConfigObj, RemoveFieldHandsOwnershipBackAndClearKeepsTheNode)
{
    ZRK_ConfigObj root("R");
    root.SetValue("kept");
    root.AddField("A", 1, 0);
    root.AddConfigObj("B")->AddField("C", 2, 0);
    // The object leaves the list with its parent and sibling links cleared but its subtree intact.
    // The caller owns it from here and must release it, as Destroy does below.
    ZRK_Field* removed = root.RemoveField("B");
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->GetParent(), nullptr);
    EXPECT_EQ(removed->GetNext(), nullptr);
    EXPECT_EQ(removed->GetPrev(), nullptr);
    EXPECT_EQ(root.RemoveField("B"), nullptr);
    ASSERT_NE(removed->AsConfigObj(), nullptr);
    EXPECT_TRUE(removed->AsConfigObj()->IsFieldExists("C"));
    removed->Destroy();

    EXPECT_EQ(root.Clear(), 1);
    EXPECT_EQ(root.GetFieldCount(), 0u);
    EXPECT_STREQ(root.GetName(), "R");
    EXPECT_STREQ(root.GetValue(), "kept");
}

TEST(ConfigObj, FieldSettersKeepKindAndTextTogether)
{
    ZRK_Field f("F");
    f.SetValueU64(UINT64_MAX);
    EXPECT_EQ(f.GetKind(), ZRK_FIELD_U64);
    EXPECT_STREQ(f.GetValue(), "18446744073709551615");
    f.SetValue("text");
    EXPECT_EQ(f.GetKind(), ZRK_FIELD_TEXT);
    f.SetValue(f.GetValue()); // from its own buffer
    EXPECT_STREQ(f.GetValue(), "text");
    f.SetName(f.GetName());
    EXPECT_STREQ(f.GetName(), "F");
    // The length is passed explicitly, so the NUL in the middle counts as data: 3 bytes long, and
    // 3 + 2 = 5 in size.
    f.SetValueData("a\0b", 3);
    EXPECT_EQ(f.GetValueLength(), 3u);
    EXPECT_EQ(f.GetValueSize(), 5u);
    // A null pointer with a non-zero length is refused, since there is nothing to read from.
    EXPECT_EQ(f.SetValueData(nullptr, 1), 0);
    ZRK_ConfigObj o("O");
    o.SetValue(5);
    EXPECT_EQ(o.GetKind(), ZRK_FIELD_OBJECT) << "an object stays an object";
}
