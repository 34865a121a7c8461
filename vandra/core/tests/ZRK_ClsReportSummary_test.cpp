// The summary exporters over real in-memory reports with hostile names: what
// the shared model computes (sections by flag, their order, the category
// part of a report, the stop event), and the HTML, PDF and XLSX documents
// read back by html.parser, pdftotext and zipfile with the sheet XML.
#include "ReportEngineTestKit.h"
#include "ZRK_Event.h"
#include "ZrkTestSupport.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "reports/ZRK_ClsReportSummaryExcel.h"
#include "reports/ZRK_ClsReportSummaryHtml.h"
#include "reports/ZRK_ClsReportSummaryPdf.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Three reports of two hosts. "Daily Scan" of web: two groups and a tiny
// one, owners, files of several ages. "daily scan" of db: one group with
// sub-groups. A hostile command of web without users: one group of classes.
std::vector<rekit::Report> Specs()
{
    // Whole days: the summaries count calendar days, and a file so many
    // days back lies on that calendar day at every hour of the run.
    using rekit::DaysAgo;
    using rekit::File;
    // 120001 bytes in five files. By extension that is PDF 90000, JPG 20000, TXT 10000 and X 1.
    // The single byte of e.x is far below one percent, which later puts it under "Others".
    // Changing a size, owner or age here changes the figures expected in several tests.
    rekit::Report a;
    a.host = "web";
    a.command = "Daily Scan";
    a.title = "Nightly";
    a.groups = {{"Documents",
                 {{"Text",
                   {File("a.txt", 6000, "alice", "/srv/docs", DaysAgo(1)),
                    File("b.txt", 4000, "bob", "/srv/docs", DaysAgo(3))}},
                  {"PDF", {File("c.pdf", 90000, "alice", "/srv/docs", DaysAgo(3))}}},
                 {}},
                {"Images", {{"Photos", {File("d.JPG", 20000, "bob", "/srv/img", DaysAgo(40))}}}, {}},
                {"Tiny", {{"Dots", {File("e.x", 1, "carol", "/srv/img", DaysAgo(0))}}}, {}}};
    // The command differs from the first one only in case, so the two collide as sheet names. The
    // only top group has no classes of its own, just two sub-groups of 700000 and 300000 bytes, or
    // 70 and 30 percent.
    rekit::Report b;
    b.host = "db";
    b.command = "daily scan";
    b.title = "Nightly";
    b.groups = {{"Archives",
                 {},
                 {{"Old", {{"Zip", {File("old.zip", 700000, "dba")}}}, {}},
                  {"New", {{"Zip", {File("new.zip", 300000, "dba")}}}, {}}}}};
    // Carries markup, a formula sign and, in the title, a byte that is not valid UTF-8. The
    // documents must show all of it as plain text. No file has an owner and users are switched
    // off.
    rekit::Report c;
    c.host = "web";
    c.command = "<b>Daily Scan</b> & =co";
    c.title = "T\xff";
    c.showUsers = 0;
    rekit::Class hostile{"Hostile & <i>", {}};
    for (const std::string& name : rekit::HostileNames())
        hostile.files.push_back(File(name, 100, "", "/srv/x"));
    // The class without files has to be left out of the category rows.
    c.groups = {{"Single", {hostile, {"Empty", {}}}, {}}};
    return {a, b, c};
}

// The reports and their index records.
class Reports
{
  public:
    Reports() : Reports(Specs()) {}
    explicit Reports(const std::vector<rekit::Report>& specs)
    {
        // Counts up with the specs, so the id of an index record is also the position of its
        // report in the vector.
        uint32_t id = 0;
        for (const rekit::Report& spec : specs) {
            auto report = std::make_unique<ZRK_ClsReport>();
            rekit::Fill(*report, spec);
            // The list stores bare pointers and does not free them. The destructor below does.
            auto* info = new ZRK_ClsReportInfo;
            info->SetReportId(id);
            info->SetHostName(spec.host.c_str());
            info->SetCommandName(spec.command.c_str());
            info->SetInputSignature(spec.command.c_str());
            info->SetDate("2026/01/02");
            info->SetTime(("10:00:0" + std::to_string(id)).c_str());
            // The times lie one unit apart, so the reports have a definite order.
            info->SetAbsTime(133000000000000000ull + id);
            info->SetTotalFiles(report->GetTotalFiles());
            info->SetTotalSpace(report->GetTotalSpace());
            index.AddItemToTail(info, id++);
            reports.push_back(std::move(report));
        }
    }
    ~Reports()
    {
        for (auto* item = index.GetHead(); item; item = item->GetNext())
            delete item->GetValue();
    }
    ZRK_List<ZRK_ClsReportInfo*> index;
    std::vector<std::unique_ptr<ZRK_ClsReport>> reports;
};

