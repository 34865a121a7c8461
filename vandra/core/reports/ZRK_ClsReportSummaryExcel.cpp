/*
 * Lays out the summary report as worksheets. Init must come first, since it makes the workbook,
 * the cell formats and the index sheet; Close ends the run. AddReportIndex stacks its blocks on
 * the index sheet through m_summaryRow, while AddReport gives each report a sheet and a row cursor
 * of its own, which the table writers take by pointer and move past what they wrote. Counts and
 * sizes go into cells as formatted text; only percentages are written as numbers, and the pie
 * charts are built on those percentage columns.
 */
#include "reports/ZRK_ClsReportSummaryExcel.h"

#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "config/WPQ_Config.h"
#include "report/ZRK_ClsReport.h"

#include <cctype>
#include <string>
#include <vector>

#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

namespace
{
// The 5 characters between this and kSheetNameMax hold a suffix up to "_9999" without cutting the
// name further.
const size_t kSheetNameBase = 26; // characters of a command name kept
const size_t kSheetNameMax = 31;  // what a spreadsheet allows

std::string Lower(std::string text)
{
    // The cast keeps a negative char away from tolower, whose behaviour is undefined for it.
    for (char& c : text)
        c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

// The letters, digits, blanks, '-' and '_' of a name's first 26 bytes; every
// other byte (also each byte of a non-ASCII letter) becomes '_'.
std::string SheetBase(const char* name)
{
    std::string base;
    for (size_t i = 0; name && name[i] && i < kSheetNameBase; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // The test against 0x80 comes first, so a locale in which isalnum accepts high bytes
        // cannot let one through.
        base += c < 0x80 && (isalnum(c) || c == ' ' || c == '-' || c == '_') ? char(c) : '_';
    }
    // A null or empty name ends here as "Sheet", so BuildWorksheetName always has a base to
    // number.
    return base.empty() ? "Sheet" : base;
}
} // namespace

ZRK_ClsReportSummaryExcel::ZRK_ClsReportSummaryExcel(WPQ_Config* config, ZRK_ClsConfigUser* user, ZRK_ConfigObj* params,
                                                     ZRK_Event* stop)
    : ZRK_ClsReportSummary(config, user, params, stop, "ZRK_ClsReportSummaryExcel")
{
    // Names a report's sheet may never take.
    m_names.insert("summary");
    // Stored in lower case because BuildWorksheetName looks names up that way. A command called
    // "History" finds its name taken and gets "History_1".
    m_names.insert("history");
}

// Adding 1 works only while each format's last-row variant directly follows it in the Format enum,
// so kText and kDecimal must keep their variants next to them.
lxw_format* ZRK_ClsReportSummaryExcel::Cell(ZRK_ClsXlsxBook::Format format, bool last) const
{
    return m_book.GetFormat(last ? ZRK_ClsXlsxBook::Format(format + 1) : format);
}

// Three reports of "Daily Scan" become "Daily Scan", "Daily Scan_1" and "Daily Scan_2". Each call
// reserves the name it returns, so calling it twice for one report would use up two names.
std::string ZRK_ClsReportSummaryExcel::BuildWorksheetName(const char* name)
{
    const std::string base = SheetBase(name);
    const std::string key = Lower(base);
    std::string chosen = base;
    // A key seen for the first time starts at 0, so the first suffix is "_1". The counter is kept
    // by reference and carries on from the last suffix tried for this base.
    unsigned long& next = m_nextSuffix[key];
    // The loop is still needed with the counter, because another command may really be called
    // "Daily Scan_1" and hold that name already.
    while (m_names.count(Lower(chosen))) {
        std::string suffix = "_" + std::to_string(++next);
        // The base is cut, not the suffix: with "_10000" (6 characters) a base of 26 loses its
        // last one and the result is exactly 31 long.
        chosen = base.substr(0, kSheetNameMax - suffix.size()) + suffix;
    }
    m_names.insert(Lower(chosen));
    return chosen;
}

// The steps depend on each other: formats and sheets belong to the workbook made by Create.
// m_summary is set only at the end, so after a failure it is still null and AddReportIndex refuses
// to run.
int ZRK_ClsReportSummaryExcel::Init(const char* file, const char* title, uint32_t flags, uint32_t days)
{
    SetOptions(flags, days);
    if (!m_book.Create(file)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportSummaryExcel::Init: cannot create Excel workbook file - %s",
               file ? file : "");
        return 0;
    }
    m_book.SetProperties(title, title, GetProductName(), "File Classification",
                         "File Classification, Disk Space Analysis");
    if (!m_book.InitFormats()) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportSummaryExcel::Init: cannot create Excel cell formats - %s", file);
        return 0;
    }
    if (!(m_summary = AddWorksheet(title, "Summary"))) return 0;
    // Columns are counted from 0: column 0 is a narrow margin and the tables start in column 1.
    // The first block begins in row 2.
    m_summaryRow = 2;
    worksheet_set_column(m_summary, 0, 0, 3, nullptr);
    worksheet_set_column(m_summary, 1, 1, 40, nullptr);
    worksheet_set_column(m_summary, 2, 2, 30, nullptr);
    worksheet_set_column(m_summary, 3, 6, 20, nullptr);
    return 1;
}

