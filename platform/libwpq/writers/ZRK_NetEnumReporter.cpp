/*
 * Builds one in-memory table of text cells from a list of servers, either a row per server or a
 * row per share, and writes it in one of five formats. SaveServerList and SaveShareList build the
 * table first, then Save checks the path, picks the writer by format code and keeps the error.
 * HTML, text and CSV are built whole as a string and go out through WriteText, while PDF and Excel
 * let their library write to a reserved temporary path. In each case Commit is the last step, and
 * its result is the result of the save. Cell order, column titles and the numeric flags are tied
 * by index throughout.
 */
#include "writers/ZRK_NetEnumReporter.h"

#include "ZRK_Error.h"
#include "ZRK_Format.h"
#include "ZRK_PdfCanvas.h"
#include "ZRK_String.h"
#include "base/WPQ_Escape.h"
#include "net/ZRK_NetEnumServer.h"
#include "writers/WPQ_ReportOutput.h"
#include "writers/ZRK_PdfDocument.h"
#include "writers/ZRK_PdfTable.h"

#include <algorithm>
#include <cstdio>
#include <xlsxwriter.h>

namespace
{

using Table = ZRK_NetEnumReporter::Table;

enum : uint32_t { kHtml = 0, kText = 1, kCsv = 2, kPdf = 6, kExcel = 15 };

std::string Size(uint64_t bytes)
{
    char text[64];
    ZRK_FormatSize(bytes, text, sizeof text);
    return text;
}

// Callers pass known as false when the total size is 0, since a share of nothing has no
// percentage. With a known total, 12.34 becomes "12.3 %".
std::string Percent(double percent, bool known)
{
    if (!known) return "NA";
    char text[64];
    snprintf(text, sizeof text, "%.1f %%", percent);
    return text;
}

const char* ServerStatusText(uint32_t status)
{
    switch (status) {
    case ZRK_NetEnumServer::kStatusFound: return "Found";
    case ZRK_NetEnumServer::kStatusReady: return "Ready";
    case ZRK_NetEnumServer::kStatusListing: return "Listing";
    case ZRK_NetEnumServer::kStatusPartial: return "Partly Accessible";
    case ZRK_NetEnumServer::kStatusFailed: return "Not Accessible";
    default: return "Unknown";
    }
}

// Shares have their own status constants and fewer states than servers, so the two mappings stay
// separate. A value outside the listed ones still yields a text, never null.
const char* ShareStatusText(uint32_t status)
{
    switch (status) {
    case ZRK_NetEnumShare::kStatusFound: return "Found";
    case ZRK_NetEnumShare::kStatusReady: return "Ready";
    case ZRK_NetEnumShare::kStatusFailed: return "Not Accessible";
    default: return "Unknown";
    }
}

Table ServerTable(ZRK_List<ZRK_NetEnumServer*>* servers)
{
    Table t;
    t.title = "Network Servers and NAS Storage Devices";
    t.columns = {"Server", "Comment", "Found By", "Status", "Shares", "Selected", "Total", "Used", "Free", "Free (%)"};
    t.numeric = {false, false, false, false, true, true, true, true, true, true};
    // A null list is treated like an empty one: the table keeps its title and columns, and the
    // save still produces a file without data rows.
    for (auto* item = servers ? servers->GetHead() : nullptr; item; item = item->GetNext()) {
        const ZRK_NetEnumServer* s = item->GetValue();
        uint64_t total = s->GetTotalDiskSpace(1);
        // The ten cells must follow the order of columns and numeric above. The writers look up
        // numeric[i] by cell index without a bounds check, so a new column has to be added in all
        // three places.
        t.rows.push_back({s->GetStatus(),
                          {s->GetHostName(), *s->GetComment() ? s->GetComment() : "NA", s->GetProvider(),
                           ServerStatusText(s->GetStatus()), std::to_string(s->GetShareCount()),
                           std::to_string(s->GetSelectedShareCount()), Size(total), Size(s->GetUsedDiskSpace(1)),
                           Size(s->GetFreeDiskSpace(1)), Percent(s->GetFreeSpacePercent(), total != 0)}});
    }
    return t;
}

Table ShareTable(ZRK_List<ZRK_NetEnumServer*>* servers)
{
    Table t;
    t.title = "Network Shares";
    t.columns = {"Share", "Server", "Comment", "Status", "Total", "Used", "Free", "Free (%)"};
    t.numeric = {false, false, false, false, true, true, true, true};
    for (auto* item = servers ? servers->GetHead() : nullptr; item; item = item->GetNext()) {
        const ZRK_NetEnumServer* s = item->GetValue();
        // A server without shares adds no row here, so it is absent from this report although the
        // server report lists it.
        for (auto* si = s->GetShareList()->GetHead(); si; si = si->GetNext()) {
            const ZRK_NetEnumShare* sh = si->GetValue();
            uint64_t total = sh->GetTotalDiskSpace();
            t.rows.push_back({sh->GetStatus(),
                              {sh->GetNetworkPath(), s->GetHostName(), *sh->GetComment() ? sh->GetComment() : "NA",
                               ShareStatusText(sh->GetStatus()), Size(total), Size(sh->GetUsedDiskSpace()),
                               Size(sh->GetFreeDiskSpace()), Percent(sh->GetFreeSpacePercent(), total != 0)}});
        }
    }
    return t;
}

std::string Html(const Table& t)
{
    std::string out = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head>"
                      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><title>";
    WPQ_Escape::AppendHtml(out, t.title.c_str());
    out += "</title></head>\n<body style=\"font-family: sans-serif; font-size: 10pt\">\n<h2>";
    WPQ_Escape::AppendHtml(out, t.title.c_str());
    out += "</h2>\n<table cellspacing=\"0\" cellpadding=\"3\" border=\"1\" style=\"border-collapse: collapse\">\n<tr>";
    for (const std::string& c : t.columns) {
        out += "<th style=\"background-color: #3A5F8F; color: #FFFFFF\">";
        WPQ_Escape::AppendHtml(out, c.c_str());
        out += "</th>";
    }
    out += "</tr>\n";
    char style[128];
    for (const Table::Row& row : t.rows) {
        uint32_t status = row.status;
        // %06X keeps leading zeros, so the colour always has the six digits CSS expects. The
        // longest tag, with the bold part, is under 60 characters and fits the buffer.
        snprintf(style, sizeof style, "<tr style=\"background-color: #%06X%s\">",
                 unsigned(ZRK_NetEnumReporter::GetStatusColorExcel(status)),
                 ZRK_NetEnumReporter::IsStatusFondBold(status) ? "; font-weight: bold" : "");
        out += style;
        for (size_t i = 0; i < row.cells.size(); ++i) {
            out += t.numeric[i] ? "<td align=\"right\">" : "<td>";
            WPQ_Escape::AppendHtml(out, row.cells[i].c_str());
            out += "</td>";
        }
        out += "</tr>\n";
    }
    // The count takes the singular only for exactly one row: "0 rows", "1 row", "2 rows".
    out += "</table>\n<p>" + std::to_string(t.rows.size()) + " row" + (t.rows.size() == 1 ? "" : "s") +
           "</p>\n</body></html>\n";
    return out;
}

// Display width of a printable text: UTF-8 continuation bytes take no column.
size_t Width(const std::string& text)
{
    size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

std::string Text(const Table& t)
{
    std::vector<std::vector<std::string>> cells;
    std::vector<size_t> width(t.columns.size(), 0);
    cells.push_back(t.columns);
    for (const Table::Row& row : t.rows) {
        std::vector<std::string> line;
        for (const std::string& c : row.cells)
            line.push_back(WPQ_Escape::Printable(c.c_str()));
        cells.push_back(line);
    }
    for (const auto& line : cells)
        for (size_t i = 0; i < line.size(); ++i)
            width[i] = std::max(width[i], Width(line[i]));
    std::string out = t.title + "\n\n";
    for (size_t r = 0; r < cells.size(); ++r) {
        std::string line;
        for (size_t i = 0; i < cells[r].size(); ++i) {
            // The subtraction cannot wrap, since width[i] is the maximum over these same cells. In
            // a numeric column 6 wide, "NA" gets four blanks in front; in a text column it gets
            // them behind.
            std::string pad(width[i] - Width(cells[r][i]), ' ');
            line += (t.numeric[i] ? pad + cells[r][i] : cells[r][i] + pad) + (i + 1 < cells[r].size() ? "  " : "");
        }
        // Padding after a left-aligned or empty last cell would otherwise leave blanks at the end
        // of the line.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
        if (r == 0) {
            // The rule under the titles spans all columns and the two-blank gaps between them.
            // Widths 6 and 4 add up to 8 + 6 = 14, and taking off the gap after the last column
            // leaves 12 dashes. This relies on the table having at least one column, as both
            // tables do.
            size_t total = 0;
            for (size_t w : width)
                total += w + 2;
            out += std::string(total - 2, '-') + "\n";
        }
    }
    return out;
}

// Only the titles and the data rows are written, without the table title, so the first record is
// the column header. Cells go to the field escaper as they are, not through Printable.
std::string Csv(const Table& t)
{
    std::string out;
    auto line = [&](const std::vector<std::string>& cells) {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i) out += ',';
            WPQ_Escape::AppendCsvField(out, cells[i].c_str());
        }
        out += "\r\n";
    };
    line(t.columns);
    for (const Table::Row& row : t.rows)
        line(row.cells);
    return out;
}

