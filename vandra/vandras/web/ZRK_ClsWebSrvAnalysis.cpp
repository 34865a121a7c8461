// The report analysis pages: one web command, "analyze_reports", that builds
// a report view of the report store over the reports the list's filter
// selected, analyses it per host, per user or as the history of one scanned
// source, and draws the page of that analysis; its check boxes narrow the
// view (hosts, users, command labels, input folders) and every post redraws
// the page from the same view ("vid"). Save writes the analysis as a PDF
// file into the reports folder.
//
// The view belongs to the report store: the page holds the store (Holder)
// while it reads or changes the view, so no other request frees or changes
// it meanwhile.
#include "web/ZRK_ClsWebSrv.h"

#include "ZRK_Format.h"
#include "ZRK_Mutex.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "base/WPQ_Escape.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "http/WPQ_WebEscape.h"
#include "reports/ZRK_ClsPdfOutput.h"
#include "reports/ZRK_ClsReportIndex.h"
#include "reports/ZRK_ClsReportManager.h"
#include "reports/ZRK_ClsReportView.h"
#include "sql/ZRK_SqlManager.h"
#include "web/ZRK_WebChart.h"
#include "web/ZRK_WebPage.h"
#include "writers/ZRK_PdfDocument.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Carries each post of the analysis form through one path: AnalyzeReports checks the request,
// finds the view by its id or builds and analyses a new one, applies the posted check boxes, and
// then either saves a PDF or draws the page. Hosts and users share AnalyzeCategories and
// DoSaveAnalysisReport, which take their differing texts from the Analysis tables; the history has
// its own page and PDF method. The id of the view travels in the address of the form, so the next
// post finds the same view again. The store is held from the lookup until the reply is written, so
// the helpers below AnalyzeReports rely on that hold and take none themselves.
#define REPORT ZRK_GetReportFunction("ZRK_ClsWebSrv", __LINE__)

namespace
{
// Given to Init for the hosts, users and history PDFs alike, so the three documents carry the same
// keywords.
const char* const kKeywords = "File Classification, File Categorization, Disk Space Analysis";

// The texts that tell the hosts and the users page apart.
struct Analysis {
    // The ZRK_ANALYSIS_ value the table belongs to; AnalysisOf has to return the table for the
    // same value.
    uint32_t type;
    // Ends the page title, as in "Disk Space Usage Per Host". It is empty for the history, whose
    // title comes from BuildChartDataHistory.
    const char* what;       // "Host"
    const char* chartId;    // the chart's element
    const char* script;     // the page script
    // Goes into the page texts of the PDF and is also the title and caption of the page that
    // offers the saved file.
    const char* reportName; // the PDF's name
    const char* pdfTitle;   // the PDF's title
    // Appears in the file name, as in "_hosts_report_", and in the message shown when saving
    // fails.
    const char* fileKind;   // part of the PDF's file name
    const char* source;     // the operation named by the messages
};
const Analysis kHosts = {ZRK_ANALYSIS_HOSTS,
                         "Host",
                         "hosts_chart",
                         "resources/analyze_hosts.js",
                         "Hosts Analysis Report",
                         "File Classification Per Host",
                         "hosts",
                         "ZRK_ClsWebSrv::SaveAnalysisReportHosts"};
const Analysis kUsers = {ZRK_ANALYSIS_USERS,
                         "User",
                         "users_chart",
                         "resources/analyze_users.js",
                         "Users Analysis Report",
                         "File Classification Per User",
                         "users",
                         "ZRK_ClsWebSrv::SaveAnalysisReportUsers"};
const Analysis kHistory = {ZRK_ANALYSIS_HISTORY,
                           "",
                           "history_chart",
                           "resources/analyze_history.js",
                           "History Analysis Report",
                           "File Classification History",
                           "history",
                           "ZRK_ClsWebSrv::SaveAnalysisReportHistory"};

// Returns a reference to one of the constant tables, so callers may keep it. A value that is
// neither users nor history gets the hosts table; AnalyzeReports has refused values above the
// history before this is called.
const Analysis& AnalysisOf(uint32_t type)
{
    return type == ZRK_ANALYSIS_USERS ? kUsers : type == ZRK_ANALYSIS_HISTORY ? kHistory : kHosts;
}

// One check box of the filter panel.
struct CheckRow {
    // The id of the item in the view's list. It is the value of the check box, and
    // ApplyAnalysisSelection looks the item up by it when the form comes back.
    uint32_t id;
    int selected;
    std::string text;
};
} // namespace

// ---- the command -------------------------------------------------------------------

