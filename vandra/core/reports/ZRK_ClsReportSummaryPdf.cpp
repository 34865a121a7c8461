/*
 * Draws the summary report into one PDF document held in memory, m_doc, which every drawing method
 * here appends to. Init has to come first because it sets the header, footer and title;
 * AddReportIndex and AddReport then add content, and SaveReport writes the finished document out.
 * Which parts of a single report appear, and in which order, is decided by WriteReportPart of the
 * base class, which calls back into the drawing methods through the lambdas set up in AddReport.
 * Each table goes through the same sequence of header, columns, rows and close, and a step that
 * fails is logged and ends the method with 0.
 */
#include "reports/ZRK_ClsReportSummaryPdf.h"

#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "base/WPQ_Escape.h"
#include "config/WPQ_Config.h"
#include "engine/WPQ_Product.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsPdfOutput.h"
#include "writers/ZRK_PdfLineChart.h"
#include "writers/ZRK_PdfPieChart.h"
#include "writers/ZRK_PdfTable.h"

#include <string>

#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

namespace
{
// The printable form every text of a report takes in a PDF.
std::string P(const char* text)
{
    // The string is returned by value, so the pointer in P(x).c_str() lives only to the end of the
    // statement that uses it. A text needed for longer must be kept in a std::string, as Init does
    // with safeTitle.
    return WPQ_Escape::Printable(text);
}

// 86,400 seconds times 10,000,000 ticks, so absolute times count in steps of 100 ns.
const uint64_t kTicksPerDay = 864000000000ULL;

// The date and time texts of an absolute time.
void DateAndTime(uint64_t absTime, char* date, char* time)
{
    tagZRK_DATE d{};
    tagZRK_TIME t{};
    // Both texts are emptied before the conversion, so a time that cannot be converted gives blank
    // fields and not leftover stack content. Both buffers must hold ZRK_NAME_SIZE characters, the
    // size passed to the formatters below.
    date[0] = time[0] = '\0';
    if (!ZRK_ConvertAbsTime(absTime, &d, &t)) return;
    ZRK_FormatDateString(&d, 0, "-", date, ZRK_NAME_SIZE);
    ZRK_FormatTimeString(&t, time, ZRK_NAME_SIZE);
}
} // namespace

ZRK_ClsReportSummaryPdf::ZRK_ClsReportSummaryPdf(WPQ_Config* config, ZRK_ClsConfigUser* user, ZRK_ConfigObj* params,
                                                 ZRK_Event* stop)
    : ZRK_ClsReportSummary(config, user, params, stop, "ZRK_ClsReportSummaryPdf")
{
}

int ZRK_ClsReportSummaryPdf::Init(const char* title, uint32_t flags, uint32_t days)
{
    // The days kept here come back through GetDays when AddReport draws its line charts, so Init
    // must precede AddReport.
    SetOptions(flags, days);
    WPQ_Config* config = GetConfig();
    char date[ZRK_DATE_SIZE] = "";
    ZRK_GetDateStringEx(date, sizeof date, "-");
    std::string safeTitle = P(title);
    m_doc.SetHeaderLeft(safeTitle.c_str());
    m_doc.SetHeaderRight(date);
    // A null config is accepted: the footer then uses product type 0 and an empty page address.
    m_doc.SetFooterLeft(WPQ_GetProductName(config ? config->GetProductType() : 0));
    m_doc.SetFooterRight(P(config ? config->GetProductPageUrl() : "").c_str());
    if (!m_doc.Init(0, safeTitle.c_str(), GetProductName(), "File Classification, Disk Space Analysis")) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportSummaryPdf::Init: Cannot init PDF document.");
        return 0;
    }
    return 1;
}

int ZRK_ClsReportSummaryPdf::SaveReport(const char* file)
{
    if (!ZRK_SavePdfReport(&m_doc, file)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportSummaryPdf::SaveReport: Cannot save PDF document - %s", file ? file : "");
        return 0;
    }
    return 1;
}