// The error code is filled in by the book and goes into the message only; the caller just learns
// that it failed.
int ZRK_ClsReportSummaryExcel::Close()
{
    uint32_t result = 0;
    if (!m_book.Close(&result)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportSummaryExcel::Close: cannot close Excel workbook file (ERR:%lu) - %s",
               static_cast<unsigned long>(result), m_book.GetTarget().c_str());
        return 0;
    }
    return 1;
}

// The sheet name is passed on as it stands, so it must already be valid and unique: either
// "Summary" or a result of BuildWorksheetName. Callers must test for null.
lxw_worksheet* ZRK_ClsReportSummaryExcel::AddWorksheet(const char* caption, const char* sheetName)
{
    lxw_worksheet* sheet = m_book.AddWorksheet(sheetName, caption, GetProductName());
    if (!sheet)
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportSummaryExcel::AddWorksheet: cannot add worksheet - %s", sheetName);
    return sheet;
}

// Writes the title at *row, the headings two rows below and the fields from *row + 3. With *row at
// 2 and 5 fields, the title is in row 2, the headings in 4, the fields in 5 to 9, and *row becomes
// 11, which leaves row 10 blank. A null object gives the headings alone.
void ZRK_ClsReportSummaryExcel::AddSummary(lxw_worksheet* sheet, const char* caption, ZRK_ConfigObj* object,
                                           uint32_t* row)
{
    ZRK_ClsXlsxBook::WriteText(sheet, *row, 1, caption, m_book.GetFormat(ZRK_ClsXlsxBook::kTitle));
    ZRK_ClsXlsxBook::WriteText(sheet, *row + 2, 1, "Status", m_book.GetFormat(ZRK_ClsXlsxBook::kHeader));
    ZRK_ClsXlsxBook::WriteText(sheet, *row + 2, 2, "Value", m_book.GetFormat(ZRK_ClsXlsxBook::kHeader));
    uint32_t r = *row + 3;
    for (ZRK_Field* field = object ? object->GetFieldList()->GetHead() : nullptr; field;
         field = field->GetNext(), ++r) {
        // The field without a successor takes the last-row format.
        lxw_format* text = Cell(ZRK_ClsXlsxBook::kText, field->GetNext() == nullptr);
        ZRK_ClsXlsxBook::WriteText(sheet, r, 1, field->GetName(), text);
        ZRK_ClsXlsxBook::WriteText(sheet, r, 2, field->GetValue(), text);
    }
    *row = r + 1;
}

int ZRK_ClsReportSummaryExcel::AddReportIndex(ZRK_List<ZRK_ClsReportInfo*>* list)
{
    // Null until Init has succeeded.
    if (!m_summary) return 0;
    ZRK_ClsStats stats;
    ZRK_ConfigObj summary("Summary");
    if (!BuildIndex(list, &stats, &summary)) return 0;
    // The order of these three calls is the order on the sheet, because each block starts at the
    // m_summaryRow left by the one before. The statistics must outlive AddHosts, which walks the
    // host list inside them.
    AddSummary(m_summary, "Vandra Summary Report", &summary, &m_summaryRow);
    AddHosts(&stats);
    AddReports(list);
    return 1;
}

