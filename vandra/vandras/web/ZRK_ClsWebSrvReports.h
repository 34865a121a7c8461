#pragma once
// The page group of the report pages ("command_results", "report_details",
// "save_report", "view_reports", "view_report", "delete_report",
// "delete_reports"): the report list and its filter, one report with its
// chart, its export, its deletion.
#include "ZRK_List.h"
#include "web/ZRK_ClsWebSrvPages.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class ZRK_ClsReport;
class ZRK_ClsResultsClass;
class ZRK_ClsResultsGroup;
class ZRK_ConfigObj;
struct ZRK_WebChartValue;
struct tagZRK_HTTP_WEB_DATA;

// The filter of the report list as its forms carry it ("reports_mode",
// "filter_active", "filter_mode", "filter_value"): the reports mode (0 the
// report store, 1 the SQL report database), whether it filters, the field of
// the report index and the value the field contains.
struct ZRK_WebReportFilter {
    uint32_t reportsMode = 0;
    int active = 0;
    uint32_t field = 0;
    std::string value;
};

class ZRK_ClsWebSrvReports : protected ZRK_ClsWebSrvPages
{
  public:
    using ZRK_ClsWebSrvPages::ZRK_ClsWebSrvPages;

    int ShowCommandResults(tagZRK_HTTP_WEB_DATA* context);
    int ShowReportDetails(tagZRK_HTTP_WEB_DATA* context);
    int SaveReport(tagZRK_HTTP_WEB_DATA* context);
    int ViewReports(tagZRK_HTTP_WEB_DATA* context);
    int ViewReport(tagZRK_HTTP_WEB_DATA* context);
    int DeleteReport(tagZRK_HTTP_WEB_DATA* context);
    int DeleteReports(tagZRK_HTTP_WEB_DATA* context);
    // The label of a slice of the report and analysis charts by the chart
    // mode (0 size, 1 share of the disk space, 2 file count, 3 share of the
    // files; the name alone otherwise), with the name whole.
    static std::string BuildChartLabel(const char* name, uint32_t chartMode, uint64_t value, double share);
    // One slice per group, then per category, zero ones included: its share
    // of the total space (modes 0 and 1) or files (the others), labelled by
    // BuildChartLabel. Either list may be null.
    static void BuildGroupChartData(ZRK_List<ZRK_ClsResultsGroup*>* groups, ZRK_List<ZRK_ClsResultsClass*>* categories,
                                    uint64_t totalSpace, uint32_t totalFiles, uint32_t chartMode,
                                    std::vector<ZRK_WebChartValue>* slices);
    // The filter the report list's forms posted.
    static ZRK_WebReportFilter ReadReportFilter(ZRK_ConfigObj* form);

  private:
    // The four hidden fields of the filter.
    int AddReportFilterFields(tagZRK_HTTP_WEB_DATA* context, const ZRK_WebReportFilter& filter);
    // The ids of the reports the filter selects, newest first; 0 when the
    // index cannot be read.
    int FilterReportIds(const ZRK_WebReportFilter& filter, std::vector<uint32_t>* ids);
    int ShowAnalyzeReportsForm(tagZRK_HTTP_WEB_DATA* context, const ZRK_WebReportFilter& filter);
    int ConfirmDeleteReports(tagZRK_HTTP_WEB_DATA* context, const ZRK_WebReportFilter& filter);
    // Commands whose last report was deleted show no results any more.
    void ForgetLastReports(const std::set<uint32_t>& deleted);
    // The page of a report of the store, which the caller holds (the report
    // is the store's); ref is the command the Close button leads to.
    int ShowReport(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReport* report, uint32_t rid, uint32_t rm, const char* ref);
};
