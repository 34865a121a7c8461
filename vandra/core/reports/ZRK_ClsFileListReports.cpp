// The five report formats of the top-files list. Every writer lists the files
// from the tail (largest) to the head and puts every text of a report through
// the escaping of its format; the files appear whole or not at all.
#include "reports/ZRK_ClsFileList.h"
#include "reports/ZRK_ClsHtmlPage.h"
#include "reports/ZRK_ClsPdfOutput.h"
#include "reports/ZRK_ClsXlsxBook.h"

#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "base/WPQ_Escape.h"
#include "base/WPQ_ProductVersion.h"
#include "config/WPQ_Config.h"
#include "engine/WPQ_Product.h"
#include "writers/WPQ_ReportOutput.h"
#include "writers/ZRK_PdfDocument.h"
#include "writers/ZRK_PdfTable.h"

#include <cinttypes>
#include <cstdio>
#include <functional>
#include <string>

#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

namespace
{
// The class names have to agree with the markup in SaveReportHtml, which uses "caption", "files"
// and "er". The number of entries is worked out with sizeof there, so a style can be added here
// without changing a count.
const char* const kHtmlStyles[] = {
    "body { margin: 0; padding: 0; background-color: #FFFFFF; font-family: verdana, arial; font-size: 0.75em; }",
    "a { color: #305070; font-weight: bold;}",
    "div.caption { width: 800px; font-size: 1.1em; font-weight: bold; margin-top: 30px; margin-bottom: 20px;}",
    "table.files { width: 980px; border: 1px solid #c0c0c0; background: #f0f0f0; margin-bottom: 10px;}",
    "table.files th { padding: 10px 10px; color: #203040; background: #d0e0f0; text-align: left;}",
    "table.files td { padding: 2px 10px; color: #202020; text-align: left; }",
    "tr.er td { background: #f8f8f8; }",
    "tr.fr td { padding-top: 12px; }",
    "tr.lr td { padding-bottom: 12px; }",
    "div.bar { width: 10px; height: 12px; border: 1px solid #6080A0; background: #C0E0F0;}",
    "div.header { border-bottom: 1px solid #c0c0c0; background: #f0f0f0; padding: 10px; }",
};

// The display texts of one file.
struct FileTexts {
    char time[ZRK_NAME_SIZE] = "";
    char size[ZRK_NAME_SIZE] = "";
    // Points to this literal or into the listed record, not into the struct itself, so a FileTexts
    // can be returned by value; it must not outlive the record.
    const char* user = "NA";
};

// A null and an empty owner both become "NA". The user text comes back as it is, and each writer
// escapes it for its own format.
FileTexts TextsOf(const tagZRK_CLS_FILE* file)
{
    FileTexts t;
    ZRK_FormatAbsTime(file->fileDate.modificationTime, t.time, sizeof t.time);
    ZRK_FormatSize(file->size, t.size, sizeof t.size);
    if (file->userName && file->userName[0]) t.user = file->userName;
    return t;
}
} // namespace

// A list without a configuration can still be saved: the name falls back here, and the writers
// take 0 for the product type and an empty text for the address of the product page.
const char* ZRK_ClsFileList::ProductName() const
{
    return m_config ? m_config->GetProductName() : "Vandra";
}

void ZRK_ClsFileList::BuildTitle(char* title, uint32_t size) const
{
    ZRK_Format(title, size, "%s Top Files Report", WPQ_GetFamilyName(m_config ? m_config->GetProductType() : 0));
}

int ZRK_ClsFileList::SaveReport(uint32_t format, const char* file)
{
    switch (format) {
    case ZRK_REPORT_HTML: return SaveReportHtml(file);
    case ZRK_REPORT_TEXT: return SaveReportText(file);
    case ZRK_REPORT_CSV: return SaveReportCsv(file);
    case ZRK_REPORT_PDF: return SaveReportPdf(file);
    case ZRK_REPORT_XLSX: return SaveReportXls(file);
    default:
        // The cast matches %lu, whose argument must be an unsigned long whatever type uint32_t is
        // on the platform. An unknown code ends here before any file is opened.
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::SaveReport: unsupported report format - %lu",
               static_cast<unsigned long>(format));
        return 0;
    }
}

