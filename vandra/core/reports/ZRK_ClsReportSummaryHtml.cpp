/*
 * Writes the summary report as one HTML page, from top to bottom. Init opens the page and writes
 * its head, AddReportIndex and AddReport append captions and tables, and Close adds the tail and
 * commits. Nothing can be inserted later, so the order of the calls is the order on the page.
 * Names, captions and field values pass through H on their way into the markup. The table methods
 * return 0 at the first line that cannot be written, and charts are tables whose bars are div
 * elements with a width in pixels.
 */
#include "reports/ZRK_ClsReportSummaryHtml.h"

#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "config/WPQ_Config.h"
#include "engine/WPQ_Product.h"
#include "report/ZRK_ClsReport.h"

#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

namespace
{
// One entry per rule. Init takes the number of entries from the array's size, so a rule can be
// added without touching other code, but a forgotten comma would silently join two rules into one
// entry.
const char* const kStyles[] = {
    "body { margin: 0; padding: 0; background-color: #FFFFFF; font-family: verdana, arial; font-size: 0.75em; }",
    "a { color: #305070; font-weight: bold;}",
    "div.caption { width: 800px; font-size: 1.1em; font-weight: bold; margin-top: 30px; margin-bottom: 20px;}",
    "table.summary { width: 400px; border: 1px solid #c0c0c0; background: #f0f0f0; margin-bottom: 10px;}",
    "table.summary td { padding: 2px 20px; text-align: left;}",
    "table.hosts { width: 980px; border: 1px solid #c0c0c0; background: #f0f0f0; margin-bottom: 10px;}",
    "table.hosts th { padding: 10px 10px; color: #203040; background: #d0e0f0; text-align: left;}",
    "table.hosts td { padding: 2px 10px; text-align: left;}",
    "table.reports { width: 980px; border: 1px solid #c0c0c0; background: #f0f0f0; margin-bottom: 10px;}",
    "table.reports th { padding: 10px 10px; color: #203040; background: #d0e0f0; text-align: left;}",
    "table.reports td { padding: 2px 10px; text-align: left;}",
    "table.classes { width: 980px; border: 1px solid #c0c0c0; background: #f0f0f0; margin-bottom: 10px;}",
    "table.classes th { padding: 10px 10px; color: #203040; background: #d0e0f0; text-align: left;}",
    "table.classes td { padding: 2px 10px; text-align: left;}",
    "tr.er td { background: #f8f8f8; }",
    "tr.fr td { padding-top: 12px; }",
    "tr.lr td { padding-bottom: 12px; }",
    "tr.selected { background: #ffffa0;}",
    "div.bar { width: 10px; height: 12px; border: 1px solid #80A0C0; background: #C8D8E8;}",
    "div.header { border-bottom: 1px solid #c0c0c0; background: #f0f0f0; padding: 10px; }",
    // One rule (a long one, in two literals).
    ("div.message { width: 380px; margin-top: 20px; text-align: center; border: 1px solid #c0c0c0; "
     "background: #f0f0f0; padding: 10px; }"),
};

// The tail of each table tag: callers write "<table class='...'" and this adds the shared
// attributes and the closing bracket.
const char* const kTable = " border=0 margin=0 padding=0 cellpadding=0 cellspacing=0>";

// Returns a temporary string. Taking c_str() from it inside a LineF call is valid, since it lives
// until the end of that full expression; the pointer must not be kept longer.
std::string H(const char* text)
{
    return ZRK_ClsHtmlPage::Html(text);
}

// The width of a bar in pixels: the whole part of the percentage.
unsigned long Bar(double percent)
{
    // 33.9 gives 33, 0.8 gives 0 and anything from 100 up gives 100, which fits the 120 wide bar
    // column. Both limits are tested before the cast, because converting a negative double to an
    // unsigned type is undefined.
    return percent <= 0 ? 0 : percent >= 100 ? 100 : static_cast<unsigned long>(percent);
}
} // namespace

ZRK_ClsReportSummaryHtml::ZRK_ClsReportSummaryHtml(WPQ_Config* config, ZRK_ClsConfigUser* user, ZRK_ConfigObj* params,
                                                   ZRK_Event* stop)
    : ZRK_ClsReportSummary(config, user, params, stop, "ZRK_ClsReportSummaryHtml")
{
}

int ZRK_ClsReportSummaryHtml::Init(const char* file, const char* title, uint32_t flags, uint32_t days)
{
    SetOptions(flags, days);
    uint32_t err = 0;
    // IsOpen is tested first, so a second Init on an open page fails without calling Open again.
    if (m_page.IsOpen() || !m_page.Open(file, &err)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportSummaryHtml::Init: Cannot create report file - %s", file ? file : "");
        return 0;
    }
    WPQ_Config* config = GetConfig();
    // The configuration may be null; the head then gets an empty address and the product name for
    // type 0.
    return m_page.Head(title, kStyles, sizeof kStyles / sizeof kStyles[0], config ? config->GetProductUrl() : "",
                       WPQ_GetProductName(config ? config->GetProductType() : 0));
}

