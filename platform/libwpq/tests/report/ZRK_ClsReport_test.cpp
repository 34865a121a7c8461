// The report object and its native file: exact round trips of a report made
// from a real tree, the configuration-object form, and refusal of damaged files.
#include "WPQ_ReportTestKit.h"
#include "ZRK_Error.h"
#include "report/WPQ_ReportFormat.h"
#include "report/ZRK_ClsReport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace WPQ_ReportTestKit;

namespace
{

// The tree on disk is made once and shared by all tests of the suite, while each test gets its own
// report built from it. A test may therefore change m_report freely, but not the tree.
class ReportFileTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_dir = new std::string(ScratchDir("report-tree"));
        ASSERT_EQ(mkdir((*s_dir + "/tree").c_str(), 0755), 0);
        MakeHostileTree(*s_dir + "/tree");
    }
    static void TearDownTestSuite()
    {
        std::string cmd = "rm -rf '" + *s_dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
        delete s_dir;
    }
    // Runs before each test. GoogleTest creates a new fixture object per test, so the report being
    // filled is a fresh one.
    void SetUp() override
    {
        FillReportFromTree(m_report, *s_dir + "/tree");
        FillReportFields(m_report);
    }
    std::string Path(const char* name) const { return *s_dir + "/" + name; }

    // Static because the suite setup runs before any fixture object exists. It is valid from there
    // until the suite teardown deletes it.
    static std::string* s_dir;
    ZRK_ClsReport m_report;
};

std::string* ReportFileTest::s_dir = nullptr;

// A file that cannot be opened yields an empty vector and no failure, so callers notice it through
// the size or content.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& data)
{
    // Truncating matters because the damaged variants are written to one path in turn, and a
    // shorter one must not keep the tail of a longer one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Describes where one section lies in the file. The frame begins at offset, the stored bytes
// follow at payload, and the section ends at payload + length, where the next frame begins.
struct Section {
    size_t offset; // of the frame
    uint32_t type;
    size_t payload; // offset of the stored bytes
    size_t length;  // stored bytes
};

std::vector<Section> Sections(const std::vector<uint8_t>& file)
{
    std::vector<Section> sections;
    size_t offset = WPQ_ReportFormat::kHeaderSize;
    // Goes on while a whole frame still fits, so the end section is listed as well. Each step
    // jumps over the frame and its stored bytes, and DecodeFrame has to accept every frame on the
    // way.
    while (offset + WPQ_ReportFormat::kFrameSize <= file.size()) {
        WPQ_ReportFormat::Frame frame;
        uint32_t err = 0;
        EXPECT_TRUE(WPQ_ReportFormat::DecodeFrame(file.data() + offset, &frame, &err));
        size_t payload = offset + WPQ_ReportFormat::kFrameSize;
        sections.push_back({offset, frame.type, payload, size_t(frame.storedLength)});
        offset = payload + size_t(frame.storedLength);
    }
    return sections;
}

// Returns the first section of the type as a reference into the caller's vector, which must stay
// alive and unchanged while the reference is used. If the type does not occur, the test is marked
// as failed and the first section stands in.
const Section& Find(const std::vector<Section>& sections, uint32_t type)
{
    for (const Section& s : sections)
        if (s.type == type) return s;
    ADD_FAILURE() << "no section of that type";
    return sections.front();
}

} // namespace

