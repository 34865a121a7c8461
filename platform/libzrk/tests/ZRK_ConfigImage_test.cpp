// The binary image of configuration trees: round trips, limits, and refusal
// of truncated, changed and forged images.
#include "ConfigTreeUtil.h"
#include "ZRK_ConfigImage.h"
#include "ZRK_ConfigImageSink.h"
#include "ZRK_ConfigIndex.h"
#include "ZRK_ConfigIndexListener.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_ConfigTreeSink.h"
#include "ZRK_Error.h"
#include "ZRK_StaticTexts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <random>

using namespace cfgtest;

namespace
{

// Loads image into a fresh object holding a marker; checks that a failure
// leaves the marker in place and returns the error code (0 on success).
uint32_t LoadCode(const std::vector<uint8_t>& image, const ZRK_ConfigLimits& limits = ZRK_ConfigLimits())
{
    // The marker is the only field, so a count of one together with its name shows that a refused
    // load neither added nor removed anything.
    ZRK_ConfigObj target("Target");
    target.AddField("Marker", 1, 0);
    uint32_t err = 0;
    int ok = target.LoadFromBuffer(image.data(), image.size(), &err, limits);
    if (ok) return 0;
    EXPECT_NE(err, 0u);
    EXPECT_EQ(target.GetFieldCount(), 1u) << "a failed load changed the object";
    EXPECT_TRUE(target.IsFieldExists("Marker"));
    return err;
}

} // namespace

TEST(ConfigImage, RoundTripKeepsEveryKindOrderAndDuplicate)
{
    ZRK_ConfigObj root("Root");
    FillSample(root);
    root.SetValue("root value");
    std::vector<uint8_t> image = ImageOf(root);
    ASSERT_GT(image.size(), ZRK_ConfigImage::kHeaderSize);

    ZRK_ConfigObj loaded("Other");
    // This field must be gone after the load, which replaces the content instead of adding to it.
    loaded.AddField("Stale", "gone after load", 0);
    uint32_t err = 0;
    ASSERT_EQ(loaded.LoadFromBuffer(image.data(), image.size(), &err), 1) << ZRK_GetErrorDescr(err);
    EXPECT_EQ(DiffContents(root, loaded), "");
    EXPECT_STREQ(loaded.GetName(), "Other") << "a load keeps the object's own name";
    // The image carries the root's name, so the name has to match before the bytes can be
    // compared.
    loaded.SetName("Root");
    EXPECT_EQ(ImageOf(loaded), image) << "the image is a function of the tree";

    // Values read back exactly as stored, through the typed reads.
    int i = 0;
    uint32_t u = 0;
    uint64_t q = 0;
    double d = 0;
    // The comparison runs only if the read succeeded, so a failed read cannot pass on the
    // variable's starting value.
    EXPECT_TRUE(loaded.GetField("IntMin", &i) && i == INT32_MIN);
    EXPECT_TRUE(loaded.GetField("U32Max", &u) && u == UINT32_MAX);
    EXPECT_TRUE(loaded.GetField("U64Max", &q) && q == UINT64_MAX);
    EXPECT_TRUE(loaded.GetField("Double", &d) && d == 0.1);
    const char* data = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(loaded.GetFieldData("Bytes", &data, &length));
    // The string is built from pointer and length, because the bytes may include NUL.
    EXPECT_EQ(std::string(data, length), AllBytes());
    ZRK_Field* missing = nullptr;
    // The field is found although it has no value; a null value and an absent field are different
    // things.
    ASSERT_TRUE(loaded.GetFieldByName("Missing", &missing));
    EXPECT_EQ(missing->GetValue(), nullptr);
    ZRK_Field* dup = nullptr;
    ASSERT_TRUE(loaded.GetFieldByName("Dup", &dup));
    // A lookup by name gives the first of the duplicates, and the second is its next sibling, so
    // the load kept their order.
    EXPECT_STREQ(dup->GetValue(), "first");
    EXPECT_STREQ(dup->GetNext()->GetValue(), "second");
}

namespace
{

// "" when two nodes read alike: names, values, kinds of node and children
// in order; else where they first differ.
std::string NodeDiff(ZRK_ConfigNode a, ZRK_ConfigNode b, const std::string& path = "/")
{
    // A null text becomes a visible mark, so that it differs from an empty one; lengths are used
    // so that NUL bytes are compared as well.
    auto text = [](ZRK_ConfigNode::Text t) { return t.data ? std::string(t.data, t.length) : "<null>"; };
    // Each side gets its own scratch, so the text of one value cannot overwrite the other's.
    ZRK_ConfigNode::NumberText sa, sb;
    if (text(a.GetName()) != text(b.GetName())) return path + ": name";
    if (text(a.GetValue(&sa)) != text(b.GetValue(&sb))) return path + ": value";
    // Only object or not is compared here. A number and a text that read the same count as alike,
    // so kinds of fields need a check elsewhere.
    if (a.IsObject() != b.IsObject()) return path + ": kind";
    ZRK_ConfigNode ca = a.FirstChild(), cb = b.FirstChild();
    // The loop runs on while either side still has a child, which lets the next line catch a
    // longer list on either side.
    for (int i = 0; ca || cb; ca = ca.Next(), cb = cb.Next(), ++i) {
        if (!ca || !cb) return path + ": child count";
        // The path counts children from 0: a difference in the third child of the first child is
        // reported at /0/2/.
        std::string diff = NodeDiff(ca, cb, path + std::to_string(i) + "/");
        if (!diff.empty()) return diff;
    }
    return "";
}

} // namespace

// An image read in place answers every read as the objects loaded from it:
// the walk, the lookups (first of duplicates), typed reads of every kind as
// every other, whole texts and value bytes.
TEST(ConfigIndex, NodesReadTheImageAsTheObjectsDo)
{
    ZRK_ConfigObj root("Root");
    FillSample(root);
    // These three sit at the edges of reading numbers: blanks around the digits, a double without
    // a fraction, and a leading plus. The test does not say what they should give, only that both
    // sides agree.
    root.AddField("Spaced", " 17 ", 0);
    root.AddField("Three", 3.0, 0);
    root.AddField("Plus", "+5", 0);
    std::vector<uint8_t> image = ImageOf(root);
    // The index reads the image where it lies, so image has to outlive the index and every node
    // taken from it.
    ZRK_ConfigIndex index;
    uint32_t err = 0;
    ASSERT_EQ(index.Parse(image.data(), image.size(), ZRK_ConfigLimits(), &err), 1) << ZRK_GetErrorDescr(err);
    ZRK_ConfigObj loaded("Root");
    ASSERT_EQ(loaded.LoadFromBuffer(image.data(), image.size(), &err), 1);
    // One node type stands for a record of the index or for an object in memory, so the same calls
    // can be made on both.
    ZRK_ConfigNode read = index.Root(), objects(&loaded);
    EXPECT_EQ(NodeDiff(read, objects), "");

    for (const char* name : {"Text", "Empty", "Missing", "Bytes", "IntMin", "IntNeg", "U32Max", "U64Max", "Double",
                             "DoubleBig", "Dup", "Child", "Spaced", "Three", "Plus", "Absent"}) {
        SCOPED_TRACE(name);
        // The outputs start at odd values, so it also shows if one side touches its output on a
        // failed read and the other does not.
        int i[2] = {-7, -7};
        uint32_t u[2] = {7, 7};
        uint64_t q[2] = {7, 7};
        int ok[3][2];
        // Side 0 is the image, side 1 the objects; ok is indexed by type of read first, then by
        // side.
        for (int side = 0; side < 2; ++side) {
            ZRK_ConfigNode node = side ? objects : read;
            ok[0][side] = node.GetField(name, &i[side]);
            ok[1][side] = node.GetField(name, &u[side]);
            ok[2][side] = node.GetField(name, &q[side]);
        }
        EXPECT_EQ(ok[0][0], ok[0][1]);
        EXPECT_EQ(ok[1][0], ok[1][1]);
        EXPECT_EQ(ok[2][0], ok[2][1]);
        EXPECT_EQ(i[0], i[1]);
        EXPECT_EQ(u[0], u[1]);
        EXPECT_EQ(q[0], q[1]);
        // Size 1 leaves room for the terminator alone, 4 cuts longer texts, and 300 holds even the
        // sample's longest text of 256 bytes.
        for (uint32_t size : {1u, 4u, 300u}) {
            // The initializer zeroes the whole array, so both buffers are terminated even if a
            // call writes nothing.
            char a[300] = "", b[300] = "";
            EXPECT_EQ(read.GetTextField(name, a, size), loaded.GetTextField(name, b, size)) << size;
            EXPECT_STREQ(a, b) << size;
        }
        const char *da = nullptr, *db = nullptr;
        uint32_t la = 0, lb = 0;
        ZRK_ConfigNode::NumberText scratch;
        EXPECT_EQ(read.GetFieldData(name, &da, &la, &scratch), loaded.GetFieldData(name, &db, &lb));
        // Null data is replaced by an empty literal, because a string must not be built from a
        // null pointer; the lengths are still compared through the size.
        EXPECT_EQ(std::string(da ? da : "", la), std::string(db ? db : "", lb));
        EXPECT_EQ(bool(read.GetConfigObj(name)), loaded.GetConfigObj(name) != nullptr);
    }
    ZRK_ConfigObj copy("Root");
    // The subtree is copied out of the image without loading the rest, and must equal the child
    // that the full load made.
    ASSERT_EQ(read.GetConfigObj("Child").CopyTo(&copy), 1);
    EXPECT_EQ(DiffContents(*loaded.GetConfigObj("Child"), copy), "");
}

