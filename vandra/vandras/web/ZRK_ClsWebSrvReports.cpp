// The report pages: the list of stored reports (the report store or the SQL
// report database) filtered by one field of the report index, one report as
// a tree of groups and categories with its pie chart, its properties, its
// export through a background web task, the deletion of one report or of
// the reports a filter showed, and the last report of a command.
//
// The pages read the report store under its Holder and copy what they show
// before they write the page where they can; the report tree is read while
// the store is held, since the report belongs to the store's cache. The
// configuration lock and the store are never held together.
#include "web/ZRK_ClsWebSrv.h"

#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Mutex.h"
#include "ZRK_Time.h"
#include "commands/ZRK_ClsCommandList.h"
#include "config/ZRK_ClsConfigUser.h"
#include "http/WPQ_WebEscape.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportDisplay.h"
#include "reports/ZRK_ClsReportIndex.h"
#include "reports/ZRK_ClsReportInfo.h"
#include "reports/ZRK_ClsReportManager.h"
#include "reports/ZRK_ClsReportView.h"
#include "web/ZRK_WebChart.h"
#include "web/ZRK_WebPage.h"
#include "web/ZRK_WebTaskReport.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace
{
// One export format: the code is what the form posts as "report_format" and what the task
// receives, the label is the text of the option, the extension ends the file name. Several codes
// share an extension, so the code cannot be told from the file name.
struct FormatEntry {
    uint32_t code;
    const char* label;
    const char* extension;
};

// The formats of the export form, in the order it offers them.
const FormatEntry kFormats[] = {
    {11, "HTML Summary", "html"},  {0, "HTML Report", "html"},   {10, "PDF Summary", "pdf"},  {6, "PDF Report", "pdf"},
    {16, "Excel Summary", "xlsx"}, {15, "Excel Report", "xlsx"}, {12, "Text Summary", "txt"}, {1, "Text Report", "txt"},
    {13, "CSV Summary", "csv"},    {2, "CSV Report", "csv"},     {14, "XML Summary", "xml"},  {5, "XML Report", "xml"},
    {4, "SQL Database", "sql"},    {3, "Native Report", "qzr"},
};
// The two codes treated apart. SQL goes to a web task of its own, needs the database to be enabled
// and is open only to reports of the local store; native is left out of the form's select. Both
// must match their entries in kFormats.
constexpr uint32_t kSqlFormat = 4;
constexpr uint32_t kNativeFormat = 3;

// The fields of the report list's filter, in the order of its select.
struct FilterField {
    // Posted as "filter_mode" and handed to the report index unchanged.
    uint32_t field;
    const char* label;
};
const FilterField kFilterFields[] = {{ZRK_REPORT_FILTER_LABEL, "Filter By Command"},
                                     {ZRK_REPORT_FILTER_HOST, "Filter By Host"},
                                     {ZRK_REPORT_FILTER_DATE, "Filter By Date"},
                                     {ZRK_REPORT_FILTER_INPUT, "Filter By Dirs"}};

// The chart modes of the report page.
const char* const kChartModes[] = {"Show Disk Space Per Category", "Show Disk Space Per Category (&#37;)",
                                   "Show Number of Files Per Category", "Show Number of Files Per Category (&#37;)"};

// Serves as the test for a known format as well: null means that no entry of kFormats has the
// code, and SaveReport refuses the request on it.
const char* ExtensionOf(uint32_t format)
{
    for (const FormatEntry& entry : kFormats)
        if (entry.code == format) return entry.extension;
    return nullptr;
}

// A count of the form: decimal, else (missing, empty or malformed) everything.
uint32_t CountOrAll(ZRK_ConfigObj* form, const char* name)
{
    // The value counts only when GetParam succeeds, so whatever a failed call leaves in it is
    // ignored. "12" gives 12, while "abc" or an empty field gives 1000000.
    uint32_t value = 1000000;
    return ZRK_ClsWebSrv::GetParam(form, name, &value) ? value : 1000000;
}

// "view_report?rid=..&rm=..", the address of a report page.
std::string ReportLink(const char* command, uint32_t id, uint32_t mode)
{
    // The result is a plain address, not HTML, so it goes through H wherever this code writes it
    // into an attribute itself. ReportLink("view_report", 7, 1) gives view_report?rid=7&rm=1.
    return std::string(command) + "?rid=" + std::to_string(id) + "&rm=" + std::to_string(mode);
}

// What the report list shows of one record, copied while the store is held.
struct ReportRow {
    uint32_t id = 0;
    // The label is already the one to show (see ShownLabel), but neither shortened nor escaped;
    // both happen when the row is written.
    std::string label, date, time;
    uint32_t files = 0;
    uint64_t space = 0;
};

// A percentage, 0 when the total is 0, so an empty report or group causes no division by zero.
// Share(25, 200) is 12.5.
double Share(uint64_t value, uint64_t total)
{
    return value && total ? double(value) / double(total) * 100.0 : 0.0;
}

// What names a report in the pages: its label, or the name of the command
// that made it when it has none.
std::string ShownLabel(const char* label, const char* commandName)
{
    // A null command name ends as an empty text, since a std::string must not be made from a null
    // pointer. Callers that need some text, such as the file name in SaveReport, test for the
    // empty result.
    return label && *label ? label : commandName ? commandName : "";
}

// A command's last report id when it has none.
constexpr uint32_t kNoReport = 0xFFFFFFFF;

// One row of the report tree: a group (with its full group id) or a category.
struct TreeRow {
    std::string name;
    std::string groupId; // empty for a category
    uint32_t files = 0;
    uint64_t space = 0;
};
} // namespace

// ---- the list of reports -----------------------------------------------------------

ZRK_WebReportFilter ZRK_ClsWebSrvReports::ReadReportFilter(ZRK_ConfigObj* form)
{
    // A number that is not in the form keeps the default of ZRK_WebReportFilter, as each one is
    // taken over only when GetParam finds it. The value alone is assigned without a test.
    ZRK_WebReportFilter filter;
    uint32_t value = 0;
    // Any number other than the SQL mode becomes 0, the local reports, so the rest of the code
    // meets only 0 or 1.
    if (ZRK_ClsWebSrv::GetParam(form, "reports_mode", &value))
        filter.reportsMode = value == ZRK_REPORTS_MODE_SQL ? 1 : 0;
    if (ZRK_ClsWebSrv::GetParam(form, "filter_active", &value)) filter.active = value ? 1 : 0;
    if (ZRK_ClsWebSrv::GetParam(form, "filter_mode", &value)) filter.field = value;
    filter.value = ZRK_ClsWebSrv::GetParam(form, "filter_value");
    return filter;
}

