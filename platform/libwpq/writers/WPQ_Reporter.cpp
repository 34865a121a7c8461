/*
 * Carries a reporter's operation from start to end. Begin resets the texts, progress and status
 * and starts the worker; the worker closes its run with End, and StopAll ends it early. Begin does
 * not look for a running worker itself, so IsIdle has to be asked first.
 */
#include "writers/WPQ_Reporter.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"

#include <string>

// owner is kept as a pointer, not copied, so the text must outlive the reporter; a string literal
// does.
WPQ_Reporter::WPQ_Reporter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params, const char* owner)
    : m_config(config), m_userConfig(userConfig), m_params(params), m_owner(owner)
{
}

// A derived reporter's destructor stops its worker first (StopAll): the
// worker runs the derived ThreadFunc.
WPQ_Reporter::~WPQ_Reporter() = default;

int WPQ_Reporter::IsIdle(const char* caller)
{
    // The thread's state counts here, not the process status, which End already sets to its final
    // value while still on the worker.
    if (GetStatus() != ZRK_THREAD_RUNNING) return 1;
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s::%s: already running.", m_owner, caller);
    return 0;
}

int WPQ_Reporter::Begin(const char* operation)
{
    // All of this is set before Lock starts the thread: set afterwards, it could overwrite what a
    // fast worker has already reported, even its final status.
    ZRK_SetText(m_operationName, operation);
    m_failureReason[0] = '\0';
    SetStatusString("Operation In Progress, Please Wait ...");
    SetProgress(0);
    SetProcessStatus(ZRK_STATUS_RUNNING);
    uint32_t err = 0;
    if (Lock(&err)) return 1;
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s: cannot start process thread (ERR:%lu)", m_owner,
                                              static_cast<unsigned long>(err));
    SetStatusString("Operation Failed");
    SetProcessStatus(ZRK_STATUS_FAILED);
    return 0;
}

uint32_t WPQ_Reporter::End(int ok, uint32_t err)
{
    // A reason the run has stored itself is more exact than the error's general words and is kept.
    // This relies on Begin having emptied the text.
    if (!ok && !m_failureReason[0]) ZRK_StrnCpy(m_failureReason, ZRK_GetErrorDescr(err), sizeof m_failureReason);
    if (ok) SetProgress(100);
    SetStatusString(ok ? "Operation Successfully Completed" : "Operation Failed");
    // The status changes last, so that a caller who sees it leave the running state finds the text
    // and the reason complete.
    SetProcessStatus(ok ? ZRK_STATUS_COMPLETED : ZRK_STATUS_FAILED);
    return ok ? 0 : err;
}

int WPQ_Reporter::StopAll()
{
    // The worker is stopped before the status is touched; otherwise its End could still replace
    // the idle status. A run that had already ended keeps its completed or failed status.
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock((std::string(m_owner) + "::StopAll").c_str());
    if (GetProcessStatus() == ZRK_STATUS_RUNNING) SetProcessStatus(ZRK_STATUS_IDLE);
    return 1;
}

int WPQ_Reporter::IsStopRequested()
{
    // A wait of 0 only polls the event, so a worker can ask this often. Without an event no stop
    // counts as requested.
    return GetStopEvent() && GetStopEvent()->Wait(0) == ZRK_WAIT_OK;
}

std::function<int(uint32_t)> WPQ_Reporter::ProgressCallback()
{
    // The lambda captures this, so the reporter must outlive each writer that holds the callback.
    return [this](uint32_t value) {
        SetProgress(value);
        return IsStopRequested() ? 0 : 1;
    };
}