void ZRK_ClsReportSummaryExcel::AddHosts(ZRK_ClsStats* stats)
{
    uint32_t row = m_summaryRow;
    ZRK_ClsXlsxBook::WriteText(m_summary, row, 1, "Servers and NAS Storage Devices",
                               m_book.GetFormat(ZRK_ClsXlsxBook::kTitle));
    const char* headings[] = {"Host Name", "Last Report", "Reports", "File Count", "Disk Space", "Disk Space (%)"};
    for (uint32_t c = 0; c < 6; ++c)
        ZRK_ClsXlsxBook::WriteText(m_summary, row + 2, c + 1, headings[c], m_book.GetFormat(ZRK_ClsXlsxBook::kHeader));
    uint32_t r = row + 3;
    for (auto* item = stats->GetHostList()->GetHead(); item; item = item->GetNext(), ++r) {
        ZRK_ClsStatsHost* host = item->GetValue();
        const bool last = item->GetNext() == nullptr;
        lxw_format* text = Cell(ZRK_ClsXlsxBook::kText, last);
        ZRK_ClsReportInfo* report = nullptr;
        // The record is read only when GetLastReport reports success; otherwise the cell shows
        // "NA".
        std::string when =
            host->GetLastReport(&report) ? std::string(report->GetDate()) + " " + report->GetTime() : "NA";
        char count[32], files[ZRK_NAME_SIZE], space[ZRK_NAME_SIZE];
        ZRK_Format(count, sizeof count, "%lu", static_cast<unsigned long>(host->GetReportCount()));
        ZRK_FormatCount(host->GetTotalFiles(), files, sizeof files);
        ZRK_FormatSize(host->GetTotalSpace(), space, sizeof space);
        ZRK_ClsXlsxBook::WriteText(m_summary, r, 1, host->GetHostName(), text);
        ZRK_ClsXlsxBook::WriteText(m_summary, r, 2, when.c_str(), text);
        ZRK_ClsXlsxBook::WriteText(m_summary, r, 3, count, text);
        ZRK_ClsXlsxBook::WriteText(m_summary, r, 4, files, text);
        ZRK_ClsXlsxBook::WriteText(m_summary, r, 5, space, text);
        // Written as a number, unlike the cells before it, because the pie chart below takes its
        // slices from this column.
        ZRK_ClsXlsxBook::WriteNumber(m_summary, r, 6, Percent(host->GetTotalSpace(), stats->GetTotalSpace()),
                                     Cell(ZRK_ClsXlsxBook::kDecimal, last));
    }
    // A single host would make a pie of one slice, so it gets none. Starting at row 11 with 3
    // hosts, the rows are 14 to 16 and r ends at 17; the chart is placed at row 18 and the next
    // block starts at row 39, below it.
    if (stats->GetHostCount() > 1) {
        m_book.InsertPieChart(m_summary, "Summary", "Disk Space Usage Per Server", row + 3, r - 1, 6, r + 1, 2.25, 1.4);
        m_summaryRow = r + 22;
    } else {
        m_summaryRow = r + 1;
    }
}

// The last block of the index sheet: it reads m_summaryRow but does not move it, so a block added
// after it would first have to advance the row here.
void ZRK_ClsReportSummaryExcel::AddReports(ZRK_List<ZRK_ClsReportInfo*>* list)
{
    const uint32_t row = m_summaryRow;
    ZRK_ClsXlsxBook::WriteText(m_summary, row, 1, "File Classification Reports Included in the Summary",
                               m_book.GetFormat(ZRK_ClsXlsxBook::kTitle));
    const char* headings[] = {"Host Name", "Command Name", "Report Date", "Report Time", "File Count", "Disk Space"};
    for (uint32_t c = 0; c < 6; ++c)
        ZRK_ClsXlsxBook::WriteText(m_summary, row + 2, c + 1, headings[c], m_book.GetFormat(ZRK_ClsXlsxBook::kHeader));
    uint32_t r = row + 3;
    for (auto* item = list->GetHead(); item; item = item->GetNext(), ++r) {
        const ZRK_ClsReportInfo* info = item->GetValue();
        lxw_format* text = Cell(ZRK_ClsXlsxBook::kText, item->GetNext() == nullptr);
        char files[ZRK_NAME_SIZE], space[ZRK_NAME_SIZE];
        ZRK_FormatCount(info->GetTotalFiles(), files, sizeof files);
        ZRK_FormatSize(info->GetTotalSpace(), space, sizeof space);
        ZRK_ClsXlsxBook::WriteText(m_summary, r, 1, info->GetHostName(), text);
        ZRK_ClsXlsxBook::WriteText(m_summary, r, 2, info->GetCommandName(), text);
        ZRK_ClsXlsxBook::WriteText(m_summary, r, 3, info->GetDate(), text);
        ZRK_ClsXlsxBook::WriteText(m_summary, r, 4, info->GetTime(), text);
        ZRK_ClsXlsxBook::WriteText(m_summary, r, 5, files, text);
        ZRK_ClsXlsxBook::WriteText(m_summary, r, 6, space, text);
    }
}

