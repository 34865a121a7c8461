// The report object and its native file: exact round trips of a report made
// from a real tree, the configuration-object form, and refusal of damaged files.
#include "WPQ_ReportFormat.h"
#include "WPQ_ReportTestKit.h"
#include "ZRK_ClsReport.h"
#include "ZRK_Error.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace WPQ_ReportTestKit;

namespace
{

// The tree on disk is built once for the suite and shared, while m_report is filled again for each
// test, so a test may change or clear its report. The tests write their report files beside the
// tree under different names.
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
        // rm walks the tree itself, so the hostile file names in it are not parsed by the shell.
        std::string cmd = "rm -rf '" + *s_dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
        delete s_dir;
    }
    void SetUp() override
    {
        FillReportFromTree(m_report, *s_dir + "/tree");
        FillReportFields(m_report);
    }
    std::string Path(const char* name) const { return *s_dir + "/" + name; }

    static std::string* s_dir;
    ZRK_ClsReport m_report;
};

std::string* ReportFileTest::s_dir = nullptr;

// Gives an empty vector when the file cannot be opened. Two missing files would therefore compare
// equal, so assert that the saves worked before comparing.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

} // namespace

TEST_F(ReportFileTest, FileRoundTripKeepsEveryFieldAndEntry)
{
    std::string before = DumpReport(m_report);
    ASSERT_NE(before.find("sparse.img"), std::string::npos);
    // 5368709120 is 5 << 30 and does not fit in 32 bits; cut to 32 bits it would read 1073741824.
    ASSERT_NE(before.find("size=5368709120"), std::string::npos) << "the sparse file keeps its 64-bit size";
    ASSERT_TRUE(m_report.Save(Path("a.qzr").c_str(), nullptr));
    EXPECT_TRUE(m_report.IsSaved());

    ZRK_ClsReport loaded;
    uint32_t err = 0;
    // The 1 asks for the entries as well; HeaderOnlyLoadSkipsEntries passes 0 for the same
    // argument.
    ASSERT_TRUE(loaded.Load(Path("a.qzr").c_str(), 1, &err)) << loaded.GetLastErrorText();
    EXPECT_EQ(DumpReport(loaded), before);
    EXPECT_TRUE(loaded.IsLoaded());
    EXPECT_TRUE(loaded.IsPersistent());
    EXPECT_FALSE(loaded.IsCurrent());

    // A loaded report saves to the same content again.
    ASSERT_TRUE(loaded.Save(Path("b.qzr").c_str(), nullptr));
    // Comparing bytes is stricter than comparing dumps: it also fails when the order of entries or
    // a field that the dump leaves out changes between load and save.
    EXPECT_EQ(ReadAll(Path("a.qzr")), ReadAll(Path("b.qzr")));

    // New paths continue above the restored ids.
    uint32_t next = loaded.GetPathHash()->GetPathId("/a/new/folder");
    // m_report has gained no path since it was saved, so its next id is the one the loaded report
    // must hand out. A counter that restarted would give a new folder the id of an old one.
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
    // A second object is used so that the content can arrive only through the buffer.
    ZRK_ConfigObj received("GetReport");
    ASSERT_TRUE(received.LoadFromBuffer(wire.data(), wire.size(), &err));
    ZRK_ClsReport loaded;
    ASSERT_TRUE(loaded.Load(&received, nullptr, &err)) << loaded.GetLastErrorText();
    EXPECT_EQ(DumpReport(loaded), before);

    ZRK_ClsReport* copy = m_report.Clone();
    ASSERT_NE(copy, nullptr);
    // The source is cleared before the copy is read, so anything still shared would be missing
    // from the dump.
    m_report.ClearAll();
    EXPECT_EQ(DumpReport(*copy), before) << "a clone shares nothing with its source";
    // The caller owns what Clone returns.
    delete copy;

    ZRK_ConfigObj empty("x");
    // Loading from an object without report data must fail with a format error, even into a report
    // that already holds content.
    EXPECT_FALSE(loaded.Load(&empty, nullptr, &err));
    EXPECT_EQ(err, uint32_t(ZRK_ERR_BAD_FORMAT));
}

TEST_F(ReportFileTest, HeaderOnlyLoadSkipsEntries)
{
    ASSERT_TRUE(m_report.Save(Path("h.qzr").c_str(), nullptr));
    ZRK_ClsReport header;
    ASSERT_TRUE(header.Load(Path("h.qzr").c_str(), 0));
    EXPECT_EQ(header.GetTotalFiles(), m_report.GetTotalFiles());
    EXPECT_STREQ(header.GetReportTitle(), m_report.GetReportTitle());
    EXPECT_EQ(header.GetPathHash()->GetPathCount(), 0u);
    ZRK_ClsResultsGroup* group = nullptr;
    ASSERT_TRUE(header.GetResultsModule()->GetGroupList()->GetHeadItem(&group));
    ZRK_ClsResultsClass* cls = nullptr;
    ASSERT_TRUE(group->GetClassList()->GetHeadItem(&cls));
    // The counts come from the header, so a class can report files and still have no pool. Code
    // that walks a header-only report must test the pool for null.
    EXPECT_EQ(cls->GetFilePool(), nullptr);
    EXPECT_GT(cls->GetFileCount(), 0u);
}
