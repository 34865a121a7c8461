// The chart series of a report view (host and user slices, history points),
// the categories of a history chart, and the analysis outputs: the hosts,
// users and history PDF reports read back with pdftotext and the console
// tables.
#include "ReportEngineTestKit.h"
#include "ReportStoreTestKit.h"
#include "ZrkTestSupport.h"
#include "config/WPQ_Config.h"
#include "reports/ZRK_ClsReportView.h"
#include "sql/WPQ_SqlReportStore.h"
#include "sql/ZRK_SqlManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// Field order matters, since the tests fill records from brace lists. A record that leaves out the
// time gets 10:00:00, which is enough where the order of reports in time plays no part.
struct Record {
    std::string host, signature, label;
    uint32_t files;
    uint64_t space;
    std::string time = "10:00:00";
};

// A view over records made here (no store): hosts and history analyses need
// nothing else.
void Fill(ZRK_ClsReportView& view, const std::vector<Record>& records)
{
    // Ids restart at 0 with each call, so a second call on the same view would repeat them.
    uint32_t id = 0;
    for (const Record& r : records) {
        // Allocated here and not deleted by the tests: once added, the record is held by the
        // view's list alone.
        auto* info = new ZRK_ClsReportInfo;
        info->SetReportId(id++);
        info->SetHostName(r.host.c_str());
        info->SetInputSignature(r.signature.c_str());
        info->SetInputDescription(("/data/" + r.signature).c_str());
        info->SetLabel(r.label.c_str());
        info->SetReportTitle(("Scan of " + r.signature).c_str());
        // All records share one date, so in the history tests the time alone tells the reports of
        // a chart apart.
        info->SetDate("2026/03/04");
        info->SetTime(r.time.c_str());
        info->SetTotalFiles(r.files);
        info->SetTotalSpace(r.space);
        view.GetReports()->AddItemToTail(info, info->GetReportId());
    }
}

// Copies a list into a vector of name and value pairs, so that one EXPECT_EQ checks names, values,
// order and length together. A null name becomes an empty string, since std::string must not be
// built from a null pointer.
template <class T> std::vector<std::pair<std::string, T>> Series(ZRK_List<T>& list)
{
    std::vector<std::pair<std::string, T>> out;
    for (auto* item = list.GetHead(); item; item = item->GetNext())
        out.push_back({item->GetName() ? item->GetName() : "", item->GetValue()});
    return out;
}

using U64Series = std::vector<std::pair<std::string, uint64_t>>;

// Three hosts: web (two inputs), db (one input with files of 0 bytes), mail
// (whose only input will be unselected).
class ViewCharts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // web adds up to 11 files and 3 + 1 = 4 MB over its two inputs, the totals that the tests
        // below expect.
        Fill(view, {{"web", "s1", "daily", 10, 3 << 20},
                    {"web", "s2", "daily", 1, 1 << 20},
                    {"db", "s3", "daily", 4, 0},
                    {"mail", "s4", "daily", 5, 5 << 20}});
        // The analysis has to run before an input can be unselected. A fatal failure here makes
        // gtest skip the test body, so no test works on a view that was not analyzed.
        ASSERT_TRUE(view.AnalyzeReports(nullptr, ZRK_ANALYSIS_HOSTS));
        // The tail is s4 because the inputs keep the order of the records. A record added after it
        // in the list above would move the unselection to another input.
        view.GetInputs()->GetTail()->GetValue()->Selected = 0; // s4: mail counts nothing
    }
    // gtest builds a new fixture for each test, so hosts or labels unselected in one test are
    // selected again in the next.
    ZRK_ClsReportView view;
};

} // namespace

