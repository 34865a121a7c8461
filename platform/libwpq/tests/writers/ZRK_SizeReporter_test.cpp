// A disk-space analysis written in every report format and read back by the
// formats' own readers (Python's csv, xml and zipfile; pdftotext), the export
// of one directory, the packed form, the refused formats; and a category
// table through the category exporter.
#include "EngineTestTree.h"
#include "ZrkTestSupport.h"
#include "analysis/WPQ_CategoryTable.h"
#include "size/ZRK_SizeManager.h"
#include "writers/ZRK_CatExporter.h"
#include "writers/ZRK_SizeReporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

// Returns the bytes of the file unchanged. A file that cannot be opened gives an empty string, on
// which a check that some text is absent passes too, so such a check needs its own proof that the
// file exists.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using zrktest::Python;

// Runs one export to its end. The result is -1 when StartExport refuses the job, otherwise the
// final status of the run: 1 for a completed one, 0 for a failed one.
int Export(ZRK_SizeReport* report, uint32_t format, const std::string& path, int compress = 0, uint32_t perLevel = 0)
{
    ZRK_SizeReporter reporter(nullptr, nullptr, nullptr);
    reporter.SetCompress(compress);
    reporter.SetExportPerLevel(perLevel);
    if (!reporter.StartExport(report, format, path.c_str())) return -1;
    while (reporter.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(2000);
    // Called before the status is read and the reporter goes out of scope; the tests that expect 1
    // rely on a finished run keeping its status here.
    reporter.StopAll();
    return int(reporter.GetProcessStatus());
}

// Gives each test a freshly analysed tree under root. The folder for the reports, out, is made
// only after the analysis has ended, so it cannot add to the totals.
class SizeReports : public testing::Test
{
  protected:
    void SetUp() override
    {
        root = EngineTempDir();
        EngineWriteFile(root + "/music/a.mp3", 3000);
        EngineWriteFile(root + "/music/b.mp3", 1000);
        EngineWriteFile(root + "/music/live/c.mp3", 500);
        // The name holds the characters that HTML and XML must escape and the quotes that CSV must
        // double.
        EngineWriteFile(root + "/docs/<b>&\"quote\".txt", 42);
        EngineWriteFile(root + "/top.bin", 7);
        command.AddInputDir(root.c_str());
        ASSERT_TRUE(manager.Init(&command));
        ASSERT_TRUE(manager.StartProcess());
        while (manager.GetProcessStatus() == ZRK_STATUS_RUNNING)
            usleep(1000);
        // The process is stopped once it has left the running state, and only then is its result
        // judged and its tree read.
        manager.StopProcess(0);
        ASSERT_EQ(manager.GetProcessStatus(), ZRK_STATUS_COMPLETED);
        out = EngineTempDir();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(root);
        std::filesystem::remove_all(out);
    }
    std::string root, out;
    ZRK_SizeCommand command;
    // Declared after command and so destroyed before it, because Init is given the address of
    // command.
    ZRK_SizeManager manager{nullptr, nullptr, nullptr};
};

} // namespace

