// The top-files list over real in-memory reports: which files enter and where
// (the eviction order, equal sizes, the rules and the filter flag), the
// walk over groups and classes, and every report format read back by its
// users' readers from a list of hostile names.
#include "ReportEngineTestKit.h"
#include "ZrkTestSupport.h"
#include "base/WPQ_Escape.h"
#include "config/WPQ_Config.h"
#include "reports/ZRK_ClsFileList.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

// A report of one group and class holding files of these sizes, in order,
// named f0, f1, ...
void SizedReport(ZRK_ClsReport& report, const std::vector<uint64_t>& sizes)
{
    // The file's number is its place in sizes, so an expected "f2:7" says which of several equal
    // files was kept.
    rekit::Class cls{"Data", {}};
    for (size_t i = 0; i < sizes.size(); ++i)
        cls.files.push_back({"f" + std::to_string(i), sizes[i]});
    rekit::Report spec;
    spec.groups = {{"Files", {cls}, {}}};
    rekit::Fill(report, spec);
}

// The listed files, largest first as the reports list them: "name:size".
std::vector<std::string> Listed(ZRK_ClsFileList& list)
{
    std::vector<std::string> out;
    // The list runs from the smallest at the head to the largest at the tail, so walking back from
    // the tail gives report order.
    for (auto* item = list.GetTail(); item; item = item->GetPrev()) {
        std::string path = item->GetValue()->fileName;
        // Cuts the folder off, since list entries hold full paths: "/srv/data/f3" with size 9
        // becomes "f3:9".
        out.push_back(path.substr(path.rfind('/') + 1) + ":" + std::to_string(item->GetValue()->size));
    }
    return out;
}

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the CR LF pairs that the text report test counts.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Follows links, so a link to a missing target counts as absent.
bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

} // namespace

// Each case feeds sizes in the given order to a list of limited length. Where a file equal in size
// to a listed one goes depends on whether that one is the smallest, the largest or in between, and
// the file names make this visible.
TEST(ClsFileList, KeepsTheLargestFilesWithTheirOrderAmongEqualSizes)
{
    struct Case {
        const char* what;
        uint32_t max;
        std::vector<uint64_t> sizes;
        std::vector<std::string> listed; // largest first
        uint64_t total;
    };
    // First case, limit 3: 5, 7, 7 fill the list, and f2 equals the largest so it is listed before
    // f1. Then 9 pushes out f0, and 1 is rejected, leaving 9 + 7 + 7 = 23. In the last case f0 is
    // both smallest and largest when f1 arrives; the rule for the smallest wins, so f1 is listed
    // after it, and f2 finds the list full.
    const Case cases[] = {
        {"the smallest is evicted, a file not above it is rejected", 3, {5, 7, 7, 9, 1}, {"f3:9", "f2:7", "f1:7"}, 23},
        {"equal to a middle size: after the listed one", 10, {5, 7, 9, 7}, {"f2:9", "f1:7", "f3:7", "f0:5"}, 28},
        {"equal to the largest: before the listed one", 10, {5, 7, 9, 9}, {"f3:9", "f2:9", "f1:7", "f0:5"}, 30},
        {"equal to the smallest: after the listed one", 10, {5, 7, 9, 5}, {"f2:9", "f1:7", "f0:5", "f3:5"}, 26},
        {"a full list rejects a file equal to its smallest", 2, {4, 6, 4}, {"f1:6", "f0:4"}, 10},
        {"ascending sizes go straight to the tail", 3, {1, 2, 3, 4, 5, 6}, {"f5:6", "f4:5", "f3:4"}, 15},
        {"descending sizes stop at the head check", 3, {9, 8, 7, 6, 5}, {"f0:9", "f1:8", "f2:7"}, 24},
        {"N of 0 keeps one file", 0, {3, 8, 2}, {"f1:8"}, 8},
        {"zero-length files: an equal smallest goes to the head", 2, {0, 0, 0}, {"f0:0", "f1:0"}, 0},
    };
    for (const Case& c : cases) {
        ZRK_ClsReport report;
        SizedReport(report, c.sizes);
        // The limit may be 0, which still keeps one file: 8 replaces 3, and 2 is then rejected.
        ZRK_ClsFileList list(nullptr, c.max);
        ASSERT_TRUE(list.DoProcess(&report, report.GetResultsModule()->GetGroupList(), nullptr, 0, nullptr)) << c.what;
        EXPECT_EQ(Listed(list), c.listed) << c.what;
        // The total covers the files still listed, so an evicted file's size must have been taken
        // off again.
        EXPECT_EQ(list.GetTotalSize(), c.total) << c.what;
        uint64_t largest = 0;
        // Worked out from all the input sizes, and starting at 0 so that the case of zero-length
        // files expects 0.
        for (uint64_t s : c.sizes)
            largest = std::max(largest, s);
        EXPECT_EQ(list.GetMaxFileSize(), largest) << c.what;
    }
}