int ZRK_ClsWebSrvAnalysis::AnalyzeReports(tagZRK_HTTP_WEB_DATA* context)
{
    char text[ZRK_PATH_SIZE];
    // The analysis type, the chart mode and the check boxes are read from posted data, so other
    // methods are turned away before a view is touched.
    if (context->request->GetMethod() != ZRK_HTTP_POST) {
        snprintf(text, sizeof text, "ZRK_ClsWebSrv::AnalyzeReports: Invalid HTTP request method - %lu",
                 (unsigned long)context->request->GetMethod());
        return m_web.AnswerError(context, 405, text);
    }
    ZRK_ConfigObj* form = context->request->GetPostData();
    // Preset to 0, so a field for which GetParam stores nothing means type 0, chart mode 0 and a
    // plain redraw.
    uint32_t type = 0, chartMode = 0, submit = 0, viewId = 0;
    ZRK_ClsWebSrv::GetParam(form, "reports_analysis_type", &type);
    ZRK_ClsWebSrv::GetParam(form, "analysis_chart_mode", &chartMode);
    ZRK_ClsWebSrv::GetParam(form, "submit_mode", &submit);
    // This test relies on ZRK_ANALYSIS_HISTORY being the greatest type; a new type needs this
    // limit, the switches on the type and AnalysisOf changed together.
    if (type > ZRK_ANALYSIS_HISTORY) {
        snprintf(text, sizeof text, "ZRK_ClsWebSrv::AnalyzeReports: Invalid reports analysis type - %lu",
                 (unsigned long)type);
        return m_web.AnswerError(context, 400, text);
    }
    // The filter matters just for a new view. A view found by its id keeps the selection of
    // reports it was built with, and the links back to the list take the mode from the view.
    const ZRK_WebReportFilter filter = ZRK_ClsWebSrv::ReadReportFilter(form);
    // The id is read from the address and not from the form, because AddAnalysisFormStart writes
    // it into the action of the form.
    const int haveView = ZRK_ClsWebSrv::GetParam(context->urlParams, "vid", &viewId);

    // A new view: the database connection is made before the store is held.
    std::unique_ptr<ZRK_SqlManager> sql;
    if (!haveView && filter.reportsMode == ZRK_REPORTS_MODE_SQL) {
        char source[ZRK_NAME_SIZE] = "", user[ZRK_NAME_SIZE] = "", password[ZRK_NAME_SIZE] = "";
        int enabled = 0;
        {
            // The settings are copied so that the connection attempt, which may wait on a database
            // server, runs without the configuration lock.
            ZRK_MutexLock config(GetConfigLock());
            enabled = m_userConfig->GetEnableOdbc();
            ZRK_StrnCpy(source, m_userConfig->GetOdbcDataSource(), sizeof source);
            ZRK_StrnCpy(user, m_userConfig->GetOdbcUser(), sizeof user);
            ZRK_StrnCpy(password, m_userConfig->GetOdbcPassword(), sizeof password);
        }
        if (!enabled) {
            // The password is wiped on this way out too. explicit_bzero is used because a plain
            // memset on a buffer that is not read again may be dropped by the optimizer.
            explicit_bzero(password, sizeof password);
            return m_web.AnswerMessage(context, 200, "info_message", "view_reports?rm=1",
                                       "The SQL Database is not configured.");
        }
        // With nothrow a lack of memory gives a null pointer instead of an exception, so the tests
        // below must look at the pointer before they use the object.
        sql.reset(new (std::nothrow) ZRK_SqlManager(m_config, m_userConfig, m_options));
        // Empty user and password texts are passed as null pointers. The && chain leaves connected
        // at 0 when there is no valid object, so validity is tested again afterwards to tell a
        // failed manager from a failed connection.
        int connected = sql && sql->IsValidObject() &&
                        sql->Connect(source, *user ? user : nullptr, *password ? password : nullptr, nullptr, 0);
        // Wiped as soon as Connect has returned and before its result is looked at, so success and
        // failure are both covered.
        explicit_bzero(password, sizeof password);
        if (!sql || !sql->IsValidObject())
            return m_web.AnswerError(context, 500, "Cannot create SQL database manager.");
        if (!connected) return m_web.AnswerError(context, 500, "Cannot connect to the specified ODBC data source.");
    }

    // Held until this method returns, which includes drawing the page or writing the PDF.
    // Connecting first keeps a slow database server from blocking other requests that need the
    // store; the analysis of a new view does run under the hold.
    ZRK_ClsReportManager::Holder holder(m_reportManager);
    ZRK_ClsReportView* view = nullptr;
    if (haveView) {
        // An id the store does not know ends in a 404. No new view is built in its place, since
        // the check boxes of the form hold ids of the old view's lists.
        if (!m_reportManager->GetReportView(viewId, &view) || !view) {
            snprintf(text, sizeof text, "ZRK_ClsWebSrv::AnalyzeReports: cannot access report view - %lu",
                     (unsigned long)viewId);
            return m_web.AnswerError(context, 404, text);
        }
    } else {
        // Sets both the id and the pointer. The id is needed as well, because the page puts the
        // view's id into its form for the next post.
        if (!m_reportManager->AddReportView(filter.reportsMode, filter.active, filter.field, ZRK_REPORT_MATCH_CONTAINS,
                                            filter.value.c_str(), &viewId, &view) ||
            !view)
            return m_web.AnswerError(context, 500, "ZRK_ClsWebSrv::AnalyzeReports: cannot create reports view");
        // Runs once for a view, right after it is made; a post that brings an id skips it and
        // works with the lists already there. For the modes without a database the pointer passed
        // is null.
        if (!view->AnalyzeReports(sql.get(), type))
            return m_web.AnswerError(context, 500, "ZRK_ClsWebSrv::AnalyzeReports: cannot analyze reports");
    }
    // Gives up the database connection before the page is drawn, as nothing below needs it. For a
    // view found by its id the pointer is null and this does nothing.
    sql.reset();

    // The tests count the whole lists and come before the check boxes are applied, so clearing
    // boxes cannot lead to these messages. One host is refused and two are enough, since a single
    // one leaves nothing to compare; the history needs just one chart.
    const char* notEnough = nullptr;
    if (type == ZRK_ANALYSIS_HOSTS && view->GetHosts()->Count() < 2)
        notEnough = "There are not enough reports to perform the hosts analysis.<br><br>Analyze multiple servers or "
                    "NAS storage devices and try again.";
    else if (type == ZRK_ANALYSIS_USERS && view->GetUsers()->Count() < 2)
        notEnough = "There are not enough reports to perform the users analysis.<br><br>Analyze files owned by "
                    "multiple users and try again.";
    else if (type == ZRK_ANALYSIS_HISTORY && view->GetHistoryCharts()->Count() == 0)
        notEnough = "There are not enough reports to perform the history analysis.<br><br>Setup periodic analysis "
                    "operations and try again.";
    if (notEnough) {
        const std::string back = "view_reports?rm=" + std::to_string(view->GetReportsMode());
        return m_web.AnswerMessage(context, 200, "info_message", back.c_str(), notEnough);
    }
    // Must come before the save as well as the drawing, so that a PDF shows the choice posted with
    // the Save button and not the one before it.
    ApplyAnalysisSelection(form, view);
    // 2 is the value of the Save button. The other values the pages use, 0 for a plain post, 1 for
    // a check box, 3 for the chart mode and 4 for the history chart, all lead to a redraw.
    if (submit == 2) return SaveAnalysisReport(context, view, type);
    switch (type) {
    case ZRK_ANALYSIS_HOSTS: return AnalyzeHosts(context, view, chartMode);
    case ZRK_ANALYSIS_USERS: return AnalyzeUsers(context, view, chartMode);
    default: return AnalyzeHistory(context, view, chartMode);
    }
}