TEST_F(SizeReports, CsvListsEveryDirectoryWithItsTotals)
{
    ZRK_SizeReport* report = manager.GetSizeReport();
    ASSERT_EQ(Export(report, 2, out + "/r.csv"), 1);
    // Every directory row's bytes equal the tree's; the files of a folder are listed.
    std::string script = std::string(Python()) +
                         " -c \"import csv,sys\n"
                         "for r in csv.reader(open(sys.argv[1], newline='')):\n"
                         "  if r[0] in ('Directory','File'): print(r[0], r[1], r[2], r[5])\" " +
                         out + "/r.csv";
    // Each printed line has the row kind, path, name and size, separated by blanks: a.mp3 gives
    // "File", the folder path ending in /Files, "a.mp3" and 3000.
    std::string rows = EngineShell(script);
    ZRK_SizeTree* music = nullptr;
    ASSERT_TRUE(manager.GetDirectory((root + "/music").c_str(), &music));
    // The expected total is asked of the tree itself, so this checks that report and analysis
    // agree, not a fixed number.
    EXPECT_NE(rows.find("Directory " + root + "/music music " + std::to_string(music->GetTotalSpace())),
              std::string::npos)
        << rows;
    EXPECT_NE(rows.find("File " + root + "/music/Files a.mp3 3000"), std::string::npos) << rows;
    // The csv reader undoes the quoting, so the name must come back exactly as it is on disk.
    EXPECT_NE(rows.find("File " + root + "/docs/Files <b>&\"quote\".txt 42"), std::string::npos) << rows;
    // Searched in the raw file, since the script prints directory and file rows only.
    EXPECT_NE(Read(out + "/r.csv").find("Disk Space Analysis Report"), std::string::npos);
}

TEST_F(SizeReports, EveryFormatReadsBack)
{
    ZRK_SizeReport* report = manager.GetSizeReport();
    // The paths have no extension, so the number alone selects the format. Below, 0 is read as
    // HTML, 5 as XML, 6 as PDF, 15 as a zipped workbook and 11 as a summary; 1 only has to
    // complete and leave a file.
    for (uint32_t format : {0u, 1u, 5u, 6u, 15u, 11u}) {
        const std::string path = out + "/r" + std::to_string(format);
        ASSERT_EQ(Export(report, format, path), 1) << format;
        ASSERT_TRUE(std::filesystem::exists(path)) << format;
    }
    std::string xml = EngineShell(std::string(Python()) +
                                  " -c \"import sys,xml.etree.ElementTree as E\n"
                                  "t=E.parse(sys.argv[1]).getroot()\n"
                                  "print(t.tag, len(t.findall('.//Directory')), len(t.findall('.//File')))\" " +
                                  out + "/r5");
    // The comparison relies on EngineShell returning the output without the newline that print
    // adds.
    EXPECT_EQ(xml, "DiskSpaceReport 4 5") << "the analysed folder, music, live, docs and the five files";
    std::string html = Read(out + "/r0");
    EXPECT_NE(html.find("&lt;b&gt;&amp;&quot;quote&quot;.txt"), std::string::npos) << "names are escaped";
    // The ampersand is part of the search because "<b>" alone could also be markup of the page
    // itself.
    EXPECT_EQ(html.find("<b>&"), std::string::npos);
    // The title has to stand within the first five lines of the extracted text.
    EXPECT_NE(EngineShell("pdftotext " + out + "/r6 - | head -5").find("Disk Space Analysis Report"),
              std::string::npos);
    EXPECT_NE(EngineShell("unzip -l " + out + "/r15").find("xl/workbook.xml"), std::string::npos);
    EXPECT_EQ(Read(out + "/r11").find("a.mp3"), std::string::npos) << "a summary lists no files";
}