// The writers below capture sheet, sheetName and row by reference and so share one cursor. They
// are valid only during this call, which is why WriteReportPart runs them before it returns.
int ZRK_ClsReportSummaryExcel::AddReport(ZRK_ClsReport* report)
{
    std::string sheetName;
    lxw_worksheet* sheet = nullptr;
    uint32_t row = 2;
    PartWriter writer;
    writer.begin = [&](ZRK_ClsReport* r, ReportPart& part) {
        sheetName = BuildWorksheetName(r->GetCommandName());
        // Returning 0 stops the part here, before a later writer can use the null sheet.
        if (!(sheet = AddWorksheet(part.caption, sheetName.c_str()))) return 0;
        worksheet_set_column(sheet, 0, 0, 3, nullptr);
        worksheet_set_column(sheet, 1, 1, 40, nullptr);
        worksheet_set_column(sheet, 2, 4, 30, nullptr);
        return 1;
    };
    writer.summary = [&](ReportPart& part) {
        AddSummary(sheet, part.caption, part.results, &row);
        return 1;
    };
    // The category table draws its own pie, whatever flag 0x4 says.
    writer.table = [&](ReportPart& part) {
        AddCategoryTable(sheet, sheetName.c_str(), part, &row);
        return 1;
    };
    // This format shows the sections of the flags 0x1 to 0x800.
    writer.section = [&](const Section& s, const char* title, ZRK_List<uint64_t>* list) {
        AddPieChart(sheet, sheetName.c_str(), title, s.kind, list, &row);
    };
    writer.shown = 0xFFF;
    return WriteReportPart(report, writer);
}

// Starting at row 11 with 4 rows, the headings are in row 13, the data in 14 to 17 and the chart
// at 19, and *row moves to 36. The rows come ready from the base class, percentages included;
// nothing is sorted or summed here.
void ZRK_ClsReportSummaryExcel::AddCategoryTable(lxw_worksheet* sheet, const char* sheetName, const ReportPart& part,
                                                 uint32_t* row)
{
    ZRK_ClsXlsxBook::WriteText(sheet, *row, 1, part.categoryCaption, m_book.GetFormat(ZRK_ClsXlsxBook::kTitle));
    const char* headings[] = {"Category", "File Count", "Disk Space", "Disk Space (%)"};
    for (uint32_t c = 0; c < 4; ++c)
        ZRK_ClsXlsxBook::WriteText(sheet, *row + 2, c + 1, headings[c], m_book.GetFormat(ZRK_ClsXlsxBook::kHeader));
    const uint32_t first = *row + 3;
    uint32_t r = first;
    for (size_t i = 0; i < part.rows.size(); ++i, ++r) {
        const Row& entry = part.rows[i];
        const bool last = i + 1 == part.rows.size();
        char files[ZRK_NAME_SIZE], space[ZRK_NAME_SIZE];
        ZRK_FormatCount(entry.files, files, sizeof files);
        ZRK_FormatSize(entry.space, space, sizeof space);
        ZRK_ClsXlsxBook::WriteText(sheet, r, 1, entry.name, Cell(ZRK_ClsXlsxBook::kText, last));
        ZRK_ClsXlsxBook::WriteText(sheet, r, 2, files, Cell(ZRK_ClsXlsxBook::kText, last));
        ZRK_ClsXlsxBook::WriteText(sheet, r, 3, space, Cell(ZRK_ClsXlsxBook::kText, last));
        ZRK_ClsXlsxBook::WriteNumber(sheet, r, 4, entry.percent, Cell(ZRK_ClsXlsxBook::kDecimal, last));
    }
    if (part.rows.size() > 1) {
        m_book.InsertPieChart(sheet, sheetName, part.categoryCaption, first, r - 1, 4, r + 1, 1.937, 1.11);
        *row = r + 18;
    } else {
        *row = r;
    }
}