// The one walk for many names finds, for each name, the child Find finds:
// whatever the order of the children, their duplicates, the children of no
// name asked for, and an object where a field is read.
TEST(ConfigIndex, FindEachFindsWhatFindFinds)
{
    // The names are chosen to be confused: A is a prefix of Ab, Bb and Ab have the same length and
    // the same last letter, and A and C are both a single letter.
    const char* const names[] = {"A", "Bb", "C", "Ab"};
    const size_t count = sizeof names / sizeof names[0];
    // The children: a name, then "{" for an object of that name.
    const std::vector<std::vector<std::string>> cases = {
        {"A", "Bb", "C", "Ab"},
        {"Ab", "C", "Bb", "A"},
        {"Bb", "A", "Bb", "A", "C", "Ab", "C"},
        {"X", "A", "Y", "Bb", "Zz", "C"},
        {"X", "Y"},
        {},
        {"A{", "A", "Bb", "Bb{", "C{"},
        {"Abc", "A", "B", "Ab", "AB"},
    };
    for (const std::vector<std::string>& children : cases) {
        std::string trace;
        ZRK_ConfigObj root("Root");
        for (size_t i = 0; i < children.size(); ++i) {
            std::string name = children[i];
            trace += name + " ";
            // The value is the child's position, so it tells which duplicate was found. In Bb A Bb
            // A C Ab C the right answers are 0 for Bb, 1 for A, 4 for C and 5 for Ab.
            const std::string value = std::to_string(i);
            // The brace is only this table's mark for an object and is cut off before the name is
            // used.
            if (name.back() == '{') {
                name.pop_back();
                root.AddConfigObj(name.c_str())->AddField("Value", value.c_str(), 0);
            } else {
                root.AddField(name.c_str(), value.c_str(), 0);
            }
        }
        SCOPED_TRACE(trace);
        std::vector<uint8_t> image = ImageOf(root);
        ZRK_ConfigIndex index;
        uint32_t err = 0;
        ASSERT_EQ(index.Parse(image.data(), image.size(), ZRK_ConfigLimits(), &err), 1) << ZRK_GetErrorDescr(err);
        // The same checks run over the parsed image and over the tree itself, since FindEach has
        // to hold for both kinds of node.
        for (ZRK_ConfigNode node : {index.Root(), ZRK_ConfigNode(&root)}) {
            ZRK_ConfigNode found[count];
            node.FindEach(names, count, found);
            for (size_t i = 0; i < count; ++i) {
                // Find called for one name at a time is the reference; FindEach must agree with
                // it, also on names that no child has.
                ZRK_ConfigNode want = node.Find(names[i]);
                ASSERT_EQ(bool(found[i]), bool(want)) << names[i];
                if (!want) continue;
                ZRK_ConfigNode::NumberText a, b;
                ZRK_ConfigNode::Text got = found[i].GetValue(&a), expected = want.GetValue(&b);
                EXPECT_EQ(std::string(got.data, got.length), std::string(expected.data, expected.length)) << names[i];
                EXPECT_EQ(found[i].IsObject(), want.IsObject()) << names[i];
                // The node found and the lookup by name must agree on whether there is an object,
                // also where a field and an object share a name, in either order.
                EXPECT_EQ(bool(found[i].AsObject()), bool(node.GetConfigObj(names[i]))) << names[i];
                // Both numbers start at 99, so a refused read must also leave the same value
                // behind on both sides.
                uint32_t number = 99, expectedNumber = 99;
                EXPECT_EQ(found[i].GetNumber(&number), node.GetField(names[i], &expectedNumber)) << names[i];
                EXPECT_EQ(number, expectedNumber) << names[i];
            }
        }
    }
}

namespace
{

// Writes down what a parse tells it, each object as its name and depth, and
// on each object closed whether its subtree already reads whole.
class EventLog : public ZRK_ConfigIndexListener
{
  public:
    std::string log;

    // The root has depth 0, so a depth of 2 reports objects at 0, 1 and 2, and nothing below.
    uint32_t Depth() const override { return 2; }
    void Opened(const ZRK_ConfigIndex& index, uint32_t record, uint32_t depth) override
    {
        // Opening writes a bracket, name and depth: the object a under the root gives "(a1 ".
        log += "(" + Name(index, record) + std::to_string(depth) + " ";
    }
    void Closed(const ZRK_ConfigIndex& index, uint32_t record, uint32_t depth) override
    {
        log += Name(index, record) + std::to_string(depth) + ")";
        // The subtree's last record is in place: "a" ends with b's text.
        char text[16] = "";
        // A node is made on the index while the parse is still running. This works for a closed
        // object because all records of its subtree have been read by then.
        if (Name(index, record) == "a") {
            ZRK_ConfigNode(&index, record).GetConfigObj("b").GetTextField("y", text, sizeof text);
            log += std::string("[") + text + "]";
        }
        log += " ";
    }
    // Comes last in both outcomes; after a refusal there is no Closed call for the objects still
    // open.
    void Ended(bool ok) override { log += ok ? "end" : "failed"; }

  private:
    static std::string Name(const ZRK_ConfigIndex& index, uint32_t record)
    {
        // The name is taken with its length from the record, not up to a NUL.
        return std::string(index.Name(index.At(record)), index.At(record).nameLength);
    }
};

} // namespace

