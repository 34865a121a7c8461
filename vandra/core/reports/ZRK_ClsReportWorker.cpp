/*
 * Runs DoProcess on the worker's thread and turns its result into progress, text and process
 * status. StartProcess accepts an idle worker and starts the thread through Lock; ThreadFunc
 * records the outcome, and StopAll makes the worker idle again.
 */
#include "reports/ZRK_ClsReportWorker.h"

#include "ZRK_Report.h"

#include <cstdarg>
#include <cstdio>

ZRK_ClsReportWorker::ZRK_ClsReportWorker(const char* className) : ZRK_ThreadObj(0), m_className(className) {}

const char* ZRK_ClsReportWorker::GetStatusString()
{
    return m_statusString.Get();
}

int ZRK_ClsReportWorker::SetStatusString(const char* format, ...)
{
    char text[ZRK_StatusText::kSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_statusString.Set(text);
    return 1;
}

int ZRK_ClsReportWorker::StartProcess()
{
    if (!IsIdle()) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s::StartProcess: already running.", m_className);
        return 0;
    }
    // Set before Lock: a short body may finish before Lock returns, and storing "running"
    // afterwards would overwrite its result.
    SetProcessStatus(ZRK_STATUS_RUNNING);
    SetProgress(0);
    uint32_t err = 0;
    if (Lock(&err)) return 1;
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                              "%s::StartProcess: cannot start process thread (ERR:%lu)", m_className,
                                              static_cast<unsigned long>(err));
    SetStatusString("Error");
    SetProcessStatus(ZRK_STATUS_FAILED);
    SetProgress(0);
    return 0;
}

int ZRK_ClsReportWorker::StopAll()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock(m_className);
    // Comes after Unlock so that idle replaces a result stored by the ending body.
    SetProcessStatus(ZRK_STATUS_IDLE);
    return 1;
}

int ZRK_ClsReportWorker::IsStopRequested(uint32_t ms)
{
    return GetStopEvent() && GetStopEvent()->Wait(ms) == ZRK_WAIT_OK;
}

void ZRK_ClsReportWorker::SetProgressOf(uint32_t count, uint32_t total)
{
    // 2 of 3 gives 66.7, stored as 66. A total of 0 counts as done, which also avoids the
    // division.
    SetProgress(total ? uint32_t(double(count) / double(total) * 100.0) : 100);
}

uint32_t ZRK_ClsReportWorker::ThreadFunc()
{
    int ok = DoProcess();
    if (ok) SetProgress(100);
    SetStatusString("%s", ok ? "Operation Successfully Completed" : "Operation Failed");
    if (!ok) SetProgress(0);
    // Stored last, so a caller that sees the final status finds the matching text and progress.
    SetProcessStatus(ok ? ZRK_STATUS_COMPLETED : ZRK_STATUS_FAILED);
    return ok ? 1 : 0;
}