// A file that cannot be opened gives an empty string and no error. The checks on abandoned
// documents rely on this: a missing file and an empty one look the same.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the shared model hands to a format, seen through a format of the tests.
class Recorder : public ZRK_ClsReportSummary
{
  public:
    Recorder(WPQ_Config* config, ZRK_ClsConfigUser* user, ZRK_Event* stop)
        : ZRK_ClsReportSummary(config, user, nullptr, stop, "Recorder")
    {
    }
    using ZRK_ClsReportSummary::BuildReportPart;
    using ZRK_ClsReportSummary::SetOptions;
    // "title: name=value, ..." per section written.
    std::vector<std::string> Sections(ZRK_ClsReport* report, uint32_t shown)
    {
        // Stays empty when no section is written, which is how the tests see that flags or the
        // stop event left everything out.
        std::vector<std::string> out;
        ForEachSection(report, shown, [&](const Section&, const char* title, ZRK_List<uint64_t>* list) {
            std::string line = std::string(title) + ":";
            // Items are written in list order, so comparing the line also checks the sorting.
            for (auto* item = list->GetHead(); item; item = item->GetNext())
                line += " " + std::string(item->GetName()) + "=" + std::to_string(item->GetValue());
            out.push_back(line);
        });
        return out;
    }
};

// The chart tables of the HTML and XLSX formats, opened for the tests.
class HtmlCharts : public ZRK_ClsReportSummaryHtml
{
  public:
    using ZRK_ClsReportSummaryHtml::AddChart;
    using ZRK_ClsReportSummaryHtml::ZRK_ClsReportSummaryHtml;
};

class ExcelCharts : public ZRK_ClsReportSummaryExcel
{
  public:
    using ZRK_ClsReportSummaryExcel::AddPieChart;
    using ZRK_ClsReportSummaryExcel::AddWorksheet;
    using ZRK_ClsReportSummaryExcel::ZRK_ClsReportSummaryExcel;
};

// Every test gets fresh reports and an empty folder. The user configuration is built on the
// address of the general one, which therefore has to be declared before it.
class Summary : public ::testing::Test
{
  protected:
    Summary() : user(&config, nullptr) {}
    std::string Path(const char* name) { return dir.Path() + "/" + name; }
    zrktest::ScratchDir dir;
    WPQ_Config config;
    ZRK_ClsConfigUser user;
    Reports data;
};

} // namespace

