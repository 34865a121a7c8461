// Background web tasks: the task list, the progress page "wtask" and its
// XML reply "wtask_status".
#include "web/ZRK_ClsWebSrv.h"

#include "ZRK_Mutex.h"

#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "base/ZRK_StringList.h"
#include "http/WPQ_WebEscape.h"
#include "web/ZRK_WebTaskReport.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

// A macro and not a function, so that __LINE__ gives the line of the call that reports.
#define REPORT ZRK_GetReportFunction("ZRK_ClsWebSrv", __LINE__)

namespace
{
// What the pages show of a task, copied under the list's lock.
struct TaskView {
    uint32_t id = 0;
    uint32_t status = 0;
    char name[ZRK_NAME_SIZE] = "";
    char text[ZRK_NAME_SIZE] = "";
    // Empty for a task without a link; the status text is then shown plain.
    char link[ZRK_NAME_SIZE] = "";
    std::vector<std::pair<std::string, std::string>> buttons;
};
} // namespace

// The trimming runs before the type check, so even a refused call may delete old tasks. It leaves
// up to ZRK_WEB_TASK_KEEP entries, or more behind an unfinished oldest, and the new task comes on
// top of these.
int ZRK_ClsWebSrvTasks::AddWebTask(uint32_t type, ZRK_WebTaskReport** task)
{
    ZRK_StdLock lock(m_tasksLock);
    // Finished tasks stay listed so their pages still answer; the oldest go
    // first, and an oldest that has not finished stops the trimming.
    while (m_webTasks.Count() > ZRK_WEB_TASK_KEEP) {
        ZRK_WebTask* oldest = nullptr;
        m_webTasks.GetHeadItem(&oldest);
        // A null entry counts as idle and so ends the loop instead of being removed.
        uint32_t status = oldest ? oldest->GetTaskStatus() : ZRK_WEB_TASK_IDLE;
        if (status == ZRK_WEB_TASK_IDLE || status == ZRK_WEB_TASK_RUNNING) break;
        // Taken off the list before the delete, so the list holds no pointer to a freed task.
        m_webTasks.DeleteItemByPos(0);
        delete oldest;
    }
    if (type > ZRK_WEB_TASK_LOAD_DATABASE_REPORT) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsWebSrv::AddWebTask: invalid web task type - %lu", (unsigned long)type);
        return 0;
    }
    auto* created = new (std::nothrow) ZRK_WebTaskReport(m_config, m_userConfig, m_options, m_controller, type);
    if (!ZRK_IsCreated(created)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsWebSrv::AddWebTask: cannot create web task object");
        delete created;
        return 0;
    }
    uint32_t id = 0;
    if (!m_webTasks.AddItemToTail(static_cast<ZRK_WebTask*>(created), &id)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsWebSrv::AddWebTask: cannot add web task to the list");
        // The list did not take the task, so it still belongs to this method.
        delete created;
        return 0;
    }
    // The list picks the id, so it can be set only after adding; the lock, still held, keeps
    // ReadTask from seeing the task without it.
    created->SetTaskId(id);
    // The list keeps the ownership. A later call may delete the task once it has finished, so the
    // pointer must not be used past that.
    if (task) *task = created;
    return 1;
}

ZRK_ClsWebSrvTasks::~ZRK_ClsWebSrvTasks()
{
    ZRK_StdLock lock(m_tasksLock);
    for (auto* item = m_webTasks.GetHead(); item; item = item->GetNext())
        delete item->GetValue(); // stops a task that still runs
    // Until here the items still hold the freed pointers; the loop needs the items in place to
    // reach the next one.
    m_webTasks.Clear();
}

// Counts the finished tasks that are still listed too.
uint32_t ZRK_ClsWebSrvTasks::GetWebTaskCount()
{
    ZRK_StdLock lock(m_tasksLock);
    return m_webTasks.Count();
}