int ZRK_ClsReportSummaryPdf::AddSummary(const char* caption, ZRK_ConfigObj* object)
{
    // Logs the failed step and yields 0, so each check below can log and leave in one statement.
    // REPORT expands inside the lambda, so all failures of this method carry the same source line
    // and only the text tells them apart.
    auto fail = [](const char* what) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportSummaryPdf::AddSummary: %s", what);
        return 0;
    };
    // This is the only place in the exporter that asks for a new page, which is why the index and
    // each report start on one: both begin with a summary.
    if (!m_doc.AddPage(nullptr)) return fail("Cannot add PDF document page.");
    ZRK_PdfTable table(&m_doc, P(caption).c_str(), 0);
    if (!table.OpenHeader(18)) return fail("Cannot open PDF table header.");
    table.AddColumn(140, "Property");
    table.AddColumn(160, "Value");
    if (!table.CloseHeader()) return fail("Cannot close PDF table header.");
    // A null object is not an error; it gives a table with its header and no rows.
    for (ZRK_Field* field = object ? object->GetFieldList()->GetHead() : nullptr; field; field = field->GetNext()) {
        if (!table.OpenRow()) return fail("Cannot open PDF table row.");
        table.AddDataText(P(field->GetName()).c_str());
        table.AddDataText(P(field->GetValue()).c_str());
        if (!table.CloseRow()) return fail("Cannot close PDF table row.");
    }
    if (!table.Close()) return fail("Cannot close PDF table.");
    return 1;
}

int ZRK_ClsReportSummaryPdf::AddReportIndex(ZRK_List<ZRK_ClsReportInfo*>* list)
{
    ZRK_ClsStats stats;
    ZRK_ConfigObj summary("Summary");
    // BuildIndex fills both stats and summary, so it must succeed before anything is drawn. The
    // hosts table and pie below read the same stats.
    if (!BuildIndex(list, &stats, &summary) || !AddSummary("Vandra Summary Report", &summary)) return 0;
    auto fail = [](const char* what) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportSummaryPdf::AddReportIndex: %s", what);
        return 0;
    };

    ZRK_PdfTable hosts(&m_doc, "Servers and NAS Storage Devices", 1);
    if (!hosts.OpenHeader(18)) return fail("Cannot open hosts table header.");
    hosts.AddColumn(0, "Host Name");
    hosts.AddColumn(130, "Last Report");
    hosts.AddColumn(60, "Reports");
    hosts.AddColumn(80, "File Count");
    hosts.AddColumn(80, "Disk Space");
    hosts.AddColumn(80, "Disk Space (%)");
    if (!hosts.CloseHeader()) return fail("Cannot close hosts table header.");
    for (auto* item = stats.GetHostList()->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsStatsHost* host = item->GetValue();
        ZRK_ClsReportInfo* last = nullptr;
        // last is read only when GetLastReport returns non-zero; a host without a last report
        // shows "NA".
        std::string when = host->GetLastReport(&last) ? std::string(last->GetDate()) + " " + last->GetTime() : "NA";
        char count[32], files[ZRK_NAME_SIZE], space[ZRK_NAME_SIZE];
        ZRK_Format(count, sizeof count, "%lu", static_cast<unsigned long>(host->GetReportCount()));
        ZRK_FormatCount(host->GetTotalFiles(), files, sizeof files);
        ZRK_FormatSize(host->GetTotalSpace(), space, sizeof space);
        if (!hosts.OpenRow()) return fail("Cannot open hosts table row.");
        hosts.AddDataText(P(host->GetHostName()).c_str());
        hosts.AddDataText(P(when.c_str()).c_str());
        hosts.AddDataString(count);
        hosts.AddDataText(files);
        hosts.AddDataText(space);
        hosts.AddDataProgress(68, Percent(host->GetTotalSpace(), stats.GetTotalSpace()));
        if (!hosts.CloseRow()) return fail("Cannot close hosts table row.");
    }
    if (!hosts.Close()) return fail("Cannot close hosts table.");

    // A single host would fill the whole pie, so the chart needs two. Hosts without any space get
    // no slice but still count here: with hosts of 0 and 500 bytes the pie is drawn with one
    // slice.
    if (stats.GetHostCount() > 1) {
        ZRK_PdfPieChart pie(&m_doc, "Disk Space Usage Per Server", ZRK_PdfPieChart::kValueBytes, 0, 0);
        for (auto* item = stats.GetHostList()->GetHead(); item; item = item->GetNext())
            if (item->GetValue()->GetTotalSpace() &&
                !pie.AddValue(P(item->GetValue()->GetHostName()).c_str(), double(item->GetValue()->GetTotalSpace()), 0))
                return 0;
        if (!pie.Close()) return fail("Cannot close hosts chart.");
    }

    ZRK_PdfTable reports(&m_doc, "File Classification Reports Included in the Summary", 1);
    if (!reports.OpenHeader(18)) return fail("Cannot open reports table header.");
    reports.AddColumn(70, "Date");
    reports.AddColumn(60, "Time");
    reports.AddColumn(0, "Command Name");
    reports.AddColumn(80, "Host Name");
    reports.AddColumn(80, "File Count");
    reports.AddColumn(80, "Disk Space");
    if (!reports.CloseHeader()) return fail("Cannot close reports table header.");
    for (auto* item = list->GetHead(); item; item = item->GetNext()) {
        const ZRK_ClsReportInfo* info = item->GetValue();
        char command[ZRK_NAME_SIZE], files[ZRK_NAME_SIZE], space[ZRK_NAME_SIZE];
        // The name is made printable before it is shortened, so the limit of 34 applies to the
        // text as drawn, and command needs no second conversion when it is added below.
        ZRK_BuildShortName(P(info->GetCommandName()).c_str(), 34, command, sizeof command);
        ZRK_FormatCount(info->GetTotalFiles(), files, sizeof files);
        ZRK_FormatSize(info->GetTotalSpace(), space, sizeof space);
        if (!reports.OpenRow()) return fail("Cannot open reports table row.");
        reports.AddDataText(P(info->GetDate()).c_str());
        reports.AddDataText(P(info->GetTime()).c_str());
        reports.AddDataText(command);
        reports.AddDataText(P(info->GetHostName()).c_str());
        reports.AddDataText(files);
        reports.AddDataText(space);
        if (!reports.CloseRow()) return fail("Cannot close reports table row.");
    }
    if (!reports.Close()) return fail("Cannot close reports table.");
    return 1;
}