int WriteText(const std::string& text, const char* path, uint32_t* err)
{
    WPQ_ReportOutput file;
    if (!file.Open(path, err)) return 0;
    file.Write(text);
    return file.Commit(err);
}

// Caps the widths of the columns cols at one level, so that together they
// take at most room: the narrow ones stay whole, the widest are cut alike;
// none goes below floor.
void CapAtLevel(std::vector<float>* need, const std::vector<size_t>& cols, float room, float floor)
{
    // For example, widths 30, 50 and 200 with room 180: the shares are 60, then 75, so 30 and 50
    // stay whole; the last share is 100, below 200, and becomes the level. The result is 30, 50
    // and 100. Sorting is needed because each narrow column that stays whole raises the share of
    // the wider ones. When room is too small or negative the level is floor, and the sum may then
    // exceed room.
    std::vector<float> sorted;
    for (size_t i : cols)
        sorted.push_back((*need)[i]);
    std::sort(sorted.begin(), sorted.end());
    float used = 0;
    // Starting at the widest column means that nothing is cut when all of them fit and the loop
    // ends without a break.
    float level = sorted.empty() ? floor : sorted.back();
    for (size_t k = 0; k < sorted.size(); ++k) {
        // The level at which the columns from k on share what those before leave.
        const float share = (room - used) / float(sorted.size() - k);
        if (share < sorted[k]) {
            level = std::max(share, floor);
            break;
        }
        used += sorted[k];
    }
    for (size_t i : cols)
        (*need)[i] = std::min((*need)[i], level);
}

