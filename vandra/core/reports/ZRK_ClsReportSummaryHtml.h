#pragma once
// The summary report as one HTML 4.01 Transitional page (UTF-8, inline CSS):
// every section a table, the charts of the other formats as tables with a
// bar column. The page is written under a temporary name and appears only
// when Close completes it; an exporter destroyed before Close leaves nothing.
#include "reports/ZRK_ClsHtmlPage.h"
#include "reports/ZRK_ClsReportSummary.h"

#include <memory>

class ZRK_ClsReportSummaryHtml : public ZRK_ClsReportSummary
{
  public:
    ZRK_ClsReportSummaryHtml(WPQ_Config* config, ZRK_ClsConfigUser* user, ZRK_ConfigObj* params, ZRK_Event* stop);

    // Keeps flags and days, opens the page and writes its head; 0 with a
    // level 5 message when the file cannot be made.
    int Init(const char* file, const char* title, uint32_t flags, uint32_t days);
    // The summary object, the hosts and the reports of the list; 0 when the
    // statistics or a write fail.
    int AddReportIndex(ZRK_List<ZRK_ClsReportInfo*>* list);
    // The report's results, its category table, then (by the flags) its
    // category chart and analysis tables; 0 when the results or the category
    // table cannot be written.
    int AddReport(ZRK_ClsReport* report);
    // Writes the trailer and puts the page in place; 0 when nothing was open
    // or the page cannot be written.
    int Close();

  protected:
    int AddSummary(const char* caption, ZRK_ConfigObj* object);
    int AddCategoryTable(const ReportPart& part);
    // One value table with a bar column; shares of at most 1 % are summed
    // into an "Others (n)" row. An empty list writes nothing.
    int AddChart(const char* caption, uint32_t kind, ZRK_List<uint64_t>* list);

  private:
    ZRK_ClsHtmlPage m_page;
};