TEST(ClsFileList, WalksSubGroupsFirstThenClassesAndCountsReportsOverManyCalls)
{
    ZRK_ClsReport report;
    rekit::Report spec;
    // Three files at different depths: one in a class of Top, one in a subgroup of Top, and one in
    // a second group that the call below does not pass.
    spec.groups = {{"Top",
                    {{"TopClass", {{"top.bin", 30, "alice"}}}},
                    {{"Sub", {{"SubClass", {{"sub.bin", 20, "bob", "/srv/deep/"}}}}, {}}}},
                   {"Other", {{"OtherClass", {{"other.bin", 10}}}}, {}}};
    rekit::Fill(report, spec);
    ZRK_ClsFileList list(nullptr, 10);
    ASSERT_TRUE(list.DoProcess(&report, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(list.Count(), 0u) << "no lists: no files, yet the report is counted";
    ZRK_ClsResultsGroup* top = report.GetResultsModule()->GetGroupList()->GetHead()->GetValue();
    // Passes only what hangs below Top, so other.bin must not appear although it belongs to the
    // same report.
    ASSERT_TRUE(list.DoProcess(&report, top->GetGroupList(), top->GetClassList(), 0, nullptr));
    EXPECT_EQ(Listed(list), (std::vector<std::string>{"top.bin:30", "sub.bin:20"}));
    // Counts calls, not distinct reports: the same report was passed twice, the first time without
    // lists.
    EXPECT_EQ(list.GetProcessedReports(), 2u);
    EXPECT_EQ(list.GetReportsWithUsers(), 2u);

    // The owner comes from the report's user list; the folder loses its
    // trailing separator and a file of the root is "/name".
    EXPECT_STREQ(list.GetTail()->GetValue()->userName, "alice");
    EXPECT_STREQ(list.GetHead()->GetValue()->fileName, "/srv/deep/sub.bin");
    ZRK_ClsReport plain;
    // Reuses the description with users switched off; only the groups are replaced.
    spec.showUsers = 0;
    spec.groups = {{"Root", {{"C", {{"root.bin", 99, "", "/"}}}}, {}}};
    rekit::Fill(plain, spec);
    ASSERT_TRUE(list.DoProcess(&plain, plain.GetResultsModule()->GetGroupList(), nullptr, 0, nullptr));
    // At 99 bytes root.bin is larger than the 30 of top.bin, so it becomes the tail. Joining
    // folder "/" and the name must not give a double separator.
    EXPECT_STREQ(list.GetTail()->GetValue()->fileName, "/root.bin");
    EXPECT_EQ(list.GetTail()->GetValue()->userName, nullptr) << "a file without an owner has none";
    EXPECT_EQ(list.GetReportsWithUsers(), 2u) << "the report without users is not counted";
}

TEST(ClsFileList, RulesAndTheFilterFlagDecideWhatEntersAndWhatRaisesTheLargestSize)
{
    // One class with three kinds of file: keep.txt passes the rule, skip.bin fails it, and
    // unfiltered.txt passes the rule but carries a filter flag of 0.
    ZRK_ClsReport report;
    rekit::Report spec;
    spec.groups = {
        {"G", {{"C", {{"keep.txt", 10}, {"skip.bin", 500}, {"unfiltered.txt", 900, "", "/srv/data", 0, 0}}}}, {}}};
    rekit::Fill(report, spec);
    ZRK_SearchRuleList rules;
    ZRK_SearchRuleFactory factory(nullptr, 1);
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(rules.AddRule(&factory, ZRK_RULE_FILE_NAME, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    // The operator and value are set before the list is initialised, so the rule is complete by
    // then.
    rule->SetOperator(ZRK_RULE_OP_WILDCARD);
    rule->SetValue("*.txt");
    ASSERT_TRUE(rules.Init(nullptr, nullptr, nullptr));

    ZRK_ClsFileList ruled(nullptr, 5);
    // With the filter argument at 0 the files' own flag is ignored and the rules alone decide, so
    // unfiltered.txt enters and sets the largest size of 900.
    ASSERT_TRUE(ruled.DoProcess(&report, report.GetResultsModule()->GetGroupList(), nullptr, 0, &rules));
    EXPECT_EQ(Listed(ruled), (std::vector<std::string>{"unfiltered.txt:900", "keep.txt:10"}));
    EXPECT_EQ(ruled.GetMaxFileSize(), 900u);

    ZRK_ClsFileList filtered(nullptr, 5);
    // With the argument at 1 a file whose flag is 0 is passed over before it can raise the largest
    // size. The 500 comes from skip.bin, which passes the flag but not the rule.
    ASSERT_TRUE(filtered.DoProcess(&report, report.GetResultsModule()->GetGroupList(), nullptr, 1, &rules));
    EXPECT_EQ(Listed(filtered), (std::vector<std::string>{"keep.txt:10"}));
    EXPECT_EQ(filtered.GetMaxFileSize(), 500u) << "a file the rules reject still counts; an unfiltered one does not";
}

TEST(ClsFileList, RefusesAPathLongerThanTheSystemsLimit)
{
    ZRK_ClsReport report;
    rekit::Report spec;
    // Folder and name are each below 4096 bytes; joined they are 4001 + 1 + 200 = 4202, so only
    // the full path breaks the limit.
    spec.groups = {{"G", {{"C", {{std::string(200, 'n'), 5, "", "/" + std::string(4000, 'd')}}}}, {}}};
    rekit::Fill(report, spec);
    zrktest::CaptureSink sink;
    ZRK_ClsFileList list(nullptr, 5);
    EXPECT_FALSE(list.DoProcess(&report, report.GetResultsModule()->GetGroupList(), nullptr, 0, nullptr));
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::AddFile: the full path is longer than 4096 bytes"));
    EXPECT_EQ(list.Count(), 0u) << "refused, never cut";
    // A call that fails part way does not count its report as processed.
    EXPECT_EQ(list.GetProcessedReports(), 0u);
}

// Feeds 50000 files to a list of 16 and compares the result with a full sort, which covers many
// evictions in mixed order.
TEST(ClsFileList, MemoryStaysBoundedByTheCountOverManyEntries)
{
    std::vector<uint64_t> sizes;
    // Repeatable without a random source, and free of duplicates: 1000003 is prime and larger than
    // every i, so no two products leave the same remainder and equal sizes play no part here.
    for (uint64_t i = 0; i < 50000; ++i)
        sizes.push_back((i * 2654435761u) % 1000003);
    ZRK_ClsReport report;
    SizedReport(report, sizes);
    ZRK_ClsFileList list(nullptr, 16);
    ASSERT_TRUE(list.DoProcess(&report, report.GetResultsModule()->GetGroupList(), nullptr, 0, nullptr));
    // Asserted, not just expected, because the loop below follows 16 items and would otherwise
    // step past the end of a shorter list.
    ASSERT_EQ(list.Count(), 16u);
    std::vector<uint64_t> sorted = sizes;
    // Sorting through reverse iterators puts the largest size first, matching the walk back from
    // the tail.
    std::sort(sorted.rbegin(), sorted.rend());
    uint64_t total = 0;
    auto* item = list.GetTail();
    for (int i = 0; i < 16; ++i, item = item->GetPrev()) {
        EXPECT_EQ(item->GetValue()->size, sorted[size_t(i)]);
        total += sorted[size_t(i)];
    }
    EXPECT_EQ(list.GetTotalSize(), total);
}

// Holds one list of awkward names for the format tests. The same data goes out in each format and
// is read back, so a test can compare the names a reader sees with the ones put in.
class ClsFileListReports : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Contains '&', '<' and '>', which would upset the markup of a report that wrote them out
        // unescaped.
        config.SetOemProductUrl("https://example.test/?a=1&b=<2>");
        rekit::Class cls{"Hostile", {}};
        uint64_t size = 1000;
        // Each name is 100 bytes larger than the one before, starting at 1100, so the last name is
        // the first row of a report. The owner is the name's first five bytes, which makes the
        // owner column just as awkward, and the folder adds a backslash and '&'.
        for (const std::string& name : rekit::HostileNames())
            cls.files.push_back({name, size += 100, name.substr(0, 5), "/srv/odd \\ dir&co"});
        // The smallest file and the only one without an owner, so it is the last row and shows how
        // a missing owner is written.
        cls.files.push_back({"plain.dat", 50, "", "/srv/data", rekit::DaysAgo(3)});
        rekit::Report spec;
        spec.groups = {{"Group", {cls}, {}}};
        rekit::Fill(report, spec);
        ASSERT_TRUE(list.DoProcess(&report, report.GetResultsModule()->GetGroupList(), nullptr, 0, nullptr));
        // The limit of 100 is well above the number of names, so nothing is evicted and the tests
        // can expect a row for each file.
        ASSERT_EQ(list.Count(), rekit::HostileNames().size() + 1);
    }
    std::string Path(const char* name) { return std::string(dir.Path()) + "/" + name; }
    zrktest::ScratchDir dir;
    // Declared before list, which is built with its address, so it also outlives the list.
    WPQ_Config config;
    ZRK_ClsReport report;
    ZRK_ClsFileList list{&config, 100};
};

TEST_F(ClsFileListReports, HtmlIsWellFormedAndShowsEveryNameAsText)
{
    std::string file = Path("top.html");
    ASSERT_TRUE(list.SaveReport(ZRK_REPORT_HTML, file.c_str()));
    std::vector<std::string> lines;
    // The content is checked as a reader gets it, after parsing, so markup characters in a name
    // must come back as the plain characters.
    ASSERT_TRUE(rekit::ReadBack("html", file, &lines)) << rekit::Join(lines);
    EXPECT_FALSE(rekit::Matching(lines, {"title\tVandra Top Files Report"}).empty());
    EXPECT_FALSE(rekit::Matching(lines, {"File Name\tLast Modified\tUser Name\tFile Size"}).empty());
    for (const std::string& name : rekit::HostileNames()) {
        // Bytes that cannot be printed are expected in their escaped form. The tab closes the
        // cell, so a name that was cut or ran on does not match.
        std::string want = WPQ_Escape::Printable(("/srv/odd \\ dir&co/" + name).c_str()) + "\t";
        EXPECT_EQ(rekit::Matching(lines, {want}).size(), 1u) << want << "\n" << rekit::Join(lines);
    }
    // Largest first; a file without an owner shows NA.
    auto rows = rekit::Matching(lines, {"/srv/"});
    // Equal counts also rule out extra rows made by a name that broke out of its cell; asserted
    // because front and back need a row.
    ASSERT_EQ(rows.size(), list.Count());
    EXPECT_NE(rows.front().find("+SUM"), std::string::npos);
    EXPECT_NE(rows.back().find("plain.dat\t"), std::string::npos);
    EXPECT_NE(rows.back().find("\tNA\t50 Bytes"), std::string::npos);
}

TEST_F(ClsFileListReports, CsvAndTextKeepOneRecordPerFileAndNeutraliseFormulas)
{
    std::string csvFile = Path("top.csv"), textFile = Path("top.txt");
    ASSERT_TRUE(list.SaveReport(ZRK_REPORT_CSV, csvFile.c_str()));
    ASSERT_TRUE(list.SaveReport(ZRK_REPORT_TEXT, textFile.c_str()));
    std::vector<std::string> rows;
    ASSERT_TRUE(rekit::ReadBack("csv", csvFile, &rows)) << rekit::Join(rows);
    // One row per file and no more: the CSV has no header row, and a line break or comma in a name
    // must not start another record.
    ASSERT_EQ(rows.size(), list.Count());
    // Sizes are plain byte counts here, not "50 Bytes" as in HTML; 1700 is the size of the last
    // awkward name.
    EXPECT_NE(rows.front().find("\t1700\t"), std::string::npos) << rows.front();
    EXPECT_NE(rows.back().find("\tNA\t50\t/srv/data/plain.dat"), std::string::npos) << rows.back();
    // The owners are the names' first five bytes: "=cmd|" and "+SUM(" are neutralised.
    EXPECT_EQ(rekit::Matching(rows, {"\t'=cmd|\t"}).size(), 1u) << rekit::Join(rows);
    // A cell that starts with '=' or '+' can be run as a formula by a spreadsheet; the leading
    // apostrophe makes it text.
    EXPECT_EQ(rekit::Matching(rows, {"\t'+SUM(\t"}).size(), 1u);

    std::string text = ReadFile(textFile);
    size_t lines = 0;
    // Counts line ends, stepping over both bytes of each pair so that none is counted twice.
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    EXPECT_EQ(lines, list.Count()) << "a name's line break never splits a record";
    EXPECT_NE(text.find("new\\x0Aline\\x0D.txt"), std::string::npos);
    // Bytes that are not valid UTF-8 are written as escapes; 0xC3 begins a two-byte sequence that
    // '(' cannot complete.
    EXPECT_NE(text.find("bad\\xFF\\xFE utf8 \\xC3(.bin"), std::string::npos);
}

TEST_F(ClsFileListReports, PdfAndXlsxCarryTheListWithAnOwnerColumnOnlyWhenAReportKeptUsers)
{
    std::string pdf = Path("top.pdf"), xlsx = Path("top.xlsx");
    ASSERT_TRUE(list.SaveReport(ZRK_REPORT_PDF, pdf.c_str()));
    ASSERT_TRUE(list.SaveReport(ZRK_REPORT_XLSX, xlsx.c_str()));
    std::vector<std::string> text, cells;
    ASSERT_TRUE(rekit::ReadBack("pdf", pdf, &text)) << rekit::Join(text);
    // The owner column is there because this list took in a report that kept users, even though
    // plain.dat has no owner.
    EXPECT_FALSE(rekit::Matching(text, {"File Name", "User Name", "File Size (%)"}).empty()) << rekit::Join(text);
    EXPECT_FALSE(rekit::Matching(text, {"plain.dat", "NA", "50 Bytes"}).empty()) << rekit::Join(text);
    EXPECT_FALSE(rekit::Matching(text, {"bad\\xFF\\xFE"}).empty()) << rekit::Join(text);

    ASSERT_TRUE(rekit::ReadBack("xlsx", xlsx, &cells)) << rekit::Join(cells);
    EXPECT_FALSE(rekit::Matching(cells, {"sheet\tTop Files"}).empty());
    // The title gives the list's limit of 100, not the number of files in it.
    EXPECT_FALSE(rekit::Matching(cells, {"props\tTop 100 Files"}).empty());
    EXPECT_FALSE(rekit::Matching(cells, {"Top Files!5\t", "B=File Size", "E=User Name", "F=File Name"}).empty())
        << rekit::Join(cells);
    // Row 6 is the first below the headings in row 5 and holds the largest file. The size is a
    // bare number, and the backslash of the folder appears as \x5C.
    EXPECT_FALSE(rekit::Matching(cells, {"Top Files!6\t", "B=1700", "F=/srv/odd \\x5C dir&co/+SUM(A1) @x -1"}).empty())
        << rekit::Join(cells);
    EXPECT_FALSE(rekit::Matching(cells, {"B=50\t", "E=NA", "F=/srv/data/plain.dat"}).empty()) << rekit::Join(cells);

    // Without users the fourth column is the modification time and the name follows it.
    ZRK_ClsFileList plain(&config, 5);
    ZRK_ClsReport noUsers;
    rekit::Report spec;
    // No report given to this second list keeps users, so the whole column goes instead of being
    // filled with NA.
    spec.showUsers = 0;
    spec.groups = {{"G", {{"C", {{"x.bin", 7}}}}, {}}};
    rekit::Fill(noUsers, spec);
    ASSERT_TRUE(plain.DoProcess(&noUsers, noUsers.GetResultsModule()->GetGroupList(), nullptr, 0, nullptr));
    // Writes over the earlier workbook at the same path, so what is read next must come from the
    // new list.
    ASSERT_TRUE(plain.SaveReport(ZRK_REPORT_XLSX, xlsx.c_str()));
    ASSERT_TRUE(rekit::ReadBack("xlsx", xlsx, &cells)) << rekit::Join(cells);
    EXPECT_FALSE(rekit::Matching(cells, {"Top Files!5\t", "D=Last Modified", "E=File Name"}).empty());
    EXPECT_TRUE(rekit::Matching(cells, {"User Name"}).empty());
    ASSERT_TRUE(plain.SaveReport(ZRK_REPORT_PDF, pdf.c_str()));
    ASSERT_TRUE(rekit::ReadBack("pdf", pdf, &text));
    EXPECT_TRUE(rekit::Matching(text, {"User Name"}).empty());
    EXPECT_FALSE(rekit::Matching(text, {"Last Modified"}).empty());
}

TEST_F(ClsFileListReports, RefusalsLeaveNoFileAndNamedMessages)
{
    zrktest::CaptureSink sink;
    // No report is ever given to this list, so it stays empty throughout the test.
    ZRK_ClsFileList empty(&config, 10);
    struct Case {
        uint32_t format;
        const char* message;
    };
    for (const Case& c : {Case{ZRK_REPORT_TEXT, "ZRK_ClsFileList::SaveReportText: No data to save report"},
                          Case{ZRK_REPORT_CSV, "ZRK_ClsFileList::SaveReportCsv: No data to save report"},
                          Case{ZRK_REPORT_HTML, "ZRK_ClsFileList::SaveReportHtml: No data to save report"}}) {
        std::string file = Path("empty.out");
        EXPECT_FALSE(empty.SaveReport(c.format, file.c_str()));
        EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, c.message)) << c.message;
        // The refusal must come without leaving an empty file behind; the three formats share one
        // path, so a leftover from any of them would be noticed.
        EXPECT_FALSE(Exists(file));
    }
    // An empty list still makes a PDF and a workbook with the header row only.
    EXPECT_TRUE(empty.SaveReport(ZRK_REPORT_PDF, Path("empty.pdf").c_str()));
    EXPECT_TRUE(empty.SaveReport(ZRK_REPORT_XLSX, Path("empty.xlsx").c_str()));

    // Format 3, which the batch reporter writes as .qzr, is not one a top-files list can produce.
    EXPECT_FALSE(list.SaveReport(3, Path("native.qzr").c_str()));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::SaveReport: unsupported report format - 3"));

    // A folder that does not exist: nothing is written, every format says so.
    for (uint32_t format : {ZRK_REPORT_HTML, ZRK_REPORT_TEXT, ZRK_REPORT_CSV, ZRK_REPORT_PDF, ZRK_REPORT_XLSX})
        EXPECT_FALSE(list.SaveReport(format, Path("missing/top.out").c_str())) << format;
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::SaveReportPdf: Cannot save PDF document"));
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::SaveReportXls: cannot create Excel workbook file"));

    // A report that fails to save leaves the earlier file as it was.
    std::string kept = Path("kept.csv");
    ASSERT_TRUE(list.SaveReport(ZRK_REPORT_CSV, kept.c_str()));
    std::string before = ReadFile(kept);
    // The empty list is refused for the same path; were the file opened for writing before that
    // check, the good report would be lost.
    EXPECT_FALSE(empty.SaveReport(ZRK_REPORT_CSV, kept.c_str()));
    EXPECT_EQ(ReadFile(kept), before);
}
