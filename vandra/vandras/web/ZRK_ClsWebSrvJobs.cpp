// The periodic jobs pages: the list of jobs with its live status (polled by
// the page's script through the XML reply "get_jobs_status"), the job form
// to add and edit a job, enabling, disabling and deleting one job or all.
//
// The task manager reads the jobs on each of its passes, so every page reads
// and changes them under the configuration lock, and saves the configuration
// before it answers. A form is applied to a copy of the job and checked whole
// before the copy replaces the job.
#include "web/ZRK_ClsWebSrv.h"

#include "ZRK_Format.h"
#include "ZRK_Mutex.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "base/WPQ_Escape.h"
#include "base/ZRK_StringList.h"
#include "commands/ZRK_ClsCommandList.h"
#include "config/ZRK_ClsConfigUser.h"
#include "http/WPQ_WebEscape.h"
#include "jobs/ZRK_PeriodicJobs.h"
#include "web/ZRK_WebPage.h"

#include <cstdio>
#include <cstring>
#include <string>

// Serves the pages that list and change the scheduled jobs. The add, edit and delete pages show a
// form or a question on GET and act on POST; a successful change is saved and then redirects to
// the list. UpdateJob, FindJobParam and EnableJobSchedule answer the error page themselves when
// they fail, so their callers must return 1 at once and write nothing more. AddJob and EditJob
// share ShowJobForm and UpdateJob, the first with a blank job and the second with a copy of the
// stored one.
#define REPORT ZRK_GetReportFunction("ZRK_ClsWebSrv", __LINE__)

