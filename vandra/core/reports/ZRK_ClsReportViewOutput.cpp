// The analysis reports of a report view (hosts, users and history as PDF)
// and its console tables. Every name from a report goes into the PDF in the
// printable form.
#include "reports/ZRK_ClsPdfOutput.h"
#include "reports/ZRK_ClsReportView.h"

#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "analysis/ZRK_CatList.h"
#include "base/WPQ_Escape.h"
#include "config/WPQ_Config.h"
#include "writers/ZRK_PdfDocument.h"
#include "writers/ZRK_PdfLineChart.h"
#include "writers/ZRK_PdfPieChart.h"
#include "writers/ZRK_PdfTable.h"

#include <string>

// A macro and not a function, so that __FILE__ and __LINE__ are those of the place that reports.
#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

namespace
{
const char* const kKeywords = "Disk Space Analyzer, Disk Space Usage, Disk Space Usage Report";

// The texts that tell the hosts and the users report apart.
struct CategoryReport {
    const char* name;       // "Hosts Analysis Report"
    const char* initTitle;  // the document's title
    const char* source;     // "ZRK_ClsReportView::SaveHostsReport"
    const char* what;       // "hosts", in the table messages
    const char* nameColumn; // "Host Name"
    const char* spacePie;   // "Disk Space Usage Per Host"
    const char* filesPie;   // "Number of Files Per Host"
};

// The values go in by position and are all plain strings, so a swapped pair still compiles: keep
// the order of CategoryReport. The source and what texts end up in the error messages only.
const CategoryReport kHosts = {
    "Hosts Analysis Report",     "Number of Files Per Host", "ZRK_ClsReportView::SaveHostsReport", "hosts", "Host Name",
    "Disk Space Usage Per Host", "Number of Files Per Host"};
const CategoryReport kUsers = {
    "Users Analysis Report",     "Number of Files Per User", "ZRK_ClsReportView::SaveUsersReport", "users", "User Name",
    "Disk Space Usage Per User", "Number of Files Per User"};

// A null config gives an empty product name, so that the reports can be made without a
// configuration.
const char* ProductName(WPQ_Config* config)
{
    return config ? config->GetProductName() : "";
}
} // namespace

// Page texts shared by the three PDF reports: report name and today's date on top, product name
// and vendor text at the bottom. Without a config both footers are empty.
void ZRK_ClsReportView::SetReportPageTexts(ZRK_PdfDocument* doc, WPQ_Config* config, const char* name)
{
    // Starts empty, so the header has a valid string even if no date gets written.
    char date[ZRK_DATE_SIZE] = "";
    ZRK_GetDateStringEx(date, sizeof date, "-");
    doc->SetHeaderLeft(name);
    doc->SetHeaderRight(date);
    doc->SetFooterLeft(config ? config->GetProductName() : "");
    doc->SetFooterRight(WPQ_Escape::Printable(config ? config->GetReportVendorInfo() : "").c_str());
}

int ZRK_ClsReportView::SaveHostsReport(WPQ_Config* config, const char* file)
{
    return SaveCategoryReport(config, file, ZRK_ANALYSIS_HOSTS);
}

int ZRK_ClsReportView::SaveUsersReport(WPQ_Config* config, const char* file)
{
    return SaveCategoryReport(config, file, ZRK_ANALYSIS_USERS);
}

