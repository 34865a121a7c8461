#pragma once
// The summary report as one XLSX workbook: a sheet "Summary" with the index
// part, then one sheet per report. Every host, category and analysis table of
// more than one row is followed by its pie chart. The workbook is written by
// Close; an exporter destroyed before Close leaves no file.
//
// Sheet names: a spreadsheet compares them without case and allows 31
// characters of a limited set, so a report's sheet is named from its command
// name as letters, digits, blanks, '-' and '_' (every other byte '_'), cut
// to 26, and made unique without case with "_1", "_2", ... (the name cut so
// the suffix fits in 31). "Summary" and the name spreadsheet programs keep
// for themselves ("History") are never given to a report.
#include "reports/ZRK_ClsReportSummary.h"
#include "reports/ZRK_ClsXlsxBook.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

class ZRK_ClsReportSummaryExcel : public ZRK_ClsReportSummary
{
  public:
    ZRK_ClsReportSummaryExcel(WPQ_Config* config, ZRK_ClsConfigUser* user, ZRK_ConfigObj* params, ZRK_Event* stop);

    // Keeps flags and days, starts the workbook and its "Summary" sheet; 0
    // with a level 5 message when the workbook, its formats or the sheet
    // cannot be made.
    int Init(const char* file, const char* title, uint32_t flags, uint32_t days);
    // The index part on "Summary"; 0 when the statistics fail.
    int AddReportIndex(ZRK_List<ZRK_ClsReportInfo*>* list);
    // A new sheet with the report's part; 0 when the sheet cannot be added.
    int AddReport(ZRK_ClsReport* report);
    // Writes the workbook; 0 with a level 5 message when there is none or it
    // cannot be written.
    int Close();

    // The sheet name for a command name, added to the names given out.
    std::string BuildWorksheetName(const char* name);

  protected:
    lxw_worksheet* AddWorksheet(const char* caption, const char* sheetName);
    void AddSummary(lxw_worksheet* sheet, const char* caption, ZRK_ConfigObj* object, uint32_t* row);
    void AddHosts(ZRK_ClsStats* stats);
    void AddReports(ZRK_List<ZRK_ClsReportInfo*>* list);
    void AddCategoryTable(lxw_worksheet* sheet, const char* sheetName, const ReportPart& part, uint32_t* row);
    // A table of the non-zero values (shares of at most 1 % summed into an
    // "Others (n)" row) and, with more than one row, its pie chart.
    void AddPieChart(lxw_worksheet* sheet, const char* sheetName, const char* caption, uint32_t kind,
                     ZRK_List<uint64_t>* list, uint32_t* row);

  private:
    // Formats of a table cell: the last row's variant when last.
    lxw_format* Cell(ZRK_ClsXlsxBook::Format format, bool last) const;

    ZRK_ClsXlsxBook m_book;
    lxw_worksheet* m_summary = nullptr;
    uint32_t m_summaryRow = 1;
    // The sheet names given out, lower-cased (names are compared without
    // case), and per lower-cased name the next suffix to try, so a thousand
    // reports of one command cost a thousand look-ups, not a million.
    std::unordered_set<std::string> m_names;
    std::unordered_map<std::string, unsigned long> m_nextSuffix;
};
