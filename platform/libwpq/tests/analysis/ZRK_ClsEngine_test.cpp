// Inline part of the engine objects: mode names, day arithmetic, the
// reporter's native export on its own thread.
#include "WPQ_ReportTestKit.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "analysis/ZRK_ClsFilter.h"
#include "analysis/ZRK_ClsFinder.h"
#include "report/ZRK_ClsReport.h"
#include "writers/ZRK_ClsReporter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{

// The engine supplies the thread bodies; a test body is enough to make the
// objects.
class TestClassifier : public ZRK_ClsClassifier
{
  public:
    TestClassifier() : ZRK_ClsClassifier(nullptr, nullptr, nullptr, nullptr) {}
    uint32_t ThreadFunc() override { return 0; }
};

class TestFilter : public ZRK_ClsFilter
{
  public:
    TestFilter() : ZRK_ClsFilter(nullptr, nullptr, nullptr) {}
    uint32_t ThreadFunc() override { return 0; }
};

// Polls up to 500 times with 10 ms between polls, so it gives up after about 5 seconds. On giving
// up it returns ZRK_STATUS_RUNNING, which makes the caller's comparison fail instead of hanging
// the test.
uint32_t WaitWhileRunning(ZRK_ProgressObj& object)
{
    for (int i = 0; i < 500 && object.GetProcessStatus() == ZRK_STATUS_RUNNING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return object.GetProcessStatus();
}

} // namespace

TEST(ClsEngineObjects, ModeNamesOfClassifierAndReporter)
{
    TestClassifier classifier;
    ZRK_ClsReporter reporter(nullptr, nullptr, nullptr);
    struct Case {
        // The two classes agree on most modes but not on 3, 15, 17 and 23. A mode that has no name
        // of its own, up to 0xFFFFFFFF, gives "Category" in both.
        uint32_t mode;
        const char* classifierName;
        const char* reporterName;
    } cases[] = {
        {0, "File Extension", "File Extension"},
        {1, "Category", "Category"},
        {2, "File Size", "File Size"},
        {3, "File Owner", "User Name"},
        {4, "Creation Time", "Creation Time"},
        {12, "Last Access Days", "Last Access Days"},
        {13, "Category", "Category"},
        {14, "Category", "Category"},
        {15, "File Attribute", "Category"},
        {16, "Directory", "Directory"},
        {17, "Creation Year", "Category"},
        {20, "Category", "Category"},
        {23, "Last Access Hour", "Category"},
        {24, "Category", "Category"},
        {0xFFFFFFFF, "Category", "Category"},
    };
    for (const Case& c : cases) {
        classifier.SetClsMode(c.mode);
        reporter.SetCatMode(c.mode);
        // EXPECT with the mode in the message lets one run report every wrong row.
        EXPECT_STREQ(classifier.GetClsModeDescription(), c.classifierName) << c.mode;
        EXPECT_STREQ(reporter.GetCatModeDescription(), c.reporterName) << c.mode;
    }
    ZRK_ViewClassifier* view = &classifier;
    EXPECT_EQ(view->GetProcessStatus(), ZRK_STATUS_IDLE);
    ZRK_ViewClassifier::Destroy(nullptr);
}

TEST(ClsEngineObjects, FilterDayArithmetic)
{
    tagZRK_DATE date{2019, 5, 22, 0};
    // A year counts as 365 days and a month as 30, without leap days: 2019 * 365 + 5 * 30 + 22 =
    // 737107. Such numbers are good for differences, not as calendar days.
    EXPECT_EQ(ZRK_ClsFilter::CalcDays(&date), 737107u);
    date.month = 13;
    EXPECT_EQ(ZRK_ClsFilter::CalcDays(&date), 737107u + 8 * 30) << "months are taken as they are";
    TestFilter filter;
    // The size needs more than 32 bits; a total kept in 32 bits would come out as 0.
    filter.AddFile(uint64_t(5) << 32);
    EXPECT_EQ(filter.GetTotalSpace(), uint64_t(5) << 32);
    EXPECT_EQ(filter.GetTotalFiles(), 1u);
}

TEST(ClsReporterThread, ExportsNativeReportAndRefusesOtherFormats)
{
    std::string dir = WPQ_ReportTestKit::ScratchDir("reporter");
    ZRK_ClsReport report;
    WPQ_ReportTestKit::FillReportFields(report);
    ZRK_ClsReporter reporter(nullptr, nullptr, nullptr);
    std::string file = dir + "/export.qzr";
    ASSERT_TRUE(reporter.StartExport(&report, ZRK_REPORT_FORMAT_NATIVE, file.c_str()));
    EXPECT_FALSE(reporter.StartExport(&report, ZRK_REPORT_FORMAT_NATIVE, file.c_str())) << "already running";
    EXPECT_EQ(WaitWhileRunning(reporter), 1u);
    EXPECT_EQ(reporter.GetProgress(), 100u);
    reporter.StopAll();
    ZRK_ClsReport loaded;
    ASSERT_TRUE(loaded.Load(file.c_str(), 1));
    // Comparing dumps of the source and the reloaded report checks the export and the loader
    // together.
    EXPECT_EQ(WPQ_ReportTestKit::DumpReport(loaded), WPQ_ReportTestKit::DumpReport(report));

    // An unsupported format does not refuse the start. The failure shows only once the thread has
    // ended, as status 0 and the status string, so a caller has to check the final status too.
    ASSERT_TRUE(reporter.StartExport(&report, 7, (dir + "/export.bad").c_str()));
    EXPECT_EQ(WaitWhileRunning(reporter), 0u);
    EXPECT_STREQ(reporter.GetStatusString(), "Operation Failed");
    reporter.StopAll();
}