int ZRK_ClsReportSummaryHtml::Close()
{
    // Without an opened page there is nothing to finish, and the caller gets 0.
    if (!m_page.IsOpen()) return 0;
    uint32_t err = 0;
    // The tail must be written before Commit, which ends the work on the page. The result of Close
    // is that of Commit.
    m_page.Tail();
    return m_page.Commit(&err);
}

// Used for the index and for each report's results. A null object or one without fields still
// gives the caption and an empty table.
int ZRK_ClsReportSummaryHtml::AddSummary(const char* caption, ZRK_ConfigObj* object)
{
    if (!m_page.LineF("<div class='caption'>%s</div>", H(caption).c_str()) ||
        !m_page.LineF("<table class='summary'%s", kTable))
        return 0;
    uint32_t count = object ? object->GetFieldCount() : 0;
    uint32_t index = 0;
    // The count is 0 for a null object, so testing it also protects the access to the field list.
    for (ZRK_Field* field = count ? object->GetFieldList()->GetHead() : nullptr; field;
         field = field->GetNext(), ++index) {
        // Extra space above the first row and below the last. With 3 fields, index 0 gets the top
        // padding, 1 none and 2 the bottom padding; a single field counts as the first.
        const char* style = index == 0                        ? " style='padding-top: 10px;'"
                            : index + 1 == count && count > 1 ? " style='padding-bottom: 10px;'"
                                                              : "";
        if (!m_page.LineF("<tr><td%s>%s</td><td%s>%s</td></tr>", style, H(field->GetName()).c_str(), style,
                          H(field->GetValue()).c_str()))
            return 0;
    }
    return m_page.Line("</table>");
}

int ZRK_ClsReportSummaryHtml::AddReportIndex(ZRK_List<ZRK_ClsReportInfo*>* list)
{
    ZRK_ClsStats stats;
    ZRK_ConfigObj summary("Summary");
    // Nothing has been written yet at this point, so failed statistics add no half-finished index
    // to the page.
    if (!BuildIndex(list, &stats, &summary)) return 0;
    if (!AddSummary("Vandra Summary Report", &summary)) return 0;

    if (!m_page.Line("<div class='caption'>Servers and NAS Storage Devices</div>") ||
        !m_page.LineF("<table class='hosts'%s", kTable) ||
        !m_page.Line("<tr><th>Host Name</th><th>Last Report</th><th>Reports</th><th>File Count</th><th "
                     "width=100>Disk Space</th><th width=120>Disk Space (%)</th><th width=120></th></tr>"))
        return 0;
    // The hosts belong to the local statistics object, which therefore has to live until this loop
    // is done.
    for (auto* item = stats.GetHostList()->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsStatsHost* host = item->GetValue();
        ZRK_ClsReportInfo* last = nullptr;
        // The record is used only when GetLastReport succeeds; a host without one shows "NA".
        std::string when = host->GetLastReport(&last) ? std::string(last->GetDate()) + " " + last->GetTime() : "NA";
        char files[ZRK_NAME_SIZE], space[ZRK_NAME_SIZE];
        ZRK_FormatCount(host->GetTotalFiles(), files, sizeof files);
        ZRK_FormatSize(host->GetTotalSpace(), space, sizeof space);
        double percent = Percent(host->GetTotalSpace(), stats.GetTotalSpace());
        // The same percentage is shown twice: 42.7 is printed as "42.70 %" and drawn as a bar of
        // 42 pixels. The file count and size go in without H, because they were formatted from
        // numbers just above.
        if (!m_page.LineF("<tr><td>%s</td><td>%s</td><td>%lu</td><td>%s</td><td>%s</td><td>%.2f %c</td><td><div "
                          "class='bar' style='width: %lupx;'></div></td></tr>",
                          H(host->GetHostName()).c_str(), H(when.c_str()).c_str(),
                          static_cast<unsigned long>(host->GetReportCount()), files, space, percent, '%', Bar(percent)))
            return 0;
    }
    if (!m_page.Line("</table>")) return 0;

    if (!m_page.Line("<div class='caption'>File Classification Reports Included in the Summary</div>") ||
        !m_page.LineF("<table class='reports'%s", kTable) ||
        !m_page.Line("<tr><th>Date</th><th>Time</th><th>Command Name</th><th>Host Name</th><th width=120>File "
                     "Count</th><th width=120>Disk Space</th></tr>"))
        return 0;
    for (auto* item = list->GetHead(); item; item = item->GetNext()) {
        const ZRK_ClsReportInfo* info = item->GetValue();
        char command[ZRK_NAME_SIZE], files[ZRK_NAME_SIZE], space[ZRK_NAME_SIZE];
        // The name is shortened before H is applied. The other way round, a cut could fall inside
        // an entity such as &amp; and break the markup.
        ZRK_BuildShortName(info->GetCommandName(), 34, command, sizeof command);
        ZRK_FormatCount(info->GetTotalFiles(), files, sizeof files);
        ZRK_FormatSize(info->GetTotalSpace(), space, sizeof space);
        if (!m_page.LineF("<tr><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td></tr>",
                          H(info->GetDate()).c_str(), H(info->GetTime()).c_str(), H(command).c_str(),
                          H(info->GetHostName()).c_str(), files, space))
            return 0;
    }
    return m_page.Line("</table>");
}

