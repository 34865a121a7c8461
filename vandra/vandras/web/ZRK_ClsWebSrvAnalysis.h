#pragma once
// The page group of the report analysis pages ("analyze_reports"): the
// hosts, users and history analyses of a report view of the report store,
// and their PDF files. The pages work on a view of the report store, which
// the caller holds (Holder).
#include "web/ZRK_ClsWebSrvPages.h"

#include <cstdint>
#include <vector>

class ZRK_ClsReportView;
class ZRK_ConfigObj;
struct ZRK_WebChartValue;
struct tagZRK_HTTP_WEB_DATA;

class ZRK_ClsWebSrvAnalysis : protected ZRK_ClsWebSrvPages
{
  public:
    using ZRK_ClsWebSrvPages::ZRK_ClsWebSrvPages;

    int AnalyzeReports(tagZRK_HTTP_WEB_DATA* context);
    int AnalyzeHosts(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, uint32_t chartMode);
    int AnalyzeUsers(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, uint32_t chartMode);
    int AnalyzeHistory(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, uint32_t chartMode);
    // The slices of the hosts (analysisType 0) or users (1) pie: each
    // selected host's or user's share, labelled with its whole name. 0 for
    // another type (reported) or when the series cannot be built.
    static int BuildChartData(ZRK_ClsReportView* view, uint32_t analysisType, uint32_t chartMode,
                              std::vector<ZRK_WebChartValue>* slices);
    // The check boxes of the view's command labels and input folders (and
    // hosts with withHosts); each box posts the form.
    int AddAnalysisFilters(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, int withHosts);
    int AddHostsTable(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, uint32_t height);
    int AddUsersTable(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view);
    // The PDF files of the analyses; 1/0 (reported).
    int DoSaveAnalysisReportHosts(ZRK_ClsReportView* view, const char* path);
    int DoSaveAnalysisReportUsers(ZRK_ClsReportView* view, const char* path);
    // The history of the posted "cid" (the first selected chart without one).
    int DoSaveAnalysisReportHistory(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, const char* path);

  private:
    // The posted check boxes into the view's Selected flags.
    static void ApplyAnalysisSelection(ZRK_ConfigObj* form, ZRK_ClsReportView* view);
    int AnalyzeCategories(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, uint32_t type, uint32_t chartMode);
    // The form of an analysis page, posting back to its view.
    int AddAnalysisFormStart(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, uint32_t type);
    // Writes the PDF of the analysis into the reports folder and answers with its link.
    int SaveAnalysisReport(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, uint32_t type);
    int DoSaveAnalysisReport(ZRK_ClsReportView* view, uint32_t type, const char* path);
};