TEST_F(ViewCharts, HostSeriesHaveAValuePerSelectedHostAndLabelsFollowTheType)
{
    ZRK_List<uint64_t> values;
    uint64_t total = 0;
    ASSERT_TRUE(view.BuildChartDataHosts(ZRK_CHART_SPACE, &values, &total));
    EXPECT_EQ(Series(values), (U64Series{{"web", 4 << 20}, {"db", 0}, {"mail", 0}}))
        << "a host whose inputs count nothing still has its value";
    EXPECT_EQ(total, uint64_t(4 << 20));
    // The same list is passed again without being emptied. The three entries expected below show
    // that a build replaces the old content instead of appending to it.
    ASSERT_TRUE(view.BuildChartDataHosts(ZRK_CHART_FILES, &values, &total));
    EXPECT_EQ(Series(values), (U64Series{{"web", 11}, {"db", 4}, {"mail", 0}}));

    ZRK_List<double> slices;
    ASSERT_TRUE(view.BuildChartData(ZRK_ANALYSIS_HOSTS, ZRK_CHART_FILES_PERCENT, &slices));
    auto s = Series(slices);
    // Fatal, because the next lines index the vector up to s[2].
    ASSERT_EQ(s.size(), 3u);
    // 11 of the 15 counted files (11 + 4 + 0) are 73.33 %. The label is rounded to two decimals,
    // while the slice value keeps the full fraction.
    EXPECT_EQ(s[0].first, "73.33 % of Files - web");
    EXPECT_NEAR(s[0].second, 73.333, 0.001);
    EXPECT_EQ(s[2].first, "0.00 % of Files - mail");

    // Labels by type; the name is shortened to 42 characters.
    char label[260];
    const std::string longName(60, 'h');
    struct Case {
        uint32_t type;
        uint64_t value;
        double percent;
        std::string name, want;
    };
    // The percent types print the percent and ignore the value; the other types do the reverse.
    // 1572864 bytes are 1.5 * 1048576, hence 1.50 MB. A count of 1 takes the singular, larger
    // counts get thousands separators, and a type without a label format, such as 7, gives the
    // bare name.
    const Case cases[] = {{ZRK_CHART_SPACE, 1572864, 0, "web", "1.50 MB - web"},
                          {ZRK_CHART_SPACE_PERCENT, 1, 12.345, "web", "12.35 % of Disk Space - web"},
                          {ZRK_CHART_FILES, 1, 0, "web", "1 File - web"},
                          {ZRK_CHART_FILES, 2, 0, "web", "2 Files - web"},
                          {ZRK_CHART_FILES, 1234567, 0, "web", "1,234,567 Files - web"},
                          {ZRK_CHART_FILES_PERCENT, 0, 50, "db", "50.00 % of Files - db"},
                          {7, 5, 5, "web", "web"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(view.BuildChartLabel(c.name.c_str(), c.type, c.value, c.percent, label, sizeof label));
        EXPECT_EQ(std::string(label), c.want);
    }
    view.BuildChartLabel(longName.c_str(), ZRK_CHART_FILES, 3, 0, label, sizeof label);
    // The prefix has 10 characters, so the 60 character name gives a label of 52, far below the
    // buffer's 260. It is the name limit that cuts, not the buffer.
    EXPECT_EQ(std::string(label).size(), std::string("3 Files - ").size() + 42);

    zrktest::CaptureSink sink;
    // History points come from BuildChartDataHistory. BuildChartData refuses that analysis and
    // logs the number of the type it was given.
    EXPECT_FALSE(view.BuildChartData(ZRK_ANALYSIS_HISTORY, 0, &slices));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::BuildChartData: unsupported analysis type - 2"));
}

TEST_F(ViewCharts, AllZeroSlicesKeepTheirNames)
{
    // Sets display names that differ from the host names, so the labels expected below show which
    // of the two a slice uses.
    for (auto* h = view.GetHosts()->GetHead(); h; h = h->GetNext())
        h->GetValue()->SetDisplayName(("Host " + std::string(h->GetValue()->GetHostName())).c_str());
    // All four records carry the one label "daily", so unselecting it leaves nothing to count. The
    // total is then 0, and each percentage must come out as 0 rather than as the result of 0 / 0.
    view.GetLabels()->GetHead()->GetValue()->Selected = 0;
    ZRK_List<double> slices;
    ASSERT_TRUE(view.BuildChartData(ZRK_ANALYSIS_HOSTS, ZRK_CHART_SPACE_PERCENT, &slices));
    EXPECT_EQ(Series(slices), (std::vector<std::pair<std::string, double>>{{"0.00 % of Disk Space - Host web", 0},
                                                                           {"0.00 % of Disk Space - Host db", 0},
                                                                           {"0.00 % of Disk Space - Host mail", 0}}));
}

TEST(ViewHistory, SeriesOfTheChosenOrFirstSelectedChart)
{
    ZRK_ClsReportView view;
    // The sizes are 1.5 and 3 MB for web, which binary doubles hold exactly, as they do the
    // average 2.25. That is why the checks below can use EXPECT_EQ without a tolerance.
    Fill(view, {{"web", "s1", "daily", 10, 1572864, "01:00:00"},
                {"web", "s1", "daily", 30, 3 << 20, "02:00:00"},
                {"db", "s2", "weekly", 7, 10 << 20, "03:00:00"},
                {"db", "s2", "weekly", 9, 20 << 20, "04:00:00"},
                {"db", "s2", "weekly", 8, 30 << 20, "05:00:00"}});
    ASSERT_TRUE(view.AnalyzeReports(nullptr, ZRK_ANALYSIS_HISTORY));
    // Five records give two charts, because records with the same host, signature and label share
    // one. Fatal, since the head and tail are dereferenced next.
    ASSERT_EQ(view.GetHistoryCharts()->Count(), 2u);
    const uint32_t webId = view.GetHistoryCharts()->GetHead()->GetValue()->GetChartId();
    const uint32_t dbId = view.GetHistoryCharts()->GetTail()->GetValue()->GetChartId();

    ZRK_List<double> points;
    // Start at -1, a value no series here can yield, so a call that left them unset would fail the
    // checks.
    double min = -1, max = -1, avg = -1;
    char title[260];
    // The second argument picks the series: 0 for disk space, with points in MB, and 1 for the
    // number of files. With ZRK_FIRST_SELECTED_CHART the web chart is drawn, as it heads the list.
    ASSERT_TRUE(view.BuildChartDataHistory(ZRK_FIRST_SELECTED_CHART, 0, &points, &min, &max, &avg, title, 260));
    EXPECT_EQ(Series(points), (std::vector<std::pair<std::string, double>>{{"2026/03/04 01:00:00", 1.5},
                                                                           {"2026/03/04 02:00:00", 3.0}}));
    EXPECT_EQ(min, 1.5);
    EXPECT_EQ(max, 3.0);
    EXPECT_EQ(avg, 2.25);
    EXPECT_STREQ(title, "Disk Space Usage History - WEB - daily");

    // The counts are 7, 9 and 8, so the average is 24 / 3 = 8. The largest is in the middle, so
    // taking the last point as the maximum would be noticed.
    ASSERT_TRUE(view.BuildChartDataHistory(dbId, 1, &points, &min, &max, &avg, title, 260));
    EXPECT_EQ(points.Count(), 3u);
    EXPECT_EQ(min, 7);
    EXPECT_EQ(max, 9);
    EXPECT_EQ(avg, 8);
    EXPECT_STREQ(title, "Number of Files History - DB - weekly");

    // An unselected chart's id draws the first selected chart.
    view.GetHistoryCharts()->GetTail()->GetValue()->SetSelected(0);
    ASSERT_TRUE(view.BuildChartDataHistory(dbId, 1, &points, &min, &max, &avg, title, 260));
    EXPECT_STREQ(title, "Number of Files History - WEB - daily");

    // Now neither chart is selected, so even a valid id has no chart to fall back on and the call
    // fails.
    view.GetHistoryCharts()->GetHead()->GetValue()->SetSelected(0);
    zrktest::CaptureSink sink;
    EXPECT_FALSE(view.BuildChartDataHistory(webId, 0, &points, &min, &max, &avg, title, 260));
    // The previous call left 10, 30 and 20 here, from web's file counts. A sum of 0 shows that a
    // failed build resets its outputs; the title and the points are emptied as well.
    EXPECT_EQ(min + max + avg, 0);
    EXPECT_STREQ(title, "");
    EXPECT_EQ(points.Count(), 0u);
    EXPECT_FALSE(sink.Texts().empty());

    // A long host and label give a title of at most 80 characters.
    ZRK_ClsReportView wide;
    // Host and label together are longer than the 260 byte buffer, and the limit checked is well
    // below that size, so the title is shortened by more than the buffer requires.
    std::string host(200, 'h'), label(200, 'l');
    Fill(wide, {{host, "s", label, 1, 1}, {host, "s", label, 2, 2}});
    ASSERT_TRUE(wide.AnalyzeReports(nullptr, ZRK_ANALYSIS_HISTORY));
    ASSERT_TRUE(wide.BuildChartDataHistory(ZRK_FIRST_SELECTED_CHART, 0, &points, &min, &max, &avg, title, 260));
    EXPECT_LE(strlen(title), 80u);
}

// The loading of a chart's full reports is protected: a chart of the tests.
class LoadingChart : public ZRK_ClsHistoryChart
{
  public:
    using ZRK_ClsHistoryChart::LoadClsReport;
    using ZRK_ClsHistoryChart::ZRK_ClsHistoryChart;
};

TEST(HistoryChartCategories, KeyedCategoriesTheirValuesTitlesAndLoadedReports)
{
    LoadingChart chart("web", "s1", "/data", "daily");
    ZRK_ClsReportInfo a, b;
    for (auto* info : {&a, &b}) {
        info->SetHostName("web");
        info->SetInputSignature("s1");
        info->SetLabel("daily");
        info->SetReportTitle("Nightly");
    }
    a.SetTotalFiles(3);
    a.SetTotalSpace(300);
    b.SetTotalFiles(5);
    // Only b gets a processed space and only a gets a total space. The values 300 and 450 expected
    // below therefore show both the preference for processed space and the fallback to the total.
    b.SetProcessedSpace(450);
    ASSERT_TRUE(chart.ProcessReport(&a));
    ASSERT_TRUE(chart.ProcessReport(&b));

    ZRK_ClsChartCategory* docs = nullptr;
    ZRK_ClsChartCategory* again = nullptr;
    ASSERT_TRUE(chart.AddCategory("Documents", "k2", "k3", "k4", &docs));
    ASSERT_TRUE(chart.AddCategory("Documents", "k2", "k3", "k4", &again));
    EXPECT_EQ(docs, again) << "the same four keys are one category";
    ZRK_ClsChartCategory* images = nullptr;
    ASSERT_TRUE(chart.AddCategory("Images", "k2", "k3", "", &images));
    // Consecutive ids show that adding "Documents" a second time did not use up an id.
    EXPECT_EQ(images->GetCategoryId(), docs->GetCategoryId() + 1);
    ZRK_ClsChartCategory* found = nullptr;
    EXPECT_TRUE(chart.GetCategory(images->GetCategoryId(), &found));
    EXPECT_EQ(found, images);
    // Three matching keys are not enough: the fourth is empty for "Images", and an empty key is
    // compared like any other.
    EXPECT_FALSE(chart.GetCategory("Images", "k2", "k3", "other", &found));

    ZRK_List<uint64_t> values;
    ASSERT_TRUE(chart.BuildValueList(0, ZRK_CHART_NO_CATEGORY, &values));
    EXPECT_EQ(Series(values), (U64Series{{"", 300}, {"", 450}})) << "each record's space, processed first";
    ASSERT_TRUE(chart.BuildValueList(1, ZRK_CHART_ALL_REPORTS, &values));
    EXPECT_EQ(Series(values), (U64Series{{"", 3}, {"", 5}}));

    zrktest::CaptureSink sink;
    // The category exists but its value lists are still empty, which is an error of its own,
    // different from the unknown id 77 below.
    EXPECT_FALSE(chart.BuildValueList(0, docs->GetCategoryId(), &values));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "The selected category is not loaded"));
    // Filled by hand in place of a load. Space and file values differ, 11 and 1, so reading the
    // wrong list would show.
    docs->GetSpaceValues()->AddItemToTail(11);
    docs->GetFileValues()->AddItemToTail(1);
    ASSERT_TRUE(chart.BuildValueList(1, docs->GetCategoryId(), &values));
    EXPECT_EQ(Series(values), (U64Series{{"", 1}}));
    EXPECT_FALSE(chart.BuildValueList(0, 77, &values));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "Invalid category id - 77"));

    // A category id puts the category's name in the title; ZRK_CHART_ALL_REPORTS puts the title of
    // the reports there.
    chart.InitTitle(images->GetCategoryId());
    EXPECT_STREQ(chart.GetTitle(), "Images - History Chart");
    chart.InitTitle(ZRK_CHART_ALL_REPORTS);
    EXPECT_STREQ(chart.GetTitle(), "Nightly - History Chart");

    // A report of the SQL report database, kept by its plug-in's name.
    zrktest::ScratchDir dir;
    // The directory is declared before the database manager, so it is destroyed after it and
    // outlives the connection.
    rptest::Configs configs(dir.Path());
    char source[4096];
    ASSERT_TRUE(ZRK_SqlManager::BuildDefaultDataSource(dir.Path().c_str(), source, sizeof source));
    ZRK_SqlManager db(&configs.config, &configs.user, nullptr);
    char err[1024];
    ASSERT_TRUE(db.Connect(source, nullptr, nullptr, err, sizeof err)) << err;
    ZRK_ClsReport stored;
    rptest::Fill(stored, rptest::Spec());
    stored.SetPluginName("Default Module");
    uint32_t id = 0;
    ASSERT_TRUE(WPQ_SqlReportStore(&db).SaveReport(&stored, 0, 0xFFFFFFFF, &id)) << db.GetLastError();
    // The full report is looked up by the record's id, so the record must take the id that the
    // store gave out on saving.
    a.SetReportId(id);
    ASSERT_TRUE(chart.LoadClsReport(&db, &a));
    ASSERT_EQ(chart.GetClsReports()->Count(), 1u);
    EXPECT_STREQ(chart.GetClsReports()->GetHead()->GetName(), "Default Module");
    // One report was saved, so this id matches nothing. The failed load must leave the list as it
    // was.
    b.SetReportId(id + 100);
    EXPECT_FALSE(chart.LoadClsReport(&db, &b));
    EXPECT_EQ(chart.GetClsReports()->Count(), 1u);
    chart.ClearAll();
    EXPECT_EQ(chart.GetReports()->Count() + chart.GetCategories()->Count() + chart.GetClsReports()->Count(), 0u);
}