TEST_F(Summary, SectionsFollowTheFlagsTheFormatAndTheReportsUsers)
{
    Recorder model(&config, &user, nullptr);
    // Five flags and a window of 7 days. The file of 40 days ago falls outside and is counted as
    // older than 7 days, two files share day 3, and one file each lies on day 1 and day 0.
    model.SetOptions(ZRK_SUMMARY_EXT_SPACE | ZRK_SUMMARY_EXT_FILES | ZRK_SUMMARY_USER_FILES |
                         ZRK_SUMMARY_MODIFIED_DAYS_FILES | ZRK_SUMMARY_CREATED_YEAR_SPACE,
                     7);
    ZRK_ClsReport* web = data.reports[0].get();
    auto all = model.Sections(web, 0xFFFFFFFF);
    ASSERT_EQ(all.size(), 5u) << rekit::Join(all);
    // Extensions are counted in capitals whatever the file name uses, and TXT adds up 6000 and
    // 4000.
    EXPECT_EQ(all[0], "Disk Space Usage Per Extension: PDF=90000 JPG=20000 TXT=10000 X=1") << "space, largest first";
    // Equal counts stand by name here: JPG comes before PDF, although the PDF file is met first.
    EXPECT_EQ(all[1], "Number Of Files Per Extension: TXT=2 JPG=1 PDF=1 X=1");
    EXPECT_EQ(all[3], "Number Of Files Per User: alice=2 bob=2 carol=1");
    // The days come oldest first, whatever order the classification met them in.
    EXPECT_EQ(all[4], "Number Of Modified Files During Last 7 Days: Last Modified More Than 7 Days Ago=1 Last "
                      "Modified 3 Days Ago=2 Last Modified 1 Days Ago=1 Last Modified 0 Days Ago=1")
        << all[4];
    auto db = model.Sections(data.reports[1].get(), 0xFFFFFFFF);
    ASSERT_EQ(db.size(), 5u) << rekit::Join(db);
    // The creation year is checked on this report, where both files fall in one year: 700000 and
    // 300000 bytes.
    EXPECT_EQ(db[2], "Disk Space Usage Per Creation Year: Created 2020=1000000");

    // The second argument masks the flags a format can show. Of the five sections only the one by
    // days lies outside the low twelve bits, so four remain.
    EXPECT_EQ(model.Sections(web, 0xFFF).size(), 4u) << "a format without line charts shows no days";
    auto noUsers = model.Sections(data.reports[2].get(), 0xFFFFFFFF);
    for (const std::string& s : noUsers)
        EXPECT_EQ(s.find("Per User"), std::string::npos) << "a report without users has no user sections";
    // With no flags set nothing is written, even though the mask lets everything through. Both
    // have to agree on a section.
    model.SetOptions(0, 30);
    EXPECT_TRUE(model.Sections(web, 0xFFFFFFFF).empty());
}

TEST_F(Summary, ACategoryPartComesFromTheGroupsOrTheSingleGroupsSubGroupsOrClasses)
{
    Recorder model(&config, &user, nullptr);
    struct Case {
        size_t report;
        const char* caption;
        std::vector<std::string> rows;
        int classes;
    };
    // Three shapes of a report. Several groups are listed under the module's name. A single group
    // is opened instead and gives the caption: its sub-groups are listed if it has some, otherwise
    // its classes.
    const Case cases[] = {{0, "Test Module", {"Documents", "Images", "Tiny"}, 0},
                          {1, "Archives", {"Old", "New"}, 0},
                          {2, "Single", {"Hostile & <i>"}, 1}};
    for (const Case& c : cases) {
        ZRK_ClsReportSummary::ReportPart part;
        model.BuildReportPart(data.reports[c.report].get(), &part);
        EXPECT_STREQ(part.categoryCaption, c.caption);
        std::vector<std::string> rows;
        for (const auto& row : part.rows)
            rows.push_back(row.name);
        // Documents has 100000 bytes, Images 20000 and Tiny 1, and Old comes before New with
        // 700000 against 300000. The class "Empty" is missing from the last case.
        EXPECT_EQ(rows, c.rows) << c.caption << ": by space (sorting mode 0), entries without files left out";
        // Tells the formats whether the rows are classes or groups.
        EXPECT_EQ(part.classes, c.classes);
        EXPECT_EQ(part.chart.Count(), rows.size());
    }
    ZRK_ClsReportSummary::ReportPart part;
    model.BuildReportPart(data.reports[1].get(), &part);
    // 700000 of 1000000 bytes.
    EXPECT_DOUBLE_EQ(part.rows[0].percent, 70.0) << "a share of the single group's space";
}