TEST_F(SizeReports, ExportTreePackingAndRefusals)
{
    ZRK_SizeReport* report = manager.GetSizeReport();
    ZRK_SizeTree* music = nullptr;
    ASSERT_TRUE(manager.GetDirectory((root + "/music").c_str(), &music));
    report->SetExportTree(music);
    // The last argument allows one file per directory: in music the 3000 bytes of a.mp3 win over
    // the 1000 of b.mp3.
    ASSERT_EQ(Export(report, 1, out + "/music.txt", 0, 1), 1);
    std::string text = Read(out + "/music.txt");
    EXPECT_NE(text.find("live"), std::string::npos);
    EXPECT_EQ(text.find("docs"), std::string::npos) << "only the exported directory";
    EXPECT_NE(text.find("a.mp3"), std::string::npos);
    EXPECT_EQ(text.find("b.mp3"), std::string::npos) << "one file per directory, the largest";
    // The choice of directory stays in the report, so it is taken back before the exports of the
    // whole tree below.
    report->SetExportTree(nullptr);

    ASSERT_EQ(Export(report, 0, out + "/packed.html.zip", 1), 1);
    EXPECT_NE(EngineShell("unzip -l " + out + "/packed.html.zip").find("packed.html"), std::string::npos);
    // Here -1 means that StartExport refused and nothing ran. The missing folder further down
    // gives 0 instead: that run starts and then fails.
    EXPECT_EQ(Export(report, 3, out + "/native.qzr"), -1) << "no native file for an analysis";
    EXPECT_EQ(Export(report, 4, out + "/db"), -1);
    EXPECT_EQ(Export(report, 2, out + "/missing/dir/r.csv"), 0) << "a folder that does not exist fails the run";
    EXPECT_FALSE(std::filesystem::exists(out + "/native.qzr"));

    ZRK_SizeReporter reporter(nullptr, nullptr, nullptr);
    const char* names[] = {"File Extension", "File Type", "Last Access Days", "Category", "Category"};
    // Paired by index with names: 0, 1 and 12 have descriptions of their own, while 13 and 16
    // share "Category".
    const uint32_t modes[] = {0, 1, 12, 13, 16};
    for (int i = 0; i < 5; ++i) {
        reporter.SetCatMode(modes[i]);
        EXPECT_STREQ(reporter.GetCatModeDescription(), names[i]) << modes[i];
    }
}

TEST(ZRK_CatExporter, CategoriesInOrderWithTheirShares)
{
    WPQ_CategoryTable table;
    bool created = false;
    ASSERT_TRUE(table.Add("TXT", "TXT", 100, "test", &created));
    ASSERT_TRUE(table.Add("JPG", "JPG", 600, "test", &created));
    // The second TXT must join the first: the expected row shows 2 files and 100 + 100 = 200
    // bytes.
    ASSERT_TRUE(table.Add("TXT", "TXT", 100, "test", &created));
    // The comma and the quotes test the CSV quoting, and the null tests a category without a
    // description text.
    ASSERT_TRUE(table.Add("a,\"b\"", nullptr, 200, "test", &created));
    const std::string out = EngineTempDir();
    // The 4 and the 1000 are the files and bytes added above; the shares are taken from them, so
    // JPG gets 600 / 1000 = 60.00.
    ZRK_CatExporter exporter(nullptr, nullptr, 0, 0, 4, 1000);
    exporter.SetModeDescription("File Extension");
    ASSERT_TRUE(exporter.ExportCategories(table.GetHash(), "File Categories", 2, (out + "/c.csv").c_str()));
    std::string rows = EngineShell(std::string(Python()) +
                                   " -c \"import csv,sys\n"
                                   "for r in csv.reader(open(sys.argv[1], newline='')):\n"
                                   "  if r[0]=='Category': print(r[2], r[4], r[5], r[6])\" " +
                                   out + "/c.csv");
    // TXT and a,"b" tie at 200 bytes and are expected in the order in which they were added.
    EXPECT_EQ(rows, "JPG 1 600 60.00\nTXT 2 200 20.00\na,\"b\" 1 200 20.00")
        << "largest first, shares of the classifier's totals";
    // The same exporter serves several exports in a row, so one run must leave nothing behind that
    // hinders the next.
    for (uint32_t format : {0u, 1u, 5u, 6u, 15u})
        EXPECT_TRUE(exporter.ExportCategories(table.GetHash(), "File Categories", format,
                                              (out + "/c" + std::to_string(format)).c_str()))
            << format;
    // A refused format must give a reason and must not leave a file.
    EXPECT_FALSE(exporter.ExportCategories(table.GetHash(), "File Categories", 3, (out + "/c.qzr").c_str()));
    EXPECT_STRNE(exporter.GetFailureReason(), "");
    EXPECT_FALSE(std::filesystem::exists(out + "/c.qzr"));
    std::filesystem::remove_all(out);
}
