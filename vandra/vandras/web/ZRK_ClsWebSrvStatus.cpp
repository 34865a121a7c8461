// The status and command control pages: the home page with the live table of
// the commands ("status", polled through the XML reply "commands"), one page
// per command ("command", polled through "command_status"), start and stop
// of one command or of all, and the error list of a command's run.
//
// Pages read copies of the commands taken under the configuration lock
// (ReadCommands), then ask the task manager under its Holder; task-manager
// calls never run while the configuration lock is held.
#include "web/ZRK_ClsWebSrv.h"

#include "ZRK_Fd.h"
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Mutex.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "agents/ZRK_ClsTaskCall.h"
#include "agents/ZRK_ClsTaskManager.h"
#include "agents/ZRK_VandraGuards.h"
#include "base/ZRK_StringList.h"
#include "commands/ZRK_ClsCommandList.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "engine/ZRK_ClsManager.h"
#include "http/WPQ_WebEscape.h"
#include "reports/ZRK_ClsReportInfo.h"
#include "reports/ZRK_ClsReportManager.h"
#include "run/ZRK_ProcessLog.h"
#include "scan/WPQ_ScanProgress.h"
#include "web/ZRK_WebPage.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// This has to stay a macro: __LINE__ expands where REPORT is used, so each report carries the line
// of its own call; inside a function it would be the same line for all of them.
#define REPORT ZRK_GetReportFunction("ZRK_ClsWebSrv", __LINE__)

namespace
{
// Gives the stime attribute of both XML replies. The text is returned as a std::string, so it
// outlives the local buffer it was built in.
std::string Now()
{
    char now[64] = "";
    ZRK_GetDateTimeStringEx(now, sizeof now, "-", ":");
    return now;
}

// The small picture of a status.
const char* StatusIcon(uint32_t status)
{
    // Several statuses share a picture (0 and 24 the error, 17 and 22 the warning), so the icon
    // alone does not identify a status; the status name beside it does. A number without a case
    // here gets the question picture instead of an empty image source.
    switch (status) {
    case 0:
    case 24: return "resources/error_16px.png";
    case 1: return "resources/ready_16px.png";
    case 10: return "resources/idle_16px.png";
    case 11: return "resources/active_16px.gif";
    case 14: return "resources/pending_16px.png";
    case 17:
    case 22: return "resources/warning_16px.png";
    default: return "resources/ask_16px.png";
    }
}

// The large picture of the command page.
const char* StatusPicture(uint32_t status)
{
    // Only 11 and 14 have a large picture of their own. A failed run, status 0, therefore shows
    // the same default picture as an idle command, while its small icon differs.
    switch (status) {
    case 11: return "resources/active_64px.gif";
    case 14: return "resources/pending_64px.gif";
    default: return "resources/vandra_64px.png";
    }
}

// A status of a run that has not ended and can be stopped.
bool Running(const tagZRK_WEB_COMMAND_STATE& state)
{
    // This is narrower than state.active, which comes from ZRK_ClsTask::IsLive. The start methods
    // test Running to avoid a second run of the same command, StopCommand tests active; exchanging
    // the two would change which statuses can be started or stopped.
    return state.taskId != ZRK_TASK_NO_ID && (state.status == ZRK_STATUS_RUNNING || state.status == ZRK_STATUS_PAUSED);
}

// Used for links, form targets and redirects alike. The id is written as decimal digits, so it
// needs no escaping: page "command" and id 7 give "command?cid=7".
std::string CommandLink(const char* page, uint32_t id)
{
    return std::string(page) + "?cid=" + std::to_string(id);
}

// While the walk runs, what its figure is measured against (the bar's tool
// tip), escaped; empty otherwise.
std::string ProgressTip(const tagZRK_WEB_COMMAND_STATE& state)
{
    // Both conditions are needed: a paused or running task may have no basis yet, and a finished
    // one may still report a basis that no longer describes anything in progress.
    if (!Running(state) || !state.progressBasisKnown) return std::string();
    return H(WPQ_ScanProgress::DescribeBasis(state.progressBasis, state.progressTotal));
}

// The bar of the share of the walk done; without a value while the walk
// has no figure, which browsers draw as a busy bar.
std::string ProgressElement(const tagZRK_WEB_COMMAND_STATE& state)
{
    // ProgressTip has already escaped its text, so it goes into the attribute as it is; escaping
    // it again here would show the entities to the user. With a progress of 42 the bar gets the
    // value 42 against a maximum of 100, and the text "42 %" for browsers that cannot draw it.
    const std::string head = "<progress id='cs_progress' max='100' title='" + ProgressTip(state) + "'";
    if (!state.progressKnown) return head + "></progress>";
    const std::string value = std::to_string(state.progress);
    return head + " value='" + value + "'>" + value + " %</progress>";
}

// The result contains a percent sign, so it may be passed to AddString as an argument for %s but
// not as part of the format itself.
std::string ProgressText(const tagZRK_WEB_COMMAND_STATE& state)
{
    return state.progressKnown ? std::to_string(state.progress) + " %" : std::string();
}
} // namespace

// ---- commands and their state ----------------------------------------------------