TEST_F(ViewCharts, HostsReportHasTheTableOfCountingHostsAndBothPies)
{
    zrktest::ScratchDir dir;
    WPQ_Config config;
    config.SetOemVendorName("Vendor & Co");
    // Markup characters must reach the PDF as plain text. The byte 0xFF cannot occur in UTF-8 and
    // is expected as the four visible characters \xFF.
    view.GetHosts()->GetHead()->GetValue()->SetDisplayName("web <b>\xff");
    std::string file = dir.Path() + "/hosts.pdf";
    ASSERT_TRUE(view.SaveHostsReport(&config, file.c_str()));
    std::vector<std::string> text;
    ASSERT_TRUE(rekit::ReadBack("pdf", file, &text)) << rekit::Join(text);
    EXPECT_FALSE(rekit::Matching(text, {"Hosts Analysis Report"}).empty());
    EXPECT_FALSE(rekit::Matching(text, {"Host Name", "File Count", "Disk Space"}).empty());
    EXPECT_FALSE(rekit::Matching(text, {"web <b>\\xFF", "11", "4.00 MB"}).empty()) << rekit::Join(text);
    // db has files of 0 bytes: no row, no space slice, but a slice of files.
    EXPECT_TRUE(rekit::Matching(text, {"db", "4"}).size() == 1) << rekit::Join(text);
    EXPECT_FALSE(rekit::Matching(text, {"Disk Space Usage Per Host"}).empty());
    EXPECT_FALSE(rekit::Matching(text, {"Number of Files Per Host"}).empty());
    EXPECT_FALSE(rekit::Matching(text, {"Vendor & Co"}).empty());

    // No host selected: no table, empty pies, still saved.
    for (auto* h = view.GetHosts()->GetHead(); h; h = h->GetNext())
        h->GetValue()->SetSelected(0);
    ASSERT_TRUE(view.SaveHostsReport(&config, file.c_str()));
    // The same path and vector are used again, so finding no "Host Name" also shows that the
    // earlier report was replaced.
    ASSERT_TRUE(rekit::ReadBack("pdf", file, &text));
    EXPECT_TRUE(rekit::Matching(text, {"Host Name"}).empty());
    testing::internal::CaptureStdout();
    EXPECT_TRUE(view.ShowHosts());
    std::string shown = testing::internal::GetCapturedStdout();
    // Unlike the PDF, the console table prints its header even when no host is selected.
    EXPECT_NE(shown.find("File Count"), std::string::npos);
    EXPECT_EQ(shown.find("web"), std::string::npos);

    zrktest::CaptureSink sink;
    // The directory "missing" is not created, so the file cannot be opened for writing.
    EXPECT_FALSE(view.SaveHostsReport(&config, (dir.Path() + "/missing/hosts.pdf").c_str()));
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::SaveHostsReport: Cannot save PDF document - "));
}