// Carries the posted check boxes over to the flags of the four lists. With hosts 1, 2 and 3 and
// the posted values 1 and 3, all three flags are cleared first and then 1 and 3 are set, which
// leaves host 2 out. The hosts page has no box for users, so the users keep their flags there.
void ZRK_ClsWebSrvAnalysis::ApplyAnalysisSelection(ZRK_ConfigObj* form, ZRK_ClsReportView* view)
{
    // A list whose name was not posted keeps its flags: a form cannot clear
    // every box of a list.
    auto apply = [form](const char* name, auto* list, auto setFlag) {
        if (!form->IsFieldExists(name)) return;
        // Browsers do not post a cleared box, so the only sign of it is a missing id; that is why
        // the whole list is cleared before the posted ids are set.
        for (auto* item = list->GetHead(); item; item = item->GetNext())
            setFlag(item, 0);
        // The name is posted once per ticked box, so the values are read as a list.
        for (const std::string& text : ZRK_ClsWebSrv::GetParams(form, name)) {
            uint32_t id = 0;
            // A value that is no id, or an id the list does not hold, is passed over without an
            // error. A repeated id sets the same flag again and changes nothing.
            auto* item = ParseId(text, &id) ? list->GetListItem(id) : nullptr;
            if (item) setFlag(item, 1);
        }
    };
    // Hosts and users are flagged through SetSelected, labels and inputs through a plain member;
    // the small functions hide that difference from the shared loop.
    apply("selected_hosts", view->GetHosts(), [](auto* item, int on) { item->GetValue()->SetSelected(on); });
    apply("selected_users", view->GetUsers(), [](auto* item, int on) { item->GetValue()->SetSelected(on); });
    apply("selected_commands", view->GetLabels(), [](auto* item, int on) { item->GetValue()->Selected = on; });
    apply("selected_dirs", view->GetInputs(), [](auto* item, int on) { item->GetValue()->Selected = on; });
}

// ---- the hosts and users pages -----------------------------------------------------

int ZRK_ClsWebSrvAnalysis::BuildChartData(ZRK_ClsReportView* view, uint32_t analysisType, uint32_t chartMode,
                                          std::vector<ZRK_WebChartValue>* slices)
{
    // The view fills the series with named amounts and the total they are measured against; both
    // are turned into shares below.
    ZRK_List<uint64_t> series;
    uint64_t total = 0;
    switch (analysisType) {
    case ZRK_ANALYSIS_HOSTS:
        if (!view->BuildChartDataHosts(chartMode, &series, &total)) return 0;
        break;
    case ZRK_ANALYSIS_USERS:
        if (!view->BuildChartDataUsers(chartMode, &series, &total)) return 0;
        break;
    // The history is refused here because its chart is a series of doubles over time and is built
    // by BuildChartDataHistory.
    default:
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsWebSrv::BuildChartData: unsupported analysis type - %lu",
               (unsigned long)analysisType);
        return 0;
    }
    for (auto* item = series.GetHead(); item; item = item->GetNext()) {
        const uint64_t value = item->GetValue();
        // The test for zero avoids a division by zero when nothing is selected or the files are
        // empty. The conversion to double comes before the division, as whole numbers would give 0
        // for any part smaller than the total: 25 of 200 becomes 12.5.
        const double share = value && total ? double(value) / double(total) * 100.0 : 0.0;
        // The slice holds the percentage in each chart mode; the raw amount goes just into the
        // label, which is built for the mode. The slices are appended, so the caller passes an
        // empty vector.
        slices->push_back(
            {ZRK_ClsWebSrv::BuildChartLabel(item->GetName() ? item->GetName() : "", chartMode, value, share), share});
    }
    // An empty series also counts as success. The caller then has no slices and leaves out the
    // data table.
    return 1;
}

