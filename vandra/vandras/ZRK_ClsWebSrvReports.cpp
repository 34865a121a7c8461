// The report pages. "save_report" (the export of a stored report through a
// background web task) is built; the others answer that their page is not
// available in this version of the server (ZRK_ClsWebSrv::NotAvailable).
#include "ZRK_ClsWebSrv.h"

#include "ZRK_Mutex.h"

#include "ZRK_ClsReportInfo.h"
#include "ZRK_ClsReportManager.h"
#include "ZRK_FileSys.h"
#include "ZRK_Time.h"
#include "ZRK_WebTaskReport.h"
#include "config/ZRK_ClsConfigUser.h"
#include "http/WPQ_WebEscape.h"

#include <cstdio>
#include <string>

namespace
{
// One choice of the save form. The code is what the form's option posts back as report_format and
// what the task receives, the label is shown to the user, and the extension ends the name of the
// saved file.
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
// Must stay equal to the code of the SQL row in kFormats: SaveReport compares the posted number
// with it to check the database setting and to pick the kind of task.
constexpr uint32_t kSqlFormat = 4;
// The form leaves this format out, but its row stays in the table, so ExtensionOf still resolves 3
// to "qzr".
constexpr uint32_t kNativeFormat = 3;

// Searches the table by code, not by position: 6 gives "pdf", while 7 has no row and gives
// nullptr, which the caller must check before building a file name.
const char* ExtensionOf(uint32_t format)
{
    for (const FormatEntry& entry : kFormats)
        if (entry.code == format) return entry.extension;
    return nullptr;
}

// A count of the form: decimal, else (missing, empty or malformed) everything.
uint32_t CountOrAll(ZRK_ConfigObj* form, const char* name)
{
    // The fallback is repeated in the return, so the result does not depend on what a failed
    // GetParam leaves in value. A 0 that parses is passed on as 0, not as everything.
    uint32_t value = 1000000;
    return ZRK_ClsWebSrv::GetParam(form, name, &value) ? value : 1000000;
}
} // namespace