// Carries the filter through the next form in hidden fields. The names are those ReadReportFilter
// reads, which is how DeleteReports gets the same filter back from the confirmation; a name
// changed here must change there too.
int ZRK_ClsWebSrvReports::AddReportFilterFields(tagZRK_HTTP_WEB_DATA* context, const ZRK_WebReportFilter& filter)
{
    return context->reply->GetPage()->AddString(
        "<input type='hidden' name='reports_mode' value='%lu'><input type='hidden' name='filter_active' "
        "value='%d'><input type='hidden' name='filter_mode' value='%lu'><input type='hidden' name='filter_value' "
        "value='%s'>",
        (unsigned long)filter.reportsMode, filter.active, (unsigned long)filter.field, H(filter.value).c_str());
}

// Takes the store itself, so callers use it before any Holder of their own and without the
// configuration lock. On failure ids is left as it was; the callers start with an empty list and
// so answer that there is nothing to delete.
int ZRK_ClsWebSrvReports::FilterReportIds(const ZRK_WebReportFilter& filter, std::vector<uint32_t>* ids)
{
    ZRK_ClsReportManager::Holder holder(m_reportManager);
    ZRK_ClsReportIndex* index = m_reportManager->GetReportIndex();
    ZRK_List<ZRK_ClsReportInfo*> list;
    if (!index || !index->FilterReports(filter.reportsMode, filter.active, filter.field, ZRK_REPORT_MATCH_CONTAINS,
                                        filter.value.c_str(), &list))
        return 0;
    // Goes from the tail as ViewReports does, so the ids follow the order of the rows shown. Only
    // numbers leave the block, because the records are not to be used once the Holder is gone.
    for (auto* item = list.GetTail(); item; item = item->GetPrev())
        ids->push_back(item->GetValue()->GetReportId());
    return 1;
}

// Serves a GET, where only "rm" counts, and the posts of its own filter form. There "submit_mode"
// tells what happened: 1 is Analyze, 5 is Delete All, 2 to 4 stand for a change of the store, the
// field or the value, and 0 is the plain Show button.
int ZRK_ClsWebSrvReports::ViewReports(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_WebReportFilter filter;
    if (context->request->GetMethod() == ZRK_HTTP_POST) {
        ZRK_ConfigObj* form = context->request->GetPostData();
        uint32_t submit = 0;
        ZRK_ClsWebSrv::GetParam(form, "submit_mode", &submit);
        filter = ReadReportFilter(form);
        // A new mode or field lists everything: the value chosen belonged to the old one.
        filter.active = submit != 2 && submit != 3 && filter.value != "Show All";
        // By now the active flag has been worked out anew from the posted value, whatever
        // "filter_active" said: with submit 1, "Show All" gives 0 and "srv1" gives 1. The analysis
        // and the deletion both receive this settled filter.
        if (submit == 1) return ShowAnalyzeReportsForm(context, filter);
        if (submit == 5) return ConfirmDeleteReports(context, filter);
    } else {
        uint32_t mode = 0;
        ZRK_ClsWebSrv::GetParam(context->urlParams, "rm", &mode);
        // A GET starts from the default filter. The redirects after a deletion pass "rm", so the
        // user comes back to the list the report was deleted from.
        filter.reportsMode = mode == ZRK_REPORTS_MODE_SQL ? 1 : 0;
    }
    // What the page shows, copied while the store is held. A failure (a
    // database that does not answer) shows fewer or no rows.
    std::vector<ReportRow> rows;
    std::vector<std::string> values;
    {
        ZRK_ClsReportManager::Holder holder(m_reportManager);
        ZRK_ClsReportIndex* index = m_reportManager->GetReportIndex();
        ZRK_ConfigObj found("FilterValues");
        ZRK_List<ZRK_ClsReportInfo*> list;
        // The values to offer are the names of the fields that FillFilterValues puts into found.
        // They are copied as strings because found ends with this block.
        if (index && index->FillFilterValues(filter.reportsMode, filter.field, &found, 1))
            for (ZRK_Field* field = found.GetFieldList()->GetHead(); field; field = field->GetNext())
                values.emplace_back(field->GetName() ? field->GetName() : "");
        if (index)
            index->FilterReports(filter.reportsMode, filter.active, filter.field, ZRK_REPORT_MATCH_CONTAINS,
                                 filter.value.c_str(), &list);
        // Tail first, so the page shows the records in the reverse of the order FilterReports
        // gives them.
        for (auto* item = list.GetTail(); item; item = item->GetPrev()) {
            const ZRK_ClsReportInfo* info = item->GetValue();
            ReportRow row;
            row.id = info->GetReportId();
            row.label = ShownLabel(info->GetLabel(), info->GetCommandName());
            row.date = info->GetDate();
            row.time = info->GetTime();
            row.files = info->GetTotalFiles();
            row.space = info->GetTotalSpace();
            rows.push_back(std::move(row));
        }
    }

    ZRK_HttpPage* page = context->reply->GetPage();
    page->SetBodyTags("data-page='view_reports'");
    if (!page->OpenPage("File Classification Reports")) return 0;
    std::string caption = "File Classification Reports";
    // The number is that of the rows found: one row gives "1 Report Selected", three give "3
    // Reports Selected". The caption is written without escaping, which holds as long as it is
    // made of fixed texts and this number.
    if (filter.active)
        caption += " - Filter Active - " + std::to_string(rows.size()) + (rows.size() == 1 ? " Report" : " Reports") +
                   " Selected";
    // From here on done carries the outcome through the whole page: after one failed write the &&
    // keeps all later ones from running, and the handler returns 0.
    int done =
        m_web.AddPageHeader(context) && page->AddString("<div class='caption'>%s</div>", caption.c_str()) &&
        m_web.AddFormStart(context, "view_reports") && page->AddText("<div class='toolbar report_filter'>") &&
        page->AddText("<select name='reports_mode' class='view_reports_mode' data-submit-mode='2' "
                      "aria-label='Reports'>") &&
        page->AddString("<option value='0'%s>Local Reports</option><option value='1'%s>SQL Database</option>",
                        filter.reportsMode == 0 ? " selected" : "", filter.reportsMode == 1 ? " selected" : "") &&
        page->AddText("</select><select name='filter_mode' class='reports_filter_mode' data-submit-mode='3' "
                      "aria-label='Filter field'>");
    for (const FilterField& entry : kFilterFields)
        done = done && page->AddString("<option value='%lu'%s>%s</option>", (unsigned long)entry.field,
                                       entry.field == filter.field ? " selected" : "", entry.label);
    done = done && page->AddText("</select><select name='filter_value' class='reports_filter_value' "
                                 "data-submit-mode='4' aria-label='Filter value'>");
    // The option's value stays whole, since it is posted back as the filter and compared with the
    // values of the next page; only the visible text is shortened. Short comes before H, so that
    // an escape such as &amp; is never cut in two.
    for (const std::string& value : values)
        done = done &&
               page->AddString("<option value='%s'%s title='%s'>%s</option>", H(value).c_str(),
                               value == filter.value ? " selected" : "", H(value).c_str(), H(Short(value, 32)).c_str());
    // A changed select cannot post the form by itself without scripts, hence the Show button for
    // browsers that have them off. It has no submit_mode of its own, so the hidden 0 applies.
    done = done && page->AddText("</select><noscript><button type='submit' class='button'>Show</button></noscript>") &&
           page->AddText("<span class='spacer'></span>") &&
           page->AddText("<button type='submit' class='button' name='submit_mode' value='1'>Analyze</button>") &&
           page->AddText("<button type='submit' class='button danger' name='submit_mode' value='5'>Delete "
                         "All</button>") &&
           m_web.AddLinkButton(context, "Close", "status") &&
           // After the buttons: the button clicked is the first value posted.
           page->AddText("<input type='hidden' name='submit_mode' value='0'></div></form>");

    done = done && page->AddText("<div class='table_frame'><table class='reports' id='reports'>") &&
           page->AddText("<thead><tr><th class='num id'>ID</th><th>Command</th><th class='date'>Date</th><th "
                         "class='time'>Time</th><th class='num'>Files</th><th class='num'>Disk Space</th><th "
                         "class='tools'>Tools</th></tr></thead><tbody>");
    // The loop also ends when a write fails, so a long list is not walked for nothing after the
    // first failure.
    for (uint32_t i = 0; done && i < rows.size(); ++i) {
        const ReportRow& row = rows[i];
        const std::string id = std::to_string(row.id);
        char shownId[32];
        // At least four digits: 7 is shown as 0007 and 12345 stays whole. This is for the eye
        // only; the links and data-rid carry the plain number.
        snprintf(shownId, sizeof shownId, "%.4lu", (unsigned long)row.id);
        done = page->AddString("<tr class='%s' data-rid='%s'><td class='num id'><a class='nf' "
                               "href='%s&amp;ref=view_reports'>%s</a></td>",
                               ZRK_ClsWebSrv::RowClass(i, uint32_t(rows.size()), "nr"), id.c_str(),
                               H(ReportLink("view_report", row.id, filter.reportsMode)).c_str(), shownId) &&
               page->AddString("<td class='name' title='%s'>%s</td><td class='date'>%s</td><td class='time'>%s</td>",
                               H(row.label).c_str(), H(Short(row.label, 42)).c_str(), H(row.date).c_str(),
                               H(row.time).c_str()) &&
               page->AddString("<td class='num'>%lu</td><td class='num'>%s</td>", (unsigned long)row.files,
                               Size(row.space).c_str()) &&
               page->AddString("<td class='tools'><a class='nf' href='%s' title='Save Report' aria-label='Save "
                               "Report'><img src='resources/save_16px.png' alt=''></a>",
                               H(ReportLink("save_report", row.id, filter.reportsMode)).c_str()) &&
               page->AddString("<a class='nf' href='%s' title='Report Properties' aria-label='Report "
                               "Properties'><img src='resources/details_16px.png' alt=''></a>",
                               H(ReportLink("report_details", row.id, filter.reportsMode)).c_str()) &&
               page->AddString("<a class='nf' href='%s' title='Delete Report' aria-label='Delete Report'><img "
                               "src='resources/delete_16px.png' alt=''></a></td></tr>",
                               H(ReportLink("delete_report", row.id, filter.reportsMode)).c_str());
    }
    done = done && page->AddText("</tbody></table></div>");
    // The message stands below the empty table. Its text depends on the filter, so that a filter
    // without a match is not taken for an empty store.
    if (done && rows.empty())
        done = m_web.AddInfoMessage(
            page, 20, 0, filter.active ? "No report matches the filter." : "No file classification reports.");
    return done && m_web.AddPageFooter(context) ? 1 : 0;
}