int ZRK_ClsFileList::SaveLines(const char* file, const char* writer,
                               const std::function<std::string(const tagZRK_CLS_FILE*)>& line)
{
    // Tested before Open, so saving an empty list does not touch a report that already exists
    // under this name.
    if (!Count()) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::%s: No data to save report", writer);
        return 0;
    }
    WPQ_ReportOutput out;
    uint32_t err = 0;
    if (!out.Open(file, &err)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::%s: Cannot create report file - %s", writer, file ? file : "");
        return 0;
    }
    for (auto* item = GetTail(); item; item = item->GetPrev())
        out.Write(line(item->GetValue()));
    // The result of the method rests on Commit; a return before this point leaves the output
    // uncommitted.
    if (!out.Commit(&err)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::%s: Cannot write file - %s", writer, file);
        return 0;
    }
    return 1;
}

int ZRK_ClsFileList::SaveReportText(const char* file)
{
    return SaveLines(file, "SaveReportText", [](const tagZRK_CLS_FILE* f) {
        FileTexts t = TextsOf(f);
        // AddFile lists only paths shorter than ZRK_PATH_SIZE, so the buffer allows four
        // characters for each byte of the path and 1024 for the other columns. A longer line would
        // be cut by snprintf, not written past the end.
        char line[ZRK_PATH_SIZE * 4 + 1024];
        // The widths pad but do not cut: "bob" gets seven spaces after it, while a user name of 14
        // characters pushes the rest of its line to the right. The strings returned by Printable
        // live until the call ends, which keeps their c_str() pointers valid.
        snprintf(line, sizeof line, "%s %-10s %-12s %s\r\n", t.time, WPQ_Escape::Printable(t.user).c_str(), t.size,
                 WPQ_Escape::Printable(f->fileName).c_str());
        return std::string(line);
    });
}

int ZRK_ClsFileList::SaveReportCsv(const char* file)
{
    // The fields are separated by ", "; a field that needs it is quoted, and
    // one that a spreadsheet would take for a formula is neutralised.
    return SaveLines(file, "SaveReportCsv", [](const tagZRK_CLS_FILE* f) {
        FileTexts t = TextsOf(f);
        char size[32];
        // The exact byte count, not the display text the other columns use, so that a reader of
        // the file can calculate with it. It consists of digits alone and is therefore appended
        // below without AppendCsvField.
        snprintf(size, sizeof size, "%" PRIu64, f->size);
        std::string line;
        WPQ_Escape::AppendCsvField(line, t.time);
        line += ", ";
        WPQ_Escape::AppendCsvField(line, t.user);
        line += ", ";
        line += size;
        line += ", ";
        WPQ_Escape::AppendCsvField(line, f->fileName);
        return line + "\r\n";
    });
}

int ZRK_ClsFileList::SaveReportHtml(const char* file)
{
    if (!Count()) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::SaveReportHtml: No data to save report");
        return 0;
    }
    ZRK_ClsHtmlPage page;
    uint32_t err = 0;
    if (!page.Open(file, &err)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::SaveReportHtml: Cannot create report file - %s", file ? file : "");
        return 0;
    }
    char title[ZRK_NAME_SIZE];
    BuildTitle(title, sizeof title);
    // The calls are chained with ||, so the first one that fails skips the others and leaves the
    // method before Commit.
    if (!page.Head(title, kHtmlStyles, sizeof kHtmlStyles / sizeof kHtmlStyles[0],
                   m_config ? m_config->GetProductUrl() : "", ProductName()) ||
        !page.LineF("<div class='caption'>%s</div>", ZRK_ClsHtmlPage::Html(title).c_str()) ||
        !page.Line("<table class='files' border=0 margin=0 padding=0 cellpadding=0 cellspacing=0>") ||
        !page.Line("<tr><th>File Name</th><th width='148px'>Last Modified</th><th width='100px'>User "
                   "Name</th><th width='100px'>File Size</th></tr>"))
        return 0;
    // Counted from 0, so the largest file and every second one after it (rows 0, 2, 4) get the
    // class "er", which gives their cells a lighter background than the table's.
    uint32_t row = 0;
    for (auto* item = GetTail(); item; item = item->GetPrev(), ++row) {
        const tagZRK_CLS_FILE* f = item->GetValue();
        FileTexts t = TextsOf(f);
        // A file or user name may contain characters such as '<' or '&' and goes through Html;
        // time and size are produced by the formatters in TextsOf and are inserted directly.
        if (!page.LineF("<tr%s><td>%s</td><td>%s</td><td>%s</td><td>%s</td>", row % 2 == 0 ? " class='er'" : "",
                        ZRK_ClsHtmlPage::Html(f->fileName).c_str(), t.time, ZRK_ClsHtmlPage::Html(t.user).c_str(),
                        t.size))
            return 0;
    }
    // Commit stands last so that it is reached only once the table and the page are closed.
    if (!page.Line("</table>") || !page.Tail() || !page.Commit(&err)) return 0;
    return 1;
}

