/*
 * Fills an Excel workbook in memory through libxlsxwriter and has the library write it to a
 * temporary path that the report output reserved. The "Summary" sheet comes first, with the info
 * lines, the table and a pie chart, then "Files" for reports that list files, then "Users".
 * Closing the workbook produces the file, so the close has to succeed before the commit. Rows and
 * columns are 0-based throughout.
 */
#include "writers/WPQ_XlsxReportWriter.h"

#include "ZRK_Error.h"
#include "base/WPQ_Escape.h"
#include "writers/WPQ_ReportOutput.h"

#include <xlsxwriter.h>

#include <cstdio>

namespace
{
// The last row a worksheet has (0-based).
const lxw_row_t kMaxRow = 1048575;

// Writes one text cell, made printable first. The cut at 32000 counts bytes, which are never fewer
// than the characters, so the text stays below the cell limit. A null format means the default
// look.
void Text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const char* text, lxw_format* format = nullptr)
{
    std::string safe = WPQ_Escape::Printable(text);
    // A cell holds at most 32767 characters.
    if (safe.size() > 32000) safe.resize(32000);
    worksheet_write_string(sheet, row, col, safe.c_str(), format);
}
} // namespace

int WPQ_XlsxReportWriter::Write(const WPQ_ReportModel& model, const char* target, uint32_t* err)
{
    WPQ_ReportOutput file;
    // Reserve is used in place of Open because the library opens and writes the file itself and
    // needs just a path.
    if (!file.Reserve(target, err)) return 0;
    lxw_workbook_options options = {};
    // Constant memory mode would flush each row once a later one is begun. The summary goes back
    // up to write columns 9 and 10 beside rows already filled, so the cells have to stay in memory
    // until the close.
    options.constant_memory = LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(file.GetTempPath(), &options);
    if (!book) {
        if (err) *err = ZRK_ERR_INTERNAL;
        return 0;
    }
    // Formats, sheets and charts belong to the workbook and are freed by workbook_close, so from
    // here on each way out has to close it, and none of these pointers may be used afterwards.
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_font_size(heading, 14);
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_font_color(header, LXW_COLOR_WHITE);
    format_set_bg_color(header, 0x3A5F8F);
    lxw_format* percent = workbook_add_format(book);
    format_set_num_format(percent, "0.00");
    lxw_format* bytes = workbook_add_format(book);
    format_set_num_format(bytes, "#,##0");

    lxw_worksheet* summary = workbook_add_worksheet(book, "Summary");
    // The value of the first info entry serves as the title, so the model has to supply at least
    // one entry. An empty value falls back to the model's general title.
    std::string title = model.GetInfo().front().second;
    Text(summary, 0, 0, title.empty() ? model.GetTexts().title : title.c_str(), heading);
    lxw_row_t row = 2;
    for (const auto& [label, value] : model.GetInfo()) {
        Text(summary, row, 0, label.c_str(), bold);
        Text(summary, row, 1, value.c_str());
        ++row;
    }
    // The number goes in first because the label's call moves row on. A double holds byte counts
    // exactly up to 2^53.
    worksheet_write_number(summary, row, 1, double(model.GetTotalSpace()), bytes);
    Text(summary, row++, 0, "Total Bytes", bold);
    ++row;
    const char* columns[] = {"Name", "Level", "Type", "Files", "Bytes", "Space", "Percent"};
    for (lxw_col_t c = 0; c < 7; ++c)
        Text(summary, row, c, columns[c], header);
    // With five info lines, these fill rows 2 to 6, the total is in row 7, row 8 stays blank, the
    // column heads are in row 9 and first is 10. The chart data relies on first - 1 being the
    // heading row.
    lxw_row_t first = ++row;
    lxw_row_t topFirst = 0, topLast = 0;
    bool top = false;
    for (const WPQ_ReportRow& r : model.GetRows()) {
        if (row >= kMaxRow) break;
        std::string name = std::string(size_t(r.depth - 1) * 2, ' ') + r.name;
        Text(summary, row, 0, name.c_str(), r.isGroup ? bold : nullptr);
        worksheet_write_number(summary, row, 1, r.depth, nullptr);
        Text(summary, row, 2, r.isGroup ? model.GetTexts().groupWord : model.GetTexts().classWord);
        worksheet_write_number(summary, row, 3, r.files, nullptr);
        worksheet_write_number(summary, row, 4, double(r.space), bytes);
        Text(summary, row, 5, WPQ_ReportModel::FormatSize(r.space).c_str());
        worksheet_write_number(summary, row, 6, r.percent, percent);
        ++row;
    }
    // Without rows this is the heading row, which is why the data bars are set only when row has
    // moved past first.
    lxw_row_t last = row - 1;
    if (row > first) {
        lxw_conditional_format bar = {};
        bar.type = LXW_CONDITIONAL_DATA_BAR;
        worksheet_conditional_format_range(summary, first, 6, last, 6, &bar);
        // The chart shows the top level, which the rows list first only when
        // it has no sub-levels: a second, flat copy of it sits beside the table.
        lxw_row_t chartRow = first;
        // For depths 1, 2, 2, 1 and first = 10, the two top rows land in rows 10 and 11, closed up
        // without gaps, so one range from topFirst to topLast covers the chart's data.
        for (const WPQ_ReportRow& r : model.GetRows()) {
            if (r.depth != 1) continue;
            if (!top) topFirst = chartRow;
            top = true;
            Text(summary, chartRow, 9, r.name);
            worksheet_write_number(summary, chartRow, 10, double(r.space), bytes);
            topLast = chartRow++;
        }
    }
    if (top) {
        Text(summary, first - 1, 9, "Top Level", header);
        Text(summary, first - 1, 10, "Bytes", header);
        lxw_chart* chart = workbook_add_chart(book, LXW_CHART_PIE);
        lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
        // The ranges name the sheet by its text, so "Summary" here must match the name given to
        // workbook_add_worksheet.
        chart_series_set_categories(series, "Summary", topFirst, 9, topLast, 9);
        chart_series_set_values(series, "Summary", topFirst, 10, topLast, 10);
        chart_title_set_name(chart, model.GetTexts().pieTitle);
        worksheet_insert_chart(summary, 2, 12, chart);
    }
    worksheet_set_column(summary, 0, 0, 40, nullptr);
    worksheet_set_column(summary, 1, 6, 12, nullptr);
    worksheet_set_column(summary, 9, 9, 30, nullptr);

    if (!IsSummary() && model.GetFilesPerClass()) {
        lxw_worksheet* files = workbook_add_worksheet(book, "Files");
        const char* fileColumns[] = {
            model.GetTexts().classWord, "Name", "Directory", "Bytes", "Created", "Modified", "Accessed", "Owner"};
        for (lxw_col_t c = 0; c < 8; ++c)
            Text(files, 0, c, fileColumns[c], header);
        lxw_row_t fileRow = 1;
        bool full = false;
        for (const WPQ_ReportRow& r : model.GetRows()) {
            // Once the sheet is full, the remaining classes are passed over and the export still
            // completes with the files listed so far.
            if (!model.HasFiles(r) || full) continue;
            int ok = model.ForEachFile(r, [&](const tagWPQ_FILE_EX* e, const char* dir, const char* owner) {
                // The last row is kept for the note. The 0 returned here stops ForEachFile just as
                // a canceled step does, and full is what tells the two apart afterwards.
                if (fileRow >= kMaxRow) {
                    Text(files, fileRow, 0, "The sheet is full: further files are not listed.", bold);
                    full = true;
                    return 0;
                }
                Text(files, fileRow, 0, r.path.c_str());
                Text(files, fileRow, 1, e->fileName);
                Text(files, fileRow, 2, dir);
                worksheet_write_number(files, fileRow, 3, double(e->size), bytes);
                Text(files, fileRow, 4, WPQ_ReportModel::FormatTime(e->fileDate.creationTime).c_str());
                Text(files, fileRow, 5, WPQ_ReportModel::FormatTime(e->fileDate.modificationTime).c_str());
                Text(files, fileRow, 6, WPQ_ReportModel::FormatTime(e->fileDate.lastAccessTime).c_str());
                Text(files, fileRow, 7, owner);
                ++fileRow;
                return StepFile(model);
            });
            if (!ok && !full) {
                // Closing is needed here to free the workbook; its result doesn't matter, since
                // the return skips the commit.
                workbook_close(book);
                if (err) *err = ZRK_ERR_CANCELED;
                return 0;
            }
        }
        worksheet_set_column(files, 0, 2, 30, nullptr);
        worksheet_set_column(files, 3, 7, 18, nullptr);
    }

    // Summaries get this sheet too, and a model without users leaves it with the heading row
    // alone.
    lxw_worksheet* users = workbook_add_worksheet(book, "Users");
    const char* userColumns[] = {"Owner", "Files", "Bytes", "Space", "Percent"};
    for (lxw_col_t c = 0; c < 5; ++c)
        Text(users, 0, c, userColumns[c], header);
    lxw_row_t userRow = 1;
    for (const WPQ_ReportUser& u : model.GetUsers()) {
        Text(users, userRow, 0, u.name);
        worksheet_write_number(users, userRow, 1, u.files, nullptr);
        worksheet_write_number(users, userRow, 2, double(u.space), bytes);
        Text(users, userRow, 3, WPQ_ReportModel::FormatSize(u.space).c_str());
        worksheet_write_number(users, userRow, 4, u.percent, percent);
        ++userRow;
    }
    worksheet_set_column(users, 0, 0, 30, nullptr);
    // The library assembles and writes the file here, so a full disk or an unwritable path shows
    // up at this point. The workbook is freed even when this fails.
    if (workbook_close(book) != LXW_NO_ERROR) {
        if (err) *err = ZRK_ERR_INTERNAL;
        return 0;
    }
    return file.Commit(err);
}