TEST_F(Summary, TheStopEventEndsARunningSectionAndLeavesItOut)
{
    std::vector<rekit::File> many;
    // 300000 files over 50 extensions give each section real work to be stopped in.
    for (int i = 0; i < 300000; ++i)
        many.push_back(rekit::File("f" + std::to_string(i) + ".e" + std::to_string(i % 50), 10));
    rekit::Report big;
    big.groups = {{"All", {{"Files", many}}, {}}};
    Reports bigData({big});
    // Created already set. It has to stay set for all three sections, so waiting on it must not
    // clear it; only the Reset below does.
    ZRK_Event stop(1, 1);
    Recorder model(&config, &user, &stop);
    model.SetOptions(ZRK_SUMMARY_EXT_SPACE | ZRK_SUMMARY_EXT_FILES | ZRK_SUMMARY_CREATED_YEAR_FILES, 30);
    // The stop is set before the sections begin: each section's run is
    // started and then stopped, never shown, however fast it is (on a quiet
    // machine a section that ended within its first wait was shown). How
    // long that takes is not checked: on a loaded machine a stopped run's
    // thread starts and joins cost as much as the short work itself.
    EXPECT_TRUE(model.Sections(bigData.reports[0].get(), 0xFFFFFFFF).empty());
    // The same model and report then write all three sections. This proves that the stop alone had
    // kept them out, and that a stopped run leaves the model fit for use.
    stop.Reset();
    EXPECT_EQ(model.Sections(bigData.reports[0].get(), 0xFFFFFFFF).size(), 3u);
}