int ZRK_ClsFileList::SaveReportPdf(const char* file)
{
    char title[ZRK_NAME_SIZE], date[ZRK_DATE_SIZE] = "", by[ZRK_NAME_SIZE];
    BuildTitle(title, sizeof title);
    ZRK_GetDateStringEx(date, sizeof date, "-");
    ZRK_Format(by, sizeof by, "%s v%s", ProductName(), WPQ_GetProductVersion());
    ZRK_PdfDocument doc;
    doc.SetHeaderLeft(title);
    doc.SetHeaderRight(date);
    doc.SetFooterLeft(by);
    doc.SetFooterRight(WPQ_Escape::Printable(m_config ? m_config->GetProductUrl() : "").c_str());
    // Every failure of the table reports from this one line, so the text passed in is what tells
    // them apart. The 0 it returns is handed straight on as the result of the method.
    auto fail = [](const char* what) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::SaveReportPdf: %s", what);
        return 0;
    };
    if (!doc.Init(0, title, by, "Disk Space Analysis, Disk Space Usage, Top Directories Report"))
        return fail("Cannot init PDF document.");
    // The table has four columns either way. The second shows the owner as soon as one processed
    // report shows users, and the modification time otherwise; heading and rows must follow the
    // same flag, because cells are added in column order and carry no column number.
    const bool users = m_reportsWithUsers != 0;
    ZRK_PdfTable table(&doc, title, 1);
    if (!table.OpenHeader(18)) return fail("Cannot open PDF table header.");
    table.AddColumn(0, "File Name");
    table.AddColumn(users ? 80 : 110, users ? "User Name" : "Last Modified");
    table.AddColumn(74, "File Size");
    table.AddColumn(76, "File Size (%)");
    if (!table.CloseHeader()) return fail("Cannot close PDF table header.");
    // There is no test for an empty list as in the HTML and text writers: the loop then does not
    // run, and the table keeps its headings only.
    for (auto* item = GetTail(); item; item = item->GetPrev()) {
        const tagZRK_CLS_FILE* f = item->GetValue();
        FileTexts t = TextsOf(f);
        if (!table.OpenRow()) return fail("Cannot open PDF table row.");
        if (!table.AddDataText(WPQ_Escape::Printable(f->fileName).c_str())) return fail("Cannot add file name");
        // The flag picks which of the two calls is made, so each row gets exactly one cell here.
        if (users ? !table.AddDataText(WPQ_Escape::Printable(t.user).c_str()) : !table.AddDataText(t.time))
            return fail(users ? "Cannot add file user name" : "Cannot add file modification time");
        if (!table.AddDataText(t.size)) return fail("Cannot add file size");
        // The share is taken of the listed bytes, not of the whole disk: files of 30, 60 and 90
        // bytes show about 16.7, 33.3 and 50 percent.
        if (!table.AddDataProgress(60, GetPercent(f->size))) return fail("Cannot add file size percentage");
        if (!table.CloseRow()) return fail("Cannot close PDF table row");
    }
    if (!table.Close()) return fail("Cannot close PDF table.");
    // The target path is first used here, so a failure further up returns without having touched
    // it.
    if (!ZRK_SavePdfReport(&doc, file)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::SaveReportPdf: Cannot save PDF document - %s", file ? file : "");
        return 0;
    }
    return 1;
}