int ZRK_ClsWebSrvStatus::ReadCommands(std::vector<tagZRK_WEB_COMMAND>* commands, uint32_t* commandsStatus)
{
    // The lock is held for the whole walk, because the list items and command pointers belong to
    // the configuration. What leaves this method is a vector of copies with their own strings,
    // which callers may use for as long as they like after the lock is gone. Entries are appended,
    // so the caller passes an empty vector.
    ZRK_MutexLock config(GetConfigLock());
    ZRK_ClsCommandList* list = m_userConfig->GetCommandList();
    // StartAllCommands has no use for the overall status and passes null here.
    if (commandsStatus) *commandsStatus = list->GetCommandsStatus();
    for (auto* item = list->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsCommand* command = item->GetValue();
        tagZRK_WEB_COMMAND copy;
        copy.id = command->GetId();
        copy.name = command->GetName();
        char inputs[ZRK_PATH_SIZE] = "";
        // ReadCommand builds the description with the same limit and buffer size, so the home page
        // and the command page start from the same text for a command. Change both together.
        WPQ_Command::BuildInputDescription(command->GetInputs(), 20, inputs, sizeof inputs);
        copy.inputs = inputs;
        copy.lastTaskId = command->GetLastTaskId();
        copy.lastReportId = command->GetLastReportId();
        copy.processMode = command->GetProcessMode();
        commands->push_back(copy);
    }
    return 1;
}

int ZRK_ClsWebSrvStatus::ReadCommand(uint32_t id, tagZRK_WEB_COMMAND* command)
{
    // The single-command counterpart of ReadCommands, under the same lock and with the same
    // fields; a field added to tagZRK_WEB_COMMAND has to be filled in both. For an unknown id it
    // returns 0 and leaves *command as it was.
    ZRK_MutexLock config(GetConfigLock());
    ZRK_ClsCommand* found = nullptr;
    if (!m_userConfig->GetCommandList()->GetCommand(id, &found) || !found) return 0;
    command->id = found->GetId();
    command->name = found->GetName();
    char inputs[ZRK_PATH_SIZE] = "";
    WPQ_Command::BuildInputDescription(found->GetInputs(), 20, inputs, sizeof inputs);
    command->inputs = inputs;
    command->lastTaskId = found->GetLastTaskId();
    command->lastReportId = found->GetLastReportId();
    command->processMode = found->GetProcessMode();
    return 1;
}

int ZRK_ClsWebSrvStatus::GetCommandParam(tagZRK_HTTP_WEB_DATA* context, tagZRK_WEB_COMMAND* command, const char* format)
{
    // On failure the error page has already been written when this returns 0. Callers therefore
    // return 1, meaning the request is answered, and must not write to the reply again. The format
    // needs one %lu for the id.
    uint32_t id = 0;
    // A missing or malformed "cid" is answered as the id 0 that names no command.
    if (ZRK_ClsWebSrv::GetParam(context->urlParams, "cid", &id) && ReadCommand(id, command)) return 1;
    // The condition above fails both for an unreadable "cid" and for a number without a command,
    // so the parameter is read again to tell them apart: "cid=99" without such a command is
    // reported as 99, "cid=abc" as 0.
    if (!ZRK_ClsWebSrv::GetParam(context->urlParams, "cid", &id)) id = 0;
    m_web.AnswerUnknownId(context, format, id);
    return 0;
}

void ZRK_ClsWebSrvStatus::GetCommandState(const tagZRK_WEB_COMMAND& command, tagZRK_WEB_COMMAND_STATE* state)
{
    *state = tagZRK_WEB_COMMAND_STATE();
    // A known lastTaskId is not enough to count as found, since the task manager may no longer
    // have that task. The flag is set only once the task is really there; otherwise the report
    // index below is asked.
    int found = 0;
    if (command.lastTaskId != ZRK_TASK_NO_ID) {
        // The task pointer is valid only while the Holder lives, so everything needed is copied
        // into state inside this block. The Holder is released at its end, before the report
        // manager's Holder is taken, so the two are not nested here.
        ZRK_ClsTaskManager::Holder hold(m_taskManager);
        ZRK_ClsTask* task = m_taskManager->FindTask(command.lastTaskId);
        if (task) {
            found = 1;
            state->taskId = task->GetTaskId();
            state->status = task->GetStatus();
            // What counts as active is decided by the task class and passed on as a flag, so the
            // pages and their scripts need not know the status numbers.
            state->active = ZRK_ClsTask::IsLive(state->status);
            ZRK_ClsManager* run = task->GetManager();
            state->files = run->GetTotalFiles();
            state->space = run->GetTotalSpace();
            state->errors = run->GetProcessLog()->GetErrorCount();
            // The return value says whether there is a figure at all. Readers of state->progress
            // must check progressKnown first, or they would show a run without a figure as having
            // one.
            state->progressKnown = task->GetProgress(&state->progress);
            state->progressBasisKnown = task->GetProgressBasis(&state->progressBasis, &state->progressTotal);
            ZRK_StrnCpy(state->statusName, ZRK_ClsTask::GetStatusName(state->status), sizeof state->statusName);
        }
    }
    // Without a task the status keeps its reset value and only the name is set to "Idle". The
    // index supplies files and disk space but no error count, so the errors figure of an ended run
    // is not restored here.
    if (!found) {
        ZRK_StrnCpy(state->statusName, "Idle", sizeof state->statusName);
        if (command.lastReportId != ZRK_TASK_NO_ID) {
            // The figures of the last run whose task is gone, from the report index.
            ZRK_ClsReportManager::Holder hold(m_reportManager);
            ZRK_ClsReportInfo* info = nullptr;
            if (m_reportManager->GetReportInfo(0, command.lastReportId, &info) && info) {
                state->files = info->GetTotalFiles();
                state->space = info->GetTotalSpace();
            }
        }
    }
    // Set after both branches, so a command without a task gets the icon of the reset status as
    // well.
    state->iconStatus = state->status;
    ZRK_StrnCpy(state->icon, StatusIcon(state->iconStatus), sizeof state->icon);
}