// A listener hears of each object down to its depth as the parse reaches it
// and as its last record is read, in tree order, and of the parse's end; a
// parse refused half-way ends "failed" after the objects it had read.
TEST(ConfigIndex, ListenerHearsOfObjectsInTreeOrder)
{
    ZRK_ConfigObj root("root");
    ZRK_ConfigObj* a = root.AddConfigObj("a");
    a->AddField("x", 1u, 0);
    a->AddConfigObj("b")->AddField("y", "texts", 0);
    root.AddField("t", "s", 0);
    root.AddConfigObj("e");
    // Here f lies at depth 3, one below what the listener asks for, so it must not show up in the
    // log.
    root.AddConfigObj("c")->AddConfigObj("d")->AddConfigObj("f")->AddField("z", 2u, 0);
    ZRK_ConfigLimits tight;
    // The limit holds for names too: "root" has exactly 4 bytes and still passes, while "texts"
    // has 5.
    tight.maxTextSize = 4; // "texts" is refused
    for (uint16_t version : {ZRK_ConfigImage::kVersion, ZRK_ConfigImage::kCompactVersion}) {
        SCOPED_TRACE(version);
        std::vector<uint8_t> image;
        uint32_t err = 0;
        ASSERT_TRUE(ZRK_ConfigImage::Write(root, image, ZRK_ConfigLimits(), &err, version)) << err;
        ZRK_ConfigIndex index;
        EventLog whole;
        ASSERT_EQ(index.Parse(image.data(), image.size(), ZRK_ConfigLimits(), &err, &whole), 1) << err;
        // Fields such as x and t leave no trace, since only objects are reported. "[texts]" behind
        // a1 proves that b's text could be read at the moment a closed.
        EXPECT_EQ(whole.log, "(root0 (a1 (b2 b2) a1)[texts] (e1 e1) (c1 (d2 d2) c1) root0) end");
        EventLog refused;
        EXPECT_EQ(index.Parse(image.data(), image.size(), tight, &err, &refused), 0);
        EXPECT_EQ(err, ZRK_ERR_TEXT_TOO_LONG);
        // The parse stops at the text inside b, so root, a and b have been opened and none is
        // closed.
        EXPECT_EQ(refused.log, "(root0 (a1 (b2 failed");
        // The index held a good parse of the same image just before; the refusal must not leave
        // that one readable.
        EXPECT_FALSE(index.Root());
    }
}

TEST(ConfigImage, SpecialDoublesAndLargeTexts)
{
    ZRK_ConfigObj root("R");
    root.AddField("Inf", INFINITY, 0);
    root.AddField("Nan", NAN, 0);
    // 5e-324 is the smallest positive double, which turns into 0 if any step rounds it.
    root.AddField("Tiny", 5e-324, 0);
    std::string big(4u << 20, '\0');
    // As 131 is odd, k * 131 + 7 runs through all 256 byte values in every 256 steps, NUL
    // included; the first bytes are 7, 138 and 13.
    for (size_t k = 0; k < big.size(); ++k)
        big[k] = static_cast<char>(k * 131 + 7);
    root.AddFieldData("Big", big.data(), static_cast<uint32_t>(big.size()), 0);
    root.AddField("Empty", "", 0);

    ZRK_ConfigObj loaded("R");
    std::vector<uint8_t> image = ImageOf(root);
    // A null error pointer is allowed for callers that only need to know whether it worked.
    ASSERT_EQ(loaded.LoadFromBuffer(image.data(), image.size(), nullptr), 1);
    EXPECT_EQ(DiffContents(root, loaded), "");
    double d = 0;
    // NaN is not equal to itself, so it has to be asked for with isnan.
    EXPECT_TRUE(loaded.GetField("Nan", &d) && std::isnan(d));
    EXPECT_TRUE(loaded.GetField("Tiny", &d) && d == 5e-324);
}

TEST(ConfigImage, DepthAtTheLimitPassesAndBeyondIsRefusedOnBothSides)
{
    ZRK_ConfigLimits limits;
    limits.maxDepth = 40;
    ZRK_ConfigObj atLimit("R");
    // The chain reaches exactly the limit of 40, which is inclusive; the second tree goes one
    // deeper.
    MakeChain(atLimit, 40);
    std::vector<uint8_t> image;
    uint32_t err = 0;
    ASSERT_EQ(atLimit.SaveToBuffer(image, &err, limits), 1);
    EXPECT_EQ(LoadCode(image, limits), 0u);

    ZRK_ConfigObj beyond("R");
    MakeChain(beyond, 41);
    EXPECT_EQ(beyond.SaveToBuffer(image, &err, limits), 0);
    EXPECT_EQ(err, ZRK_ERR_TOO_DEEP);
    // Written under the default limits, which allow 41. Otherwise there would be no image to show
    // that the reader applies the limit by itself.
    image = ImageOf(beyond);
    EXPECT_EQ(LoadCode(image, limits), ZRK_ERR_TOO_DEEP);
}

TEST(ConfigImage, VeryDeepTreeLoadsCopiesAndFreesWithoutRecursion)
{
    // Far deeper than any call stack would allow for recursive code.
    ZRK_ConfigLimits limits;
    // The limit has to be raised for each call that reads or writes this tree, since the default
    // would refuse it.
    limits.maxDepth = 200000;
    ZRK_ConfigObj root("R");
    MakeChain(root, 100000);
    std::vector<uint8_t> image = ImageOf(root, limits);
    ASSERT_FALSE(image.empty());
    ZRK_ConfigObj loaded("R");
    ASSERT_EQ(loaded.LoadFromBuffer(image.data(), image.size(), nullptr, limits), 1);
    ZRK_ConfigObj copy(loaded);
    EXPECT_EQ(ImageOf(copy, limits), image);
    // Deleting the top of the chain frees everything below it in one call; the other two trees are
    // freed by their destructors.
    EXPECT_EQ(loaded.DeleteFieldByIndex(0), 1);
}

namespace
{
void EachLimitHasItsOwnCode(uint16_t version)
{
    SCOPED_TRACE("version " + std::to_string(version));
    ZRK_ConfigObj root("R");
    FillSample(root);
    // Written under the default limits, so that each tighter set below is tested on a good image.
    std::vector<uint8_t> image = ImageOf(root, ZRK_ConfigLimits(), version);
    // The size limit holds for the tree's first form, whatever form it is in.
    const size_t firstFormSize = ImageOf(root).size();
    struct Case {
        const char* what;
        ZRK_ConfigLimits limits;
        uint32_t code;
    };
    // Each of these breaks one limit and keeps the defaults for the rest, so the code can only
    // come from that one.
    ZRK_ConfigLimits size, count, text, depth;
    size.maxImageSize = firstFormSize - 1;
    count.maxFieldCount = root.GetTotalFieldCount() - 1;
    text.maxTextSize = 255; // the 256-byte field
    // The sample reaches depth 3, as the exact limits further down show.
    depth.maxDepth = 2;
    Case cases[] = {
        {"size", size, ZRK_ERR_TOO_LARGE},
        {"count", count, ZRK_ERR_TOO_MANY},
        {"text", text, ZRK_ERR_TEXT_TOO_LONG},
        {"depth", depth, ZRK_ERR_TOO_DEEP},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadCode(image, c.limits), c.code) << c.what;
        std::vector<uint8_t> out;
        uint32_t err = 0;
        // The writer gets the same limits as the reader and must give the same code, so that
        // neither side lets through what the other refuses.
        EXPECT_EQ(ZRK_ConfigImage::Write(root, out, c.limits, &err, version), 0) << c.what;
        EXPECT_EQ(err, c.code) << c.what;
    }
    // All four limits are set to what the tree needs and must pass together; each is a largest
    // allowed value, not a first forbidden one.
    ZRK_ConfigLimits exact;
    exact.maxImageSize = firstFormSize;
    exact.maxFieldCount = root.GetTotalFieldCount();
    exact.maxTextSize = 256;
    exact.maxDepth = 3;
    EXPECT_EQ(LoadCode(image, exact), 0u);
}
} // namespace

TEST(ConfigImage, EachLimitHasItsOwnCode)
{
    for (uint16_t version : kImageVersions)
        EachLimitHasItsOwnCode(version);
}