// One body for the hosts and the users report, which differ in their texts and in the list and
// chart builders. The document is built in memory order: page texts, Init, table, pies, and is
// saved last, so a failure before that returns 0 without reaching the save.
int ZRK_ClsReportView::SaveCategoryReport(WPQ_Config* config, const char* file, uint32_t analysisType)
{
    // Any type other than ZRK_ANALYSIS_HOSTS is handled as users, here and in AddAnalysisPies.
    const bool hosts = analysisType == ZRK_ANALYSIS_HOSTS;
    const CategoryReport& r = hosts ? kHosts : kUsers;
    ZRK_PdfDocument doc;
    SetReportPageTexts(&doc, config, r.name);
    if (!doc.Init(0, r.initTitle, ProductName(config), kKeywords)) {
        REPORT(ZRK_LEVEL_ERROR, "%s: Cannot init PDF document.", r.source);
        return 0;
    }
    ZRK_CatList list;
    // A list that cannot be built or is empty only drops the table: the report goes on with the
    // pies. A table that was begun and then fails ends the whole report.
    if ((hosts ? BuildHostList(&list) : BuildUserList(&list)) && list.Count()) {
        ZRK_PdfTable table(&doc, r.name, 1);
        if (!table.OpenHeader(18)) {
            REPORT(ZRK_LEVEL_ERROR, "%s: Cannot open %s table header.", r.source, r.what);
            return 0;
        }
        // The columns must be added between OpenHeader and CloseHeader, and each row below fills
        // them by position: name, file count, disk space.
        table.AddColumn(0, r.nameColumn);
        table.AddColumn(100, "File Count");
        table.AddColumn(100, "Disk Space");
        if (!table.CloseHeader()) {
            REPORT(ZRK_LEVEL_ERROR, "%s: Cannot close %s table header.", r.source, r.what);
            return 0;
        }
        for (auto* item = list.GetHead(); item; item = item->GetNext()) {
            const tagZRK_CAT_INFO* cat = item->GetValue();
            char files[ZRK_NAME_SIZE], space[ZRK_NAME_SIZE];
            ZRK_FormatCount(cat->files, files, sizeof files);
            ZRK_FormatSize(cat->space, space, sizeof space);
            if (!table.OpenRow()) {
                REPORT(ZRK_LEVEL_ERROR, "%s: Cannot open %s table row.", r.source, r.what);
                return 0;
            }
            // Only the name comes from a report and needs the printable form; the other two cells
            // were formatted just above.
            table.AddDataText(WPQ_Escape::Printable(cat->name).c_str());
            table.AddDataText(files);
            table.AddDataText(space);
            if (!table.CloseRow()) {
                REPORT(ZRK_LEVEL_ERROR, "%s: Cannot close %s table row.", r.source, r.what);
                return 0;
            }
        }
        if (!table.Close()) {
            REPORT(ZRK_LEVEL_ERROR, "%s: Cannot close %s table.", r.source, r.what);
            return 0;
        }
    }
    // Passes r.source on so that a chart error names the method that was called, not this helper.
    if (!AddAnalysisPies(analysisType, &doc, r.source)) return 0;
    if (!ZRK_SavePdfReport(&doc, file)) {
        // The name may be null here, and a null for %s is undefined, hence the empty string.
        REPORT(ZRK_LEVEL_ERROR, "%s: Cannot save PDF document - %s", r.source, file ? file : "");
        return 0;
    }
    return 1;
}

// Adds the two pies, space first and then files, to a document that is already initialised. It
// builds its own series and so does not depend on the table's list. The first failure returns 0
// and leaves the pies drawn so far in the document.
int ZRK_ClsReportView::AddAnalysisPies(uint32_t analysisType, ZRK_PdfDocument* doc, const char* source)
{
    const bool hosts = analysisType == ZRK_ANALYSIS_HOSTS;
    const CategoryReport& r = hosts ? kHosts : kUsers;
    // Ties each chart type to its title and to the unit of its values, so that space is shown as
    // bytes and files as a plain count.
    const struct {
        uint32_t type;
        const char* title;
        uint32_t kind;
    } pies[] = {{ZRK_CHART_SPACE, r.spacePie, ZRK_PdfPieChart::kValueBytes},
                {ZRK_CHART_FILES, r.filesPie, ZRK_PdfPieChart::kValueCount}};
    for (const auto& p : pies) {
        // Declared inside the loop, so the files pie starts with an empty series and does not
        // inherit the space values.
        ZRK_List<uint64_t> series;
        uint64_t total = 0;
        if (!(hosts ? BuildChartDataHosts(p.type, &series, &total) : BuildChartDataUsers(p.type, &series, &total)))
            return 0;
        ZRK_PdfPieChart pie(doc, p.title, p.kind, 0, 0);
        // A zero value is skipped before AddValue is called and is not a failure: values 300, 0
        // and 100 give two slices.
        for (auto* item = series.GetHead(); item; item = item->GetNext())
            if (item->GetValue() &&
                !pie.AddValue(WPQ_Escape::Printable(item->GetName()).c_str(), double(item->GetValue()), 0))
                return 0;
        if (!pie.Close()) {
            REPORT(ZRK_LEVEL_ERROR, "%s: Cannot close PDF chart", source ? source : r.source);
            return 0;
        }
    }
    return 1;
}