int ZRK_ClsReportSummaryPdf::AddCategoryTable(const ReportPart& part)
{
    // The kind of part changes only the method name shown in the messages; class and group tables
    // are drawn alike.
    const char* source = part.classes ? "AddClsClassList" : "AddClsGroupList";
    auto fail = [source](const char* what) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportSummaryPdf::%s: %s", source, what);
        return 0;
    };
    ZRK_PdfTable table(&m_doc, P(part.categoryCaption).c_str(), 0);
    if (!table.OpenHeader(18)) return fail("Cannot open PDF table header.");
    table.AddColumn(0, "Category");
    table.AddColumn(80, "Files");
    table.AddColumn(80, "Size");
    table.AddColumn(80, "Size (%)");
    if (!table.CloseHeader()) return fail("Cannot close PDF table header.");
    for (const Row& row : part.rows) {
        char files[32], space[ZRK_NAME_SIZE];
        // The cast gives "%lu" the exact argument type it requires, whatever integer type the row
        // uses.
        ZRK_Format(files, sizeof files, "%lu", static_cast<unsigned long>(row.files));
        ZRK_FormatSize(row.space, space, sizeof space);
        if (!table.OpenRow()) return fail("Cannot open PDF table row.");
        table.AddDataText(P(row.name).c_str());
        table.AddDataString(files);
        table.AddDataText(space);
        table.AddDataProgress(68, row.percent);
        if (!table.CloseRow()) return fail("Cannot close PDF table row.");
    }
    if (!table.Close()) return fail("Cannot close PDF table.");
    return 1;
}

int ZRK_ClsReportSummaryPdf::AddReport(ZRK_ClsReport* report)
{
    // The lambdas capture this and are called from WriteReportPart, so the writer stays a local
    // that does not outlive the call.
    PartWriter writer;
    writer.summary = [this](ReportPart& part) { return AddSummary(part.caption, part.results); };
    writer.table = [this](ReportPart& part) { return AddCategoryTable(part); };
    writer.chart = [this](ReportPart& part) {
        return AddPieChart("Disk Space Usage Per Category", ZRK_SUMMARY_KIND_SPACE, &part.chart);
    };
    // Every section: pies, and line charts for the last days.
    writer.section = [this](const Section& s, const char* title, ZRK_List<uint64_t>* list) {
        // Modes 10, 11 and 12 become line charts over the days given to Init; mode 9 or 13 would
        // be a pie. The results of both calls are dropped, so a chart that cannot be drawn does
        // not fail the report.
        if (s.mode >= 10 && s.mode <= 12)
            AddLineChart(title, s.kind, GetDays(), list);
        else
            AddPieChart(title, s.kind, list);
    };
    // All 32 bits are set, so this mask holds back no section.
    writer.shown = 0xFFFFFFFF;
    return WriteReportPart(report, writer);
}