namespace
{

using SinkWriter = std::function<void(ZRK_ConfigSink&)>;

// The image of what write writes, through a tree and through the image sink;
// the codes are 0 on success.
struct TwoImages {
    // The image written from the tree is the reference, and the one written directly must equal it
    // byte for byte.
    std::vector<uint8_t> tree, direct;
    uint32_t treeErr = 0, directErr = 0;
};

// The writer function is called twice, once for each sink, so it has to write the same things
// every time.
TwoImages ImageBothWays(const SinkWriter& write, const ZRK_ConfigLimits& limits = ZRK_ConfigLimits(),
                        uint16_t version = ZRK_ConfigImage::kVersion)
{
    TwoImages images;
    // The root's name is part of the image, so it must be the same "R" that the direct sink is
    // given below.
    ZRK_ConfigObj root("R");
    ZRK_ConfigTreeSink tree(&root);
    write(tree);
    if (!ZRK_ConfigImage::Write(root, images.tree, limits, &images.treeErr, version)) {
        EXPECT_NE(images.treeErr, 0u);
    }
    images.direct.assign(7, 0xEE); // replaced, not appended to
    ZRK_ConfigImageSink direct(images.direct, "R", limits, version);
    write(direct);
    // The direct image counts only once Finish has succeeded, while the tree's errors appear when
    // it is turned into an image.
    if (!direct.Finish(&images.directErr)) {
        EXPECT_NE(images.directErr, 0u);
        EXPECT_TRUE(images.direct.empty()) << "a failed image is left empty";
    }
    return images;
}

void EveryKind(ZRK_ConfigSink& sink)
{
    std::string bytes = AllBytes();
    sink.AddField("Text", "hello");
    sink.AddField("Empty", "");
    // The cast picks the text overload of AddField; a bare null would not say which one is meant.
    sink.AddField("Missing", static_cast<const char*>(nullptr));
    sink.AddFieldData("Bytes", bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Null data is accepted with length 0. With a length above 0 it is refused, which
    // RefusalsLeaveTheImageAsTheTree checks.
    sink.AddFieldData("NoData", nullptr, 0);
    // The empty name is a name; only a null one is refused for a field.
    sink.AddField("", "named by the empty name");
    sink.AddField("IntMin", INT32_MIN);
    sink.AddField("IntNeg", -42);
    sink.AddField("U32Max", UINT32_MAX);
    sink.AddField("U64Max", UINT64_MAX);
    // A literal of type unsigned long long, which on some platforms is a different type from
    // uint64_t and needs its own overload; 1 << 40 does not fit into 32 bits.
    sink.AddField("ULongLong", 1ull << 40);
    // Negative zero and the two NaNs differ from their counterparts only in bits that ordinary
    // comparison of doubles does not see, but the comparison of image bytes does.
    for (double d : {0.1, -1.5e300, -0.0, 5e-324, double(INFINITY), -double(INFINITY), std::nan(""), -std::nan("")})
        sink.AddField("Double", d);
    sink.AddField("Dup", "first");
    sink.AddField("Dup", "second");
}

void Nested(ZRK_ConfigSink& sink)
{
    sink.BeginObject(nullptr); // no name
    sink.EndObject();
    sink.BeginObject("EmptyChild");
    sink.EndObject();
    sink.BeginObject("Outer");
    // An object's record holds its child count ahead of the children, but a sink learns that count
    // only at EndObject. Fields before and after an inner object show that the count and the place
    // are kept right.
    sink.AddField("Before", 1u);
    sink.BeginObject("");
    sink.AddField("Inner", "x");
    sink.EndObject();
    sink.AddField("After", 2u);
    sink.EndObject();
    // Forty objects inside each other put Leaf at depth 41, the figure that the limit tests count
    // on.
    for (int i = 0; i < 40; ++i)
        sink.BeginObject("L");
    sink.AddField("Leaf", 1);
    for (int i = 0; i < 40; ++i)
        sink.EndObject();
    // Written after all forty are closed, so it must land directly under the root again.
    sink.AddField("Last", "after the chain");
}

void Copies(ZRK_ConfigSink& sink)
{
    // A copied object keeps its value, its nameless child and its kinds; it
    // is written under the name given.
    ZRK_ConfigObj sample("Ignored");
    // This name must not appear in the image, since the copy is written as "Copy".
    FillSample(sample);
    sample.SetValue("object value");
    sink.AddObjectCopy("Copy", sample);
    sink.BeginObject("Around");
    // The object is a temporary that is gone after this statement, so the sink has to take all it
    // needs during the call.
    sink.AddObjectCopy(nullptr, ZRK_ConfigObj("Empty"));
    sink.AddField("Next", 3);
    sink.EndObject();
}

void LongTexts(ZRK_ConfigSink& sink)
{
    // 300 is above 127 and needs two bytes as a variable-length number, while the 70 bytes of the
    // value still fit into one.
    sink.AddField(std::string(300, 'n').c_str(), std::string(70, 'v').c_str());
    // The longest text of the set: the text limits below are set at 100000 and one less.
    sink.AddField("Big", std::string(100000, 'b').c_str());
}

void ReusedNameBuffer(ZRK_ConfigSink& sink)
{
    // Names from one buffer whose text changes between fields: a name known
    // by its address is still told by its bytes (a shorter text, a longer
    // one with the same start, the empty one, the first again).
    char name[16];
    for (const char* text : {"First", "Second", "Fir", "Firsts", "", "First"}) {
        // Every round writes to the same address, so a sink that remembers names by address alone
        // would take "Second" for "First".
        snprintf(name, sizeof name, "%s", text);
        sink.AddField(name, 1u);
        sink.BeginObject(name);
        // The buffer serves as name and value at once, inside an object that is named from it too.
        sink.AddField(name, name);
        sink.EndObject();
    }
}

void Everything(ZRK_ConfigSink& sink)
{
    EveryKind(sink);
    Nested(sink);
    Copies(sink);
    LongTexts(sink);
    ReusedNameBuffer(sink);
}

} // namespace

TEST(ConfigImageSink, WritesTheSameBytesAsTheImageOfTheTree)
{
    struct Case {
        const char* what;
        SinkWriter write;
    };
    const Case cases[] = {
        {"nothing", [](ZRK_ConfigSink&) {}},  {"every kind", EveryKind},
        {"nested and empty objects", Nested}, {"copied subtrees", Copies},
        {"long names and texts", LongTexts},  {"a reused name buffer", ReusedNameBuffer},
        {"all together", Everything},
    };
    // First with every name compared by its bytes, then with this program's
    // read-only texts trusted (its literal names known by address alone,
    // its buffers still compared).
    for (const char* names : {"compared", "literals trusted"}) {
        // Only the second pass calls Trust, so the first one runs before this test has asked for
        // any text to be trusted.
        if (names[0] == 'l') ZRK_StaticTexts::Trust("a literal of this program");
        for (uint16_t version : kImageVersions) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + ", version " + std::to_string(version) + ", names " + names);
                TwoImages images = ImageBothWays(c.write, ZRK_ConfigLimits(), version);
                EXPECT_EQ(images.treeErr, 0u);
                EXPECT_EQ(images.directErr, 0u);
                // Two empty images would be equal as well, so the size is checked first.
                EXPECT_GT(images.tree.size(), ZRK_ConfigImage::kHeaderSize);
                // Compared inside EXPECT_TRUE, so a mismatch does not print images of more than
                // 100000 bytes.
                EXPECT_TRUE(images.direct == images.tree);
            }
        }
    }
}

// Only the read-only segments of a file asked for are trusted: its texts and
// code, never its writable data, the stack or the heap.
TEST(StaticTexts, TrustsOnlyTheReadOnlyPartsOfTheFileAsked)
{
    // It belongs to the same program file as the literals, so it shows that trust goes by segment
    // and not by file.
    static char writable[] = "a global that may change";
    char onStack[] = "on the stack";
    // 64 characters are too long for the buffer inside a std::string, so the text really lies on
    // the heap.
    const std::string onHeap(64, 'h');
    ZRK_StaticTexts::Trust("a literal of this program");
    ZRK_StaticTexts::Trust("another one"); // the same file again: nothing more
    // This literal was never passed to Trust; it is held because it lies in the same read-only
    // part as the one that was.
    EXPECT_TRUE(ZRK_StaticTexts::Holds("a third literal"));
    // The address of a function stands for the code segment, which is read-only too.
    EXPECT_TRUE(ZRK_StaticTexts::Holds(reinterpret_cast<const void*>(&LongTexts)));
    EXPECT_FALSE(ZRK_StaticTexts::Holds(writable));
    EXPECT_FALSE(ZRK_StaticTexts::Holds(onStack));
    EXPECT_FALSE(ZRK_StaticTexts::Holds(onHeap.data()));
    EXPECT_FALSE(ZRK_StaticTexts::Holds(nullptr));
    // A writable address asks for nothing.
    ZRK_StaticTexts::Trust(writable);
    EXPECT_FALSE(ZRK_StaticTexts::Holds(writable));
}