namespace
{
// Takes no lock itself: the caller must hold the list's lock, since AddWebTask on another thread
// could delete the task meanwhile. For an unknown id it returns 0 and leaves the view as it was.
int ReadTask(ZRK_List<ZRK_WebTask*>& tasks, uint32_t id, tagZRK_HTTP_WEB_DATA* context, TaskView* view)
{
    ZRK_WebTask* task = nullptr;
    if (!tasks.GetItem(id, &task) || !task) return 0;
    view->id = id;
    view->status = task->GetTaskStatus();
    task->GetTaskName(view->name, sizeof view->name);
    task->GetStatusText(view->text, sizeof view->text, view->link, sizeof view->link);
    for (uint32_t i = 0, count = task->GetLinkCount(context); i < count; ++i) {
        char label[ZRK_NAME_SIZE] = "", link[ZRK_NAME_SIZE] = "";
        // A link for which GetCloseLink returns 0 gets no button.
        if (task->GetCloseLink(context, i, label, sizeof label, link, sizeof link))
            view->buttons.emplace_back(label, link);
    }
    return 1;
}
} // namespace

int ZRK_ClsWebSrvTasks::ShowWebTask(tagZRK_HTTP_WEB_DATA* context)
{
    uint32_t id = ZRK_WEB_TASK_NO_ID;
    ZRK_ClsWebSrv::GetParam(context->urlParams, "wt", &id);
    TaskView view;
    int found = 0;
    {
        // Held for the copy alone; the page is then written from the view while other threads may
        // use or trim the list.
        ZRK_StdLock lock(m_tasksLock);
        found = ReadTask(m_webTasks, id, context, &view);
    }
    if (!found) {
        char text[ZRK_NAME_SIZE];
        snprintf(text, sizeof text, "Invalid web task ID - %lu", (unsigned long)id);
        return m_web.AnswerError(context, 404, text);
    }
    ZRK_HttpPage* page = context->reply->GetPage();
    page->AddScript("resources/wtask.js", "text/javascript");
    page->SetBodyTags("data-page='wtask'");
    if (!page->OpenPage(view.name)) return 0;
    // Finished markup with its parts already escaped, so it goes into the page below as it is.
    std::string status =
        view.link[0] ? "<a href='" + WPQ_WebEscape::Html(view.link) + "'>" + WPQ_WebEscape::Html(view.text) + "</a>"
                     : WPQ_WebEscape::Html(view.text);
    // An idle task counts as active. A failed one gets the completed image and is told apart by
    // the class "failed".
    const bool active = view.status == ZRK_WEB_TASK_IDLE || view.status == ZRK_WEB_TASK_RUNNING;
    int done = m_web.AddPageHeader(context) &&
               page->AddString("<div class='caption' id='wtask_status' data-wt='%lu'>%s</div>", (unsigned long)view.id,
                               WPQ_WebEscape::Html(view.name).c_str()) &&
               page->AddText("<div class='wtask'>") &&
               page->AddString("<p id='status_string' class='%s'>%s</p>",
                               view.status == ZRK_WEB_TASK_FAILED ? "failed" : "", status.c_str()) &&
               page->AddString("<div class='status_image'><img id='status_image' src='resources/%s' alt=''></div>",
                               active ? "job_active.gif" : "job_completed.png") &&
               page->AddText("</div>");
    if (done && !view.buttons.empty()) {
        done = page->AddText("<div class='toolbar'>");
        for (const auto& button : view.buttons)
            done = done && m_web.AddLinkButton(context, button.first.c_str(), button.second.c_str());
        done = done && page->AddText("</div>");
    }
    return done && m_web.AddPageFooter(context) ? 1 : 0;
}

// Unlike ShowWebTask it writes no error page: a missing field or an unknown id just returns 0.
int ZRK_ClsWebSrvTasks::GetWebTaskStatusXml(tagZRK_HTTP_WEB_DATA* context)
{
    uint32_t id = ZRK_WEB_TASK_NO_ID;
    if (!ZRK_ClsWebSrv::GetParam(context->urlParams, "wt", &id)) return 0;
    TaskView view;
    {
        ZRK_StdLock lock(m_tasksLock);
        if (!ReadTask(m_webTasks, id, context, &view)) return 0;
    }
    char now[64] = "";
    ZRK_GetDateTimeStringEx(now, sizeof now, "-", ":");
    ZRK_StringList lines;
    lines.AddStringEx("<wtask stime='%s' wt='%lu' status='%lu' slink='%s'>%s</wtask>", now, (unsigned long)view.id,
                      (unsigned long)view.status, WPQ_WebEscape::Xml(view.link).c_str(),
                      WPQ_WebEscape::Xml(view.text).c_str());
    context->reply->SetKind(ZRK_HTTP_REPLY_DATA);
    context->reply->GetData()->SetContentType("text/xml; charset=utf-8");
    return context->reply->GetData()->SetData(&lines);
}