// Asks only for the kind of analysis. The filter travels along in the hidden fields, so
// "analyze_reports" receives the selection the list showed together with the chosen type, 0 to 2.
int ZRK_ClsWebSrvReports::ShowAnalyzeReportsForm(tagZRK_HTTP_WEB_DATA* context, const ZRK_WebReportFilter& filter)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    if (!page->OpenPage("Analyze Reports")) return 0;
    int done = m_web.AddPageHeader(context) &&
               page->AddText("<div class='caption'>Analyze Disk Space Usage Reports</div>") &&
               m_web.AddFormStart(context, "analyze_reports") && AddReportFilterFields(context, filter) &&
               page->AddText("<table class='dialog'><tr><td><label for='reports_analysis_type'>Analysis "
                             "Type:</label></td><td><select id='reports_analysis_type' name='reports_analysis_type' "
                             "class='reports_analysis_type'>") &&
               page->AddText("<option value='0'>Analyze Disk Space Usage Per Host</option><option value='1'>Analyze "
                             "Disk Space Usage Per User</option><option value='2'>Analyze Disk Space Usage "
                             "History</option>") &&
               page->AddText("</select></td></tr></table>") &&
               page->AddText("<div class='toolbar'><button type='submit' class='button default'>Analyze</button>") &&
               m_web.AddBackButton(context, "Cancel") && page->AddText("</div></form>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

// The first of two steps: it collects the ids the filter selects and asks, but deletes nothing.
// The answer "Yes" posts the ids and the filter to "delete_reports".
int ZRK_ClsWebSrvReports::ConfirmDeleteReports(tagZRK_HTTP_WEB_DATA* context, const ZRK_WebReportFilter& filter)
{
    std::vector<uint32_t> ids;
    FilterReportIds(filter, &ids);
    ZRK_HttpPage* page = context->reply->GetPage();
    const std::string list = "view_reports?rm=" + std::to_string(filter.reportsMode);
    // Answered before OpenPage, so that no half page is begun when nothing is selected.
    if (ids.empty()) return m_web.AnswerMessage(context, 200, "info_message", list.c_str(), "No reports to delete.");
    if (!page->OpenPage("Delete Reports")) return 0;
    // The form names the reports the list showed: only these are deleted,
    // whatever the store holds when the answer comes.
    int done = m_web.AddPageHeader(context) && m_web.AddFormStart(context, "delete_reports") &&
               AddReportFilterFields(context, filter);
    for (uint32_t id : ids)
        done = done && page->AddString("<input type='hidden' name='rid' value='%lu'>", (unsigned long)id);
    done = done && page->AddText("<div class='message error_message standalone confirm'>") &&
           page->AddString("<p>Are you sure you would like to delete the %lu selected report%s?</p>",
                           (unsigned long)ids.size(), ids.size() == 1 ? "" : "s") &&
           page->AddText("<div class='toolbar'><button type='submit' class='button default'>Yes</button>") &&
           m_web.AddBackButton(context, "No") && page->AddText("</div></div></form>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

// Gives every command whose last report was deleted the id kNoReport, so that ShowCommandResults
// does not ask the store for a report that is gone. It takes the configuration lock, so callers
// must have released the store first. They call it for the local store only, the one that
// ShowCommandResults reads; an empty set changes nothing.
void ZRK_ClsWebSrvReports::ForgetLastReports(const std::set<uint32_t>& deleted)
{
    ZRK_MutexLock config(GetConfigLock());
    for (auto* item = m_userConfig->GetCommandList()->GetHead(); item; item = item->GetNext())
        if (deleted.count(item->GetValue()->GetLastReportId())) item->GetValue()->SetLastReportId(kNoReport);
}

// Deletes what the post names and the filter still selects. If the confirmation named 3, 5 and 9
// and the filter now gives 5, 9 and 12, reports 5 and 9 go: 3 is no longer selected, and 12 was
// never shown to the user.
int ZRK_ClsWebSrvReports::DeleteReports(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_ConfigObj* form = context->request->GetPostData();
    ZRK_WebReportFilter filter = ReadReportFilter(form);
    // The reports the confirmation named that the filter still selects.
    std::vector<uint32_t> matching;
    FilterReportIds(filter, &matching);
    std::set<uint32_t> selected(matching.begin(), matching.end()), deleted;
    std::vector<uint32_t> asked;
    for (const std::string& text : ZRK_ClsWebSrv::GetParams(form, "rid")) {
        uint32_t id = 0;
        // An id that is malformed or no longer selected is passed over without an error, so one
        // stale report does not hold up the others.
        if (ParseId(text, &id) && selected.count(id)) asked.push_back(id);
    }
    const std::string list = "view_reports?rm=" + std::to_string(filter.reportsMode);
    if (asked.empty()) return m_web.AnswerMessage(context, 200, "info_message", list.c_str(), "No reports to delete.");
    // Stays 1 when there is no index to save: for the SQL database, and when no report could be
    // deleted.
    int saved = 1;
    {
        ZRK_ClsReportManager::Holder holder(m_reportManager);
        // With 0 as the last argument the index is saved once after the loop; DeleteReport passes
        // 1 for its single report and makes no Save call. A report that cannot be deleted is not
        // entered in the set, so commands keep pointing to it.
        for (uint32_t id : asked)
            if (m_reportManager->DeleteReport(filter.reportsMode, id, 0)) deleted.insert(id);
        if (filter.reportsMode == ZRK_REPORTS_MODE_STORE && !deleted.empty()) {
            ZRK_ClsReportIndex* index = m_reportManager->GetReportIndex();
            saved = index && index->Save();
        }
    }
    // Comes after the Holder's block, as the two locks are never held together, and before the
    // test of saved: the reports are deleted even if the index could not be written, so the
    // commands must forget them in either case.
    if (filter.reportsMode == ZRK_REPORTS_MODE_STORE) ForgetLastReports(deleted);
    if (!saved) return m_web.AnswerError(context, 500, "ZRK_ClsWebSrv::DeleteReports: cannot save report index");
    return context->reply->GetPage()->RedirectTo("view_reports?rm=%lu", (unsigned long)filter.reportsMode);
}

// Serves the question and the deletion at one address. Both methods look the report up first; then
// a GET gets the confirmation, whose form posts back to the same "rid" and "rm", and a POST
// deletes.
int ZRK_ClsWebSrvReports::DeleteReport(tagZRK_HTTP_WEB_DATA* context)
{
    uint32_t mode = 0, id = 0;
    ZRK_ClsWebSrv::GetParam(context->urlParams, "rm", &mode);
    mode = mode == ZRK_REPORTS_MODE_SQL ? 1 : 0;
    char text[ZRK_NAME_SIZE];
    std::string what;
    int known = ZRK_ClsWebSrv::GetParam(context->urlParams, "rid", &id);
    if (known) {
        // The store is released at the end of this block and taken again for the deletion, so it
        // is free while the question is written. If the report cannot be deleted by then, the POST
        // ends with the 500 page.
        ZRK_ClsReportManager::Holder holder(m_reportManager);
        ZRK_ClsReportInfo* info = nullptr;
        known = m_reportManager->GetReportInfo(mode, id, &info) && info;
        if (known)
            what =
                ShownLabel(info->GetLabel(), info->GetCommandName()) + " - " + info->GetDate() + " " + info->GetTime();
    }
    if (!known) {
        // The parameter is read again because known is 0 in both cases: a missing or malformed id
        // is shown as 0, an id that no report has is shown as it was given.
        snprintf(text, sizeof text, "Invalid report ID - %lu",
                 (unsigned long)(ZRK_ClsWebSrv::GetParam(context->urlParams, "rid", &id) ? id : 0));
        return m_web.AnswerError(context, 404, text);
    }
    if (context->request->GetMethod() != ZRK_HTTP_POST)
        return m_web.AnswerConfirm(context, "Delete Report", ReportLink("delete_report", id, mode).c_str(),
                                   "Are you sure you would like to delete the report?", H(what).c_str());
    int deleted = 0;
    {
        ZRK_ClsReportManager::Holder holder(m_reportManager);
        deleted = m_reportManager->DeleteReport(mode, id, 1);
    }
    if (!deleted) {
        snprintf(text, sizeof text, "Cannot delete report - %lu", (unsigned long)id);
        return m_web.AnswerError(context, 500, text);
    }
    if (mode == ZRK_REPORTS_MODE_STORE) ForgetLastReports({id});
    return context->reply->GetPage()->RedirectTo("view_reports?rm=%lu", (unsigned long)mode);
}

// ---- one report --------------------------------------------------------------------

int ZRK_ClsWebSrvReports::ShowReportDetails(tagZRK_HTTP_WEB_DATA* context)
{
    uint32_t mode = 0, id = 0;
    ZRK_ClsWebSrv::GetParam(context->urlParams, "rm", &mode);
    char text[ZRK_NAME_SIZE];
    if (!ZRK_ClsWebSrv::GetParam(context->urlParams, "rid", &id))
        return m_web.AnswerError(context, 404, "Report ID is missing - 0");
    // Names and values are copied while the store is held, so the table can be written after its
    // release.
    std::vector<std::pair<std::string, std::string>> properties;
    int found = 0;
    {
        ZRK_ClsReportManager::Holder holder(m_reportManager);
        ZRK_ClsReport* report = nullptr;
        found = m_reportManager->GetReport(mode, id, &report) && report;
        // The list is touched only when the report was found; otherwise the loop starts at null
        // and does nothing, and the answer follows below once the Holder is gone.
        for (ZRK_Field* field = found ? report->GetResults()->GetFieldList()->GetHead() : nullptr; field;
             field = field->GetNext())
            properties.emplace_back(field->GetName() ? field->GetName() : "",
                                    std::string(field->GetValue() ? field->GetValue() : "", field->GetValueLength()));
    }
    // Answered as a message with a way back to the list rather than as an error page, since a
    // report may have been deleted while its link was still on the screen.
    if (!found) {
        snprintf(text, sizeof text, "Cannot access report - %lu", (unsigned long)id);
        return m_web.AnswerMessage(context, 404, "info_message", "view_reports", text);
    }
    ZRK_HttpPage* page = context->reply->GetPage();
    if (!page->OpenPage("Report Properties")) return 0;
    int done = m_web.AddPageHeader(context) && page->AddText("<div class='caption'>Report Properties</div>") &&
               page->AddText("<div class='table_frame'><table class='results properties'><thead><tr><th "
                             "class='property'>Property</th><th>Value</th></tr></thead><tbody>");
    // Names and values come from the report and are escaped here, not when they are copied.
    for (uint32_t i = 0; done && i < properties.size(); ++i)
        done = page->AddString("<tr class='%s'><td class='property'>%s</td><td class='value'>%s</td></tr>",
                               ZRK_ClsWebSrv::RowClass(i, uint32_t(properties.size()), "nr"),
                               H(properties[i].first).c_str(), H(properties[i].second).c_str());
    done = done && page->AddText("</tbody></table></div><div class='toolbar'>") &&
           m_web.AddBackButton(context, "Close") && page->AddText("</div>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

// Finds the report and the page to return to, then leaves the drawing to ShowReport.
int ZRK_ClsWebSrvReports::ViewReport(tagZRK_HTTP_WEB_DATA* context)
{
    uint32_t mode = 0, id = 0;
    ZRK_ClsWebSrv::GetParam(context->urlParams, "rm", &mode);
    if (!ZRK_ClsWebSrv::GetParam(context->urlParams, "rid", &id))
        return m_web.AnswerError(context, 404, "Report ID is missing - 0");
    // The page the Close button returns to: one of this server's commands.
    std::string ref = ZRK_ClsWebSrv::GetParam(context->urlParams, "ref");
    const tagZRK_CLS_WEB_CMD* back = m_web.FindCommand(ref.c_str());
    // Close is a plain link, so a command that takes only a POST, answers XML or needs no session
    // is no page to return to. Such a name, like an unknown or empty one, is replaced by "status";
    // ShowReport can then put ref into its links without another check.
    if (!back || !back->needsSession || (back->flags & (ZRK_WEB_CMD_POST_ONLY | ZRK_WEB_CMD_XML))) ref = "status";
    // Must live until ShowReport has returned: that method reads the report tree while it writes
    // the page and takes no Holder itself.
    ZRK_ClsReportManager::Holder holder(m_reportManager);
    ZRK_ClsReport* report = nullptr;
    if (!m_reportManager->GetReport(mode, id, &report) || !report) {
        char text[ZRK_NAME_SIZE];
        snprintf(text, sizeof text, "Cannot access report - %lu", (unsigned long)id);
        return m_web.AnswerError(context, 404, text);
    }
    return ShowReport(context, report, id, mode, ref.c_str());
}

std::string ZRK_ClsWebSrvReports::BuildChartLabel(const char* name, uint32_t chartMode, uint64_t value, double share)
{
    // The name goes in whole: the label is a tooltip and a legend line.
    return ZRK_ClsReportView::FormatChartLabel(name, chartMode, value, share, 0);
}

// Makes one slice for each group and then one for each category, the order in which ShowReport
// builds its rows. Slice i and row i are thus the same item, which the colours of the table rely
// on; leaving out an empty item here would shift them. A null list counts as empty.
void ZRK_ClsWebSrvReports::BuildGroupChartData(ZRK_List<ZRK_ClsResultsGroup*>* groups,
                                               ZRK_List<ZRK_ClsResultsClass*>* categories, uint64_t totalSpace,
                                               uint32_t totalFiles, uint32_t chartMode,
                                               std::vector<ZRK_WebChartValue>* slices)
{
    // Two modes measure bytes, the others count files. The slice itself is a percentage in every
    // mode, while the label also gets the measured value: 50 of 200 bytes gives the value 50 and a
    // slice of 25.0.
    const bool space = chartMode == ZRK_CHART_SPACE || chartMode == ZRK_CHART_SPACE_PERCENT;
    const uint64_t total = space ? totalSpace : totalFiles;
    auto add = [&](const char* name, uint32_t files, uint64_t bytes) {
        const uint64_t value = space ? bytes : files;
        const double share = Share(value, total);
        slices->push_back({BuildChartLabel(name, chartMode, value, share), share});
    };
    for (auto* item = groups ? groups->GetHead() : nullptr; item; item = item->GetNext())
        add(item->GetValue()->GetGroupName(), item->GetValue()->GetFileCount(), item->GetValue()->GetTotalSize());
    for (auto* item = categories ? categories->GetHead() : nullptr; item; item = item->GetNext())
        add(item->GetValue()->GetClassNameA(), item->GetValue()->GetFileCount(), item->GetValue()->GetTotalSize());
}

// Draws one level of the report tree as a table, a chart and a toolbar: it settles the chart mode,
// picks the level, collects rows and slices from the same lists and then writes. The caller holds
// the store for the whole call, and ref must be the name of a command to which a link can lead.
int ZRK_ClsWebSrvReports::ShowReport(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsReport* report, uint32_t rid, uint32_t rm,
                                     const char* ref)
{
    char text[ZRK_PATH_SIZE];
    ZRK_ClsReportDisplay* display = nullptr;
    if (!m_reportManager->GetReportDisplay(rid, &display) || !display) {
        snprintf(text, sizeof text, "Cannot get report display - %lu", (unsigned long)rid);
        return m_web.AnswerError(context, 500, text);
    }
    // The chart mode is not part of any address: a POST stores it in the report's display and
    // every request reads it back from there. Links to other groups therefore need not carry it.
    if (context->request->GetMethod() == ZRK_HTTP_POST) {
        uint32_t chartMode = 0;
        ZRK_ClsWebSrv::GetParam(context->request->GetPostData(), "chart_mode", &chartMode);
        display->SetChartMode(chartMode);
    }
    const uint32_t chartMode = display->GetChartMode();
    const std::string home = ReportLink("view_report", rid, rm) + "&ref=" + U(ref);

    // The level of the tree: the group asked for, the only top group, or the module.
    ZRK_ClsResultsModule* module = report->GetResultsModule();
    const uint32_t sorting = report->GetSortingMode();
    ZRK_ClsResultsGroup* group = nullptr;
    const std::string gid = ZRK_ClsWebSrv::GetParam(context->urlParams, "gid");
    std::string address = home, subtitle, up;
    // Three cases: without an id, a single top group is opened at once, as a list of one would
    // only cost a click; a known id opens its group; all else, an unknown id included, shows the
    // module. The last branch clears group, so that nothing from a failed search is used.
    if (gid.empty() && module->GetGroupList()->Count() == 1) {
        group = module->GetGroupList()->GetHead()->GetValue();
    } else if (!gid.empty() && module->GetGroupById(gid.c_str(), &group) && group) {
        // The form of the toolbar posts to this address, so a change of the chart mode comes back
        // to the same group and not to the top.
        address = ReportLink("view_report", rid, rm) + "&gid=" + U(gid) + "&ref=" + U(ref);
    } else {
        group = nullptr;
    }
    ZRK_List<ZRK_ClsResultsGroup*>* groups = nullptr;
    ZRK_List<ZRK_ClsResultsClass*>* categories = nullptr;
    uint32_t totalFiles = 0;
    uint64_t totalSpace = 0;
    if (group) {
        // Sorts the lists inside the report itself, which is one more reason to hold the store. It
        // has to come before the slices and the rows are made, as both take their order from these
        // lists.
        group->SortGroupList(sorting, 0);
        group->SortClassList(sorting, 0);
        char path[ZRK_PATH_SIZE] = "";
        group->BuildFullPath(path, sizeof path, nullptr);
        // The subtitle leaves out the first character of the path; the test before it keeps an
        // empty path from being read past its end.
        subtitle = Short(path[0] ? path + 1 : "", 80);
        totalFiles = group->GetFileCount();
        totalSpace = group->GetTotalSize();
        groups = group->GetGroupList();
        categories = group->GetClassList();
        char parentId[ZRK_PATH_SIZE];
        // Up leads to the parent or, from one of several top groups, to the module. Where up stays
        // empty, as at the module, in a single top group or when the parent's id cannot be built,
        // the button is shown disabled.
        if (ZRK_ClsResultsGroup* parent = group->GetParentGroup()) {
            if (parent->BuildFullGroupId(parentId, sizeof parentId, nullptr))
                up = ReportLink("view_report", rid, rm) + "&gid=" + U(parentId) + "&ref=" + U(ref);
        } else if (module->GetGroupList()->Count() > 1) {
            // The module level; with a single top group it would show this page again.
            up = home;
        }
    } else {
        module->SortGroupList(sorting, 0);
        module->SortClassList(sorting, 0);
        // There is no group path at this level, so the plugin's name takes its place in the title.
        subtitle = report->GetPluginName();
        totalFiles = module->GetTotalFiles();
        totalSpace = module->GetTotalSpace();
        groups = module->GetGroupList();
        // Categories that hang at the top of the tree (automatic
        // classifications) are shown as well, or their files would be nowhere.
        categories = module->GetClassList();
    }
    std::vector<ZRK_WebChartValue> slices;
    // The totals are those of the level shown, not of the whole report, for the slices as for the
    // table below. A group of 200 bytes within a report of 1000 shows a category of 50 bytes as 25
    // percent, not 5.
    BuildGroupChartData(groups, categories, totalSpace, totalFiles, chartMode, &slices);
    std::vector<TreeRow> rows;
    for (auto* item = groups->GetHead(); item; item = item->GetNext()) {
        char id[ZRK_PATH_SIZE] = "";
        item->GetValue()->BuildFullGroupId(id, sizeof id, nullptr);
        rows.push_back(
            {item->GetValue()->GetGroupName(), id, item->GetValue()->GetFileCount(), item->GetValue()->GetTotalSize()});
    }
    // The first groupCount rows are groups and the rest are categories; the table tells them apart
    // by this number alone, so nothing may be sorted or inserted after this point.
    const uint32_t groupCount = uint32_t(rows.size());
    for (auto* item = categories->GetHead(); item; item = item->GetNext())
        rows.push_back({item->GetValue()->GetClassNameA(), "", item->GetValue()->GetFileCount(),
                        item->GetValue()->GetTotalSize()});

    std::string title = Short(ShownLabel(report->GetLabel(), report->GetCommandName()), 42);
    if (!subtitle.empty()) title += " - " + subtitle;
    ZRK_HttpPage* page = context->reply->GetPage();
    page->AddScript("resources/charts.js", "text/javascript");
    page->AddScript("resources/view_report.js", "text/javascript");
    page->SetBodyTags("data-page='view_report'");
    if (!page->OpenPage(title.c_str())) return 0;
    int done = m_web.AddPageHeader(context) && page->AddString("<div class='caption'>%s</div>", H(title).c_str()) &&
               page->AddText("<div class='report_view'><div class='table_frame'><table class='group' id='group'>") &&
               page->AddText("<thead><tr><th class='icon'></th><th>Category</th><th class='num'>Files</th><th "
                             "class='num'>Disk Space</th><th class='num'>&#37;</th><th class='bar'></th></tr>"
                             "</thead><tbody>");
    for (uint32_t i = 0; done && i < rows.size(); ++i) {
        const TreeRow& row = rows[i];
        const bool isGroup = i < groupCount;
        // Groups and categories number their row classes apart.
        const char* rowClass = isGroup
                                   ? ZRK_ClsWebSrv::RowClass(i, groupCount, "nr")
                                   : ZRK_ClsWebSrv::RowClass(i - groupCount, uint32_t(rows.size()) - groupCount, "nr");
        // This column and the bar show the share of disk space in every chart mode; only the chart
        // follows the mode chosen.
        const double share = Share(row.space, totalSpace);
        // The width in pixels, at most 90 for a row that holds all the space. For 50 of 200 bytes
        // it is 22, as the cast drops the half, next to a shown share of 25.00.
        const unsigned long bar =
            row.space && totalSpace ? (unsigned long)(double(row.space) / double(totalSpace) * 90) : 0;
        // From here on name is HTML: shortened, then escaped, and for a group wrapped in its link.
        // It is therefore written without H, while the title attribute gets the whole name escaped
        // on its own.
        std::string name = H(Short(row.name, 42));
        if (isGroup)
            name = "<a class='nf' href='" +
                   H(ReportLink("view_report", rid, rm) + "&gid=" + U(row.groupId) + "&ref=" + U(ref)) + "'>" + name +
                   "</a>";
        snprintf(text, sizeof text, "%.2f &#37;", share);
        // The data-index and the colour count through groups and categories together, as the
        // slices do, although the row classes start again at 0 for the categories.
        done =
            page->AddString("<tr class='%s' data-index='%lu'><td class='icon'><img src='resources/%s' "
                            "alt='%s'></td><td class='name' title='%s'>%s</td>",
                            rowClass, (unsigned long)i, isGroup ? "folder_16px.png" : "plugin_16px.png",
                            isGroup ? "Group" : "Category", H(row.name).c_str(), name.c_str()) &&
            page->AddString("<td class='num'>%lu</td><td class='num'>%s</td><td class='num'>%s</td>",
                            (unsigned long)row.files, Size(row.space).c_str(), text) &&
            page->AddString("<td class='bar'><div class='pbar' style='width: %lupx; background: %s;'></div></td></tr>",
                            bar, ZRK_WebChart::SliceColour(i, uint32_t(rows.size())));
    }
    done = done && page->AddText("</tbody></table></div>");
    done =
        done && page->AddString("<div id='chart' class='chart'>%s%s</div>",
                                ZRK_WebChart::Pie(slices, title.c_str()).c_str(), ZRK_WebChart::Legend(slices).c_str());
    // A copy of the slices that is not displayed and so of use only to a script: each label with
    // its percentage to two decimals. Without slices the table is left out.
    if (done && !slices.empty()) {
        done = page->AddText("<table style='display: none;' id='chart_data'>");
        for (const ZRK_WebChartValue& slice : slices) {
            snprintf(text, sizeof text, "%.2f", slice.value);
            done = done && page->AddString("<tr><td>%s</td><td>%s</td></tr>", H(slice.label).c_str(), text);
        }
        done = done && page->AddText("</table>");
    }
    done = done && page->AddText("</div>") && m_web.AddFormStart(context, address.c_str()) &&
           page->AddText("<div class='toolbar'>");
    done = done && (up.empty() ? page->AddText("<button type='button' class='button' disabled>Up</button>")
                               : m_web.AddLinkButton(context, "Up", up.c_str()));
    done = done && m_web.AddLinkButton(context, "Home", home.c_str()) &&
           m_web.AddLinkButton(context, "Save Report", ReportLink("save_report", rid, rm).c_str()) &&
           page->AddText("<select id='chart_mode' name='chart_mode' class='chart_mode' data-submit-mode='0' "
                         "aria-label='Chart'>");
    // The index into kChartModes is the mode itself, so the order of that array must follow the
    // mode numbers. Its texts are HTML already (&#37; for the percent sign) and must not go
    // through H.
    for (uint32_t mode = 0; done && mode < 4; ++mode)
        done = page->AddString("<option value='%lu'%s>%s</option>", (unsigned long)mode,
                               mode == chartMode ? " selected" : "", kChartModes[mode]);
    done = done && page->AddText("</select><noscript><button type='submit' class='button'>Show</button></noscript>") &&
           m_web.AddLinkButton(context, "Properties", ReportLink("report_details", rid, rm).c_str()) &&
           m_web.AddLinkButton(context, "Close", ref) && page->AddText("</div></form>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

// Shows the last report of a command with the same ShowReport as "view_report", closing to
// "status". The id comes from the local command, filled before the store is taken. The other
// answers lead back to the command's page.
int ZRK_ClsWebSrvReports::ShowCommandResults(tagZRK_HTTP_WEB_DATA* context)
{
    tagZRK_WEB_COMMAND command;
    if (!m_web.GetCommandParam(context, &command, "Invalid command ID - %lu")) return 1;
    const std::string back = "command?cid=" + std::to_string(command.id);
    tagZRK_WEB_COMMAND_STATE state;
    m_web.GetCommandState(command, &state);
    // A running command gets this message even if a report of an earlier run is there to show.
    if (state.active)
        return m_web.AnswerMessage(context, 200, "error_message", back.c_str(),
                                   "Please Wait, Operation In Progress ...");
    if (command.lastReportId != kNoReport) {
        ZRK_ClsReportManager::Holder holder(m_reportManager);
        // Existence is asked first to tell two cases apart: an id that is no longer in the store
        // falls through to the message that there are no results, while a report that exists but
        // cannot be read is answered with 404.
        if (m_reportManager->IsReportExists(ZRK_REPORTS_MODE_STORE, command.lastReportId)) {
            ZRK_ClsReport* report = nullptr;
            if (m_reportManager->GetReport(ZRK_REPORTS_MODE_STORE, command.lastReportId, &report) && report)
                return ShowReport(context, report, command.lastReportId, ZRK_REPORTS_MODE_STORE, "status");
            char text[ZRK_NAME_SIZE];
            snprintf(text, sizeof text, "Cannot access report - %lu", (unsigned long)command.lastReportId);
            return m_web.AnswerMessage(context, 404, "info_message", back.c_str(), text);
        }
    }
    return m_web.AnswerMessage(context, 200, "info_message", back.c_str(),
                               "No file classification results to display.");
}

// ---- the export --------------------------------------------------------------------

int ZRK_ClsWebSrvReports::SaveReport(tagZRK_HTTP_WEB_DATA* context)
{
    // Serves the export form and its post at one address, so "rid" and "rm" come from there both
    // times and the form needs no hidden fields for them. The post writes no report itself: it
    // checks the input, fills a background task and leads to that task's page.
    uint32_t mode = 0, id = 0;
    ZRK_ClsWebSrv::GetParam(context->urlParams, "rm", &mode);
    mode = mode == ZRK_REPORTS_MODE_SQL ? 1 : 0;
    char text[ZRK_PATH_SIZE];
    if (!ZRK_ClsWebSrv::GetParam(context->urlParams, "rid", &id))
        return m_web.AnswerError(context, 404, "Report ID is missing - 0");
    // Copied while the store is held. The form uses the title, the line with label and time and
    // the two limits; the post uses the label for the file name.
    std::string label, title, when;
    uint32_t levels = 0, perClass = 0;
    {
        ZRK_ClsReportManager::Holder holder(m_reportManager);
        ZRK_ClsReportInfo* info = nullptr;
        if (!m_reportManager->GetReportInfo(mode, id, &info) || !info) {
            snprintf(text, sizeof text, "Invalid Report ID - %lu", (unsigned long)id);
            return m_web.AnswerError(context, 404, text);
        }
        // The file is named as the report is shown: its label, else the
        // name of the command that made it.
        label = ShownLabel(info->GetLabel(), info->GetCommandName());
        // The file name needs a first part even if the report has neither a label nor a command
        // name.
        if (label.empty()) label = "report";
        title = info->GetReportTitle();
        // HTML: each text escaped.
        when = H(ShownLabel(info->GetLabel(), info->GetCommandName())) + " &middot; " + H(info->GetDate()) + " " +
               H(info->GetTime());
        levels = info->GetReportLevels();
        perClass = info->GetFilesPerClass();
    }
    const std::string action = ReportLink("save_report", id, mode);
    ZRK_HttpPage* page = context->reply->GetPage();
    ZRK_ConfigObj* form = context->request->GetPostData();

    if (context->request->GetMethod() != ZRK_HTTP_POST) {
        if (!page->OpenPage("Save Report")) return 0;
        int done = m_web.AddPageHeader(context) && page->AddText("<div class='caption'>Save Report</div>") &&
                   page->AddString("<div class='subtitle'>%s</div>", when.c_str()) &&
                   m_web.AddFormStart(context, action.c_str()) && page->AddText("<table class='dialog save_report'>") &&
                   page->AddText("<tr><td><label for='report_format'>Report Format:</label></td><td>"
                                 "<select id='report_format' name='report_format' class='report_format'>");
        for (const FormatEntry& entry : kFormats) {
            // A report that comes from the SQL database is not offered for saving to it again. The
            // post checks the same rule, as it cannot rely on what the select offered.
            if ((entry.code == kSqlFormat && mode != 0) || entry.code == kNativeFormat) continue;
            done = done && page->AddString("<option value='%lu'>%s</option>", (unsigned long)entry.code, entry.label);
        }
        done = done && page->AddText("</select></td></tr>") &&
               page->AddString("<tr><td><label for='report_title'>Report Title:</label></td><td><input type='text' "
                               "id='report_title' name='report_title' class='report_option' maxlength=128 "
                               "value='%s'></td></tr>",
                               H(title).c_str()) &&
               page->AddString("<tr><td><label for='report_levels'>Report Levels:</label></td><td><input type='text' "
                               "id='report_levels' name='report_levels' class='report_option' maxlength=32 "
                               "value='%lu'></td></tr>",
                               (unsigned long)levels) &&
               page->AddString("<tr><td><label for='files_per_class'>Files Per Class:</label></td><td><input "
                               "type='text' id='files_per_class' name='files_per_class' class='report_option' "
                               "maxlength=32 value='%lu'></td></tr>",
                               (unsigned long)perClass) &&
               page->AddText("</table>") &&
               page->AddText("<div class='toolbar'><button type='submit' class='button default'>Save</button>") &&
               m_web.AddBackButton(context, "Cancel") && page->AddText("</div></form>") && m_web.AddPageFooter(context);
        return done ? 1 : 0;
    }

    std::string postedTitle = WPQ_WebEscape::FromPrintable(ZRK_ClsWebSrv::GetParam(form, "report_title").c_str());
    uint32_t format = 0;
    // The title has to be in the form but may be empty, which is why the field itself is looked
    // for. Its length is taken after FromPrintable, so the limit applies to the text the task
    // receives.
    if (!form->IsFieldExists("report_title") || postedTitle.size() >= ZRK_NAME_SIZE)
        return m_web.AnswerFormError(context, 400, "Cannot get report title.");
    if (!ZRK_ClsWebSrv::GetParam(form, "report_format", &format))
        return m_web.AnswerFormError(context, 400, "Cannot get report format.");
    // The form offers the SQL database without looking at this setting, so it has to be asked
    // here. The Holder ended further up and this lock ends with the block, so the two are never
    // held together.
    if (format == kSqlFormat) {
        ZRK_MutexLock config(GetConfigLock());
        if (!m_userConfig->GetEnableOdbc())
            return m_web.AnswerFormError(context, 400, "The SQL Database is not configured.");
    }
    const char* extension = ExtensionOf(format);
    // Refuses codes that kFormats does not have, and SQL for a report that is not from the local
    // store. From here on extension is not null.
    if (!extension || (format == kSqlFormat && mode != ZRK_REPORTS_MODE_STORE)) {
        snprintf(text, sizeof text, "Invalid report format - %lu", (unsigned long)format);
        return m_web.AnswerFormError(context, 400, text);
    }
    tagZRK_DATE date{};
    tagZRK_TIME time{};
    ZRK_GetCurrentDate(&date);
    ZRK_GetCurrentTime(&time);
    char name[ZRK_PATH_SIZE];
    // Zeros fill each part of the date and time to a fixed width, minute 7 as 07, so the files of
    // one label sort by time. The time also keeps a later export from taking the name of an
    // earlier one, down to the second.
    snprintf(name, sizeof name, "%s_%.4u%.2u%.2u_%.2u%.2u%.2u.%s", label.c_str(), date.year, date.month, date.day,
             time.hour, time.minute, time.second, extension);
    // A plain, visible name of the reports folder, whatever the label holds.
    ZRK_NormalizeFileName(name, sizeof name);
    // A leading dot hides a file on Unix-like systems, so ".notes" would start as "_notes". It is
    // tested after the normalising and so sees the first character the file will really have.
    if (name[0] == '.') name[0] = '_';

    ZRK_WebTaskReport* task = nullptr;
    // SQL and file exports are different kinds of task behind one class, so all that follows is
    // the same for both. The task comes from the web server and is only filled in and started
    // here.
    if (!m_web.AddWebTask(format == kSqlFormat ? ZRK_WEB_TASK_SAVE_DATABASE_REPORT : ZRK_WEB_TASK_SAVE_REPORT_FILE,
                          &task))
        return m_web.AnswerError(context, 500, "Cannot add save report task.");
    task->SetReportId(id);
    task->SetReportsMode(mode);
    task->SetReportTitle(postedTitle.c_str());
    task->SetReportFormat(format);
    // An empty or malformed limit does not refuse the export but lifts the limit, unlike a bad
    // title or format.
    task->SetReportLevels(CountOrAll(form, "report_levels"));
    task->SetFilesPerClass(CountOrAll(form, "files_per_class"));
    // The start comes last, since the task runs in the background from then on and needs all its
    // settings by that time. If the file name is not accepted, the || keeps the task from being
    // started.
    if (!task->SetFileName(name) || !task->StartProcess())
        return m_web.AnswerError(context, 500, "Cannot start save report task.");
    // The browser is sent on at once, without waiting for the export to end; the task's id is what
    // the next page finds it by.
    return page->RedirectTo("wtask?wt=%lu", (unsigned long)task->GetTaskId());
}