int ZRK_ClsWebSrvStatus::CallTaskManager(uint32_t code, uint32_t value, uint32_t ms, uint32_t startMode,
                                         uint32_t* taskId)
{
    // Has three results: -1 when no call data could be had, 0 when the call did not succeed, 1
    // when it did. Testing the result as a plain truth value would take -1 for success. The
    // meaning of value depends on code: the command id for a start, the task id for a stop,
    // ZRK_TASK_NO_ID for stopping all.
    ZRK_ClsTaskCall call(m_taskManager, 0);
    if (!call.GetData()) return -1;
    // The settings go into the call data before Run hands it over; set afterwards they would miss
    // this call.
    call.GetData()->SetStartMode(startMode);
    call.GetData()->SetDebugLevel(m_web.GetTaskDebugLevel());
    if (!call.Run(code, value, ms)) return 0;
    // Written only on success, and only if the caller wants it; after 0 or -1 the caller's
    // variable is unchanged.
    if (taskId) *taskId = call.GetTaskId();
    return 1;
}

// ---- the home page and its XML reply ---------------------------------------------

int ZRK_ClsWebSrvStatus::ShowStatus(tagZRK_HTTP_WEB_DATA* context)
{
    std::vector<tagZRK_WEB_COMMAND> commands;
    uint32_t commandsStatus = 0;
    // From here the page works on a snapshot. The state of each command is asked later, row by
    // row, so a command deleted in the meantime still gets its row, and two rows may show slightly
    // different moments.
    ReadCommands(&commands, &commandsStatus);
    ZRK_HttpPage* page = context->reply->GetPage();
    // The script, the body attributes and the head data are handed over before OpenPage; text
    // added after it belongs to the body.
    page->AddScript("resources/commands.js", "text/javascript");
    page->SetBodyTags("data-page='status'");
    // Without scripts the page still follows the runs, a little late.
    page->AddHeadData("<noscript><meta http-equiv='refresh' content='10'></noscript>");
    if (!page->OpenPage(nullptr)) return 0;
    // The page is written as one chain of && calls: the first one that fails stops the rest, and
    // done carries the failure to the return value. The two data attributes hold the same figures
    // as cstatus and ccount in the reply of GetCommandsXml, so both must keep the same meaning.
    int done = m_web.AddPageHeader(context) &&
               page->AddString("<div class='caption' id='commands_status' data-cstatus='%lu' data-ccount='%lu'>%s "
                               "Status</div>",
                               (unsigned long)commandsStatus, (unsigned long)commands.size(),
                               H(m_config->GetProductName()).c_str());
    // An empty list gets a message in place of the table, but the toolbar below is still written,
    // so "Add Command" stays within reach.
    if (done && commands.empty()) {
        done = m_web.AddInfoMessage(page, 20, 0, "No file classification commands configured.");
    } else if (done) {
        done = page->AddText("<div class='table_frame'><table class='commands' id='commands_table'>") &&
               page->AddText("<thead><tr><th class='icon'></th><th>Command</th><th class='inputs'>Directories</th>"
                             "<th class='status'>Status</th><th class='num'>Files</th><th class='num'>Disk "
                             "Space</th><th class='num'>Errors</th><th class='tools'>Tools</th></tr></thead><tbody>");
        for (uint32_t i = 0; done && i < commands.size(); ++i) {
            const tagZRK_WEB_COMMAND& command = commands[i];
            tagZRK_WEB_COMMAND_STATE state;
            // Takes and releases the task manager's Holder once for each row, so it is not held
            // while the HTML of the whole table is built.
            GetCommandState(command, &state);
            const unsigned long id = command.id;
            // Names and directories are shortened first and escaped afterwards; the other way
            // round a cut could fall inside an escaped character. The full text stays available in
            // the title. Both the start and the stop control are written for each row, whatever
            // the state, with data-active on the row telling which applies. Start posts at once,
            // while stop is a plain link, because StopCommand answers a GET with a question first.
            done = page->AddString("<tr cid='%lu' class='%s' data-active='%d'>", id,
                                   ZRK_ClsWebSrv::RowClass(i, uint32_t(commands.size()), "nr"), state.active) &&
                   page->AddString("<td class='icon'><img class='status_icon' src='%s' alt='' title='%s'></td>",
                                   state.icon, state.statusName) &&
                   page->AddString("<td class='name'><a class='nf' href='%s' title='%s'>%s</a></td>",
                                   CommandLink("command", command.id).c_str(), H(command.name).c_str(),
                                   H(Short(command.name, 42)).c_str()) &&
                   page->AddString("<td class='inputs' title='%s'>%s</td>", H(command.inputs).c_str(),
                                   H(Short(command.inputs, 40)).c_str()) &&
                   page->AddString("<td class='status'>%s</td><td class='num files'>%lu</td><td class='num "
                                   "space'>%s</td><td class='num errors'>%lu</td>",
                                   state.statusName, (unsigned long)state.files, Size(state.space).c_str(),
                                   (unsigned long)state.errors) &&
                   page->AddString("<td class='tools'><span class='ctrl' id='ctrl_%lu'><span class='start_ctl'>", id) &&
                   m_web.AddPostIconButton(context, CommandLink("start_command", command.id).c_str(),
                                           "resources/start_16px.png", "Start Command") &&
                   page->AddString("</span><a class='nf stop_ctl' href='%s' title='Stop Command' aria-label='Stop "
                                   "Command'><img src='resources/stop_16px.png' alt=''></a></span>",
                                   CommandLink("stop_command", command.id).c_str()) &&
                   page->AddString("<a class='nf' href='%s' title='Edit Command' aria-label='Edit Command'><img "
                                   "src='resources/options_16px.png' alt=''></a>",
                                   CommandLink("edit_command", command.id).c_str()) &&
                   page->AddString("<a class='nf' href='%s' title='Delete Command' aria-label='Delete Command'><img "
                                   "src='resources/delete_16px.png' alt=''></a></td></tr>",
                                   CommandLink("delete_command", command.id).c_str());
        }
        done = done && page->AddText("</tbody></table></div>");
    }
    // Part of the page in both cases, with and without commands. If anything above failed, nothing
    // more is added and the method returns 0.
    done = done && page->AddText("<div class='toolbar'>") && m_web.AddLinkButton(context, "Classify", "classify") &&
           m_web.AddLinkButton(context, "Add Command", "add_command") &&
           m_web.AddLinkButton(context, "Schedule", "periodic_jobs?ref=status") &&
           m_web.AddLinkButton(context, "Reports", "view_reports") &&
           m_web.AddLinkButton(context, "Start All", "start_all_commands") &&
           m_web.AddLinkButton(context, "Stop All", "stop_all_commands") && page->AddText("</div>") &&
           m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

int ZRK_ClsWebSrvStatus::GetCommandsXml(tagZRK_HTTP_WEB_DATA* context)
{
    std::vector<tagZRK_WEB_COMMAND> commands;
    uint32_t commandsStatus = 0;
    ReadCommands(&commands, &commandsStatus);
    ZRK_StringList lines;
    // The count and overall status come from the same locked read as the list below, so ccount
    // equals the number of command elements in a complete reply.
    int done = lines.AddStringEx("<commands stime='%s' ccount='%lu' cstatus='%lu'>", Now().c_str(),
                                 (unsigned long)commands.size(), (unsigned long)commandsStatus);
    // active (run going, stop offered) is what the home page's script needs
    // beside the fields of the reply: the rule of what is active stays here.
    for (const tagZRK_WEB_COMMAND& command : commands) {
        tagZRK_WEB_COMMAND_STATE state;
        GetCommandState(command, &state);
        // The name is text entered by a user and goes through X, the escaping for XML, where the
        // HTML pages use H. The disk space is sent as finished text from Size, in the same form as
        // on the page, so the script has no formatting of its own to keep in step.
        done =
            done && lines.AddStringEx("<command id='%lu' name='%s' tid='%lu' tstatus='%lu' active='%d' icon='%s' "
                                      "space='%s' files='%lu' errors='%lu'>%s</command>",
                                      (unsigned long)command.id, X(command.name).c_str(), (unsigned long)state.taskId,
                                      (unsigned long)state.status, state.active, state.icon, Size(state.space).c_str(),
                                      (unsigned long)state.files, (unsigned long)state.errors, state.statusName);
    }
    done = done && lines.AddString("</commands>");
    if (!done) return 0;
    // The reply becomes data only now that all lines are complete; a failure above returns 0 with
    // the kind of the reply untouched.
    context->reply->SetKind(ZRK_HTTP_REPLY_DATA);
    context->reply->GetData()->SetContentType("text/xml; charset=utf-8");
    return context->reply->GetData()->SetData(&lines);
}

// ---- one command -----------------------------------------------------------------

int ZRK_ClsWebSrvStatus::ShowCommand(tagZRK_HTTP_WEB_DATA* context)
{
    tagZRK_WEB_COMMAND command;
    // A return of 1 is right here although no command was found: GetCommandParam has already
    // written the error page.
    if (!GetCommandParam(context, &command, "Invalid command ID - %lu")) return 1;
    tagZRK_WEB_COMMAND_STATE state;
    GetCommandState(command, &state);
    ZRK_HttpPage* page = context->reply->GetPage();
    page->AddScript("resources/command_status.js", "text/javascript");
    page->SetBodyTags("data-page='command'");
    page->AddHeadData("<noscript><meta http-equiv='refresh' content='10'></noscript>");
    if (!page->OpenPage(command.name.c_str())) return 0;
    // The cells with an id starting with "cs_" correspond to the attributes that
    // GetCommandStatusXml returns. Both take icon, picture, size and tool tip from the same helper
    // functions, so a refreshed page looks like a newly loaded one; a change to a value shown here
    // belongs in that reply too.
    int done =
        m_web.AddPageHeader(context) &&
        page->AddString("<section class='command_status' id='command' data-cid='%lu' data-active='%d'>",
                        (unsigned long)command.id, state.active) &&
        page->AddString("<h2 title='%s'>%s</h2>", H(command.name).c_str(), H(Short(command.name, 40)).c_str()) &&
        page->AddText("<div class='command_body'><table class='dialog command_status_data' id='status'>") &&
        page->AddString("<tr><td>Status:</td><td><img id='cs_icon' src='%s' alt=''> <span id='cs_status'>%s</span>"
                        "</td></tr>",
                        state.icon, state.statusName) &&
        page->AddString("<tr><td>Total Files:</td><td id='cs_files'>%lu</td></tr>", (unsigned long)state.files) &&
        page->AddString("<tr><td>Disk Space:</td><td id='cs_space'>%s</td></tr>", Size(state.space).c_str()) &&
        page->AddString("<tr><td>Errors:</td><td id='cs_errors'>%lu</td></tr>", (unsigned long)state.errors) &&
        page->AddString("<tr><td>Progress:</td><td>%s <span id='cs_percent'>%s</span></td></tr>",
                        ProgressElement(state).c_str(), ProgressText(state).c_str()) &&
        page->AddString("<tr><td>Directories:</td><td class='inputs'>%s</td></tr>", H(command.inputs).c_str()) &&
        page->AddText("</table>") &&
        page->AddString("<div class='picture'><img id='cs_picture' src='%s' alt=''></div></div>",
                        StatusPicture(state.status)) &&
        page->AddText("</section><div class='toolbar'><span class='start_ctl'>") &&
        m_web.AddPostButton(context, CommandLink("start_command", command.id).c_str(), "Start") &&
        page->AddString("</span><a class='button stop_ctl' href='%s'>Stop</a>",
                        CommandLink("stop_command", command.id).c_str()) &&
        m_web.AddLinkButton(context, "View Results", CommandLink("command_results", command.id).c_str()) &&
        m_web.AddLinkButton(context, "Errors", CommandLink("command_errors", command.id).c_str()) &&
        m_web.AddLinkButton(context, "Close", "status") && page->AddText("</div>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

int ZRK_ClsWebSrvStatus::GetCommandStatusXml(tagZRK_HTTP_WEB_DATA* context)
{
    uint32_t id = 0;
    tagZRK_WEB_COMMAND command;
    // A polling script cannot use an HTML error page, so a bad or unknown id simply returns 0
    // here, unlike in the page methods, which go through GetCommandParam.
    if (!ZRK_ClsWebSrv::GetParam(context->urlParams, "cid", &id) || !ReadCommand(id, &command)) return 0;
    tagZRK_WEB_COMMAND_STATE state;
    GetCommandState(command, &state);
    // The strings made for the arguments of the call below are temporaries that live until the
    // whole expression ends. Their c_str() pointers are therefore valid during AddStringEx, but
    // would dangle if they were first stored in pointer variables.
    ZRK_StringList lines;
    // active, icon, picture, progress (empty while the walk has no figure)
    // and the basis of the figure are what the command page's script shows.
    if (!lines.AddStringEx("<command cid='%lu' stime='%s' tstatus='%lu' active='%d' icon='%s' "
                           "picture='%s' files='%lu' space='%s' errors='%lu' progress='%s' basis='%s'>%s</command>",
                           (unsigned long)id, Now().c_str(), (unsigned long)state.status, state.active, state.icon,
                           StatusPicture(state.status), (unsigned long)state.files, Size(state.space).c_str(),
                           (unsigned long)state.errors,
                           state.progressKnown ? std::to_string(state.progress).c_str() : "",
                           ProgressTip(state).c_str(), state.statusName))
        return 0;
    context->reply->SetKind(ZRK_HTTP_REPLY_DATA);
    context->reply->GetData()->SetContentType("text/xml; charset=utf-8");
    return context->reply->GetData()->SetData(&lines);
}

// ---- start and stop --------------------------------------------------------------

int ZRK_ClsWebSrvStatus::RefuseCommandAction(tagZRK_HTTP_WEB_DATA* context, const tagZRK_WEB_COMMAND& command)
{
    // The permission depends on what the command does, so its name is derived from the process
    // mode; the user learns which right is missing instead of getting a general refusal.
    const char* right = WPQ_GetUserPermissionName(ZRK_VandraGuards::CommandPermission(command.processMode));
    // The command name and the user name pass through Printable for the log, since control
    // characters in them could otherwise break up a log entry. The page text below needs H for the
    // same name instead.
    REPORT(ZRK_LEVEL_WARNING, "ZRK_ClsWebSrv: the command %s acts as the server's account; refused to %s",
           WPQ_Escape::Printable(command.name.c_str()).c_str(),
           WPQ_Escape::Printable(context->session.user.c_str()).c_str());
    std::string text = "Permission to '" + std::string(right) + "' has been denied.<br>The command " + H(command.name) +
                       " acts on files as the server's account.";
    return m_web.AnswerError(context, 403, text.c_str());
}

int ZRK_ClsWebSrvStatus::StartCommand(tagZRK_HTTP_WEB_DATA* context)
{
    tagZRK_WEB_COMMAND command;
    if (!GetCommandParam(context, &command, "ZRK_ClsWebSrv::StartCommand: Invalid command ID - %lu")) return 1;
    std::string back = CommandLink("command", command.id);
    tagZRK_WEB_COMMAND_STATE state;
    GetCommandState(command, &state);
    // A second click on Start leads back to the page of the run in progress and starts nothing.
    // This comes before the permission check, so a user without the right is sent to the page as
    // well, again without any start.
    if (Running(state)) return context->reply->GetPage()->RedirectTo("%s", back.c_str());
    // Reaching this page is not enough to run a command: the right is checked against the process
    // mode of this particular command, and it has to come before the call that starts it.
    if (!m_web.MayRunCommand(context, command.processMode)) return RefuseCommandAction(context, command);
    int started = CallTaskManager(ZRK_TASK_CMD_START, command.id, ZRK_TASK_WAIT_LONG, 0, nullptr);
    // -1 has to be handled before the test for 0 below, because !started is false for -1 and the
    // method would go on to the redirect as if the command had started.
    if (started < 0) {
        char text[ZRK_NAME_SIZE];
        snprintf(text, sizeof text, "ZRK_ClsWebSrv::StartCommand: Cannot get task data for command - %lu",
                 (unsigned long)command.id);
        return m_web.AnswerError(context, 500, text);
    }
    if (!started)
        return m_web.AnswerMessage(context, 500, "error_message", "status",
                                   ("Cannot Start Command - " + H(command.name)).c_str());
    return context->reply->GetPage()->RedirectTo("%s", back.c_str());
}

int ZRK_ClsWebSrvStatus::StopCommand(tagZRK_HTTP_WEB_DATA* context)
{
    tagZRK_WEB_COMMAND command;
    if (!GetCommandParam(context, &command, "Invalid command ID - %lu")) return 1;
    std::string back = CommandLink("command", command.id);
    tagZRK_WEB_COMMAND_STATE state;
    GetCommandState(command, &state);
    // With nothing left to stop, the user goes back to the command page without a question. The
    // POST passes here too, so a run that ended while the question was open is not reported as a
    // failed stop.
    if (!state.active) return context->reply->GetPage()->RedirectTo("%s", back.c_str());
    // A GET changes nothing: it shows the question, and its Yes button posts to this same page,
    // which then gets past this point.
    if (context->request->GetMethod() != ZRK_HTTP_POST)
        return m_web.AnswerConfirm(context, "Stop Command", CommandLink("stop_command", command.id).c_str(),
                                   "<b>Operation In Progress!</b>",
                                   "Are you sure you would like to stop the operation?");
    // A stop names the task, not the command. If command 3 runs as task 17, the start was called
    // with 3 and the stop is called with 17, so the request is aimed at the run whose state was
    // just read.
    int stopped = CallTaskManager(ZRK_TASK_CMD_STOP, state.taskId, ZRK_TASK_WAIT_LONG, 0, nullptr);
    char text[ZRK_NAME_SIZE];
    if (stopped < 0) {
        snprintf(text, sizeof text, "Cannot get task data for command - %lu", (unsigned long)command.id);
        return m_web.AnswerError(context, 500, text);
    }
    if (!stopped) {
        snprintf(text, sizeof text, "Cannot Stop Task: %lu", (unsigned long)state.taskId);
        return m_web.AnswerError(context, 500, text);
    }
    return context->reply->GetPage()->RedirectTo("%s", back.c_str());
}

int ZRK_ClsWebSrvStatus::StartAllCommands(tagZRK_HTTP_WEB_DATA* context)
{
    std::vector<tagZRK_WEB_COMMAND> commands;
    ReadCommands(&commands, nullptr);
    ZRK_HttpPage* page = context->reply->GetPage();
    // Checked for both methods, so a form posted after the last command was deleted gets this
    // message instead of a list of ids that no longer exist.
    if (commands.empty()) {
        m_web.AddInfoMessage(page, 200, 1, "No file classification commands configured.");
        return 1;
    }
    // A GET only shows the selection; the starts further down are reached by a POST.
    if (context->request->GetMethod() != ZRK_HTTP_POST) {
        if (!page->OpenPage("Start All Commands")) return 0;
        int done = m_web.AddPageHeader(context) &&
                   page->AddText("<div class='caption'>Select Commands to Start</div>") &&
                   m_web.AddFormStart(context, "start_all_commands") &&
                   page->AddText("<div class='table_frame'><table class='start_commands'><thead><tr><th "
                                 "class='icon'><input type='checkbox' data-check-all='cid' checked title='All "
                                 "commands' aria-label='All commands'></th><th>Command</th><th>Input "
                                 "Directories</th></tr></thead><tbody>");
        // The checkboxes share the name "cid" and differ in their value, and a browser sends only
        // ticked ones. With commands 3, 5 and 8 and 5 unticked, the form posts cid=3 and cid=8,
        // which GetParams collects below.
        for (uint32_t i = 0; done && i < commands.size(); ++i)
            done = page->AddString("<tr class='%s'><td class='icon'><input type='checkbox' class='senable' name='cid' "
                                   "value='%lu' checked aria-label='%s'></td><td title='%s'>%s</td><td title='%s'>%s"
                                   "</td></tr>",
                                   ZRK_ClsWebSrv::RowClass(i, uint32_t(commands.size()), "nr"),
                                   (unsigned long)commands[i].id, H(commands[i].name).c_str(),
                                   H(commands[i].name).c_str(), H(Short(commands[i].name, 40)).c_str(),
                                   H(commands[i].inputs).c_str(), H(Short(commands[i].inputs, 40)).c_str());
        done = done && page->AddText("</tbody></table></div><div class='toolbar'>") &&
               page->AddText("<button type='submit' class='button default'>Start</button>") &&
               page->AddText("<select name='start_mode' class='start_mode' aria-label='Start mode'>") &&
               page->AddText("<option value='0'>Execute Commands Sequentially</option>") &&
               page->AddText("<option value='1'>Execute Commands in Parallel</option></select>") &&
               m_web.AddBackButton(context, "Cancel") && page->AddText("</div></form>") && m_web.AddPageFooter(context);
        return done ? 1 : 0;
    }
    ZRK_ConfigObj* form = context->request->GetPostData();
    uint32_t startMode = 0;
    // A missing start_mode is accepted and means 0, sequential. One that is present must be a
    // number and at most 1: "1" selects parallel, while "2" or "x" is answered with 400.
    if (form->IsFieldExists("start_mode") &&
        (!ZRK_ClsWebSrv::GetParam(form, "start_mode", &startMode) || startMode > 1))
        return m_web.AnswerFormError(context, 400, "Invalid start mode.");
    // All ids are read before the first start, so one malformed id rejects the whole form while
    // nothing is running yet.
    std::vector<uint32_t> ids;
    for (const std::string& text : ZRK_ClsWebSrv::GetParams(form, "cid")) {
        // GetParam reads a field of an object, not a bare string. Wrapping each text in an object
        // with one field lets the same number check apply here as for a "cid" in a link.
        ZRK_ConfigObj one("One");
        uint32_t id = 0;
        if (!one.AddField("cid", text.c_str(), 0) || !ZRK_ClsWebSrv::GetParam(&one, "cid", &id))
            return m_web.AnswerFormError(context, 400, ("Invalid command ID - " + H(text)).c_str());
        ids.push_back(id);
    }
    if (ids.empty()) return m_web.AnswerFormError(context, 400, "Select at least one command to execute.");
    // The commands are started one after the other, and there is no way back: a refusal or a
    // failed start ends the loop and leaves earlier ones running. With 3, 5 and 8 selected and 5
    // refused, 3 has been started and 8 is not tried.
    for (uint32_t id : ids) {
        tagZRK_WEB_COMMAND command;
        // A command deleted since the form was shown is passed over, so the others can still
        // start.
        if (!ReadCommand(id, &command)) continue;
        tagZRK_WEB_COMMAND_STATE state;
        GetCommandState(command, &state);
        // An already running command is no error here; it is skipped without a message.
        if (Running(state)) continue;
        if (!m_web.MayRunCommand(context, command.processMode)) return RefuseCommandAction(context, command);
        // The comparison with 1 catches both 0 and -1, which share one message here, unlike in
        // StartCommand. The start mode goes along with each single start.
        if (CallTaskManager(ZRK_TASK_CMD_START, id, ZRK_TASK_WAIT_LONG, startMode, nullptr) != 1)
            return m_web.AnswerMessage(context, 500, "error_message", "status",
                                       ("Cannot Start Command - " + H(command.name)).c_str());
    }
    return page->RedirectTo("status");
}

int ZRK_ClsWebSrvStatus::StopAllCommands(tagZRK_HTTP_WEB_DATA* context)
{
    // As with a single stop, the GET only asks and the Yes button posts back to this page.
    if (context->request->GetMethod() != ZRK_HTTP_POST)
        return m_web.AnswerConfirm(context, "Stop All Tasks", "stop_all_commands",
                                   "<b>Warning</b>: All running commands will be canceled.",
                                   "Are you sure you would like to stop all commands?");
    // No task is named, since the code itself covers them all, and the wait is the short one,
    // where the stop of a single task uses the long one.
    int stopped = CallTaskManager(ZRK_TASK_CMD_STOP_ALL, ZRK_TASK_NO_ID, ZRK_TASK_WAIT_SHORT, 0, nullptr);
    if (stopped < 0) return m_web.AnswerError(context, 500, "Cannot get task data");
    if (!stopped) return m_web.AnswerError(context, 500, "Cannot stop running tasks");
    return context->reply->GetPage()->RedirectTo("status");
}

// ---- the errors of a run ---------------------------------------------------------

int ZRK_ClsWebSrvStatus::ShowCommandErrors(tagZRK_HTTP_WEB_DATA* context)
{
    tagZRK_WEB_COMMAND command;
    if (!GetCommandParam(context, &command, "Invalid command ID - %lu")) return 1;
    std::string back = CommandLink("command", command.id);
    // The log is serialized into this object under the Holder and the page is built after its
    // release, so a long error list does not keep the task manager waiting. Without a task the
    // object stays empty, which leads to the message that there is nothing to display: errors are
    // shown only as long as the run's task exists.
    ZRK_ConfigObj log("ProcessLog");
    uint32_t dropped = 0;
    if (command.lastTaskId != ZRK_TASK_NO_ID) {
        ZRK_ClsTaskManager::Holder hold(m_taskManager);
        ZRK_ClsTask* task = m_taskManager->FindTask(command.lastTaskId);
        if (task) task->GetManager()->GetProcessLog()->Serialize(&log);
    }
    log.GetField("Dropped", &dropped);
    std::vector<ZRK_ConfigObj*> entries;
    // The log holds plain fields such as "Dropped" beside its entries; AsConfigObj yields null for
    // those and they are left out. The collected pointers lead into log, which must therefore
    // outlive the table loop.
    for (ZRK_Field* field = log.GetFieldList()->GetHead(); field; field = field->GetNext())
        if (ZRK_ConfigObj* entry = field->AsConfigObj()) entries.push_back(entry);
    if (entries.empty())
        return m_web.AnswerMessage(context, 200, "info_message", back.c_str(),
                                   "No file classification errors to display.");
    ZRK_HttpPage* page = context->reply->GetPage();
    if (!page->OpenPage("File Classification Errors")) return 0;
    int done = m_web.AddPageHeader(context) && page->AddText("<div class='caption'>File Classification Errors</div>") &&
               page->AddString("<p class='subtitle'>%s</p>", H(command.name).c_str()) &&
               page->AddText("<div class='table_frame'><table class='errors'><thead><tr><th class='icon'></th>"
                             "<th class='date'>Date</th><th class='time'>Time</th><th>Description</th>"
                             "<th>Name</th></tr></thead><tbody>");
    for (uint32_t i = 0; done && i < entries.size(); ++i) {
        // Both buffers start empty, and the GetField calls are not checked, so an entry without a
        // date or time still gets its row.
        char date[64] = "", time[64] = "";
        entries[i]->GetField("Date", date, sizeof date);
        entries[i]->GetField("Time", time, sizeof time);
        std::string name = ZRK_ClsWebSrv::GetParam(entries[i], "Name"),
                    description = ZRK_ClsWebSrv::GetParam(entries[i], "Description");
        done = page->AddString("<tr class='%s'><td class='icon'><img src='resources/error_16px.png' alt=''></td>"
                               "<td>%s</td><td>%s</td><td>%s</td><td class='path'>%s</td></tr>",
                               ZRK_ClsWebSrv::RowClass(i, uint32_t(entries.size()), "mr"), H(date).c_str(),
                               H(time).c_str(), H(description).c_str(), H(name).c_str());
    }
    done = done && page->AddText("</tbody></table></div>");
    // Tells the reader that the table is not complete. With 200 rows and a "Dropped" of 25, the
    // run had 225 failures and the line names the 25 that have no row.
    if (done && dropped)
        done = page->AddString("<p class='subtitle'>%lu more failed operations were counted but not kept.</p>",
                               (unsigned long)dropped);
    done = done && page->AddText("<div class='toolbar'>") &&
           m_web.AddPostButton(context, CommandLink("save_command_errors", command.id).c_str(), "Save") &&
           m_web.AddLinkButton(context, "Close", back.c_str()) && page->AddText("</div>") &&
           m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

int ZRK_ClsWebSrvStatus::SaveCommandErrors(tagZRK_HTTP_WEB_DATA* context)
{
    tagZRK_WEB_COMMAND command;
    if (!GetCommandParam(context, &command, "Invalid command ID - %lu")) return 1;
    std::string back = CommandLink("command", command.id);
    // The text goes to the browser as a download; a private temporary file
    // carries it from the log's own writer.
    char folder[ZRK_PATH_SIZE] = "";
    if (!ZRK_GetTempDir(folder, sizeof folder, 1))
        return m_web.AnswerError(context, 500, "Cannot save command errors log file.");
    // mkstemp replaces the six X characters in place, which is why it gets the writable
    // path.data(). Afterwards path holds the real name that the writer, LoadFile and unlink use.
    // The file is created with access for its owner only.
    std::string path = std::string(folder) + "/web_errors_XXXXXX";
    if (!ZRK_Fd(mkstemp(path.data())).IsOpen()) // the name is taken; the log's writer opens it itself
        return m_web.AnswerError(context, 500, "Cannot save command errors log file.");
    // Two flags keep two outcomes apart: a run without errors is answered with a plain message, a
    // report that could not be written with error 500.
    int found = 0, saved = 0;
    if (command.lastTaskId != ZRK_TASK_NO_ID) {
        // The log belongs to the task, so the report is written while the Holder keeps the task in
        // place. Loading the file needs no task and happens after the release.
        ZRK_ClsTaskManager::Holder hold(m_taskManager);
        ZRK_ClsTask* task = m_taskManager->FindTask(command.lastTaskId);
        ZRK_ProcessLog* log = task ? task->GetManager()->GetProcessLog() : nullptr;
        found = log && log->GetErrorCount() > 0;
        saved = found && log->SaveTextReport(path.c_str());
    }
    int loaded = saved && context->reply->GetData()->LoadFile(path.c_str());
    // Stands ahead of all the returns below, so the temporary file is removed whether the report
    // was missing, failed or was loaded.
    unlink(path.c_str());
    // Has to come before the test of loaded, which is 0 in this case too and would turn "nothing
    // to save" into a server error.
    if (!found)
        return m_web.AnswerMessage(context, 200, "info_message", back.c_str(),
                                   "No file classification errors to save.");
    if (!loaded) return m_web.AnswerError(context, 500, "Cannot save command errors log file.");
    std::string name = std::string(m_config->GetReportFilePrefix()) + "_errors.txt";
    // The reply is switched from page to data only after the file was loaded, because the answers
    // above are pages.
    context->reply->SetKind(ZRK_HTTP_REPLY_DATA);
    context->reply->GetData()->SetContentType("text/plain; charset=utf-8");
    context->reply->GetData()->SetAttachment(name.c_str());
    return 1;
}