void ZRK_ClsReportSummaryExcel::AddPieChart(lxw_worksheet* sheet, const char* sheetName, const char* caption,
                                            uint32_t kind, ZRK_List<uint64_t>* list, uint32_t* row)
{
    const char* label = kind == ZRK_SUMMARY_KIND_SPACE ? "Disk Space" : "File Count";
    char percentLabel[64];
    // The percent sign is passed as a character argument, so the format needs no escaped one. The
    // result reads "File Count (%)".
    ZRK_Format(percentLabel, sizeof percentLabel, "%s (%c)", label, '%');
    ZRK_ClsXlsxBook::WriteText(sheet, *row, 1, caption, m_book.GetFormat(ZRK_ClsXlsxBook::kTitle));
    lxw_format* header = m_book.GetFormat(ZRK_ClsXlsxBook::kHeader);
    ZRK_ClsXlsxBook::WriteText(sheet, *row + 2, 1, "Category", header);
    // Column 2 has no value in this table. The formatted blank keeps the row unbroken and leaves
    // the share in column 4, as in the category table.
    ZRK_ClsXlsxBook::WriteBlank(sheet, *row + 2, 2, header);
    ZRK_ClsXlsxBook::WriteText(sheet, *row + 2, 3, label, header);
    ZRK_ClsXlsxBook::WriteText(sheet, *row + 2, 4, percentLabel, header);

    struct Line {
        std::string name;
        uint64_t value;
        double share;
    };
    // The lines are collected before any is written, because only then is it known which one is
    // last and takes the closing format.
    std::vector<Line> lines;
    // The shares need the total, hence a first pass over the list.
    uint64_t sum = 0;
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        sum += item->GetValue();
    Line rest{"", 0, 0};
    uint32_t restCount = 0;
    for (auto* item = list->GetHead(); item; item = item->GetNext()) {
        // Zero values are skipped before the counting, so they do not raise the n of "Others (n)".
        if (!item->GetValue()) continue;
        double share = Percent(item->GetValue(), sum);
        // With 600, 390, 6 and 4 the shares are 60, 39, 0.6 and 0.4: two lines of their own, then
        // "Others (2)" with value 10 and 1 %. A share of exactly 1 % also goes to the rest.
        if (share > 1.0) {
            // A std::string must not be built from a null pointer, so a missing name becomes an
            // empty one.
            lines.push_back({item->GetName() ? item->GetName() : "", item->GetValue(), share});
        } else {
            ++restCount;
            rest.value += item->GetValue();
            rest.share += share;
        }
    }
    // The rest comes last whatever its size. For 200 equal values, 0.5 % each, it is the only
    // line, with 100 %, and no chart follows.
    if (restCount) {
        rest.name = "Others (" + std::to_string(restCount) + ")";
        lines.push_back(rest);
    }
    const uint32_t first = *row + 3;
    uint32_t r = first;
    for (size_t i = 0; i < lines.size(); ++i, ++r) {
        const bool last = i + 1 == lines.size();
        char text[ZRK_NAME_SIZE];
        if (kind == ZRK_SUMMARY_KIND_SPACE)
            ZRK_FormatSize(lines[i].value, text, sizeof text);
        else
            ZRK_FormatCount(lines[i].value, text, sizeof text);
        ZRK_ClsXlsxBook::WriteText(sheet, r, 1, lines[i].name.c_str(), Cell(ZRK_ClsXlsxBook::kText, last));
        ZRK_ClsXlsxBook::WriteBlank(sheet, r, 2, Cell(ZRK_ClsXlsxBook::kText, last));
        ZRK_ClsXlsxBook::WriteText(sheet, r, 3, text, Cell(ZRK_ClsXlsxBook::kText, last));
        ZRK_ClsXlsxBook::WriteNumber(sheet, r, 4, lines[i].share, Cell(ZRK_ClsXlsxBook::kDecimal, last));
    }
    // The chart covers the rows first to r - 1, and the cursor jumps below it, so the next
    // section's title does not end up under the picture.
    if (lines.size() > 1) {
        m_book.InsertPieChart(sheet, sheetName, caption, first, r - 1, 4, r + 1, 1.937, 1.11);
        *row = r + 18;
    } else {
        *row = r;
    }
}