// Draws two charts from the same chartId, space in MB and then the number of files. The second is
// tried only when the first returned 1, and the file is saved only after both did.
int ZRK_ClsReportView::SaveHistoryReport(WPQ_Config* config, uint32_t chartId, const char* file)
{
    ZRK_PdfDocument doc;
    SetReportPageTexts(&doc, config, "History Analysis Report");
    if (!doc.Init(1, "Number of Files History", ProductName(config), kKeywords)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::SaveHistoryReport: Cannot init PDF document.");
        return 0;
    }
    if (!AddHistoryLineChart(chartId, 0, " MB", &doc) || !AddHistoryLineChart(chartId, 2, " Files", &doc)) return 0;
    if (!ZRK_SavePdfReport(&doc, file)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::SaveHistoryReport: Cannot save PDF document - %s",
               file ? file : "");
        return 0;
    }
    return 1;
}

// Draws one history series with its legend. The files argument goes unchanged to
// BuildChartDataHistory, which selects the series by it (0 for the MB chart, 2 for the files
// chart) and also supplies the title and the minimum, maximum and average.
int ZRK_ClsReportView::AddHistoryLineChart(uint32_t chartId, uint32_t files, const char* suffix, ZRK_PdfDocument* doc)
{
    ZRK_List<double> series;
    double min = 0, max = 0, avg = 0;
    char title[ZRK_NAME_SIZE];
    // Missing data is reported but returns 1, so SaveHistoryReport leaves out this chart and still
    // saves the document. 0 is kept for a failure while drawing.
    if (!BuildChartDataHistory(chartId, files, &series, &min, &max, &avg, title, sizeof title)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::AddHistoryLineChart: Cannot build chart data.");
        return 1;
    }
    // The suffix is also printed with %s below, which needs a real string.
    if (!suffix) suffix = "";
    ZRK_PdfLineChart chart(doc, WPQ_Escape::Printable(title).c_str(), 90);
    chart.SetLegendWidth(140);
    chart.SetYLabelsSuffix(suffix);
    // Leaves a margin of 10 on both sides but never goes below 0: a minimum of 250 starts the axis
    // at 240, one of 4 at 0. With a flat series at 50 the axis still runs from 40 to 60 instead of
    // having no height.
    chart.SetMinValue(min - 10 < 0 ? 0 : min - 10);
    chart.SetMaxValue(max + 10);
    const struct {
        const char* name;
        double value;
    } stats[] = {{"Minimum:", min}, {"Maximum:", max}, {"Average:", avg}};
    for (const auto& s : stats) {
        char text[ZRK_NAME_SIZE];
        // Rounded to whole numbers: 1234.6 with " MB" is shown as "1235 MB".
        ZRK_Format(text, sizeof text, "%.0f%s", s.value, suffix);
        chart.AddLegendField(s.name, text);
    }
    // A point is named "<date> <time>": the legend gives the time and the
    // date of the first and of the last point.
    const struct {
        const char* name;
        ZRK_ListItem<double>* point;
    } ends[] = {{"From:", series.GetHead()}, {"To:", series.GetTail()}};
    for (const auto& e : ends) {
        // Both ends are null for an empty series. With a single point, head and tail are the same
        // item and the legend shows it twice.
        if (!e.point || !e.point->GetName()) continue;
        char date[ZRK_NAME_SIZE], time[ZRK_NAME_SIZE];
        // Carried from the first token call to the second, which goes on after the date; it must
        // start at 0 again for each point.
        uint32_t pos = 0;
        // Both parts are read before any field is added, so a name with only one part adds neither
        // a time nor a date.
        if (ZRK_GetToken1(e.point->GetName(), &pos, date, sizeof date) &&
            ZRK_GetToken1(e.point->GetName(), &pos, time, sizeof time)) {
            chart.AddLegendField(e.name, WPQ_Escape::Printable(time).c_str());
            chart.AddLegendField("Date:", WPQ_Escape::Printable(date).c_str());
        }
    }
    // Points are drawn in list order. One that is refused ends the method at once, without Close.
    for (auto* point = series.GetHead(); point; point = point->GetNext())
        if (!chart.AddValue(point->GetValue(), WPQ_Escape::Printable(point->GetName()).c_str())) return 0;
    return chart.Close();
}

// Lists the same hosts as the PDF table, from the same BuildHostList. Here a failed build returns
// 0, as there is nothing else to show.
int ZRK_ClsReportView::ShowHosts()
{
    ZRK_CatList list;
    if (!BuildHostList(&list)) return 0;
    return list.Show();
}

int ZRK_ClsReportView::ShowUsers()
{
    ZRK_CatList list;
    if (!BuildUserList(&list)) return 0;
    return list.Show();
}