// The PDF widths of the columns (points; 0 for the first, which takes the
// room the others leave): each as wide as its widest text, title or cell.
// On a page too narrow for all of them the server or share (the first)
// keeps its width up to 60 % of the page, numbers keep theirs, and the other
// texts (comments, states) share what is left, the widest cut first.
std::vector<uint32_t> PdfWidths(const Table& t, ZRK_PdfCanvas* canvas, float rowHeight)
{
    const float pad = 8;
    std::vector<float> need(t.columns.size(), 0);
    // Titles and cells are measured in their own font and size, both derived from rowHeight, so
    // the caller must pass the height it gives to OpenHeader.
    for (size_t i = 0; i < t.columns.size(); ++i)
        need[i] =
            canvas->TextWidth(canvas->GetHeaderFont(), ZRK_PdfTable::HeaderTextSize(rowHeight), t.columns[i].c_str()) +
            pad;
    for (const Table::Row& row : t.rows)
        for (size_t i = 0; i < row.cells.size() && i < need.size(); ++i) {
            const std::string cell = WPQ_Escape::Printable(row.cells[i].c_str());
            need[i] = std::max(
                need[i],
                canvas->TextWidth(canvas->GetDefaultFont(), ZRK_PdfTable::DataTextSize(rowHeight), cell.c_str()) + pad);
        }
    const float usable = canvas->GetRight() - canvas->GetLeft();
    float numbers = 0;
    std::vector<size_t> texts;
    for (size_t i = 1; i < need.size(); ++i) {
        if (t.numeric[i])
            numbers += need[i];
        else
            texts.push_back(i);
    }
    if (!need.empty()) {
        // With 700 points usable, a first column needing 500 is held to 420. If the numbers need
        // 200, the texts share 80: texts of 30 and 100 become 30 and 50. The floor of 24 points
        // keeps a text column from vanishing when the numbers leave no room.
        const float first = std::min(need[0], usable * 0.6f);
        CapAtLevel(&need, texts, usable - first - numbers, pad * 3);
    }
    std::vector<uint32_t> widths(need.size(), 0);
    for (size_t i = 1; i < need.size(); ++i)
        widths[i] = uint32_t(need[i] + 0.5f);
    return widths;
}