int ZRK_ClsWebSrvAnalysis::AnalyzeHosts(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, uint32_t chartMode)
{
    return AnalyzeCategories(context, view, ZRK_ANALYSIS_HOSTS, chartMode);
}

int ZRK_ClsWebSrvAnalysis::AnalyzeUsers(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, uint32_t chartMode)
{
    return AnalyzeCategories(context, view, ZRK_ANALYSIS_USERS, chartMode);
}

// Draws the page for hosts or users. The form opened by AddAnalysisFormStart is closed at the very
// end, so the check boxes, the chart selection and the buttons all lie inside it and are posted
// together.
int ZRK_ClsWebSrvAnalysis::AnalyzeCategories(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, uint32_t type,
                                             uint32_t chartMode)
{
    const Analysis& a = AnalysisOf(type);
    std::vector<ZRK_WebChartValue> slices;
    // The data is built before the page is opened, so a failure can still be answered with an
    // error page.
    if (!BuildChartData(view, type, chartMode, &slices)) {
        const std::string text =
            std::string(type == ZRK_ANALYSIS_USERS ? "ZRK_ClsWebSrv::AnalyzeUsers" : "ZRK_ClsWebSrv::AnalyzeHosts") +
            ": cannot build chart data";
        return m_web.AnswerError(context, 500, text.c_str());
    }
    // The title depends on what is counted and not on whether it is shown as a percentage, so the
    // two space modes share one title and any other mode gets the title for files.
    const bool space = chartMode == ZRK_CHART_SPACE || chartMode == ZRK_CHART_SPACE_PERCENT;
    const std::string title = std::string(space ? "Disk Space Usage Per " : "Number of Files Per ") + a.what;
    ZRK_HttpPage* page = context->reply->GetPage();
    // The scripts and the body tags are given to the page ahead of OpenPage; keep that order when
    // adding one.
    page->AddScript("resources/charts.js", "text/javascript");
    page->AddScript(a.script, "text/javascript");
    page->SetBodyTags("data-page='analysis'");
    if (!page->OpenPage(title.c_str())) return 0;
    int done = m_web.AddPageHeader(context) && page->AddString("<div class='caption'>%s</div>", title.c_str()) &&
               AddAnalysisFormStart(context, view, type) && page->AddText("<div class='analysis_results'>") &&
               page->AddString("<div id='%s' class='chart'>%s%s</div>", a.chartId,
                               ZRK_WebChart::Pie(slices, title.c_str()).c_str(), ZRK_WebChart::Legend(slices).c_str());
    // The slices are written a second time as a hidden table, label and share with two decimals,
    // in the order of the chart. Without slices the table is left out altogether.
    if (done && !slices.empty()) {
        done = page->AddText("<table style='display: none;' id='chart_data'>");
        for (const ZRK_WebChartValue& slice : slices) {
            char value[64];
            snprintf(value, sizeof value, "%.2f", slice.value);
            done = done && page->AddString("<tr><td>%s</td><td>%s</td></tr>", H(slice.label).c_str(), value);
        }
        done = done && page->AddText("</table>");
    }
    done = done && page->AddText("<div class='analysis_panel'>");
    if (type == ZRK_ANALYSIS_USERS) done = done && AddUsersTable(context, view);
    // The hosts list gets 436 pixels on its own page, where it is the main list, and 154 below the
    // users. The 0 passed to AddAnalysisFilters keeps the hosts from being drawn a second time.
    done = done && AddHostsTable(context, view, type == ZRK_ANALYSIS_HOSTS ? 436 : 154) &&
           AddAnalysisFilters(context, view, 0) && page->AddText("</div></div>");
    const char* per = type == ZRK_ANALYSIS_USERS ? "Per User" : "Per Host";
    // The percent sign is written as &#37; because AddString takes a format, in which a bare %
    // would start a conversion. The Show button inside noscript lets a browser without scripts
    // post a new chart mode. The hidden submit_mode of 0 stands after the Save button, so a click
    // on Save posts 2 ahead of 0.
    done =
        done && page->AddText("<div class='toolbar'>") &&
        page->AddText("<button type='submit' class='button' name='submit_mode' value='2'>Save</button>") &&
        page->AddText("<select name='analysis_chart_mode' class='analysis_chart_mode' data-submit-mode='3' "
                      "aria-label='Chart'>") &&
        page->AddString("<option value='0'%s>Show Disk Space Usage %s</option>", chartMode == 0 ? " selected" : "",
                        per) &&
        page->AddString("<option value='1'%s>Show Disk Space Usage %s (&#37;)</option>",
                        chartMode == 1 ? " selected" : "", per) &&
        page->AddString("<option value='2'%s>Show Number of Files %s</option>", chartMode == 2 ? " selected" : "",
                        per) &&
        page->AddString("<option value='3'%s>Show Number of Files %s (&#37;)</option>",
                        chartMode == 3 ? " selected" : "", per) &&
        page->AddText("</select><noscript><button type='submit' class='button'>Show</button></noscript>") &&
        m_web.AddLinkButton(context, "Close", ("view_reports?rm=" + std::to_string(view->GetReportsMode())).c_str()) &&
        page->AddText("<input type='hidden' name='submit_mode' value='0'></div></form>") &&
        m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

// ---- the history page --------------------------------------------------------------

int ZRK_ClsWebSrvAnalysis::AnalyzeHistory(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, uint32_t chartMode)
{
    // Used when the form names no chart, as on the first draw of the page, which comes from the
    // report list and not from the chart selection.
    uint32_t chartId = ZRK_FIRST_SELECTED_CHART;
    ZRK_ClsWebSrv::GetParam(context->request->GetPostData(), "cid", &chartId);
    // Chooses the charts after the posted boxes have been applied. A result of 0 is not an error:
    // the page is still drawn with its check boxes, so that the user can tick some again.
    const uint32_t selected = view->SelectHistoryCharts();
    ZRK_List<double> series;
    double min = 0, max = 0, avg = 0;
    char title[ZRK_NAME_SIZE] = "No History Charts Selected";
    // Skipped when no chart is selected; the series then stays empty, the three figures stay 0 and
    // the title keeps its preset text.
    if (selected && !view->BuildChartDataHistory(chartId, chartMode, &series, &min, &max, &avg, title, sizeof title))
        return m_web.AnswerError(context, 500, "ZRK_ClsWebSrv::AnalyzeHistory: cannot build chart data");
    const char* unit = chartMode == 0 ? "MB" : "Files";
    std::vector<ZRK_WebChartValue> points;
    for (auto* item = series.GetHead(); item; item = item->GetNext())
        points.push_back({item->GetName() ? item->GetName() : "", item->GetValue()});
    // A point is named "<date> <time>".
    auto when = [](const std::string& label, std::string* date, std::string* time) {
        // The position is carried from the first call to the second, which therefore reads the
        // word after the date.
        char first[ZRK_NAME_SIZE] = "", second[ZRK_NAME_SIZE] = "";
        uint32_t pos = 0;
        ZRK_GetToken1(label.c_str(), &pos, first, sizeof first);
        ZRK_GetToken1(label.c_str(), &pos, second, sizeof second);
        *date = first;
        *time = second;
    };
    // The axis of the page script's table (below the least and above the
    // greatest value by 10), and the one the chart is drawn on.
    const double low = min - 10 < 0 ? 0 : min - 10, high = max + 10;
    double drawnLow = 0, drawnHigh = 0;
    ZRK_WebChart::AxisFor(min, max, &drawnLow, &drawnHigh);
    // Megabytes below 10 keep their decimals: "0 MB" would hide a real size.
    auto figure = [](double value) {
        char text[64];
        // A value of 0.45 is shown as "0.45", 7 as "7" because it is whole, and 12.6 as "13".
        // Comparing the value with itself cut to an integer finds the decimals.
        snprintf(text, sizeof text, value < 10 && value != double(int64_t(value)) ? "%.2f" : "%.0f", value);
        return std::string(text);
    };

    ZRK_HttpPage* page = context->reply->GetPage();
    page->AddScript("resources/charts.js", "text/javascript");
    page->AddScript("resources/analyze_history.js", "text/javascript");
    page->SetBodyTags("data-page='analysis'");
    if (!page->OpenPage(title)) return 0;
    int done = m_web.AddPageHeader(context) && page->AddString("<div class='caption'>%s</div>", H(title).c_str()) &&
               AddAnalysisFormStart(context, view, ZRK_ANALYSIS_HISTORY) &&
               page->AddText("<div class='analysis_results analysis_history'>");
    if (done && selected) {
        std::string fromDate, fromTime, toDate, toTime;
        // front and back must not be called on an empty vector. Without points the four texts stay
        // empty and the rows are drawn blank.
        if (!points.empty()) {
            // The first and the last point are taken as the start and the end of the history, so
            // the series has to run from the oldest report to the newest.
            when(points.front().label, &fromDate, &fromTime);
            when(points.back().label, &toDate, &toTime);
        }
        // The chart is drawn on the axis from AxisFor, while the hidden table below uses low and
        // high; a change to one does not move the other.
        done = page->AddString("<div id='history_chart' class='chart'><div id='history_chart_data'>%s</div></div>",
                               ZRK_WebChart::Line(points, drawnLow, drawnHigh, unit, title).c_str()) &&
               page->AddText("<div class='analysis_panel'>") &&
               page->AddText("<table class='history_statistics'><thead><tr><th colspan=2>Statistics</th></tr></thead>"
                             "<tbody class='history_statistics_data'>") &&
               page->AddString("<tr><td>Minimum:</td><td class='num'>%s %s</td></tr>", figure(min).c_str(), unit) &&
               page->AddString("<tr><td>Maximum:</td><td class='num'>%s %s</td></tr>", figure(max).c_str(), unit) &&
               page->AddString("<tr><td>Average:</td><td class='num'>%s %s</td></tr>", figure(avg).c_str(), unit) &&
               page->AddString("<tr><td>Reports:</td><td class='num'>%lu</td></tr>", (unsigned long)points.size()) &&
               page->AddString("<tr><td>From:</td><td>%s</td></tr><tr><td>Date:</td><td>%s</td></tr>",
                               H(fromTime).c_str(), H(fromDate).c_str()) &&
               page->AddString("<tr><td>To:</td><td>%s</td></tr><tr><td>Date:</td><td>%s</td></tr>", H(toTime).c_str(),
                               H(toDate).c_str()) &&
               page->AddText("</tbody></table>");
        if (done && !points.empty()) {
            // For an axis from 20 to 60 the rows are 20, 40 and 60. The upper end lies at least 10
            // above the lower one, even when there is one point or all values are equal, so the
            // middle differs from both.
            const double middle = low + (high - low) * 0.5;
            done = page->AddString("<table style='display: none;' id='yaxis_format' min='%.0f' max='%.0f'>", low, high);
            for (double value : {low, middle, high})
                done = done && page->AddString("<tr><td>%.0f</td><td>%.0f %s</td></tr>", value, value, unit);
            done = done && page->AddText("</table><table style='display: none;' id='history_data'>");
            // The first column is the position of the point counted from 0, followed by its value
            // with two decimals and its label.
            for (size_t i = 0; done && i < points.size(); ++i)
                done = page->AddString("<tr><td>%lu</td><td>%.2f</td><td>%s</td></tr>", (unsigned long)i,
                                       points[i].value, H(points[i].label).c_str());
            done = done && page->AddText("</table>");
        }
    } else if (done) {
        // This branch opens the analysis_panel element just as the other one does, because the
        // closing tags below are shared by both.
        done = page->AddText("<div id='no_history_charts_selected' class='message info_message'>No history chart "
                             "is selected: choose the commands and directories of the history to draw.</div>") &&
               page->AddText("<div class='analysis_panel'>");
    }
    // Passes 1 so that the hosts are drawn along with the commands and directories; this page has
    // no hosts list of its own before them.
    done = done && AddAnalysisFilters(context, view, 1) && page->AddText("</div></div><div class='toolbar'>") &&
           page->AddText("<button type='submit' class='button' name='submit_mode' value='2'>Save</button>") &&
           page->AddText("<select name='cid' class='history_chart_select' data-submit-mode='4' aria-label='History "
                         "chart'>");
    // Offers just the charts the check boxes leave selected. The value is the id of the list item
    // and comes back as "cid". When no option carries the current id, the browser shows the first
    // one.
    for (auto* item = view->GetHistoryCharts()->GetHead(); done && item; item = item->GetNext()) {
        ZRK_ClsHistoryChart* chart = item->GetValue();
        if (!chart->IsSelected()) continue;
        char host[ZRK_NAME_SIZE];
        ZRK_StrCopyToUpper(chart->GetHostName(), host, sizeof host);
        // Host, label and input together tell the charts apart, since one host may have several.
        // The full name goes into the tooltip and a form cut to 56 into the option.
        const std::string name =
            std::string(host) + " - " + chart->GetReportLabel() + " - " + chart->GetInputDescription();
        done =
            page->AddString("<option value='%lu'%s title='%s'>%s</option>", (unsigned long)item->GetId(),
                            item->GetId() == chartId ? " selected" : "", H(name).c_str(), H(Short(name, 56)).c_str());
    }
    // The history offers the modes 0 and 2 and no percentages. A mode other than 0 marks the entry
    // for files, the same split that chooses the unit above.
    done =
        done &&
        page->AddText("</select><select name='analysis_chart_mode' class='analysis_chart_mode' "
                      "data-submit-mode='3' aria-label='Chart'>") &&
        page->AddString("<option value='0'%s>Show Disk Space Usage</option><option value='2'%s>Show Number of "
                        "Files</option>",
                        chartMode == 0 ? " selected" : "", chartMode != 0 ? " selected" : "") &&
        page->AddText("</select><noscript><button type='submit' class='button'>Show</button></noscript>") &&
        m_web.AddLinkButton(context, "Close", ("view_reports?rm=" + std::to_string(view->GetReportsMode())).c_str()) &&
        page->AddText("<input type='hidden' name='submit_mode' value='0'></div></form>") &&
        m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

// ---- the panels of check boxes -----------------------------------------------------

int ZRK_ClsWebSrvAnalysis::AddAnalysisFormStart(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, uint32_t type)
{
    // The id goes into the address and the analysis type into a hidden field, so both come back
    // with any post of the form, whichever button or box caused it.
    const std::string action = "analyze_reports?vid=" + std::to_string(view->GetViewId());
    return m_web.AddFormStart(context, action.c_str()) &&
           context->reply->GetPage()->AddString("<input type='hidden' name='reports_analysis_type' value='%lu'>",
                                                (unsigned long)type);
}

namespace
{
// A panel of check boxes named name; each box posts the form (submit mode 1).
int AddCheckList(ZRK_HttpPage* page, const char* title, const char* cssClass, const char* name, uint32_t height,
                 const std::vector<CheckRow>& rows, uint32_t maxText)
{
    // A height of 0 means that the list grows with its rows; otherwise it is limited to that many
    // pixels. The text built for the style is a temporary that lives until the end of this
    // statement, so its pointer is good for the call but must not be kept in a variable.
    int done = page->AddString("<div class='check_list %s'><div class='check_list_title'>%s</div>", cssClass, title) &&
               page->AddString("<div class='check_list_rows'%s>",
                               height ? (" style='max-height: " + std::to_string(height) + "px;'").c_str() : "");
    // The tooltip holds the whole text and the label a cut one, so long paths stay readable
    // without widening the panel. Boxes of one list share the name, and the id in the value tells
    // them apart.
    for (const CheckRow& row : rows)
        done = done && page->AddString("<label title='%s'><input class='analysis_checkbox' type='checkbox' "
                                       "data-submit-mode='1' name='%s' value='%lu'%s> %s</label>",
                                       H(row.text).c_str(), name, (unsigned long)row.id, row.selected ? " checked" : "",
                                       H(Short(row.text, maxText)).c_str());
    return done && page->AddText("</div></div>");
}
} // namespace

int ZRK_ClsWebSrvAnalysis::AddAnalysisFilters(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, int withHosts)
{
    // The view keeps labels and inputs in lists of different types; copying them into rows lets
    // one function draw both.
    std::vector<CheckRow> commands, dirs;
    for (auto* item = view->GetLabels()->GetHead(); item; item = item->GetNext())
        commands.push_back({item->GetId(), item->GetValue()->Selected, item->GetValue()->Value});
    for (auto* item = view->GetInputs()->GetHead(); item; item = item->GetNext())
        dirs.push_back({item->GetId(), item->GetValue()->Selected, item->GetValue()->Description});
    ZRK_HttpPage* page = context->reply->GetPage();
    // The names "selected_commands" and "selected_dirs" must match those in
    // ApplyAnalysisSelection, or the boxes would be posted without any effect.
    return AddCheckList(page, "Commands", "analysis_commands", "selected_commands", 0, commands, 32) &&
           AddCheckList(page, "Directories", "analysis_dirs", "selected_dirs", 0, dirs, 32) &&
           (!withHosts || AddHostsTable(context, view, 154));
}

int ZRK_ClsWebSrvAnalysis::AddHostsTable(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, uint32_t height)
{
    // The flags are read after the posted boxes were applied, so the list shows the choice the
    // chart was built from.
    std::vector<CheckRow> rows;
    for (auto* item = view->GetHosts()->GetHead(); item; item = item->GetNext())
        rows.push_back({item->GetId(), item->GetValue()->GetSelected(), item->GetValue()->GetHostName()});
    return AddCheckList(context->reply->GetPage(), "Hosts", "analysis_hosts", "selected_hosts", height, rows, 20);
}

int ZRK_ClsWebSrvAnalysis::AddUsersTable(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view)
{
    std::vector<CheckRow> rows;
    for (auto* item = view->GetUsers()->GetHead(); item; item = item->GetNext())
        rows.push_back({item->GetId(), item->GetValue()->GetSelected(), item->GetValue()->GetUserName()});
    // The 0 leaves the users list without a height limit, and names are cut to 20 in the label.
    return AddCheckList(context->reply->GetPage(), "Users", "analysis_users", "selected_users", 0, rows, 20);
}

// ---- the PDF files -----------------------------------------------------------------

int ZRK_ClsWebSrvAnalysis::SaveAnalysisReport(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view, uint32_t type)
{
    const Analysis& a = AnalysisOf(type);
    tagZRK_DATE date{};
    tagZRK_TIME time{};
    ZRK_GetCurrentDate(&date);
    ZRK_GetCurrentTime(&time);
    char name[ZRK_NAME_SIZE], path[ZRK_PATH_SIZE], folder[ZRK_PATH_SIZE] = "";
    // The fields are padded with zeros, so files of one kind sort by their time: 9:30:07 becomes
    // "093007".
    snprintf(name, sizeof name, "%s_%s_report_%.4u%.2u%.2u_%.2u%.2u%.2u.pdf", m_config->GetReportFilePrefix(),
             a.fileKind, date.year, date.month, date.day, time.hour, time.minute, time.second);
    {
        // The folder is copied so that building and writing the PDF, which may take a while, does
        // not keep the configuration locked.
        ZRK_MutexLock config(GetConfigLock());
        ZRK_StrnCpy(folder, m_userConfig->GetReportsDir(), sizeof folder);
    }
    // The result is used as a success flag: when the path cannot be built nothing is written, and
    // the request ends in the same error as a failed save.
    int saved = ZRK_Format(path, sizeof path, "%s/%s", folder, name);
    if (saved) {
        switch (type) {
        case ZRK_ANALYSIS_HOSTS: saved = DoSaveAnalysisReportHosts(view, path); break;
        case ZRK_ANALYSIS_USERS: saved = DoSaveAnalysisReportUsers(view, path); break;
        // The history needs the context as well, because the chart to save is named in the posted
        // form and not in the view.
        default: saved = DoSaveAnalysisReportHistory(context, view, path); break;
        }
    }
    if (!saved) {
        const std::string text = std::string(a.source) + ": cannot save " + a.fileKind + " analysis report file";
        return m_web.AnswerError(context, 500, text.c_str());
    }
    // The page is opened after the file has been written, so the link is not offered for a PDF
    // that could not be saved.
    ZRK_HttpPage* page = context->reply->GetPage();
    if (!page->OpenPage(a.reportName)) return 0;
    // The link is relative and holds just the file name, encoded for an address; the folder on the
    // server does not appear in the page.
    const std::string link = "reports/" + WPQ_WebEscape::Url(name);
    int done = m_web.AddPageHeader(context) && page->AddString("<div class='caption'>%s</div>", a.reportName) &&
               page->AddText("<div class='message info_message standalone'>") &&
               page->AddString("<p>The analysis report is saved in the reports folder.</p><p><a class='download' "
                               "href='%s'>%s</a></p>",
                               H(link).c_str(), H(name).c_str()) &&
               page->AddText("<div class='toolbar'>") && m_web.AddBackButton(context, "Close") &&
               page->AddText("</div></div>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

int ZRK_ClsWebSrvAnalysis::DoSaveAnalysisReportHosts(ZRK_ClsReportView* view, const char* path)
{
    return DoSaveAnalysisReport(view, ZRK_ANALYSIS_HOSTS, path);
}

int ZRK_ClsWebSrvAnalysis::DoSaveAnalysisReportUsers(ZRK_ClsReportView* view, const char* path)
{
    return DoSaveAnalysisReport(view, ZRK_ANALYSIS_USERS, path);
}

int ZRK_ClsWebSrvAnalysis::DoSaveAnalysisReport(ZRK_ClsReportView* view, uint32_t type, const char* path)
{
    const Analysis& a = AnalysisOf(type);
    // Names the operation in the reports written here and is handed on to AddAnalysisPies, so that
    // the two analyses can be told apart in the log.
    const std::string source = std::string(type == ZRK_ANALYSIS_USERS ? "ZRK_ClsWebSrv::DoSaveAnalysisReportUsers"
                                                                      : "ZRK_ClsWebSrv::DoSaveAnalysisReportHosts");
    ZRK_PdfDocument doc;
    // The page texts are given to the document before Init, here and in the history report; keep
    // that order.
    ZRK_ClsReportView::SetReportPageTexts(&doc, m_config, a.reportName);
    if (!doc.Init(0, a.pdfTitle, m_config->GetProductName(), kKeywords)) {
        REPORT(ZRK_LEVEL_ERROR, "%s: Cannot init PDF document.", source.c_str());
        return 0;
    }
    // The view adds its charts to the document. On failure the method returns before the save, so
    // no file is written for an incomplete report.
    if (!view->AddAnalysisPies(type, &doc, source.c_str())) return 0;
    if (!ZRK_SavePdfReport(&doc, path)) {
        REPORT(ZRK_LEVEL_ERROR, "%s: Cannot save PDF document - %s", source.c_str(),
               WPQ_Escape::Printable(path).c_str());
        return 0;
    }
    return 1;
}

int ZRK_ClsWebSrvAnalysis::DoSaveAnalysisReportHistory(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReportView* view,
                                                       const char* path)
{
    // Read with the same field and the same preset as in AnalyzeHistory, so the PDF follows the
    // chart chosen on the page.
    uint32_t chartId = ZRK_FIRST_SELECTED_CHART;
    ZRK_ClsWebSrv::GetParam(context->request->GetPostData(), "cid", &chartId);
    ZRK_PdfDocument doc;
    ZRK_ClsReportView::SetReportPageTexts(&doc, m_config, kHistory.reportName);
    if (!doc.Init(1, kHistory.pdfTitle, m_config->GetProductName(), kKeywords)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsWebSrv::DoSaveAnalysisReportHistory: Cannot init PDF document.");
        return 0;
    }
    // The PDF gets both charts, disk space as mode 0 and number of files as mode 2, whichever of
    // them the page was showing. If the first fails the second is not tried and nothing is saved.
    if (!view->AddHistoryLineChart(chartId, 0, " MB", &doc) || !view->AddHistoryLineChart(chartId, 2, " Files", &doc))
        return 0;
    if (!ZRK_SavePdfReport(&doc, path)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsWebSrv::DoSaveAnalysisReportHistory: Cannot save PDF document - %s",
               WPQ_Escape::Printable(path).c_str());
        return 0;
    }
    return 1;
}