int ZRK_ClsWebSrv::ShowCommandResults(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::ShowReportDetails(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::ViewReports(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::ViewReport(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::DeleteReport(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

int ZRK_ClsWebSrv::DeleteReports(tagZRK_HTTP_WEB_DATA* context)
{
    return NotAvailable(context);
}

// Serves both steps of an export. Any request but a POST gets the form, filled from the stored
// report; the POST checks the fields, starts a web task and redirects to it. The report is looked
// up first in both steps, so an unknown ID ends in 404 either way.
int ZRK_ClsWebSrv::SaveReport(tagZRK_HTTP_WEB_DATA* context)
{
    uint32_t mode = 0, id = 0;
    // The mode is optional: the result is not checked and mode starts as 0. The report ID below is
    // required.
    GetParam(context->urlParams, "rm", &mode);
    char text[ZRK_PATH_SIZE];
    if (!GetParam(context->urlParams, "rid", &id)) {
        snprintf(text, sizeof text, "Report ID is missing - %lu", 0ul);
        return AnswerError(context, 404, text);
    }
    std::string label, title;
    uint32_t levels = 0, perClass = 0;
    {
        // The info pointer belongs to the manager and is used only while the holder lives. What
        // the form and the file name need is copied into locals, so nothing after this block
        // touches it.
        ZRK_ClsReportManager::Holder holder(m_reportManager);
        ZRK_ClsReportInfo* info = nullptr;
        if (m_reportManager->GetReportInfo(mode, id, &info) && info) {
            label = info->GetLabel();
            title = info->GetReportTitle();
            levels = info->GetReportLevels();
            perClass = info->GetFilesPerClass();
        } else {
            snprintf(text, sizeof text, "Invalid Report ID - %lu", (unsigned long)id);
            return AnswerError(context, 404, text);
        }
    }
    // The form posts back to this same page with the same report, for example
    // "save_report?rid=12&rm=0" for ID 12 in mode 0.
    char action[ZRK_NAME_SIZE];
    snprintf(action, sizeof action, "save_report?rid=%lu&rm=%lu", (unsigned long)id, (unsigned long)mode);
    ZRK_HttpPage* page = context->reply->GetPage();
    ZRK_ConfigObj* form = context->request->GetPostData();

    if (context->request->GetMethod() != ZRK_HTTP_POST) {
        if (!page->OpenPage("Save Report")) return 0;
        // Each step runs only if the ones before it succeeded, so the first failed write skips the
        // rest of the page and the method returns 0.
        int done = AddPageHeader(context) && page->AddText("<div class='caption'>Save Report</div>") &&
                   AddFormStart(context, action) && page->AddText("<table class='dialog save_report'>") &&
                   page->AddText("<tr><td><label for='report_format'>Report Format:</label></td><td>"
                                 "<select id='report_format' name='report_format' class='report_format'>");
        // The SQL format is offered for mode 0 only.
        for (const FormatEntry& entry : kFormats) {
            if ((entry.code == kSqlFormat && mode != 0) || entry.code == kNativeFormat) continue;
            done = done && page->AddString("<option value='%lu'>%s</option>", (unsigned long)entry.code, entry.label);
        }
        // The title is free text placed inside a quoted attribute, so it is escaped; the two
        // counts are printed as numbers and need none.
        done = done && page->AddText("</select></td></tr>") &&
               page->AddString("<tr><td><label for='report_title'>Report Title:</label></td><td><input type='text' "
                               "id='report_title' name='report_title' class='report_option' maxlength=128 "
                               "value='%s'></td></tr>",
                               WPQ_WebEscape::Html(title.c_str()).c_str()) &&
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
               AddBackButton(context, "Cancel") && page->AddText("</div></form>") && AddPageFooter(context);
        return done ? 1 : 0;
    }

    std::string postedTitle = WPQ_WebEscape::FromPrintable(GetParam(form, "report_title").c_str());
    uint32_t format = 0;
    // The field's presence is tested apart from its value: an empty title is accepted, a missing
    // one is not. The longest title accepted is one byte short of ZRK_NAME_SIZE, which leaves room
    // for a terminator.
    if (!form->IsFieldExists("report_title") || postedTitle.size() >= ZRK_NAME_SIZE)
        return AnswerError(context, 400, "Cannot get report title.");
    if (!GetParam(form, "report_format", &format)) return AnswerError(context, 400, "Cannot get report format.");
    if (format == kSqlFormat) {
        // The setting is read under the configuration lock, which is released at the end of this
        // block, before the task is created.
        ZRK_MutexLock config(GetConfigLock());
        if (!m_userConfig->GetEnableOdbc()) return AnswerError(context, 400, "The SQL Database is not configured.");
    }
    const char* extension = ExtensionOf(format);
    if (!extension) {
        snprintf(text, sizeof text, "Invalid report format - %lu", (unsigned long)format);
        return AnswerError(context, 400, text);
    }
    // Label "Docs" saved as format 6 on 5 March 2024 at 14:07:09 becomes
    // "Docs_20240305_140709.pdf"; the zero padding makes names of one label sort by time.
    tagZRK_DATE date{};
    tagZRK_TIME time{};
    ZRK_GetCurrentDate(&date);
    ZRK_GetCurrentTime(&time);
    char name[ZRK_PATH_SIZE];
    snprintf(name, sizeof name, "%s_%.4u%.2u%.2u_%.2u%.2u%.2u.%s", label.c_str(), date.year, date.month, date.day,
             time.hour, time.minute, time.second, extension);
    // A plain, visible name of the reports folder, whatever the label holds.
    ZRK_NormalizeFileName(name, sizeof name);
    // Tested after normalizing, on the name as it will be used: one that still starts with a dot
    // would be hidden, so ".daily" becomes "_daily".
    if (name[0] == '.') name[0] = '_';

    ZRK_WebTaskReport* task = nullptr;
    if (!AddWebTask(format == kSqlFormat ? ZRK_WEB_TASK_SAVE_DATABASE_REPORT : ZRK_WEB_TASK_SAVE_REPORT_FILE, &task))
        return AnswerError(context, 500, "Cannot add save report task.");
    // Everything the task needs is set before StartProcess, since the export then runs in the
    // background. If the file name is refused, the task is not started.
    task->SetReportId(id);
    task->SetReportsMode(mode);
    task->SetReportTitle(postedTitle.c_str());
    task->SetReportFormat(format);
    task->SetReportLevels(CountOrAll(form, "report_levels"));
    task->SetFilesPerClass(CountOrAll(form, "files_per_class"));
    if (!task->SetFileName(name) || !task->StartProcess())
        return AnswerError(context, 500, "Cannot start save report task.");
    // The reply does not wait for the export; it sends the browser to the page of this task.
    return page->RedirectTo("wtask?wt=%lu", (unsigned long)task->GetTaskId());
}