namespace
{
constexpr uint32_t kMaxTimeValue = 9999; // the four digits of the form

// JobLink("edit_job", 7) gives "edit_job?jid=7". FindJobParam reads the id back from the URL, for
// posted forms too, so a form's action must carry it.
std::string JobLink(const char* page, uint32_t id)
{
    return std::string(page) + "?jid=" + std::to_string(id);
}

// Returns plain text; the caller escapes it for where it goes, HTML in the list and XML in the
// status reply.
std::string Status(ZRK_PeriodicJob* job)
{
    char text[ZRK_NAME_SIZE] = "";
    job->BuildStatusString(text, sizeof text);
    return text;
}

// "HH:MM" with an hour from 00 to 23 and minutes from 00 to 59.
bool TimeOfDay(const std::string& text)
{
    if (text.size() != 5 || text[2] != ':') return false;
    // Only the four digit positions are tested; index 2 is the colon checked above. "7:30" has
    // already failed on its length.
    for (int i : {0, 1, 3, 4})
        if (text[i] < '0' || text[i] > '9') return false;
    // "23:59" passes, as 2 * 10 + 3 is below 24 and '5' is below '6'. "24:00" fails on the hour
    // and "12:60" on the minutes.
    return (text[0] - '0') * 10 + (text[1] - '0') < 24 && text[3] < '6';
}

// The form's values start at 1, so a name is found at value - 1: unit 1 is Minutes and day 1 is
// Sunday. The order must match the numbers stored in the jobs.
const char* const kUnits[] = {"Minutes", "Hours", "Days", "Weeks"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
} // namespace

// ---- the job list and its XML reply ----------------------------------------------

int ZRK_ClsWebSrvJobs::ShowPeriodicJobs(tagZRK_HTTP_WEB_DATA* context)
{
    // Close leads back to the page named by "ref", when it is a page of ours.
    std::string close = ZRK_ClsWebSrv::GetParam(context->urlParams, "ref");
    // Only a name that FindCommand knows becomes the Close link; an empty or unknown "ref" leads
    // to the status page, so the URL cannot put a foreign address there.
    if (close.empty() || !m_web.FindCommand(close.c_str())) close = "status";
    ZRK_HttpPage* page = context->reply->GetPage();
    page->AddScript("resources/periodic_jobs.js", "text/javascript");
    page->SetBodyTags("data-page='periodic_jobs'");
    // Browsers without scripts cannot poll the status, so they reload the whole page every 30
    // seconds.
    page->AddHeadData("<noscript><meta http-equiv='refresh' content='30'></noscript>");
    const char* title = "Schedule Periodic File Classification Operations";
    if (!page->OpenPage(title)) return 0;
    // Held to the end of the function, so the count matches the rows written below and no job goes
    // away while its row is built.
    ZRK_MutexLock config(GetConfigLock());
    ZRK_PeriodicJobs* jobs = m_userConfig->GetPeriodicJobs();
    const uint32_t count = jobs->Count();
    int done =
        m_web.AddPageHeader(context) && page->AddString("<div class='caption' id='jobs_caption'>%s</div>", title);
    // An empty list shows a message in place of the table. The toolbar still follows, but with no
    // buttons that act on all jobs.
    if (done && !count) {
        done = m_web.AddInfoMessage(page, 20, 0, "No periodic file classification operations configured.");
    } else if (done) {
        done = page->AddText("<div class='table_frame'><table class='periodic_jobs' id='periodic_jobs'><thead><tr>"
                             "<th class='job_name'>Job Name</th><th>Status</th><th class='tools'>Tools</th></tr>"
                             "</thead><tbody>");
        uint32_t i = 0;
        // The index advances with the item because RowClass needs it, together with the count, to
        // tell the first and last rows.
        for (auto* item = jobs->GetHead(); done && item; item = item->GetNext(), ++i) {
            ZRK_PeriodicJob* job = item->GetValue();
            const uint32_t id = job->GetJobId();
            // The row's jid and data-enabled hold the same id and flag that the status reply sends
            // for the job. Enable and Disable act at once and are therefore posted with the token;
            // Delete is a link, because delete_job asks first on a GET.
            done = page->AddString("<tr jid='%lu' class='%s' data-enabled='%d'><td class='name'><a class='nf' "
                                   "href='%s'>%s</a></td><td class='status'>%s</td><td class='tools'>",
                                   (unsigned long)id, ZRK_ClsWebSrv::RowClass(i, count, "nr"), job->IsEnabled() ? 1 : 0,
                                   JobLink("edit_job", id).c_str(), H(job->GetJobName()).c_str(),
                                   H(Status(job).c_str()).c_str()) &&
                   (job->IsEnabled()
                        ? m_web.AddPostButton(context, JobLink("disable_job", id).c_str(), "Disable", "link")
                        : m_web.AddPostButton(context, JobLink("enable_job", id).c_str(), "Enable", "link")) &&
                   page->AddString("<a class='nf' href='%s'>Delete</a></td></tr>", JobLink("delete_job", id).c_str());
        }
        done = done && page->AddText("</tbody></table></div>");
    }
    done = done && page->AddText("<div class='toolbar'>") && m_web.AddLinkButton(context, "Add", "add_job");
    if (done && count)
        done = m_web.AddPostButton(context, "enable_all_jobs", "Enable All") &&
               m_web.AddPostButton(context, "disable_all_jobs", "Disable All") &&
               m_web.AddLinkButton(context, "Delete All", "delete_all_jobs");
    done = done && m_web.AddLinkButton(context, "Close", close.c_str()) && page->AddText("</div>") &&
           m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

int ZRK_ClsWebSrvJobs::GetJobsStatusXml(tagZRK_HTTP_WEB_DATA* context)
{
    char now[64] = "";
    // Uses the same separators as the time in the page header, so both show the time in one
    // format.
    ZRK_GetDateTimeStringEx(now, sizeof now, "-", ":");
    ZRK_StringList lines;
    int done = 1;
    {
        // The lock covers only the gathering of the text. The lines own what they need, so the
        // reply is filled after the lock is released.
        ZRK_MutexLock config(GetConfigLock());
        ZRK_PeriodicJobs* jobs = m_userConfig->GetPeriodicJobs();
        // Each job's enabled flag tells the list page that its Enable or
        // Disable control is out of date; the count it reads off the elements.
        done = lines.AddStringEx("<jobs stime='%s'>", now);
        for (auto* item = jobs->GetHead(); done && item; item = item->GetNext())
            done = lines.AddStringEx("<job id='%lu' enabled='%d'>%s</job>", (unsigned long)item->GetValue()->GetJobId(),
                                     item->GetValue()->IsEnabled() ? 1 : 0,
                                     WPQ_WebEscape::Xml(Status(item->GetValue()).c_str()).c_str());
    }
    // The reply becomes a data reply only once the text is complete; a failure before that returns
    // 0 and leaves the reply as it was.
    if (!done || !lines.AddString("</jobs>")) return 0;
    context->reply->SetKind(ZRK_HTTP_REPLY_DATA);
    context->reply->GetData()->SetContentType("text/xml; charset=utf-8");
    return context->reply->GetData()->SetData(&lines);
}

// ---- the job form ------------------------------------------------------------------

int ZRK_ClsWebSrvJobs::ShowJobForm(tagZRK_HTTP_WEB_DATA* context, ZRK_PeriodicJob* job, int adding)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    page->AddScript("resources/periodic_job.js", "text/javascript");
    page->SetBodyTags("data-page='periodic_job'");
    if (!page->OpenPage("Periodic Job")) return 0;
    // A job being added has no stored id yet, so its form posts to the bare page name; an edited
    // job's id travels in the action's URL.
    const uint32_t id = job->GetJobId();
    std::string action = adding ? std::string("add_job") : JobLink("edit_job", id);
    // The name is read-only when editing, not disabled: a browser still posts a read-only field,
    // and UpdateJob refuses a form without a name. The value of the "jenable" box does not matter,
    // as UpdateJob only looks at whether the field was posted.
    int done = m_web.AddPageHeader(context) &&
               page->AddString("<div class='caption'>%s Periodic File Classification Operation</div>",
                               adding ? "Add" : "Edit") &&
               m_web.AddFormStart(context, action.c_str()) && page->AddText("<table class='dialog periodic_job'>") &&
               page->AddString("<tr><td><label for='job_name'>Job Name:</label></td><td><input type='text' "
                               "id='job_name' name='job_name' maxlength='%lu' value='%s'%s></td></tr>",
                               (unsigned long)kNameLength, H(job->GetJobName()).c_str(),
                               adding ? " required autofocus" : " readonly='readonly'") &&
               page->AddString("<tr><td>Enable Periodic Job:</td><td><label class='check'><input type='checkbox' "
                               "class='cenable' id='jenable' name='jenable' value='%lu'%s> Enabled</label></td></tr>",
                               (unsigned long)(adding ? 0 : id), job->IsEnabled() ? " checked='checked'" : "") &&
               page->AddString("<tr><td><label for='job_value'>Execute Job Every:</label></td><td class='every'><input "
                               "type='text' inputmode='numeric' class='number' id='job_value' name='job_value' "
                               "maxlength='4' value='%lu' required> <select id='job_units' name='job_units' "
                               "aria-label='Time units'>",
                               (unsigned long)job->GetTimeValue());
    // Offers exactly the values 1 to 4 that UpdateJob accepts.
    for (uint32_t unit = 1; done && unit <= 4; ++unit)
        done = page->AddString("<option value='%lu'%s>%s</option>", (unsigned long)unit,
                               job->GetTimeUnits() == unit ? " selected" : "", kUnits[unit - 1]);
    done = done && page->AddText("</select></td></tr>") &&
           page->AddString("<tr id='job_time_row'><td><label for='job_time'>At:</label></td><td><input type='text' "
                           "class='number' id='job_time' name='job_time' maxlength='5' value='%s' "
                           "placeholder='HH:MM'></td></tr>",
                           H(job->GetTimeOfDay()).c_str()) &&
           page->AddText("<tr id='job_day_row'><td><label for='job_day'>On:</label></td><td><select id='job_day' "
                         "name='job_day'>");
    // Offers the days 1 to 7, with Sunday as 1, the range UpdateJob checks.
    for (uint32_t day = 1; done && day <= 7; ++day)
        done = page->AddString("<option value='%lu'%s>%s</option>", (unsigned long)day,
                               job->GetDayOfWeek() == day ? " selected" : "", kDays[day - 1]);
    done = done && page->AddText("</select></td></tr><tr><td>Execute Commands:</td><td><ul class='job_commands'>");
    {
        // EditJob comes here with this lock already held, while AddJob comes without it. The lock
        // must therefore be one that the same thread can take twice.
        ZRK_MutexLock config(GetConfigLock());
        for (auto* item = m_userConfig->GetCommandList()->GetHead(); done && item; item = item->GetNext()) {
            ZRK_ClsCommand* command = item->GetValue();
            uint32_t scheduled = 0;
            // A box is ticked only when the lookup succeeds and gives back this very id; the
            // variable starts at 0 for each command.
            const int checked =
                job->GetScheduledCommands()->GetItem(command->GetId(), &scheduled) && scheduled == command->GetId();
            char name[ZRK_NAME_SIZE];
            // Long names are shortened for the list; the label's title still shows the full name.
            ZRK_BuildShortName(command->GetName(), 40, name, sizeof name);
            done = page->AddString("<li><label class='check' title='%s'><input name='job_commands' type='checkbox' "
                                   "value='%lu'%s> %s</label></li>",
                                   H(command->GetName()).c_str(), (unsigned long)command->GetId(),
                                   checked ? " checked" : "", H(name).c_str());
        }
    }
    done = done &&
           page->AddText("</ul></td></tr></table><div class='toolbar'><button type='submit' class='button "
                         "default'>Save</button>") &&
           m_web.AddLinkButton(context, "Cancel", "periodic_jobs") && page->AddText("</div></form>") &&
           m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

int ZRK_ClsWebSrvJobs::UpdateJob(tagZRK_HTTP_WEB_DATA* context, ZRK_PeriodicJob* job)
{
    // Fields are applied one after the other, and the first wrong one ends the work with the job
    // partly changed. The caller must therefore pass a blank job or a copy, never a job from the
    // list, and must hold the configuration lock, as the names and commands are looked up in the
    // user configuration.
    ZRK_ConfigObj* form = context->request->GetPostData();
    // Each refusal answers the error page; the result is then 0.
    auto refuse = [&](const char* text, uint32_t status = 400) {
        m_web.AnswerFormError(context, status, text);
        return 0;
    };
    // 1. Enabled when the box is posted.
    job->SetEnabled(form->IsFieldExists("jenable") ? 1 : 0);
    // 2. A name no other job has.
    std::string name = WPQ_WebEscape::FromPrintable(ZRK_ClsWebSrv::GetParam(form, "job_name").c_str());
    // The name is checked after decoding, so the length limit applies to the text that is stored.
    // It must stay below ZRK_NAME_SIZE to leave room for the terminating zero.
    if (name.empty()) return refuse("Periodic job name is missing.");
    if (name.size() >= ZRK_NAME_SIZE) return refuse("The periodic job name is too long.");
    // A job found under the same name counts as a conflict only when its id differs; otherwise
    // saving a job with its name unchanged would be refused.
    ZRK_PeriodicJob* other = nullptr;
    if (m_userConfig->GetPeriodicJobs()->GetJobA(name.c_str(), &other) && other && other->GetJobId() != job->GetJobId())
        return refuse("The specified periodic job name is already in use.", 409);
    job->SetJobName(name.c_str());
    // 3. to 6. The schedule.
    uint32_t value = 0;
    // Zero is treated like a missing value, since an interval of no length makes no schedule.
    if (!ZRK_ClsWebSrv::GetParam(form, "job_value", &value) || value == 0)
        return refuse("Periodic test time value is missing.");
    // The form's limit of four characters works only in the browser, so the range is checked here
    // as well: 9999 passes and 10000 does not.
    if (value > kMaxTimeValue) return refuse("Enter a time value from 1 to 9999.");
    job->SetTimeValue(value);
    // An absent unit and a unit out of range get different messages, so presence is tested before
    // the value.
    if (!form->IsFieldExists("job_units")) return refuse("Periodic job time units is missing.");
    if (!ZRK_ClsWebSrv::GetParam(form, "job_units", &value) || value < 1 || value > 4)
        return refuse("Invalid periodic job time units.");
    job->SetTimeUnits(value);
    // Without the field the job keeps the time it had, which for an edited job is the stored one.
    // A field posted empty is refused, because it is not five characters long.
    if (form->IsFieldExists("job_time")) {
        std::string time = ZRK_ClsWebSrv::GetParam(form, "job_time");
        if (!TimeOfDay(time)) return refuse("Set time of the day (HH:MM) to execute the test.");
        job->SetTimeOfDay(time.c_str());
    }
    // As with the time, an absent day leaves the job's day unchanged; a posted one must be from 1
    // to 7.
    if (form->IsFieldExists("job_day")) {
        if (!ZRK_ClsWebSrv::GetParam(form, "job_day", &value) || value < 1 || value > 7)
            return refuse("Invalid day of the week.");
        job->SetDayOfWeek(value);
    }
    // 7. and 8. The commands it starts, each one that exists.
    std::vector<std::string> commands = ZRK_ClsWebSrv::GetParams(form, "job_commands");
    // The posted selection replaces the old one as a whole. With nothing posted the old commands
    // stay in the job, but the check at the end refuses the form anyway.
    if (!commands.empty()) {
        job->DeleteAllCommands();
        for (const std::string& text : commands) {
            // Each text is wrapped in an object with one field so that GetParam can parse it by
            // the same rules as the form's other numbers.
            ZRK_ConfigObj one("One");
            ZRK_ClsCommand* command = nullptr;
            // A text that is not a number and a number that names no command are refused alike.
            // The message shows the posted text, escaped because it comes from the request.
            if (!one.AddField("id", text.c_str(), 0) || !ZRK_ClsWebSrv::GetParam(&one, "id", &value) ||
                !m_userConfig->GetCommandList()->GetCommand(value, &command) || !command)
                return refuse(("Invalid Command Id - " + H(text.c_str())).c_str());
            // A job starts its commands: one that acts as the server's
            // account needs the right to start it.
            if (!m_web.MayRunCommand(context, command->GetProcessMode()))
                return refuse(("Permission to start the command " + H(command->GetName()) +
                               " has been denied: it acts on files as the server's account.")
                                  .c_str());
            // The value still holds the id parsed from this text in the condition above.
            job->AddCommand(value);
        }
    }
    // Catches a form without commands, and also a job whose list is still empty after the loop.
    if (commands.empty() || !job->GetScheduledCommands()->Count())
        return refuse("Select at least one command to execute.");
    return 1;
}

// ---- add and edit ------------------------------------------------------------------

int ZRK_ClsWebSrvJobs::AddJob(tagZRK_HTTP_WEB_DATA* context)
{
    // A blank job serves both requests: on GET it gives the form its defaults, on POST it takes
    // the fields, so nothing enters the list until the form has passed.
    ZRK_PeriodicJob form("");
    if (context->request->GetMethod() != ZRK_HTTP_POST) return ShowJobForm(context, &form, 1);
    ZRK_MutexLock config(GetConfigLock());
    // UpdateJob has already written the error page, so the request counts as answered.
    if (!UpdateJob(context, &form)) return 1;
    ZRK_PeriodicJobs* jobs = m_userConfig->GetPeriodicJobs();
    ZRK_PeriodicJob* job = nullptr;
    // The list creates the stored job under the checked name; the remaining settings follow from
    // the form's job.
    if (!jobs->AddJobA(form.GetJobName(), &job) || !job)
        return m_web.AnswerError(context, 500, "Cannot create periodic test.");
    // The id given by the list is read before SetContent and set again after it, so the job keeps
    // it whatever id the form's job holds.
    const uint32_t id = job->GetJobId();
    if (!job->SetContent(&form)) return m_web.AnswerError(context, 500, "Cannot update periodic test.");
    job->SetJobId(id);
    // An enabled job needs a successful Reset. When that fails the job is switched off again, so
    // that it is not left enabled, and the error page names its id.
    if (job->IsEnabled() && !job->Reset()) {
        job->SetEnabled(0);
        char text[ZRK_NAME_SIZE];
        snprintf(text, sizeof text, "Cannot reset periodic test ID - %lu", (unsigned long)id);
        return m_web.AnswerError(context, 500, text);
    }
    if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
    // The name comes from the request, so it is made printable before it goes into the log.
    REPORT(ZRK_LEVEL_INFO, "Add Periodic Job - %s", WPQ_Escape::Printable(job->GetJobName()).c_str());
    // Answering the POST with a redirect means that reloading the list does not send the form
    // again.
    return context->reply->GetPage()->RedirectTo("periodic_jobs");
}

// Looks up the job named by "jid" in the URL. The pointer leads into the shared list, so the
// caller must hold the configuration lock for as long as it uses it. The format must take the id
// as %lu.
ZRK_PeriodicJob* ZRK_ClsWebSrvJobs::FindJobParam(tagZRK_HTTP_WEB_DATA* context, const char* format)
{
    uint32_t id = 0;
    ZRK_PeriodicJob* job = nullptr;
    if (ZRK_ClsWebSrv::GetParam(context->urlParams, "jid", &id) && m_userConfig->GetPeriodicJobs()->GetJobA(id, &job) &&
        job)
        return job;
    // Read again for the message alone: a number that names no job is shown as given, and a
    // missing or unreadable one is shown as 0.
    if (!ZRK_ClsWebSrv::GetParam(context->urlParams, "jid", &id)) id = 0;
    m_web.AnswerUnknownId(context, format, id);
    return nullptr;
}

int ZRK_ClsWebSrvJobs::EditJob(tagZRK_HTTP_WEB_DATA* context)
{
    // Taken before the lookup and held to the end, as the job pointer is used until the
    // configuration is saved.
    ZRK_MutexLock config(GetConfigLock());
    ZRK_PeriodicJob* job = FindJobParam(context, "Invalid periodic job ID - %lu");
    if (!job) return 1;
    // Both the form and the update work on this copy, so a refused form leaves the stored job
    // untouched.
    ZRK_PeriodicJob copy(*job);
    if (context->request->GetMethod() != ZRK_HTTP_POST) return ShowJobForm(context, &copy, 0);
    if (!UpdateJob(context, &copy)) return 1;
    const uint32_t id = job->GetJobId();
    // Reset runs on the copy first; if it fails, the stored job goes on with its old settings. A
    // disabled job is not reset.
    if (copy.IsEnabled() && !copy.Reset()) {
        char text[ZRK_NAME_SIZE];
        snprintf(text, sizeof text, "Cannot reset periodic job - %lu", (unsigned long)id);
        return m_web.AnswerError(context, 500, text);
    }
    // Jobs are also looked up by name, so a changed name goes through the list and not only
    // through the job. The read-only field does not rule this out, as a request can still post
    // another name. A failure here comes before any other setting is copied.
    if (strcmp(copy.GetJobName(), job->GetJobName()) != 0 &&
        !m_userConfig->GetPeriodicJobs()->SetItemName(id, copy.GetJobName()))
        return m_web.AnswerError(context, 500, "Cannot update periodic test.");
    // The copy replaces all settings at once, after every check has passed; the id is then set
    // again so that links to the job stay valid.
    job->SetContent(&copy);
    job->SetJobId(id);
    if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
    return context->reply->GetPage()->RedirectTo("periodic_jobs");
}

// ---- enable, disable, delete -------------------------------------------------------

int ZRK_ClsWebSrvJobs::MayRunJob(tagZRK_HTTP_WEB_DATA* context, ZRK_PeriodicJob* job)
{
    // One command the session may not run is enough to refuse the job. Ids without a command are
    // skipped: if a job holds 3 and 9 and 9 no longer exists, only 3 decides. A job without
    // commands is allowed.
    for (auto* item = job->GetScheduledCommands()->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsCommand* command = nullptr;
        if (m_userConfig->GetCommandList()->GetCommand(item->GetValue(), &command) && command &&
            !m_web.MayRunCommand(context, command->GetProcessMode()))
            return 0;
    }
    return 1;
}

int ZRK_ClsWebSrvJobs::EnableJob(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_MutexLock config(GetConfigLock());
    ZRK_PeriodicJob* job = FindJobParam(context, "Invalid periodic job ID - %lu");
    if (!job) return 1;
    // Checked before the job is touched, so a refusal changes nothing. Enabling needs this right
    // because the job will later start its commands by itself.
    if (!MayRunJob(context, job))
        return m_web.AnswerError(context, 403,
                                 "Permission denied: the job starts a command that acts on files as the "
                                 "server's account.");
    if (!EnableJobSchedule(context, job)) return 1;
    // A failed save is answered with status 500; the change already made in memory is not taken
    // back.
    if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
    return context->reply->GetPage()->RedirectTo("periodic_jobs");
}

int ZRK_ClsWebSrvJobs::EnableJobSchedule(tagZRK_HTTP_WEB_DATA* context, ZRK_PeriodicJob* job)
{
    // The flag is set before Reset and cleared again if Reset fails, so a job that was already
    // enabled also ends up disabled. Saving is left to the caller, which lets EnableAllJobs save
    // once for all jobs.
    job->SetEnabled(1);
    if (job->Reset()) return 1;
    job->SetEnabled(0);
    char text[ZRK_NAME_SIZE];
    snprintf(text, sizeof text, "Cannot reset periodic job - %lu", (unsigned long)job->GetJobId());
    m_web.AnswerError(context, 500, text);
    return 0;
}

int ZRK_ClsWebSrvJobs::DisableJob(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_MutexLock config(GetConfigLock());
    ZRK_PeriodicJob* job = FindJobParam(context, "Invalid periodic job - %lu");
    if (!job) return 1;
    // Stopping a job needs no right to its commands and no Reset, only the flag.
    job->SetEnabled(0);
    if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
    return context->reply->GetPage()->RedirectTo("periodic_jobs");
}

int ZRK_ClsWebSrvJobs::EnableAllJobs(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_MutexLock config(GetConfigLock());
    for (auto* item = m_userConfig->GetPeriodicJobs()->GetHead(); item; item = item->GetNext()) {
        ZRK_PeriodicJob* job = item->GetValue();
        // Only a disabled job is held back by the missing right. One that is already enabled goes
        // on to the next line and is reset again.
        if (!job->IsEnabled() && !MayRunJob(context, job)) continue; // stays as it is
        // The first job whose Reset fails ends the loop, because its error page has been written
        // and a request has only one answer.
        if (!EnableJobSchedule(context, job)) return 1;
    }
    if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
    return context->reply->GetPage()->RedirectTo("periodic_jobs");
}

int ZRK_ClsWebSrvJobs::DisableAllJobs(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_MutexLock config(GetConfigLock());
    // All flags change under one lock and are saved once, so the task manager does not see a
    // half-changed list.
    for (auto* item = m_userConfig->GetPeriodicJobs()->GetHead(); item; item = item->GetNext())
        item->GetValue()->SetEnabled(0);
    if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
    return context->reply->GetPage()->RedirectTo("periodic_jobs");
}

int ZRK_ClsWebSrvJobs::DeleteJob(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_MutexLock config(GetConfigLock());
    ZRK_PeriodicJob* job = FindJobParam(context, "Invalid periodic job ID - %lu");
    if (!job) return 1;
    // Copied because the id is needed for the link and for the deletion, after which the job
    // pointer must not be used.
    const uint32_t id = job->GetJobId();
    // A GET only asks; the confirmation posts back to the same page with the id in its URL. The
    // name is escaped here because AnswerConfirm writes its lines as markup.
    if (context->request->GetMethod() != ZRK_HTTP_POST)
        return m_web.AnswerConfirm(
            context, "Delete Periodic Job", JobLink("delete_job", id).c_str(),
            ("<b>Warning</b>: " + H(job->GetJobName()) + " - periodic job will be deleted.").c_str(),
            "Are you sure you want to delete the periodic job?");
    // Logged before the deletion, since the name belongs to the job and is gone with it.
    REPORT(ZRK_LEVEL_INFO, "Delete Periodic Job - %s", WPQ_Escape::Printable(job->GetJobName()).c_str());
    if (!m_userConfig->GetPeriodicJobs()->DeleteJob(id))
        return m_web.AnswerError(context, 500, "Cannot delete periodic job.");
    if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
    return context->reply->GetPage()->RedirectTo("periodic_jobs");
}

int ZRK_ClsWebSrvJobs::DeleteAllJobs(tagZRK_HTTP_WEB_DATA* context)
{
    // The question names no job, so it is answered before the lock is taken.
    if (context->request->GetMethod() != ZRK_HTTP_POST)
        return m_web.AnswerConfirm(context, "Delete All Periodic Jobs", "delete_all_jobs",
                                   "<b>Warning</b>: All periodic jobs will be deleted.",
                                   "Are you sure you want to delete all periodic jobs?");
    ZRK_MutexLock config(GetConfigLock());
    // Clears the list under the lock in one step; the save that follows writes the empty list to
    // the file.
    m_userConfig->GetPeriodicJobs()->ClearAll();
    if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
    return context->reply->GetPage()->RedirectTo("periodic_jobs");
}