int ZRK_ClsReportSummaryPdf::AddPieChart(const char* caption, uint32_t kind, ZRK_List<uint64_t>* list)
{
    // Nothing to draw counts as success. A list holding only zeros passes this check, adds no
    // slice, and the result is then that of pie.Close.
    if (!list->Count()) return 1;
    ZRK_PdfPieChart pie(&m_doc, P(caption).c_str(), kind, 0, 0);
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        if (item->GetValue() && !pie.AddValue(P(item->GetName()).c_str(), double(item->GetValue()), 0)) return 0;
    return pie.Close();
}

int ZRK_ClsReportSummaryPdf::AddLineChart(const char* caption, uint32_t kind, uint32_t days, ZRK_List<uint64_t>* list)
{
    if (list->Count() < 2) return 1;
    ZRK_List<double> history;
    double minimum = 0, maximum = 0, average = 0, total = 0;
    // A list that was long enough but yields fewer than two points is a failure here, while a
    // short list above is a success.
    if (!BuildHistoryList(kind, list, &history, &minimum, &maximum, &average, &total) || history.Count() < 2) return 0;
    char totalText[ZRK_NAME_SIZE], minText[ZRK_NAME_SIZE], maxText[ZRK_NAME_SIZE], avgText[ZRK_NAME_SIZE];
    FormatHistoryValue(kind, total, totalText, sizeof totalText);
    FormatHistoryValue(kind, minimum, minText, sizeof minText);
    FormatHistoryValue(kind, maximum, maxText, sizeof maxText);
    FormatHistoryValue(kind, average, avgText, sizeof avgText);
    ZRK_PdfLineChart chart(&m_doc, P(caption).c_str(), 100);
    chart.SetLegendWidth(140);
    // The axis gets a margin of 10 on both sides but never starts below zero: values from 25 to 50
    // give 15 to 60, values from 4 to 50 give 0 to 60.
    chart.SetMinValue(minimum - 10 < 0 ? 0 : minimum - 10);
    chart.SetMaxValue(maximum + 10);
    // The suffix is plain text added to the axis labels, so for the space kind the history values
    // must already be in MB. Kinds other than files and space get no suffix.
    chart.SetYLabelsSuffix(kind == ZRK_SUMMARY_KIND_FILES ? " Files" : kind == ZRK_SUMMARY_KIND_SPACE ? " MB" : "");
    // The period runs from the first of its days to now, as the points do.
    const uint64_t now = ZRK_GetAbsTime();
    const uint64_t span = uint64_t(days) * kTicksPerDay;
    char fromDate[ZRK_NAME_SIZE], fromTime[ZRK_NAME_SIZE], toDate[ZRK_NAME_SIZE], toTime[ZRK_NAME_SIZE];
    // The values are unsigned, so a period longer than the time since tick 0 would wrap to a huge
    // date; it starts at 0 instead. For 7 days the span is 6,048,000,000,000 ticks.
    DateAndTime(now > span ? now - span : 0, fromDate, fromTime);
    DateAndTime(now, toDate, toTime);
    // Each "Time:" row belongs to the date row before it, so the order of the pairs matters. The
    // entries point into the local buffers above, which must be filled by now.
    const char* legend[][2] = {{"Total:", totalText}, {"Average:", avgText}, {"Minimum:", minText},
                               {"Maximum:", maxText}, {"From:", fromDate},   {"Time:", fromTime},
                               {"To:", toDate},       {"Time:", toTime}};
    for (const auto& field : legend)
        chart.AddLegendField(field[0], field[1]);
    for (auto* item = history.GetHead(); item; item = item->GetNext())
        if (!chart.AddValue(item->GetValue(), P(item->GetName()).c_str())) return 0;
    return chart.Close();
}