namespace
{
void LimitsGiveTheCodesOfTheTreeImage(uint16_t version)
{
    SCOPED_TRACE("version " + std::to_string(version));
    TwoImages whole = ImageBothWays(Everything, ZRK_ConfigLimits(), version);
    const size_t firstFormSize = ImageBothWays(Everything).tree.size();
    ZRK_ConfigObj root("R");
    ZRK_ConfigTreeSink tree(&root);
    // This tree serves only to count the fields; the images below are made afresh for each case.
    Everything(tree);
    struct Case {
        const char* what;
        ZRK_ConfigLimits limits;
        uint32_t code;
        SinkWriter write;
    };
    ZRK_ConfigLimits header, size, early, count, text, depth, depthFirst, copyDepth, exact;
    // Less than the header alone needs, so no image can fit, not even an empty one.
    header.maxImageSize = ZRK_ConfigImage::kHeaderSize - 1;
    size.maxImageSize = firstFormSize - 1;
    // 100 bytes are used up within the first fields, so the direct sink meets this limit long
    // before the end.
    early.maxImageSize = 100;
    count.maxFieldCount = root.GetTotalFieldCount() - 1;
    text.maxTextSize = 100000 - 1;
    depth.maxDepth = 40; // the chain reaches 41
    // Everything breaks both limits of this set, and the answer must be the depth. Both ways of
    // writing have to test in the same order, or their codes would differ. A root without children
    // still fits.
    depthFirst.maxDepth = 0;
    depthFirst.maxFieldCount = 1;
    // The sample reaches 3 by itself and lies one level lower as a copy, so the limit is broken
    // inside the copied subtree.
    copyDepth.maxDepth = 3; // the copied sample reaches 4
    exact.maxImageSize = firstFormSize;
    exact.maxFieldCount = root.GetTotalFieldCount();
    exact.maxDepth = 41;
    exact.maxTextSize = 100000;
    const Case cases[] = {
        {"header", header, ZRK_ERR_TOO_LARGE, Everything},
        {"size", size, ZRK_ERR_TOO_LARGE, Everything},
        {"early", early, ZRK_ERR_TOO_LARGE, Everything},
        {"count", count, ZRK_ERR_TOO_MANY, Everything},
        {"text", text, ZRK_ERR_TEXT_TOO_LONG, Everything},
        {"depth", depth, ZRK_ERR_TOO_DEEP, Everything},
        {"depth before count", depthFirst, ZRK_ERR_TOO_DEEP, Everything},
        {"depth inside a copy", copyDepth, ZRK_ERR_TOO_DEEP, Copies},
        {"the root alone", depthFirst, ZRK_ERR_NONE, [](ZRK_ConfigSink&) {}},
        {"exactly at every limit", exact, ZRK_ERR_NONE, Everything},
    };
    for (const Case& c : cases) {
        TwoImages images = ImageBothWays(c.write, c.limits, version);
        EXPECT_EQ(images.treeErr, c.code) << c.what;
        EXPECT_EQ(images.directErr, c.code) << c.what;
        // Holds for refused cases as well: both images have to be left the same, and the direct
        // one is then empty.
        EXPECT_TRUE(images.direct == images.tree) << c.what;
        // What is written within limits is read within them.
        if (c.code == ZRK_ERR_NONE) {
            EXPECT_EQ(LoadCode(images.tree, c.limits), 0u) << c.what;
        }
    }
}
} // namespace

TEST(ConfigImageSink, LimitsGiveTheCodesOfTheTreeImage)
{
    for (uint16_t version : kImageVersions)
        LimitsGiveTheCodesOfTheTreeImage(version);
}

TEST(ConfigImageSink, RefusalsLeaveTheImageAsTheTree)
{
    // A nameless field, missing data and an end without a begin are refused
    // and change nothing; an object left open spoils the image.
    TwoImages images = ImageBothWays([](ZRK_ConfigSink& sink) {
        // The writer runs once for each sink, so these checks cover the tree sink and the image
        // sink alike.
        EXPECT_EQ(sink.AddField(nullptr, "x"), 0);
        EXPECT_EQ(sink.AddField(nullptr, 1u), 0);
        EXPECT_EQ(sink.AddFieldData("Bad", nullptr, 3), 0);
        // At this point no object is open, and the root cannot be closed by the writer.
        EXPECT_EQ(sink.EndObject(), 0);
        EXPECT_EQ(sink.AddField("Kept", 1u), 1);
    });
    EXPECT_EQ(images.directErr, 0u);
    EXPECT_TRUE(images.direct == images.tree);

    std::vector<uint8_t> out;
    ZRK_ConfigImageSink open(out, "R");
    open.BeginObject("Open");
    uint32_t err = 0;
    // BeginObject had no EndObject, so the child count of "Open" is not final. Finish refuses, and
    // nothing of what was written stays in out.
    EXPECT_EQ(open.Finish(&err), 0);
    EXPECT_EQ(err, ZRK_ERR_INTERNAL);
    EXPECT_TRUE(out.empty());
}

TEST(ConfigImage, CompactImageReadsAsTheFirstForm)
{
    ZRK_ConfigObj root("Root");
    FillSample(root);
    ZRK_ConfigTreeSink sink(&root);
    Everything(sink);
    root.SetValue("root value");
    // Names that repeat, as a list of many alike objects has them.
    ZRK_ConfigObj* list = root.AddConfigObj("List");
    // 500 items with three fields each repeat the same four names, which the first form writes out
    // every time.
    for (int i = 0; i < 500; ++i) {
        ZRK_ConfigObj* item = list->AddConfigObj("ListItem");
        item->AddField("ItemNumber", static_cast<uint32_t>(i), 0);
        item->AddField("ItemDelta", -i, 0);
        // Shifting by 33 puts every total but the first above 32 bits.
        item->AddField("ItemTotal", uint64_t(i) << 33, 0);
    }
    const std::vector<uint8_t> first = ImageOf(root);
    const std::vector<uint8_t> compact = ImageOf(root, ZRK_ConfigLimits(), ZRK_ConfigImage::kCompactVersion);
    ASSERT_FALSE(compact.empty());
    // Byte 4 is the low byte of the version, right behind the four bytes that mark the format.
    EXPECT_EQ(compact[4], ZRK_ConfigImage::kCompactVersion);
    const size_t listFirst = ImageOf(*list).size();
    const size_t listCompact = ImageOf(*list, ZRK_ConfigLimits(), ZRK_ConfigImage::kCompactVersion).size();
    EXPECT_LT(listCompact * 3, listFirst) << "each name is carried once";

    ZRK_ConfigObj loaded("Root");
    uint32_t err = 0;
    ASSERT_EQ(loaded.LoadFromBuffer(compact.data(), compact.size(), &err), 1) << ZRK_GetErrorDescr(err);
    EXPECT_EQ(DiffContents(root, loaded), "");
    // Written back in the first form, the tree gives the same bytes as before. This also checks
    // the kinds of the fields, which a comparison by text could miss.
    EXPECT_EQ(ImageOf(loaded), first) << "kinds and bits are kept";
    ZRK_ConfigIndex a, b;
    ASSERT_EQ(a.Parse(first.data(), first.size(), ZRK_ConfigLimits(), &err), 1);
    ASSERT_EQ(b.Parse(compact.data(), compact.size(), ZRK_ConfigLimits(), &err), 1);
    EXPECT_EQ(NodeDiff(a.Root(), b.Root()), "");
    uint64_t bits = 0;
    EXPECT_TRUE(b.Root().Find("IntMin").GetBits(ZRK_FIELD_INT, &bits));
    // GetBits fills 64 bits whatever the kind. For an int only the low 32 are wanted, so the value
    // is cut to 32 bits first and then read as signed.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(bits)), INT32_MIN);
    EXPECT_TRUE(b.Root().Find("U64Max").GetBits(ZRK_FIELD_U64, &bits));
    EXPECT_EQ(bits, UINT64_MAX);
}