TEST(ViewHistory, HistoryReportDrawsBothChartsOrLeavesThemOut)
{
    ZRK_ClsReportView view;
    // The average is (4 + 50) / 2 = 27 MB, and the top of the space axis is 50 + 10 = 60 MB. The
    // two times give the "From" and "To" texts.
    Fill(view, {{"web", "s1", "daily", 10, 4 << 20, "01:00:00"}, {"web", "s1", "daily", 30, 50 << 20, "02:30:00"}});
    ASSERT_TRUE(view.AnalyzeReports(nullptr, ZRK_ANALYSIS_HISTORY));
    zrktest::ScratchDir dir;
    WPQ_Config config;
    std::string file = dir.Path() + "/history.pdf";
    ASSERT_TRUE(view.SaveHistoryReport(&config, ZRK_FIRST_SELECTED_CHART, file.c_str()));
    std::vector<std::string> text;
    ASSERT_TRUE(rekit::ReadBack("pdf", file, &text)) << rekit::Join(text);
    const std::string all = rekit::Join(text);
    for (const char* want : {"Disk Space Usage History - WEB - daily", "Number of Files History - WEB - daily",
                             "Minimum: 4 MB", "Maximum: 50 MB", "Average: 27 MB", "From: 01:00:00", "To: 02:30:00",
                             "Date: 2026/03/04", "Minimum: 10 Files", "0 MB", "60 MB"})
        EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
    // The axis of the space chart starts at 0 (4 - 10 is below it); of the
    // file chart at 10 - 10 = 0 too, while the top is the largest plus 10.
    EXPECT_NE(all.find("40 Files"), std::string::npos);

    view.GetHistoryCharts()->GetHead()->GetValue()->SetSelected(0);
    zrktest::CaptureSink sink;
    // The report is still saved when its charts cannot be built. Each of the two, space and files,
    // logs its own message, so the messages are counted rather than just looked for.
    ASSERT_TRUE(view.SaveHistoryReport(&config, ZRK_FIRST_SELECTED_CHART, file.c_str()));
    size_t missing = 0;
    for (const std::string& t : sink.Texts())
        missing += t == "ZRK_ClsReportView::AddHistoryLineChart: Cannot build chart data.";
    EXPECT_EQ(missing, 2u);
    ASSERT_TRUE(rekit::ReadBack("pdf", file, &text));
    EXPECT_TRUE(rekit::Matching(text, {"History - WEB"}).empty());
}