int WritePdf(const Table& t, const char* path, uint32_t* err)
{
    WPQ_ReportOutput file;
    if (!file.Reserve(path, err)) return 0;
    ZRK_PdfDocument doc;
    doc.ShowHeaderBackground(1);
    // The same blue as #3A5F8F in the HTML and Excel reports, given as fractions. It has to be set
    // before AddPage, which hands the header colours to the canvas.
    doc.SetHeaderBackground(0.23f, 0.37f, 0.56f);
    if (!doc.Init(1, t.title.c_str(), "Vandra", t.title.c_str()) || !doc.AddPage(nullptr)) {
        *err = ZRK_ERR_INTERNAL;
        return 0;
    }
    // The first page has been added by now, so this text is first handed to the canvas when a
    // further page starts.
    doc.SetHeaderLeft(t.title.c_str());
    ZRK_PdfTable table(&doc, t.title.c_str(), 1);
    const uint32_t rowHeight = 16;
    table.OpenHeader(rowHeight);
    // Measuring needs the canvas and its fonts, which exist only after Init has succeeded.
    const std::vector<uint32_t> widths = PdfWidths(t, doc.GetCanvas(), float(rowHeight));
    for (size_t i = 0; i < t.columns.size(); ++i)
        table.AddColumn(widths[i], t.columns[i].c_str());
    table.CloseHeader();
    for (const Table::Row& row : t.rows) {
        table.OpenRow();
        for (size_t i = 0; i < row.cells.size(); ++i) {
            std::string cell = WPQ_Escape::Printable(row.cells[i].c_str());
            if (t.numeric[i])
                table.AddDataString(cell.c_str());
            else
                table.AddDataText(cell.c_str());
        }
        table.CloseRow();
    }
    table.Close();
    if (!doc.Save(file.GetTempPath())) {
        *err = ZRK_ERR_INTERNAL;
        return 0;
    }
    return file.Commit(err);
}