int ZRK_ClsFileList::SaveReportXls(const char* file)
{
    ZRK_ClsXlsxBook book;
    if (!book.Create(file)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::SaveReportXls: cannot create Excel workbook file - %s",
               file ? file : "");
        return 0;
    }
    book.SetProperties("Top 100 Files", "Top 100 Files", ProductName(), "Top 100 Files Report", "Top 100 Files Report");
    // Has to come before the GetFormat calls below, which supply the formats for title, heading
    // and data cells.
    if (!book.InitFormats()) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::SaveReportXls: cannot create Excel cell formats - %s", file);
        return 0;
    }
    lxw_worksheet* sheet = book.AddWorksheet("Top Files", "Top Files Report", ProductName());
    if (!sheet) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::AddWorksheet: cannot add worksheet - %s", "Top Files");
        return 0;
    }
    const bool users = m_reportsWithUsers != 0;
    // With users, column 4 holds the owner and the path moves to 5; without them the path takes
    // column 4 and no gap is left. Widths, headings and rows all use this value and must stay in
    // step.
    const uint32_t nameCol = users ? 5 : 4;
    // Columns count from 0 and widths are in characters, so column 0 is a narrow left margin and
    // the table starts in column 1.
    worksheet_set_column(sheet, 0, 0, 3, nullptr);
    worksheet_set_column(sheet, 1, 2, 20, nullptr);
    worksheet_set_column(sheet, 3, 3, 24, nullptr);
    if (users) worksheet_set_column(sheet, 4, 4, 20, nullptr);
    worksheet_set_column(sheet, lxw_col_t(nameCol), lxw_col_t(nameCol), 80, nullptr);
    char title[ZRK_NAME_SIZE];
    // Uses the product name, where BuildTitle takes the family name, so this heading can differ
    // from the title in the HTML and PDF reports.
    ZRK_Format(title, sizeof title, "%s - Top Files Report",
               WPQ_GetProductName(m_config ? m_config->GetProductType() : 0));
    ZRK_ClsXlsxBook::WriteText(sheet, 2, 1, title, book.GetFormat(ZRK_ClsXlsxBook::kTitle));
    lxw_format* header = book.GetFormat(ZRK_ClsXlsxBook::kHeader);
    ZRK_ClsXlsxBook::WriteText(sheet, 4, 1, "File Size", header);
    ZRK_ClsXlsxBook::WriteText(sheet, 4, 2, "File Size (%)", header);
    ZRK_ClsXlsxBook::WriteText(sheet, 4, 3, "Last Modified", header);
    if (users) ZRK_ClsXlsxBook::WriteText(sheet, 4, 4, "User Name", header);
    ZRK_ClsXlsxBook::WriteText(sheet, 4, nameCol, "File Name", header);
    // The headings stand in row 4, and the largest file follows directly below them.
    uint32_t row = 5;
    for (auto* item = GetTail(); item; item = item->GetPrev(), ++row) {
        const tagZRK_CLS_FILE* f = item->GetValue();
        // The walk goes towards the head, so the item without a predecessor is the smallest file
        // and the bottom row. It gets the "Last" formats for text and date alike; a list of one
        // file has just this row.
        const bool last = item->GetPrev() == nullptr;
        lxw_format* text = book.GetFormat(last ? ZRK_ClsXlsxBook::kTextLast : ZRK_ClsXlsxBook::kText);
        char size[32], percent[ZRK_NAME_SIZE];
        // Exact bytes in digits, as in the CSV report, with the rounded display size left out.
        snprintf(size, sizeof size, "%" PRIu64, f->size);
        ZRK_FormatPercent(GetPercent(f->size), percent, sizeof percent);
        ZRK_ClsXlsxBook::WriteText(sheet, row, 1, size, text);
        ZRK_ClsXlsxBook::WriteText(sheet, row, 2, percent, text);
        // The date goes in as the time value with a format of its own, not as the text TextsOf
        // would make.
        ZRK_ClsXlsxBook::WriteDate(sheet, row, 3, f->fileDate.modificationTime,
                                   book.GetFormat(last ? ZRK_ClsXlsxBook::kDateLast : ZRK_ClsXlsxBook::kDate));
        // Repeats the "NA" rule of TextsOf, which this writer does not call; a change to one has
        // to be made in the other.
        if (users) ZRK_ClsXlsxBook::WriteText(sheet, row, 4, f->userName && *f->userName ? f->userName : "NA", text);
        ZRK_ClsXlsxBook::WriteText(sheet, row, nameCol, f->fileName, text);
    }
    uint32_t result = 0;
    // The save counts as done only when Close succeeds; its error code goes into the message.
    if (!book.Close(&result)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::SaveReportXls: cannon close Excel workbook file (ERR:%lu) - %s",
               static_cast<unsigned long>(result), file);
        return 0;
    }
    return 1;
}