TEST(ConfigImage, SizeFromTheHeaderForStreamReaders)
{
    ZRK_ConfigObj root("R");
    FillSample(root);
    std::vector<uint8_t> image = ImageOf(root);
    uint64_t total = 0;
    uint32_t err = 0;
    ZRK_ConfigLimits limits;
    // Only the header is passed, which is all a stream reader has when it must decide how much to
    // read.
    ASSERT_EQ(ZRK_ConfigImage::GetImageSize(image.data(), ZRK_ConfigImage::kHeaderSize, limits, &total, &err), 1);
    // The total includes the header, not just the body.
    EXPECT_EQ(total, image.size());
    EXPECT_EQ(ZRK_ConfigImage::GetImageSize(image.data(), 10, limits, &total, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_TRUNCATED);
    limits.maxImageSize = image.size() - 1;
    EXPECT_EQ(ZRK_ConfigImage::GetImageSize(image.data(), image.size(), limits, &total, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_TOO_LARGE);
    std::fill(image.begin() + 8, image.begin() + 16, 0xFF); // a forged body length cannot wrap the sum
    // With the limit at its largest, only a check of the sum itself can refuse. The body length is
    // 2^64 - 1, and adding the header's 24 bytes would wrap round to 23.
    limits.maxImageSize = UINT64_MAX;
    EXPECT_EQ(ZRK_ConfigImage::GetImageSize(image.data(), image.size(), limits, &total, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_TOO_LARGE);
    // The forged length is still in place, so the answer shows that the format mark is looked at
    // before the size.
    image[0] = 'X';
    EXPECT_EQ(ZRK_ConfigImage::GetImageSize(image.data(), image.size(), limits, &total, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_BAD_FORMAT);
}

TEST(ConfigImage, EveryTruncationIsRefused)
{
    ZRK_ConfigObj root("R");
    FillSample(root);
    for (uint16_t version : kImageVersions) {
        std::vector<uint8_t> image = ImageOf(root, ZRK_ConfigLimits(), version);
        // Starts at 0, the empty input, and ends one byte short of the whole. Each must be
        // reported as truncated and not as a bad checksum, so the length has to be checked first.
        for (size_t cut = 0; cut < image.size(); ++cut) {
            std::vector<uint8_t> part(image.begin(), image.begin() + cut);
            ASSERT_EQ(LoadCode(part), ZRK_ERR_TRUNCATED) << "cut at " << cut << ", version " << version;
        }
    }
}

namespace
{
void EveryBitFlipIsRefused(const std::vector<uint8_t>& image)
{
    SCOPED_TRACE("version " + std::to_string(image[4]));
    for (size_t at = 0; at < image.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            // A fresh copy for every bit, so the changes never add up.
            std::vector<uint8_t> changed = image;
            changed[at] ^= static_cast<uint8_t>(1 << bit);
            uint32_t code = LoadCode(changed);
            ASSERT_NE(code, 0u) << "byte " << at << " bit " << bit;
            // A bit changed in the header may give several codes, depending on the field it hits;
            // one in the body can only be found by the checksum.
            if (at >= ZRK_ConfigImage::kHeaderSize) {
                ASSERT_EQ(code, ZRK_ERR_CHECKSUM);
            }
        }
    }
    std::vector<uint8_t> version = image;
    // Neither form uses 3. The checksum is not renewed, and still the version is what gets
    // reported.
    version[4] = 3;
    EXPECT_EQ(LoadCode(version), ZRK_ERR_BAD_VERSION);
    std::vector<uint8_t> other = image;
    other[0] = 'X';
    EXPECT_EQ(LoadCode(other), ZRK_ERR_BAD_FORMAT);
}
} // namespace

TEST(ConfigImage, EverySingleBitFlipIsRefused)
{
    ZRK_ConfigObj root("R");
    FillSample(root);
    for (uint16_t version : kImageVersions)
        EveryBitFlipIsRefused(ImageOf(root, ZRK_ConfigLimits(), version));
}

TEST(ConfigImage, ForgedImagesWithValidChecksumAreRefused)
{
    // Root "R" with one text child "a" = "b": header, then
    // [5][1]['R'][FFFFFFFF][1] [0][1]['a'][1]['b'].
    ZRK_ConfigObj root("R");
    root.AddField("a", "b", 0);
    const std::vector<uint8_t> image = ImageOf(root);
    const size_t body = ZRK_ConfigImage::kHeaderSize;
    // The root takes one byte of kind, four of name length, one for 'R', four of value length and
    // four of child count. That is 14 bytes after the 24 of the header, so the child starts at 38.
    const size_t child = body + 1 + 4 + 1 + 4 + 4;
    // The child adds 1 + 4 + 1 + 4 + 1 = 11 bytes, 49 in all. If the layout changes, this stops
    // the test before the offsets hit the wrong fields.
    ASSERT_EQ(image.size(), child + 1 + 4 + 1 + 4 + 1);

    // Overwrites bytes without moving any, then renews the checksum, so that a refusal has to come
    // from the check of the field itself.
    auto patch = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> forged = image;
        std::copy(bytes.begin(), bytes.end(), forged.begin() + at);
        FixChecksum(forged);
        return forged;
    };
    auto withTail = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> forged = image;
        forged.insert(forged.end(), tail.begin(), tail.end());
        // The body length in the header is raised with the tail, low byte first. The extra bytes
        // are therefore part of the body, and only the end of the tree gives them away.
        uint64_t length = forged.size() - body;
        for (int i = 0; i < 8; ++i)
            forged[8 + i] = static_cast<uint8_t>(length >> (8 * i));
        FixChecksum(forged);
        return forged;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        uint32_t code;
    };
    // The offsets are those of single fields: child - 4 is the root's child count, child + 1 the
    // child's name length, child + 5 its name and child + 6 its value length. In the header, 6
    // holds the flags and 16 the record count.
    Case cases[] = {
        {"root is not an object", patch(body, {0}), ZRK_ERR_BAD_FORMAT},
        {"unknown kind", patch(child, {9}), ZRK_ERR_BAD_FORMAT},
        {"NUL inside a name", patch(child + 5, {0}), ZRK_ERR_BAD_FORMAT},
        {"more children than records", patch(child - 4, {2, 0, 0, 0}), ZRK_ERR_BAD_FORMAT},
        {"huge child count", patch(child - 4, {0xFF, 0xFF, 0xFF, 0x7F}), ZRK_ERR_BAD_FORMAT},
        {"fewer records than counted", patch(16, {3, 0, 0, 0}), ZRK_ERR_BAD_FORMAT},
        {"zero records", patch(16, {0, 0, 0, 0}), ZRK_ERR_BAD_FORMAT},
        {"value runs past the end", patch(child + 6, {2, 0, 0, 0}), ZRK_ERR_TRUNCATED},
        {"name length past the end", patch(child + 1, {0xF0, 0xFF, 0xFF, 0xFF}), ZRK_ERR_TEXT_TOO_LONG},
        {"flags set", patch(6, {1, 0}), ZRK_ERR_BAD_FORMAT},
        {"bytes after the tree", withTail({0}), ZRK_ERR_BAD_FORMAT},
        {"image longer than its header says",
         [&] {
             std::vector<uint8_t> v = image;
             // Unlike withTail, this leaves the header alone, so the input is one byte longer than
             // the length stated there.
             v.push_back(0);
             return v;
         }(),
         ZRK_ERR_BAD_FORMAT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadCode(c.image), c.code) << c.what;
}

// The compact form's own ways to go wrong: names by reference, numbers of
// variable length.
TEST(ConfigImage, ForgedCompactImagesAreRefused)
{
    // child is the raw record placed under the root, and count is what the header claims; 2 is
    // right for the root and one child.
    auto image = [](std::vector<uint8_t> child, uint32_t count = 2) {
        // Root "R", an object without a value and with one child.
        std::vector<uint8_t> out = {'V', 'C', 'F', 'G', 2, 0, 0, 0};
        // Kind 5, then 1 for a new name, its length 1 and 'R', then 0 for no value and the child
        // count 1 in four bytes.
        std::vector<uint8_t> body = {5, 1, 1, 'R', 0, 1, 0, 0, 0};
        body.insert(body.end(), child.begin(), child.end());
        for (int i = 0; i < 8; ++i)
            out.push_back(static_cast<uint8_t>(uint64_t(body.size()) >> (8 * i)));
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(count >> (8 * i)));
        out.insert(out.end(), 4, 0);
        out.insert(out.end(), body.begin(), body.end());
        FixChecksum(out);
        return out;
    };
    ZRK_ConfigLimits small;
    small.maxTextSize = 3;
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        uint32_t code;
        ZRK_ConfigLimits limits;
    };
    // A value length is stored plus one, so {2, 'b'} is one byte and 0 is no value. Name reference
    // 2 is the first name of the table, here "R", so 3 needs a second name. Signed numbers
    // alternate: FE FF FF FF 0F is 4294967294, which stands for 2147483647.
    const Case cases[] = {
        {"a text child", image({0, 1, 1, 'a', 2, 'b'}), ZRK_ERR_NONE, {}},
        {"a name taken from the table", image({0, 2, 2, 'b'}), ZRK_ERR_NONE, {}},
        {"a name not in the table", image({0, 3, 2, 'b'}), ZRK_ERR_BAD_FORMAT, {}},
        {"a NUL inside a new name", image({0, 1, 1, 0, 2, 'b'}), ZRK_ERR_BAD_FORMAT, {}},
        {"the largest int", image({1, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x0F}), ZRK_ERR_NONE, {}},
        {"an int of six bytes", image({1, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}), ZRK_ERR_BAD_FORMAT, {}},
        {"a u32 above 32 bits", image({2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}), ZRK_ERR_BAD_FORMAT, {}},
        {"the largest u64",
         image({3, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
         ZRK_ERR_NONE,
         {}},
        {"a u64 above 64 bits",
         image({3, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}),
         ZRK_ERR_BAD_FORMAT,
         {}},
        {"a number that runs off the end", image({2, 0, 0x80}), ZRK_ERR_TRUNCATED, {}},
        {"a value longer than the image", image({0, 0, 9, 'b'}), ZRK_ERR_TRUNCATED, {}},
        {"a value over the text limit", image({0, 0, 5, 'b', 'b', 'b', 'b'}), ZRK_ERR_TEXT_TOO_LONG, small},
        {"a new name over the text limit", image({0, 1, 4, 'a', 'a', 'a', 'a', 0}), ZRK_ERR_TEXT_TOO_LONG, small},
        {"a value length of 2^64 - 1",
         image({0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
         ZRK_ERR_TEXT_TOO_LONG,
         {}},
        {"fewer records than the header counts", image({0, 0, 0}, 3), ZRK_ERR_BAD_FORMAT, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadCode(c.image, c.limits), c.code) << c.what;

    // A name written once is read into every node that bears it: the size
    // limit counts it in full for each, as the first form carries it. Root
    // "R" with three text children named by one 60-byte name and without
    // values: 245 bytes in the first form, 103 compact.
    std::vector<uint8_t> body = {5, 1, 1, 'R', 0, 3, 0, 0, 0, 0, 1, 60};
    // In the first form the header takes 24 bytes, the root 14 and each child 1 + 4 + 60 + 4 = 69,
    // so 24 + 14 + 207 = 245. The compact body is 12 + 60 + 1 + 6 = 79, and 103 with the header.
    body.insert(body.end(), 60, 'n');
    body.push_back(0);
    // The other two children take three bytes each: a text, named by reference 3, without a value.
    for (int i = 0; i < 2; ++i)
        body.insert(body.end(), {0, 3, 0});
    std::vector<uint8_t> named = {'V', 'C', 'F', 'G', 2, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        named.push_back(static_cast<uint8_t>(uint64_t(body.size()) >> (8 * i)));
    // Four records, the root and its three children, followed by four bytes of room for the
    // checksum.
    named.insert(named.end(), {4, 0, 0, 0, 0, 0, 0, 0});
    named.insert(named.end(), body.begin(), body.end());
    FixChecksum(named);
    ASSERT_EQ(named.size(), 103u);
    ZRK_ConfigLimits firstForm;
    firstForm.maxImageSize = 245;
    // The limit compares with 245 and not with the 103 bytes passed in, which the next limit of
    // 244 then shows.
    EXPECT_EQ(LoadCode(named, firstForm), 0u);
    firstForm.maxImageSize = 244;
    EXPECT_EQ(LoadCode(named, firstForm), ZRK_ERR_TOO_LARGE);
    // A reader that takes the first form only (a server reading requests).
    ZRK_ConfigLimits firstOnly;
    firstOnly.readsCompact = false;
    // A form the reader does not take is reported like an unknown version, even though the image
    // itself is good.
    EXPECT_EQ(LoadCode(named, firstOnly), ZRK_ERR_BAD_VERSION);
}

TEST(ConfigImage, ARecordNamedFromTheTableReadsAsOneThatWritesItsName)
{
    // Root "R" and its children: a text without a value that brings "a"
    // into the name table after "R" (reference 3), the record under test,
    // then four u32 fields named "a", so that the record has room after it. The record names
    // itself from the table (as nearly all records of a list do) or writes
    // "a" out: read either way, it must give the same node or fault.
    auto image = [](uint8_t kind, bool fromTable, std::vector<uint8_t> value, uint8_t room) {
        // Two children are always there, the text that brings the name and the record under test;
        // room adds the fields behind them.
        const uint8_t children = 2 + room;
        std::vector<uint8_t> body = {5, 1, 1, 'R', 0, children, 0, 0, 0, 0, 1, 1, 'a', 0, kind};
        const std::vector<uint8_t> name = fromTable ? std::vector<uint8_t>{3} : std::vector<uint8_t>{1, 1, 'a'};
        body.insert(body.end(), name.begin(), name.end());
        body.insert(body.end(), value.begin(), value.end());
        for (int i = 0; i < room; ++i)
            body.insert(body.end(), {ZRK_FIELD_U32, 3, 5});
        std::vector<uint8_t> out = {'V', 'C', 'F', 'G', 2, 0, 0, 0};
        for (int i = 0; i < 8; ++i)
            out.push_back(static_cast<uint8_t>(uint64_t(body.size()) >> (8 * i)));
        // The header counts the root too, hence children + 1; the last four zeros are the place of
        // the checksum.
        out.insert(out.end(), {static_cast<uint8_t>(children + 1), 0, 0, 0, 0, 0, 0, 0});
        out.insert(out.end(), body.begin(), body.end());
        FixChecksum(out);
        return out;
    };
    // Gives the byte first followed by n letters, so bytes(126, 0x7F) is a stored length of 127
    // and the 126 letters it stands for.
    auto bytes = [](size_t n, uint8_t first) {
        std::vector<uint8_t> v(n + 1, 't');
        v[0] = first;
        return v;
    };
    // 80 01 is 128 as a variable-length number and stands for 127 letters, one more than a
    // one-byte length can express.
    std::vector<uint8_t> text127 = bytes(128, 0x80);
    text127[1] = 0x01; // the length in two bytes
    struct Case {
        const char* what;
        uint8_t kind;
        std::vector<uint8_t> value;
        uint32_t code; // with the default limits
        // With room 0 the record is the last thing in the image, so a reader that fetches ahead
        // would run past the end.
        uint8_t room = 4;
    };
    // The ints again alternate in sign: 1 is -1, 7E is 63, 7F is -64, and 80 01 is 128, which
    // stands for 64. The object that promises 9 children stands in an image of 7 records.
    const Case cases[] = {
        {"a short text", ZRK_FIELD_TEXT, {2, 'b'}, ZRK_ERR_NONE},
        {"no text", ZRK_FIELD_TEXT, {0}, ZRK_ERR_NONE},
        {"the longest text of a one-byte length", ZRK_FIELD_TEXT, bytes(126, 0x7F), ZRK_ERR_NONE},
        {"a text of a two-byte length", ZRK_FIELD_TEXT, text127, ZRK_ERR_NONE},
        {"a text longer than the rest", ZRK_FIELD_TEXT, {0x7F, 'b'}, ZRK_ERR_TRUNCATED},
        {"an object without children", ZRK_FIELD_OBJECT, {2, 'v', 0, 0, 0, 0}, ZRK_ERR_NONE},
        {"an object promising more than the header", ZRK_FIELD_OBJECT, {0, 9, 0, 0, 0}, ZRK_ERR_BAD_FORMAT},
        {"an int of -1", ZRK_FIELD_INT, {1}, ZRK_ERR_NONE},
        {"the largest int of one byte", ZRK_FIELD_INT, {0x7E}, ZRK_ERR_NONE},
        {"the smallest int of one byte", ZRK_FIELD_INT, {0x7F}, ZRK_ERR_NONE},
        {"an int of two bytes", ZRK_FIELD_INT, {0x80, 0x01}, ZRK_ERR_NONE},
        {"a u32", ZRK_FIELD_U32, {0x7F}, ZRK_ERR_NONE},
        {"a u64", ZRK_FIELD_U64, {0}, ZRK_ERR_NONE},
        {"a double", ZRK_FIELD_DOUBLE, {1, 2, 3, 4, 5, 6, 0xF0, 0x7F}, ZRK_ERR_NONE},
        {"an unknown kind", 6, {0}, ZRK_ERR_BAD_FORMAT},
        {"the last record", ZRK_FIELD_U32, {0x7F}, ZRK_ERR_NONE, 0},
        {"a double cut short by the end", ZRK_FIELD_DOUBLE, {1, 2, 3, 4, 5}, ZRK_ERR_TRUNCATED, 0},
        {"an object's count cut short by the end", ZRK_FIELD_OBJECT, {0, 0, 0}, ZRK_ERR_TRUNCATED, 0},
    };
    ZRK_ConfigLimits small;
    // The names "R" and "a" have one byte and still pass, so only the values can break this limit.
    small.maxTextSize = 1;
    for (const Case& c : cases) {
        const std::vector<uint8_t> table = image(c.kind, true, c.value, c.room);
        const std::vector<uint8_t> written = image(c.kind, false, c.value, c.room);
        EXPECT_EQ(LoadCode(table), c.code) << c.what;
        EXPECT_EQ(LoadCode(written), c.code) << c.what;
        // No code is written down for this limit; what matters is that both ways of naming end the
        // same.
        EXPECT_EQ(LoadCode(table, small), LoadCode(written, small)) << c.what << ", texts of one byte at most";
        // A refused image gives no tree, so there is nothing further to compare.
        if (c.code) continue;
        ZRK_ConfigObj fromTable("T"), writtenOut("T");
        uint32_t err = 0;
        ASSERT_EQ(fromTable.LoadFromBuffer(table.data(), table.size(), &err), 1) << c.what;
        ASSERT_EQ(writtenOut.LoadFromBuffer(written.data(), written.size(), &err), 1) << c.what;
        EXPECT_EQ(DiffContents(fromTable, writtenOut), "") << c.what;
        const std::vector<uint8_t> firstForm = ImageOf(fromTable);
        EXPECT_EQ(firstForm, ImageOf(writtenOut)) << c.what << ": kinds and bits";
        // The size limit holds the image to its first form, counted alike.
        ZRK_ConfigLimits limit;
        // The limit is set to the first form's size, not to that of the compact image read. One
        // byte less must be refused for both, so a name taken from the table counts in full.
        limit.maxImageSize = firstForm.size();
        EXPECT_EQ(LoadCode(table, limit), 0u) << c.what;
        limit.maxImageSize = firstForm.size() - 1;
        EXPECT_EQ(LoadCode(table, limit), ZRK_ERR_TOO_LARGE) << c.what;
        EXPECT_EQ(LoadCode(written, limit), ZRK_ERR_TOO_LARGE) << c.what;
    }
}

TEST(ConfigImage, RandomAndMutatedInputNeverCrashes)
{
    // The parser's contract under hostile input: an error code or a tree that
    // saves back to an image that loads again, within the limits, never a
    // crash or an over-read (ASan watches the latter).
    uint32_t seed = std::random_device{}();
    // The seed appears in every failure message, so a failing run can be repeated by putting that
    // number in its place.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    ZRK_ConfigObj sample("R");
    FillSample(sample);
    const std::vector<uint8_t> images[] = {ImageOf(sample),
                                           ImageOf(sample, ZRK_ConfigLimits(), ZRK_ConfigImage::kCompactVersion)};
    ZRK_ConfigLimits limits;
    limits.maxFieldCount = 10000;
    limits.maxTextSize = 1 << 16;
    limits.maxDepth = 16;

    // Bounded by time and not by count, so the number of runs depends on the machine.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
    size_t runs = 0, accepted = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<uint8_t> input;
        const std::vector<uint8_t>& valid = images[rng() % 2];
        // One run in three takes the first case; the values 1 and 2 both go to the default.
        switch (rng() % 3) {
        case 0: // random bytes behind a valid header prefix
            input.resize(rng() % 200);
            for (uint8_t& b : input)
                b = static_cast<uint8_t>(rng());
            // With the right first four bytes the input is not turned away at once; inputs shorter
            // than that stay fully random.
            if (input.size() >= 4) std::copy(valid.begin(), valid.begin() + 4, input.begin());
            break;
        default: { // a valid image with a few changed, inserted or removed bytes
            input = valid;
            int edits = 1 + static_cast<int>(rng() % 4);
            // Removing bytes may empty the input, and the remainder by a size of 0 in the next
            // line would be undefined.
            for (int e = 0; e < edits && !input.empty(); ++e) {
                size_t at = rng() % input.size();
                switch (rng() % 3) {
                case 0: input[at] = static_cast<uint8_t>(rng()); break;
                case 1: input.insert(input.begin() + at, static_cast<uint8_t>(rng())); break;
                case 2: input.erase(input.begin() + at); break;
                }
            }
            FixChecksum(input); // get past the checksum into the parser
            break;
        }
        }
        ZRK_ConfigObj target("T");
        uint32_t err = 0;
        ++runs;
        if (!target.LoadFromBuffer(input.data(), input.size(), &err, limits)) {
            ASSERT_NE(err, 0u);
            // The target starts without fields, so a refusal must leave none behind.
            ASSERT_EQ(target.GetFieldCount(), 0u);
            continue;
        }
        ++accepted;
        std::vector<uint8_t> again;
        // Saved under the same limits as it was read, so whatever the reader accepts the writer
        // has to accept as well.
        ASSERT_EQ(target.SaveToBuffer(again, &err, limits), 1) << ZRK_GetErrorDescr(err);
        ZRK_ConfigObj reloaded("T");
        ASSERT_EQ(reloaded.LoadFromBuffer(again.data(), again.size(), &err, limits), 1);
        // Comparing after a second load shows that nothing in an accepted tree gets lost or
        // changed when it is written.
        ASSERT_EQ(DiffContents(target, reloaded), "");
    }
    // Guards against a loop that hardly ran, in which case the checks above would have proved
    // little.
    EXPECT_GT(runs, 100u);
    RecordProperty("runs", static_cast<int>(runs));
    // Goes into the test report, where it shows how many inputs got as far as a tree.
    RecordProperty("accepted", static_cast<int>(accepted));
}