TEST(ViewUsersReport, UsersReportAndTableOfAStoredView)
{
    zrktest::ScratchDir dir;
    rptest::Configs configs(dir.Path());
    ZRK_ClsReportManager store(&configs.config, &configs.user, nullptr);
    ASSERT_TRUE(store.Init());
    ZRK_ClsReportManager::Holder hold(&store);
    // Two reports that differ in the host alone, so each user's totals must be summed over both:
    // alice has 2 + 2 = 4 files and =bob 3 + 3 = 6.
    for (const char* host : {"host-a", "host-b"}) {
        rptest::Spec spec;
        spec.host = host;
        // The name with a leading equals sign must come through unchanged.
        spec.owners = {{"alice", 2}, {"=bob", 3}};
        ZRK_ClsReport report;
        rptest::Fill(report, spec);
        uint32_t id = 0;
        ASSERT_TRUE(store.AddReport(nullptr, &report, &id));
    }
    uint32_t viewId = 0;
    ZRK_ClsReportView* view = nullptr;
    ASSERT_TRUE(store.AddReportView(0, 0, 0, 0, "", &viewId, &view));
    ASSERT_TRUE(view->AnalyzeReports(nullptr, ZRK_ANALYSIS_USERS));
    std::string file = dir.Path() + "/users.pdf";
    ASSERT_TRUE(view->SaveUsersReport(&configs.config, file.c_str()));
    std::vector<std::string> text;
    ASSERT_TRUE(rekit::ReadBack("pdf", file, &text)) << rekit::Join(text);
    EXPECT_FALSE(rekit::Matching(text, {"User Name", "File Count", "Disk Space"}).empty());
    EXPECT_FALSE(rekit::Matching(text, {"alice", "4", "400 Bytes"}).empty()) << rekit::Join(text);
    EXPECT_FALSE(rekit::Matching(text, {"=bob", "6", "600 Bytes"}).empty()) << rekit::Join(text);
    EXPECT_FALSE(rekit::Matching(text, {"Number of Files Per User"}).empty());

    // The console table is checked against the same totals as the PDF.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(view->ShowUsers());
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("alice"), std::string::npos);
    EXPECT_NE(shown.find("600 Bytes"), std::string::npos);
}
