/*
 * Carries a run from start to end: Start sets the flags and launches the thread, the worker
 * reports its outcome through Finish, and Stop asks it to end, collects the thread and settles the
 * status. The stop flag decides who sets the last status, the worker or Stop.
 */
#include "run/WPQ_RunState.h"

#include "ZRK_Report.h"
#include "ZRK_String.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void WPQ_RunState::EndFormat(uint32_t finalStatus, const char* format, ...)
{
    char text[ZRK_StatusText::kSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    End(finalStatus, text);
}

uint32_t WPQ_RunState::Finish(int ok)
{
    // The status stays running here; EndIfRunning turns it to idle once Stop has collected the
    // thread.
    if (stop.load()) {
        EndWithLine();
        return 0;
    }
    End(ok ? ZRK_STATUS_COMPLETED : ZRK_STATUS_FAILED, ok ? "Operation Successfully Completed" : "Operation Failed");
    return ok ? 0 : 1;
}

uint32_t WPQ_RunState::Finish(int ok, uint32_t done, uint32_t failed)
{
    // With 98 done and 2 failed the run completes with errors and exits with 0; with 0 done and 5
    // failed it fails and exits with 1.
    if (!ok || !failed || stop.load()) return Finish(ok);
    if (done) {
        End(ZRK_STATUS_COMPLETED_WITH_ERRORS, "Operation Completed With Errors");
        return 0;
    }
    End(ZRK_STATUS_FAILED, "Operation Failed");
    return 1;
}

void WPQ_RunState::CopyTexts(const WPQ_RunState& other)
{
    line = other.line;
    m_final = other.m_final;
    m_ended.store(other.m_ended.load());
}

void WPQ_RunState::Reset()
{
    m_ended.store(false);
    line.Set("");
    m_final.Set("");
    stop.store(0);
    canceled.store(0);
    status.store(ZRK_STATUS_IDLE);
}

void WPQ_RunState::Begin()
{
    m_ended.store(false);
    stop.store(0);
    canceled.store(0);
    // A pause left over from the previous run would otherwise block the new workers.
    pauseEvent.Set();
    status.store(ZRK_STATUS_RUNNING);
}

int WPQ_RunState::Start(ZRK_ThreadObj* thread, const char* owner)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (IsRunning() || thread->GetStatus() == ZRK_THREAD_RUNNING) {
        report(ZRK_LEVEL_ERROR, "%s::StartProcess: already running.", owner);
        return 0;
    }
    // Has to precede the thread: a worker started first could see the old stop flag, or have its
    // final status overwritten by running.
    Begin();
    uint32_t err = 0;
    if (thread->Lock(&err)) return 1;
    End(ZRK_STATUS_FAILED, "Operation Failed");
    report(ZRK_LEVEL_ERROR, "%s::StartProcess: cannot start process thread (ERR:%lu)", owner, (unsigned long)err);
    return 0;
}

void WPQ_RunState::Stop(ZRK_ThreadObj* thread, int cancel, const char* owner)
{
    RequestStop(cancel);
    Collect(thread, owner, "StopProcess");
    // Changes the status only if it is still running, so a run that completed before the stop
    // keeps its result.
    EndIfRunning();
}

int WPQ_RunState::Collect(ZRK_ThreadObj* thread, const char* owner, const char* caller)
{
    if (thread->GetStatus() != ZRK_THREAD_RUNNING) return 1;
    thread->Unlock((std::string(owner) + "::" + caller).c_str());
    return 1;
}