TEST_F(Summary, ChartTablesGroupSharesOfAtMostOnePercentAsOthers)
{
    struct Case {
        std::vector<uint64_t> values;
        std::vector<std::string> html; // name and share per row
        bool chart;                    // XLSX draws a pie
    };
    // The limit is inclusive. Of 1000, four values of 1 have 0.1 percent each and become "Others
    // (4)" with 0.40. In the pair of 99 and 1, a share of exactly 1.00 is grouped too, even on its
    // own. In the last case a hundred values of 1 are all grouped, the value 0 is not counted, and
    // a single row gets no pie.
    const Case cases[] = {
        {{90, 5, 3, 2}, {"c0\t90\t90.00 %", "c1\t5\t5.00 %", "c2\t3\t3.00 %", "c3\t2\t2.00 %"}, true},
        {{996, 1, 1, 1, 1}, {"c0\t996\t99.60 %", "Others (4)\t4\t0.40 %"}, true},
        {{99, 1}, {"c0\t99\t99.00 %", "Others (1)\t1\t1.00 %"}, true},
        {{1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {"Others (100)\t100\t100.00 %"},
         false},
    };
    for (size_t n = 0; n < sizeof cases / sizeof cases[0]; ++n) {
        const Case& c = cases[n];
        ZRK_List<uint64_t> list;
        // Named c0, c1 and so on, so that the value rows can be found in the page again.
        for (size_t i = 0; i < c.values.size(); ++i)
            list.AddItemToTail(c.values[i], ("c" + std::to_string(i)).c_str());
        HtmlCharts html(&config, &user, nullptr, nullptr);
        std::string page = Path("chart.html");
        // Each case writes over the same page, which works because the previous one was closed and
        // read before.
        ASSERT_TRUE(html.Init(page.c_str(), "Charts", 0, 30));
        ASSERT_TRUE(html.AddChart("Chart", ZRK_SUMMARY_KIND_FILES, &list));
        ASSERT_TRUE(html.Close());
        std::vector<std::string> lines;
        ASSERT_TRUE(rekit::ReadBack("html", page, &lines)) << rekit::Join(lines);
        // The value rows, without their empty bar cell.
        std::vector<std::string> body;
        // A value row starts with "c" and a digit. The digit keeps out the lines that start with
        // the word "caption".
        for (const std::string& l : lines)
            if ((l.size() > 1 && l[0] == 'c' && isdigit(static_cast<unsigned char>(l[1]))) || l.rfind("Others", 0) == 0)
                body.push_back(l.substr(0, l.rfind('\t')));
        EXPECT_EQ(body, c.html) << n << rekit::Join(lines);

        ExcelCharts excel(&config, &user, nullptr, nullptr);
        std::string book = Path("chart.xlsx");
        ASSERT_TRUE(excel.Init(book.c_str(), "Charts", 0, 30));
        lxw_worksheet* sheet = excel.AddWorksheet("Chart", "Chart");
        ASSERT_NE(sheet, nullptr);
        // Both input and output: AddPieChart starts at this row and moves it below what it wrote.
        uint32_t row = 2;
        excel.AddPieChart(sheet, "Chart", "Chart", ZRK_SUMMARY_KIND_FILES, &list, &row);
        // The table takes three rows besides its values, and a pie a further 18. From row 2 the
        // first case ends at 5 + 4 + 18 = 27, the last one without a pie at 5 + 1 = 6.
        EXPECT_EQ(row, 5 + c.html.size() + (c.chart ? 18 : 0)) << n;
        ASSERT_TRUE(excel.Close());
        ASSERT_TRUE(rekit::ReadBack("xlsx", book, &lines)) << rekit::Join(lines);
        EXPECT_EQ(rekit::Matching(lines, {"charts\tChart\t"}).front(),
                  c.chart ? "charts\tChart\t1" : "charts\tChart\t0")
            << n;
        // Every value row has a cell in column B, and so have three other rows of the sheet.
        EXPECT_EQ(rekit::Matching(lines, {"Chart!", "B="}).size(), 3 + c.html.size()) << rekit::Join(lines);
    }
    // A bar is as wide as the whole part of the share.
    ZRK_List<uint64_t> list;
    // The two values add up to 10000, so the first share is 57.93 percent. Its bar is 57 pixels
    // wide; rounding would give 58.
    list.AddItemToTail(5793, "a");
    list.AddItemToTail(4207, "b");
    HtmlCharts html(&config, &user, nullptr, nullptr);
    std::string page = Path("bars.html");
    ASSERT_TRUE(html.Init(page.c_str(), "Bars", 0, 30));
    ASSERT_TRUE(html.AddChart("Bars", ZRK_SUMMARY_KIND_SPACE, &list));
    ASSERT_TRUE(html.Close());
    // The width sits in a style attribute, so the raw page is searched here and not the text read
    // back from it.
    std::string text = ReadFile(page);
    EXPECT_NE(text.find("57.93 %</td><td><div class='bar' style='width: 57px;'>"), std::string::npos);
}

TEST_F(Summary, HtmlSummaryOfHostileReportsReadsBackWhole)
{
    std::string file = Path("summary.html");
    ZRK_ClsReportSummaryHtml html(&config, &user, nullptr, nullptr);
    ASSERT_TRUE(html.Init(file.c_str(), "Vandra Summary Report", 0xFFFFFFFF, 30));
    // The calls go in this order: Init, the index, each report, then Close. The page can be read
    // only after Close has finished it.
    ASSERT_TRUE(html.AddReportIndex(&data.index));
    for (auto& report : data.reports)
        ASSERT_TRUE(html.AddReport(report.get()));
    ASSERT_TRUE(html.Close());
    std::vector<std::string> lines;
    ASSERT_TRUE(rekit::ReadBack("html", file, &lines)) << rekit::Join(lines);
    const std::string all = rekit::Join(lines);
    auto has = [&](const std::vector<std::string>& parts) { return !rekit::Matching(lines, parts).empty(); };
    EXPECT_TRUE(has({"title\tVandra Summary Report"}));
    EXPECT_TRUE(has({"Reports\t3"}));
    EXPECT_TRUE(has({"Servers\t2"}));
    // Hosts by space, largest first: db (1 MB), then web.
    auto hosts = rekit::Matching(lines, {"2026/01/02 10:00:0"});
    ASSERT_GE(hosts.size(), 2u);
    // The host db has 1000000 bytes in one report with 2 files. The host web has two reports but
    // only about 120000 bytes, so it comes second.
    EXPECT_EQ(hosts[0].rfind("db\t2026/01/02 10:00:01\t1\t2", 0), 0u) << all;
    EXPECT_TRUE(has({"<b>Daily Scan</b> & =co\tweb"})) << "the command name is text, not markup";
    // The invalid byte of the title appears as the four characters \xFF, so the page stays valid
    // text.
    EXPECT_TRUE(has({"caption\t<b>Daily Scan</b> & =co - T\\xFF"}));
    EXPECT_TRUE(has({"caption\tArchives"}));
    // Seven hostile names, so seven files: none was lost or merged on the way.
    EXPECT_TRUE(has({"Hostile & <i>\t7"}));
    EXPECT_TRUE(has({"caption\tDisk Space Usage Per Category"}));
    EXPECT_TRUE(has({"caption\tNumber Of Files Per User"}));
    EXPECT_TRUE(has({"Others (1)"})) << "the one-byte file of the tiny group";
    // The flags passed to Init ask for every section, so it is the format that leaves the days
    // out.
    EXPECT_EQ(all.find("During Last"), std::string::npos) << "no line charts in this format";
    EXPECT_EQ(rekit::Matching(lines, {"caption\tNumber Of Files Per User"}).size(), 2u)
        << "two of the three reports keep users";
    // Every odd name of the hostile report's files reaches the extension tables as text.
    EXPECT_TRUE(has({"BIN\t"})) << all;
}

TEST_F(Summary, PdfSummaryDrawsTheDaysOldestFirstFromTheFirstDayToToday)
{
    std::string file = Path("summary.pdf");
    ZRK_ClsReportSummaryPdf pdf(&config, &user, nullptr, nullptr);
    // Unlike the other two formats, Init takes no path. The document is built in memory and the
    // file is named only in SaveReport.
    ASSERT_TRUE(pdf.Init("Vandra Summary Report", 0xFFFFFFFF, 10));
    ASSERT_TRUE(pdf.AddReportIndex(&data.index));
    for (auto& report : data.reports)
        ASSERT_TRUE(pdf.AddReport(report.get()));
    ASSERT_TRUE(pdf.SaveReport(file.c_str()));
    std::vector<std::string> text;
    ASSERT_TRUE(rekit::ReadBack("pdf", file, &text)) << rekit::Join(text);
    const std::string all = rekit::Join(text);
    // The list includes the sections by days, which the HTML and XLSX summaries do not have.
    for (const char* want :
         {"Vandra Summary Report", "Servers and NAS Storage Devices", "Disk Space Usage Per Server",
          "File Classification Reports Included in the Summary", "Daily Scan - Nightly",
          "<b>Daily Scan</b> & =co - T\\xFF", "Modified Disk Space During Last 10 Days",
          "Number Of Created Files During Last 10 Days", "Disk Space Usage Per Category", "Property", "Value"})
        EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
    char today[64], first[64];
    tagZRK_DATE d;
    ZRK_ConvertAbsTime(ZRK_GetAbsTime(), &d, nullptr);
    ZRK_FormatDateString(&d, 0, "-", today, sizeof today);
    // Time is counted in units of 100 nanoseconds, so 864000000000 is one day. The period starts
    // ten days back, matching the window given to Init.
    ZRK_ConvertAbsTime(ZRK_GetAbsTime() - 10 * 864000000000ull, &d, nullptr);
    ZRK_FormatDateString(&d, 0, "-", first, sizeof first);
    EXPECT_NE(all.find(std::string("From: ") + first), std::string::npos) << all;
    EXPECT_NE(all.find(std::string("To: ") + today), std::string::npos) << all;
    EXPECT_EQ(all.find(std::string("From: ") + today), std::string::npos) << "the period does not run backwards";

    zrktest::CaptureSink sink;
    // Saving to a folder that does not exist fails with a logged error, although the same document
    // was saved before.
    EXPECT_FALSE(pdf.SaveReport(Path("missing/summary.pdf").c_str()));
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_ERROR, "ZRK_ClsReportSummaryPdf::SaveReport: Cannot save PDF document - "));
}