// The rows and their percentages come ready from the base class. With no rows, the caption and the
// headings remain.
int ZRK_ClsReportSummaryHtml::AddCategoryTable(const ReportPart& part)
{
    if (!m_page.LineF("<div class='caption'>%s</div>", H(part.categoryCaption).c_str()) ||
        !m_page.LineF("<table class='classes'%s", kTable) ||
        !m_page.Line("<tr><th>Category</th><th width=100>File Count</th><th width=100>Disk Space</th><th "
                     "width=120>Disk Space (%)</th><th width=120></th></tr>"))
        return 0;
    for (const Row& row : part.rows) {
        char files[ZRK_NAME_SIZE], space[ZRK_NAME_SIZE];
        ZRK_FormatCount(row.files, files, sizeof files);
        ZRK_FormatSize(row.space, space, sizeof space);
        if (!m_page.LineF("<tr><td>%s</td><td>%s</td><td>%s</td><td>%.2f %c</td><td><div class='bar' style='width: "
                          "%lupx;'></div></td></tr>",
                          H(row.name).c_str(), files, space, row.percent, '%', Bar(row.percent)))
            return 0;
    }
    return m_page.Line("</table>");
}

// No begin step is set, because all reports share the one open page and need no sheet or file of
// their own. The writers capture only this; the data reaches them through their arguments.
int ZRK_ClsReportSummaryHtml::AddReport(ZRK_ClsReport* report)
{
    PartWriter writer;
    writer.summary = [this](ReportPart& part) { return AddSummary(part.caption, part.results); };
    writer.table = [this](ReportPart& part) { return AddCategoryTable(part); };
    // Unlike the workbook, this format sets a separate chart step. It draws from part.chart, not
    // from the rows of the table, so small categories are summed up by AddChart.
    writer.chart = [this](ReportPart& part) {
        return AddChart("Disk Space Usage Per Category", ZRK_SUMMARY_KIND_SPACE, &part.chart);
    };
    // This format shows the sections of the flags 0x1 to 0x800, as tables.
    writer.section = [this](const Section& s, const char* title, ZRK_List<uint64_t>* list) {
        // The result of AddChart is dropped, since a section writer returns nothing.
        AddChart(title, s.kind, list);
    };
    writer.shown = 0xFFF;
    return WriteReportPart(report, writer);
}

int ZRK_ClsReportSummaryHtml::AddChart(const char* caption, uint32_t kind, ZRK_List<uint64_t>* list)
{
    // An empty list counts as success and writes nothing, not even the caption.
    if (!list->Count()) return 1;
    // The total has to be known before the first row, because each row is written as soon as its
    // share is computed.
    uint64_t sum = 0;
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        sum += item->GetValue();
    const char* label = kind == ZRK_SUMMARY_KIND_SPACE ? "Disk Space" : "File Count";
    if (!m_page.LineF("<div class='caption'>%s</div>", H(caption).c_str()) ||
        !m_page.LineF("<table class='classes'%s", kTable) ||
        !m_page.LineF("<tr><th>Category</th><th width=100>%s</th><th width=120>%s (%c)</th><th width=120></th></tr>",
                      label, label, '%'))
        return 0;
    // Shared by the single categories and the "Others" row, so both have the same columns and the
    // same unit. It returns the result of LineF, which the callers test.
    auto row = [&](const char* name, uint64_t value, double share) {
        char text[ZRK_NAME_SIZE];
        if (kind == ZRK_SUMMARY_KIND_SPACE)
            ZRK_FormatSize(value, text, sizeof text);
        else
            ZRK_FormatCount(value, text, sizeof text);
        return m_page.LineF("<tr><td>%s</td><td>%s</td><td>%.2f %c</td><td><div class='bar' style='width: "
                            "%lupx;'></div></td></tr>",
                            H(name).c_str(), text, share, '%', Bar(share));
    };
    uint32_t restCount = 0;
    uint64_t restValue = 0;
    double restShare = 0;
    for (auto* item = list->GetHead(); item; item = item->GetNext()) {
        // Zero values get no row and are not counted among the others. A list of zeros alone gives
        // a table with headings only.
        if (!item->GetValue()) continue;
        double share = Percent(item->GetValue(), sum);
        // With 700, 295 and 5 the shares are 70, 29.5 and 0.5: two rows with bars of 70 and 29
        // pixels, then "Others (1)" with 0.50 % and no bar width. Even a single small category
        // loses its name this way.
        if (share > 1.0) {
            if (!row(item->GetName(), item->GetValue(), share)) return 0;
        } else {
            ++restCount;
            restValue += item->GetValue();
            restShare += share;
        }
    }
    // Written after the loop, so the rest is the last row, however large its sum is.
    if (restCount) {
        char name[64];
        ZRK_Format(name, sizeof name, "Others (%lu)", static_cast<unsigned long>(restCount));
        if (!row(name, restValue, restShare)) return 0;
    }
    return m_page.Line("</table>");
}