TEST_F(ReportFileTest, FileRoundTripKeepsEveryFieldAndEntry)
{
    // Taken before saving, so the comparison also holds the loaded report against the state that
    // Save was given.
    std::string before = DumpReport(m_report);
    ASSERT_NE(before.find("sparse.img"), std::string::npos);
    // 5368709120 is 5 * 2^30 and exceeds the 32-bit limit of 4294967296; a size cut to 32 bits
    // would come out as 1073741824.
    ASSERT_NE(before.find("size=5368709120"), std::string::npos) << "the sparse file keeps its 64-bit size";
    ASSERT_TRUE(m_report.Save(Path("a.qzr").c_str(), nullptr));
    EXPECT_TRUE(m_report.IsSaved());

    ZRK_ClsReport loaded;
    uint32_t err = 0;
    ASSERT_TRUE(loaded.Load(Path("a.qzr").c_str(), 1, &err)) << loaded.GetLastErrorText();
    EXPECT_EQ(DumpReport(loaded), before);
    EXPECT_TRUE(loaded.IsLoaded());
    EXPECT_TRUE(loaded.IsPersistent());
    EXPECT_FALSE(loaded.IsCurrent());

    // A loaded report saves to the same content again.
    ASSERT_TRUE(loaded.Save(Path("b.qzr").c_str(), nullptr));
    // Compares whole files byte for byte, so saving must depend on the content alone. Anything
    // that differs between two saves, such as the time of writing or a changed entry order, would
    // break this.
    EXPECT_EQ(ReadAll(Path("a.qzr")), ReadAll(Path("b.qzr")));

    // New paths continue above the restored ids.
    uint32_t next = loaded.GetPathHash()->GetPathId("/a/new/folder");
    // The path is new to the loaded report, so it receives the next free id. That has to equal the
    // next id of the original, which has not interned anything since it was saved.
    EXPECT_EQ(next, m_report.GetPathHash()->GetNextPathId());
}

TEST_F(ReportFileTest, ConfigObjectFormAndCloneCarryTheSameContent)
{
    std::string before = DumpReport(m_report);
    ZRK_ConfigObj object("GetReport");
    ASSERT_TRUE(m_report.Save(&object, nullptr));
    // The object crosses the wire as its image.
    std::vector<uint8_t> wire;
    uint32_t err = 0;
    ASSERT_TRUE(object.SaveToBuffer(wire, &err));
    ZRK_ConfigObj received("GetReport");
    ASSERT_TRUE(received.LoadFromBuffer(wire.data(), wire.size(), &err));
    ZRK_ClsReport loaded;
    // Loads from the object rebuilt out of the bytes, not from the one that was saved, so anything
    // lost in the image shows in the dump.
    ASSERT_TRUE(loaded.Load(&received, nullptr, &err)) << loaded.GetLastErrorText();
    EXPECT_EQ(DumpReport(loaded), before);

    ZRK_ClsReport* copy = m_report.Clone();
    ASSERT_NE(copy, nullptr);
    // Clearing the source before the copy is dumped exposes paths, names or pools that both would
    // otherwise share.
    m_report.ClearAll();
    EXPECT_EQ(DumpReport(*copy), before) << "a clone shares nothing with its source";
    delete copy;

    ZRK_ConfigObj empty("x");
    // The target already holds a report and the object carries none; this must be an error and not
    // a successful load of nothing.
    EXPECT_FALSE(loaded.Load(&empty, nullptr, &err));
    EXPECT_EQ(err, uint32_t(ZRK_ERR_BAD_FORMAT));
}

TEST_F(ReportFileTest, HeaderOnlyLoadSkipsEntries)
{
    ASSERT_TRUE(m_report.Save(Path("h.qzr").c_str(), nullptr));
    ZRK_ClsReport header;
    // The second argument 0 asks for the header without the entries, where the other loads pass 1.
    ASSERT_TRUE(header.Load(Path("h.qzr").c_str(), 0));
    EXPECT_EQ(header.GetTotalFiles(), m_report.GetTotalFiles());
    EXPECT_STREQ(header.GetReportTitle(), m_report.GetReportTitle());
    // The path table belongs to the entries, so it stays empty here although the saved report has
    // paths.
    EXPECT_EQ(header.GetPathHash()->GetPathCount(), 0u);
    ZRK_ClsResultsGroup* group = nullptr;
    ASSERT_TRUE(header.GetResultsModule()->GetGroupList()->GetHeadItem(&group));
    ZRK_ClsResultsClass* cls = nullptr;
    ASSERT_TRUE(group->GetClassList()->GetHeadItem(&cls));
    // The results tree is restored with its classes and their file counts, but no pool is created.
    // Code that works on a header-only report has to expect a null pool next to a count above
    // zero.
    EXPECT_EQ(cls->GetFilePool(), nullptr);
    EXPECT_GT(cls->GetFileCount(), 0u);
}