TEST_F(Summary, XlsxSummaryNamesEverySheetApartWithoutCase)
{
    // Never initialised: names can be built without a workbook. The object remembers each name it
    // gave, so the cases below depend on their order.
    ExcelCharts names(&config, &user, nullptr, nullptr);
    // "Summary" and "History" count as taken from the start. Characters outside the plain set
    // become underscores one byte at a time, so the two bytes of the accented letter give two.
    // Long names are cut to 26 characters, which leaves room for a suffix, and the two long
    // commands become equal by the cut.
    const std::pair<const char*, const char*> cases[] = {
        {"Daily Scan", "Daily Scan"},
        {"daily scan", "daily scan_1"},
        {"DAILY SCAN", "DAILY SCAN_2"},
        {"C:\\Data (old)", "C__Data _old_"},
        {"summary", "summary_1"},
        {"History", "History_1"},
        {"", "Sheet"},
        {"Caf\xc3\xa9 [x]*?/", "Caf__ _x____"},
        {"abcdefghijklmnopqrstuvwxyz0123456789abcd", "abcdefghijklmnopqrstuvwxyz"},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz_1"},
    };
    for (const auto& [command, sheet] : cases)
        EXPECT_EQ(names.BuildWorksheetName(command), sheet) << command;
    // Uses up the suffixes _2 to _9999. With 26 letters and five characters of suffix these names
    // just reach Excel's limit of 31.
    for (int i = 2; i < 10000; ++i)
        names.BuildWorksheetName("abcdefghijklmnopqrstuvwxyz");
    // The suffix _10000 has six characters, so the name is cut to 25 letters and loses its z.
    EXPECT_EQ(names.BuildWorksheetName("abcdefghijklmnopqrstuvwxyz"), "abcdefghijklmnopqrstuvwxy_10000")
        << "the name gives way to the suffix: 31 characters at most";

    std::string file = Path("summary.xlsx");
    ZRK_ClsReportSummaryExcel excel(&config, &user, nullptr, nullptr);
    ASSERT_TRUE(excel.Init(file.c_str(), "Vandra Summary Report", 0xFFFFFFFF, 30));
    ASSERT_TRUE(excel.AddReportIndex(&data.index));
    for (auto& report : data.reports)
        ASSERT_TRUE(excel.AddReport(report.get()));
    ASSERT_TRUE(excel.Close());
    std::vector<std::string> cells;
    ASSERT_TRUE(rekit::ReadBack("xlsx", file, &cells)) << rekit::Join(cells);
    auto sheets = rekit::Matching(cells, {"sheet\t"});
    // Every command gets a sheet of its own in the order added, after "Summary". The names are
    // compared exactly, since the second differs from the first by case and suffix.
    EXPECT_EQ(sheets, (std::vector<std::string>{"sheet\tSummary", "sheet\tDaily Scan", "sheet\tdaily scan_1",
                                                "sheet\t_b_Daily Scan__b_ _ _co"}));
    EXPECT_FALSE(rekit::Matching(cells, {"props\tVandra Summary Report"}).empty());
    EXPECT_FALSE(rekit::Matching(cells, {"charts\tSummary\t1"}).empty()) << "two hosts: a pie";
    // One report and two files. The 1000000 bytes divided by 1024 give 976.56 KB.
    EXPECT_FALSE(rekit::Matching(cells, {"Summary!", "B=db", "D=1", "E=2", "F=976.56 KB"}).empty())
        << rekit::Join(cells);
    // In a cell the command keeps its markup and equals sign as text. Only the sheet name has them
    // replaced.
    EXPECT_FALSE(rekit::Matching(cells, {"Summary!", "C=<b>Daily Scan</b> & =co"}).empty());
    EXPECT_FALSE(rekit::Matching(cells, {"_b_Daily Scan__b_ _ _co!", "B=Hostile & <i>"}).empty());
    EXPECT_FALSE(rekit::Matching(cells, {"Daily Scan!", "B=Others (1)"}).empty());
    EXPECT_TRUE(rekit::Matching(cells, {"During Last"}).empty());
    // Sheets: the category pie plus one per analysis table of several rows.
    EXPECT_FALSE(rekit::Matching(cells, {"charts\tdaily scan_1\t1"}).empty()) << rekit::Join(cells);
}

