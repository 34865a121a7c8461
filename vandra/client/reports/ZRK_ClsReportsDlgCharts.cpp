// The disk-usage charts of the selected reports: every file of every chosen
// report classified by one mode (extension, attributes, category, the year
// or hour of a time stamp) into one classifier on the loader's thread, then
// shown as disk space and file count in the bars or pie chart dialog.
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "ZRK_Time.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "base/WPQ_Prompter.h"
#include "dialogs/ZRK_BarsChartDlg.h"
#include "engine/ZRK_ClsEngineModes.h"
#include "protocol/ZRK_ClsReportLoader.h"
#include "reports/ZRK_ClsReportsDlg.h"

#include <cstdio>
#include <memory>

namespace
{

// The year charts cover this many years before the current one.
constexpr uint32_t kChartYears = 15;

// True for the modes the three year slots pass. The hour slots pass 21 to 23, which fall outside,
// so an hour chart gets no year range.
bool IsYearMode(uint32_t mode)
{
    return mode == 17 || mode == 18 || mode == 19;
}

} // namespace

void ZRK_ClsReportsDlg::ViewChartExtensions()
{
    ViewDiskUsageChart(0);
}

void ZRK_ClsReportsDlg::ViewChartAttributes()
{
    ViewDiskUsageChart(15);
}

void ZRK_ClsReportsDlg::ViewChartFileTypes()
{
    ViewDiskUsageChart(1);
}

void ZRK_ClsReportsDlg::ViewChartCreationYear()
{
    ViewDiskUsageChart(17);
}

void ZRK_ClsReportsDlg::ViewChartModificationYear()
{
    ViewDiskUsageChart(18);
}

void ZRK_ClsReportsDlg::ViewChartLastAccessYear()
{
    ViewDiskUsageChart(19);
}

void ZRK_ClsReportsDlg::ViewChartCreationHour()
{
    ViewDiskUsageChart(21);
}

void ZRK_ClsReportsDlg::ViewChartModificationHour()
{
    ViewDiskUsageChart(22);
}

void ZRK_ClsReportsDlg::ViewChartLastAccessHour()
{
    ViewDiskUsageChart(23);
}

// Gathers the selected reports, lets one loader run classify all their files into a single
// classifier, then hands that classifier's categories to the chart dialog twice: once for space,
// once for file counts. Returns 0 when nothing is selected, a step fails or the run is cancelled.
int ZRK_ClsReportsDlg::ViewDiskUsageChart(uint32_t mode)
{
    auto log = ZRK_GetReportFunction(__FILE__, __LINE__);
    // The loader works on this object and on the list below through pointers. Both are locals
    // here, and the loader itself lives inside RunLoader, so they outlast it.
    ZRK_ClsClassifier classifier(m_config, m_userConfig, m_results, nullptr);
    ZRK_List<ZRK_ClsReportInfo*> reports;
    if (GatherReports(&reports, "ViewDiskUsageChart", "Select one or more file classification reports.", 0) != 1)
        return 0;
    // The mode alone decides the kind of chart: bars need short names and prepared categories, the
    // pie branch takes the classifier as constructed.
    const bool bars = WPQ_GetClsModeChartType(mode) == 1;
    if (bars) {
        classifier.SetBuildShortNames(1);
        classifier.SetPreBuildCategories(1);
        tagZRK_DATE today{};
        if (IsYearMode(mode) && ZRK_GetCurrentDate(&today)) {
            // With a current year of 2024 the range is 2009 to 2024, sixteen years with both ends.
            // When the current date cannot be had, neither bound is set.
            classifier.SetMinYear(today.year - kChartYears);
            classifier.SetMaxYear(today.year);
        }
    }
    // Comes after the options above and before the run, so a classifier that cannot be set up
    // costs no transfer.
    if (!classifier.Init()) {
        log(ZRK_LEVEL_ERROR, "ZRK_ClsReportsDlg::ViewDiskUsageChart: Cannot init classifier");
        return 0;
    }
    if (RunLoader(
            "Processing Analysis Reports ...",
            [&](ZRK_ClsReportLoader* loader) { return loader->ClassifyReports(&reports, &classifier, mode); },
            "ZRK_ClsReportsDlg::ViewDiskUsageChart: Cannot start operation",
            [&](uint32_t err) {
                log(ZRK_LEVEL_ERROR,
                    "ZRK_ClsReportsDlg::ViewDiskUsageChart: Cannot build disk space usage chart (ERR:%lu)",
                    static_cast<unsigned long>(err));
            }) != RunEnd::Completed)
        return 0;
    // A run over reports without files still counts as completed, hence 1 here and not 0.
    if (classifier.GetTotalFiles() == 0) {
        WPQ_Prompter::Information(this, "No data to display.");
        return 1;
    }
    tagZRK_DATE today{};
    // The buffers start empty, so the date is simply blank in the bars chart when the current date
    // is not available.
    char date[64] = "", time[ZRK_NAME_SIZE] = "", host[ZRK_NAME_SIZE] = "";
    if (ZRK_GetCurrentDate(&today)) ZRK_FormatDateString(&today, 3, "/", date, sizeof date);
    ZRK_GetTimeString(time, sizeof time);
    ZRK_GetHostName(host, sizeof host);
    const char* description = classifier.GetClsModeDescription();
    char spaceTitle[ZRK_NAME_SIZE], filesTitle[ZRK_NAME_SIZE];
    snprintf(spaceTitle, sizeof spaceTitle, "Disk Space Usage Per %s", description);
    snprintf(filesTitle, sizeof filesTitle, "Number of Files Per %s", description);
    auto* categories = classifier.GetCatHash();
    std::unique_ptr<ZRK_ChartDlg> chart;
    int added = 0;
    if (bars) {
        auto barsChart = std::make_unique<ZRK_BarsChartDlg>(this, m_config);
        // The number before the last label picks the measure: 0 for disk space, 1 for file count.
        // The second chart is not tried when the first is refused.
        added = barsChart->AddChart(spaceTitle, nullptr, date, time, host, spaceTitle, categories, description, 0,
                                    "Disk Space Usage") &&
                barsChart->AddChart(filesTitle, nullptr, date, time, host, filesTitle, categories, description, 1,
                                    "Number Of Files");
        chart = std::move(barsChart);
    } else {
        chart = std::make_unique<ZRK_ChartDlg>(this, m_config);
        // The pie dialog labels its values itself ("Number of Files").
        added = chart->AddChart(spaceTitle, nullptr, nullptr, categories, description, 0) &&
                chart->AddChart(filesTitle, nullptr, nullptr, categories, description, 1);
    }
    // The dialog is shown only with both charts in it.
    if (!added) return 0;
    chart->FillDialog();
    chart->exec();
    return 1;
}