TEST_F(ReportFileTest, DamagedFilesAreRefusedAndNothingStaysLoaded)
{
    using namespace WPQ_ReportFormat;
    ASSERT_TRUE(m_report.Save(Path("good.qzr").c_str(), nullptr));
    const std::vector<uint8_t> good = ReadAll(Path("good.qzr"));
    const std::vector<Section> sections = Sections(good);
    const Section& files = Find(sections, kFiles);
    const Section& tree = Find(sections, kTree);
    const Section& paths = Find(sections, kPaths);
    const Section& end = Find(sections, kEnd);
    // Confirms that the walk reached the exact end of the file, so the offsets used for the damage
    // below can be relied on.
    ASSERT_EQ(end.payload + end.length, good.size());

    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + long(size)); };
    // Inverts one bit at the given byte of a copy; the good image stays unchanged for the next
    // variant.
    auto flip = [&](size_t at) {
        std::vector<uint8_t> d = good;
        d[at] ^= 0x40;
        return d;
    };
    // Sets the version byte and then renews the checksum kept at byte 20 over the 20 bytes before
    // it. Without the new checksum the file would be refused for that reason and the version check
    // would not be reached.
    auto newer = [&] {
        std::vector<uint8_t> d = good;
        d[8] = 2;
        uint32_t crc = Crc32(d.data(), 20);
        memcpy(d.data() + 20, &crc, 4);
        return d;
    };
    // Removes frame and stored bytes together, so the remaining sections still follow one another
    // with valid checksums. Only a check for the absent section itself can refuse the result.
    auto without = [&](const Section& s) {
        std::vector<uint8_t> d = good;
        d.erase(d.begin() + long(s.offset), d.begin() + long(s.payload + s.length));
        return d;
    };
    auto appended = [&] {
        std::vector<uint8_t> d = good;
        d.push_back('x');
        return d;
    };
    auto text = [](const char* t) { return std::vector<uint8_t>(t, t + strlen(t)); };

    // The expected codes also fix the order of the checks. Changing byte 1 spoils the magic and
    // the header checksum alike, yet bad format is expected, so the magic is tested first. Byte 17
    // lies within the 20 bytes under the checksum and must be reported as a checksum error.
    struct Damage {
        const char* kind;
        std::vector<uint8_t> data;
        uint32_t err;
    } damages[] = {
        {"empty file", {}, ZRK_ERR_BAD_FORMAT},
        {"text file", text("just some text, certainly not a report file of ours\n"), ZRK_ERR_BAD_FORMAT},
        {"zip archive", text("PK\x03\x04\x14\x00\x00\x00\x08\x00 and more bytes of a zip archive"), ZRK_ERR_BAD_FORMAT},
        {"cut inside the header", cut(10), ZRK_ERR_TRUNCATED},
        {"cut after the header", cut(kHeaderSize), ZRK_ERR_TRUNCATED},
        {"cut inside a section header", cut(kHeaderSize + 9), ZRK_ERR_TRUNCATED},
        {"cut inside the file entries", cut(files.payload + files.length / 2), ZRK_ERR_TRUNCATED},
        {"cut before the end section", cut(end.offset), ZRK_ERR_TRUNCATED},
        {"cut inside the end section", cut(good.size() - 1), ZRK_ERR_TRUNCATED},
        {"foreign magic", flip(1), ZRK_ERR_BAD_FORMAT},
        {"newer format version", newer(), ZRK_ERR_BAD_VERSION},
        {"header checksum", flip(17), ZRK_ERR_CHECKSUM},
        {"section header bit flip", flip(files.offset + 9), ZRK_ERR_CHECKSUM},
        {"file entries bit flip", flip(files.payload + files.length / 2), ZRK_ERR_CHECKSUM},
        {"results tree bit flip", flip(tree.payload + tree.length - 1), ZRK_ERR_CHECKSUM},
        {"path table dropped", without(paths), ZRK_ERR_BAD_FORMAT},
        {"data after the end", appended(), ZRK_ERR_BAD_FORMAT},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.kind);
        WriteAll(Path("bad.qzr"), d.data);
        ZRK_ClsReport loaded;
        // The target starts with filled fields, so a refused load has to clear what was there
        // before as well as what it had read itself.
        FillReportFields(loaded);
        uint32_t err = 0;
        EXPECT_FALSE(loaded.Load(Path("bad.qzr").c_str(), 1, &err));
        EXPECT_EQ(err, d.err) << ZRK_GetErrorDescr(err) << ": " << loaded.GetLastErrorText();
        EXPECT_STRNE(loaded.GetLastErrorText(), "");
        ZRK_ClsReport empty;
        // Compares with a newly made report, which covers every field the dump prints without
        // listing them here.
        EXPECT_EQ(DumpReport(loaded), DumpReport(empty)) << "a refused file leaves nothing behind";
    }
    ZRK_ClsReport loaded;
    uint32_t err = 0;
    // A file that cannot be opened keeps its errno value, so callers can tell it apart from a
    // damaged one.
    EXPECT_FALSE(loaded.Load(Path("missing.qzr").c_str(), 1, &err));
    EXPECT_EQ(err, uint32_t(ENOENT));
}