TEST_F(Summary, OneHostNoReportsAndFailuresOfEachFormat)
{
    // One host: no pie on "Summary", the reports table one row below the hosts.
    Reports one({Specs()[0]});
    std::string file = Path("one.xlsx");
    ZRK_ClsReportSummaryExcel excel(&config, &user, nullptr, nullptr);
    ASSERT_TRUE(excel.Init(file.c_str(), "One", 0, 30));
    ASSERT_TRUE(excel.AddReportIndex(&one.index));
    ASSERT_TRUE(excel.Close());
    std::vector<std::string> cells;
    ASSERT_TRUE(rekit::ReadBack("xlsx", file, &cells)) << rekit::Join(cells);
    EXPECT_FALSE(rekit::Matching(cells, {"charts\tSummary\t0"}).empty());
    auto hostRow = rekit::Matching(cells, {"Summary!", "B=web"});
    auto reportsCaption = rekit::Matching(cells, {"Summary!", "B=File Classification Reports Included"});
    // The host appears twice: once in the table of hosts and once in that of the reports. The
    // first match is the row of the hosts table.
    ASSERT_EQ(hostRow.size(), 2u);
    ASSERT_EQ(reportsCaption.size(), 1u);
    // Reads the row number after the exclamation mark; stoi stops at the first character that is
    // not a digit.
    auto rowOf = [](const std::string& line) { return std::stoi(line.substr(line.find('!') + 1)); };
    // Two rows on means one empty row between the tables. Space for a pie must not be left when
    // none is drawn.
    EXPECT_EQ(rowOf(reportsCaption[0]), rowOf(hostRow[0]) + 2);

    // No reports: zero counts, tables without rows.
    ZRK_List<ZRK_ClsReportInfo*> none;
    std::string page = Path("none.html");
    ZRK_ClsReportSummaryHtml html(&config, &user, nullptr, nullptr);
    // All sections are requested, so an empty index must get through the same path as a full one.
    ASSERT_TRUE(html.Init(page.c_str(), "None", 0xFFFFFFFF, 30));
    ASSERT_TRUE(html.AddReportIndex(&none));
    ASSERT_TRUE(html.Close());
    std::vector<std::string> lines;
    ASSERT_TRUE(rekit::ReadBack("html", page, &lines)) << rekit::Join(lines);
    EXPECT_FALSE(rekit::Matching(lines, {"Reports\t0"}).empty());
    EXPECT_FALSE(rekit::Matching(lines, {"Disk Space\t0 Bytes"}).empty());

    // A page abandoned before Close leaves nothing; a folder that does not
    // exist is refused at Init.
    zrktest::CaptureSink sink;
    {
        ZRK_ClsReportSummaryHtml abandoned(&config, &user, nullptr, nullptr);
        // The object is destroyed at the end of this block without Close.
        ASSERT_TRUE(abandoned.Init(Path("abandoned.html").c_str(), "A", 0, 30));
        ASSERT_TRUE(abandoned.AddReportIndex(&data.index));
    }
    // Without any markup in the file, nothing of the half-written page was left under the final
    // name.
    EXPECT_TRUE(rekit::Matching({ReadFile(Path("abandoned.html"))}, {"<"}).empty());
    ZRK_ClsReportSummaryHtml noFolder(&config, &user, nullptr, nullptr);
    EXPECT_FALSE(noFolder.Init(Path("missing/s.html").c_str(), "S", 0, 30));
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_ERROR, "ZRK_ClsReportSummaryHtml::Init: Cannot create report file - "));
    ZRK_ClsReportSummaryExcel noBook(&config, &user, nullptr, nullptr);
    EXPECT_FALSE(noBook.Init(Path("missing/s.xlsx").c_str(), "S", 0, 30));
    // After a failed Init the later calls must return false and not use a workbook that was never
    // created.
    EXPECT_FALSE(noBook.AddReportIndex(&data.index));
    EXPECT_FALSE(noBook.Close());
    {
        ZRK_ClsReportSummaryExcel abandoned(&config, &user, nullptr, nullptr);
        ASSERT_TRUE(abandoned.Init(Path("abandoned.xlsx").c_str(), "A", 0, 30));
    }
    EXPECT_TRUE(ReadFile(Path("abandoned.xlsx")).empty());
}
