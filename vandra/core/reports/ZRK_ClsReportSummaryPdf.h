#pragma once
// The summary report as one PDF document: tables, pie charts of the hosts,
// categories and analysis sections, and line charts of the sections over the
// last days (drawn oldest day first, from the first day of the period to
// today). Nothing is written to disk before SaveReport, which puts the file
// in place whole.
#include "reports/ZRK_ClsReportSummary.h"
#include "writers/ZRK_PdfDocument.h"

class ZRK_ClsReportSummaryPdf : public ZRK_ClsReportSummary
{
  public:
    ZRK_ClsReportSummaryPdf(WPQ_Config* config, ZRK_ClsConfigUser* user, ZRK_ConfigObj* params, ZRK_Event* stop);

    // Keeps flags and days and prepares the document; 0 with a level 5
    // message when it cannot be set up.
    int Init(const char* title, uint32_t flags, uint32_t days);
    // On a new page: the summary object, the hosts table (and, with more than
    // one host, their pie) and the reports table.
    int AddReportIndex(ZRK_List<ZRK_ClsReportInfo*>* list);
    // On a new page: the report's results, its category table, then (by the
    // flags) its category pie and the analysis charts; 0 when the results or
    // the category table cannot be drawn.
    int AddReport(ZRK_ClsReport* report);
    // Saves the document to file; 0 with a level 5 message when it cannot.
    int SaveReport(const char* file);

  protected:
    int AddSummary(const char* caption, ZRK_ConfigObj* object);
    int AddCategoryTable(const ReportPart& part);
    // A pie of the non-zero values; an empty list draws nothing.
    int AddPieChart(const char* caption, uint32_t kind, ZRK_List<uint64_t>* list);
    // A line chart of the values (oldest day first); fewer than two draw nothing.
    int AddLineChart(const char* caption, uint32_t kind, uint32_t days, ZRK_List<uint64_t>* list);

  private:
    ZRK_PdfDocument m_doc;
};