// Files whose container is sound but whose content refers to what is not
// there: each reference restored from a file is checked.
TEST_F(ReportFileTest, EntriesWithDanglingReferencesAreRefused)
{
    // Every row spoils one field of an otherwise simple entry. Path id 0 is interned for each
    // report in the loop, so the path reference resolves in all rows but the first.
    struct Case {
        const char* kind;
        tagWPQ_FILE_EX entry;
        const char* message;
    } cases[] = {
        {"missing path id", {"f", 999999, 0, 0, 0, 1, {}}, "missing path id"},
        {"missing user id", {"f", 0, 4242, 0, 0, 1, {}}, "missing user id"},
        {"name with a slash", {"../../etc/passwd", 0, 0, 0, 0, 1, {}}, "single path component"},
        {"name that climbs", {"..", 0, 0, 0, 0, 1, {}}, "single path component"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ZRK_ClsReport report;
        report.GetPathHash()->GetPathId("/data");
        ZRK_ClsResultsClass* cls = nullptr;
        ASSERT_TRUE(report.GetResultsModule()->AddClass("c", &cls));
        ASSERT_TRUE(cls->CreateFilePool(report.GetMemPool()));
        // Adding and saving accept the bad entry, which gives a file with valid frames and
        // checksums. The refusal must therefore come from the checks made while the entries are
        // loaded.
        ASSERT_TRUE(cls->GetFilePool()->AddFileItem(&c.entry, nullptr));
        ASSERT_TRUE(report.Save(Path("dangling.qzr").c_str(), nullptr));
        ZRK_ClsReport loaded;
        uint32_t err = 0;
        EXPECT_FALSE(loaded.Load(Path("dangling.qzr").c_str(), 1, &err));
        EXPECT_EQ(err, uint32_t(ZRK_ERR_BAD_FORMAT));
        EXPECT_NE(strstr(loaded.GetLastErrorText(), c.message), nullptr) << loaded.GetLastErrorText();
        // The class was saved along with the entry; it must not remain in the report once the
        // entry has been refused.
        EXPECT_EQ(loaded.GetResultsModule()->GetClassList()->Count(), 0u);
    }
}

TEST_F(ReportFileTest, SaveRefusesAReportItCouldNotReadBack)
{
    ZRK_ClsReport report;
    // A single path under id 5000 makes a table with one entry and a next id of 5001. Save has to
    // turn this down with ZRK_ERR_TOO_LARGE before it replaces anything.
    ASSERT_TRUE(report.GetPathHash()->AddPath(5000, "/far/away"));
    std::ofstream(Path("kept.qzr")) << "previous report";
    uint32_t err = 0;
    EXPECT_FALSE(report.Save(Path("kept.qzr").c_str(), nullptr, &err));
    EXPECT_EQ(err, uint32_t(ZRK_ERR_TOO_LARGE));
    // Compares lengths only: the 15 bytes written above must still be the size of the file after
    // the refused save.
    EXPECT_EQ(ReadAll(Path("kept.qzr")).size(), strlen("previous report")) << "the old file stays";
}