int WriteExcel(const Table& t, const char* path, uint32_t* err)
{
    WPQ_ReportOutput file;
    if (!file.Reserve(path, err)) return 0;
    // libxlsxwriter collects the workbook in memory and owns the sheet and the formats made from
    // it, so none of them is freed separately.
    lxw_workbook* book = workbook_new(file.GetTempPath());
    if (!book) {
        *err = ZRK_ERR_INTERNAL;
        return 0;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Network");
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_font_color(header, LXW_COLOR_WHITE);
    format_set_bg_color(header, 0x3A5F8F);
    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    format_set_font_size(title, 14);
    worksheet_write_string(sheet, 0, 0, t.title.c_str(), title);
    // Rows count from 0: the title is in row 0, row 1 stays blank, the column titles are in row 2
    // and the data starts in row 3.
    for (size_t i = 0; i < t.columns.size(); ++i) {
        worksheet_write_string(sheet, 2, lxw_col_t(i), t.columns[i].c_str(), header);
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), i == 0 ? 36 : 14, nullptr);
    }
    // One format per status and alignment, made once.
    std::vector<std::pair<uint32_t, lxw_format*>> formats;
    // The key joins both properties in one number: status 4 right-aligned gives 9, status 5
    // left-aligned gives 10. A linear search is enough for the few statuses there are.
    auto format = [&](uint32_t status, bool right) {
        uint32_t key = status * 2 + (right ? 1 : 0);
        for (auto& f : formats)
            if (f.first == key) return f.second;
        lxw_format* f = workbook_add_format(book);
        format_set_bg_color(f, ZRK_NetEnumReporter::GetStatusColorExcel(status));
        if (ZRK_NetEnumReporter::IsStatusFondBold(status)) format_set_bold(f);
        if (right) format_set_align(f, LXW_ALIGN_RIGHT);
        formats.push_back({key, f});
        return f;
    };
    lxw_row_t r = 3;
    for (const Table::Row& row : t.rows) {
        for (size_t i = 0; i < row.cells.size(); ++i) {
            // Sizes and percentages are finished texts such as "12.3 %", so each cell is written
            // as a string and numeric columns need the explicit right alignment.
            std::string cell = WPQ_Escape::Printable(row.cells[i].c_str());
            worksheet_write_string(sheet, r, lxw_col_t(i), cell.c_str(), format(row.status, t.numeric[i]));
        }
        ++r;
    }
    // Closing is what writes the file, and it also frees the workbook, so it must come before
    // Commit and nothing may use book or its formats afterwards.
    if (workbook_close(book) != LXW_NO_ERROR) {
        *err = ZRK_ERR_INTERNAL;
        return 0;
    }
    return file.Commit(err);
}

} // namespace

ZRK_NetEnumReporter::ZRK_NetEnumReporter(WPQ_Config* config, WPQ_ConfigUser* userConfig)
    : m_config(config), m_userConfig(userConfig)
{
    m_valid = 1;
}

// Server and share rows both pass their status through this one scale, so a changed number affects
// both reports.
uint32_t ZRK_NetEnumReporter::GetStatusColorExcel(uint32_t status)
{
    switch (status) {
    case 0: return 0xE0F0FF;
    case 1: return 0xF0FFF0;
    case 4: return 0xFFFFD0;
    case 5: return 0xFFE0E0;
    default: return 0xFFFFFF;
    }
}

int ZRK_NetEnumReporter::IsStatusFondBold(uint32_t status)
{
    return status == 4 || status == 5;
}

// The table holds copies of all texts, so the servers are no longer read once writing begins.
int ZRK_NetEnumReporter::SaveServerList(ZRK_List<ZRK_NetEnumServer*>* servers, uint32_t format, const char* path)
{
    return Save(ServerTable(servers), format, path);
}

int ZRK_NetEnumReporter::SaveShareList(ZRK_List<ZRK_NetEnumServer*>* servers, uint32_t format, const char* path)
{
    return Save(ShareTable(servers), format, path);
}

int ZRK_NetEnumReporter::Save(const Table& table, uint32_t format, const char* path)
{
    // Cleared first, so that GetLastError speaks of the latest save only.
    m_lastError = 0;
    if (!path || !*path) {
        m_lastError = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    switch (format) {
    case kHtml: return WriteText(Html(table), path, &m_lastError);
    case kText: return WriteText(Text(table), path, &m_lastError);
    case kCsv: return WriteText(Csv(table), path, &m_lastError);
    case kPdf: return WritePdf(table, path, &m_lastError);
    case kExcel: return WriteExcel(table, path, &m_lastError);
    // No output has been opened at this point, so a file already at path is left untouched.
    default: m_lastError = ZRK_ERR_NOT_SUPPORTED; return 0;
    }
}
