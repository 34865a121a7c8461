#pragma once
// The run controls that every file-operation worker shares: its process
// status, the stop and canceled flags its workers test per file, the pause
// event they wait on, and the status text. Any thread may call these; Start
// and Stop are the owner's, around its worker thread (a ZRK_ThreadObj).
#include "ZRK_Event.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "ZRK_StatusText.h"
#include "ZRK_ThreadObj.h"

#include <string>

#include <atomic>
#include <cstdint>

class WPQ_RunState
{
  public:
    std::atomic<uint32_t> status{ZRK_STATUS_IDLE};
    std::atomic<int> stop{0};
    std::atomic<int> canceled{0};
    ZRK_Event pauseEvent{1, 1}; // manual reset, set while the workers may go on

    // The progress line: written by the run's ticks and by every poller
    // (UpdateStatusString).
    ZRK_StatusText line;

    bool IsRunning() const { return status.load() == ZRK_STATUS_RUNNING; }

    // The status text: the progress line until the run ends, then its final
    // text, which a poll after the end never replaces.
    const char* GetText() const { return m_ended.load() ? m_final.Get() : line.Get(); }
    // Ends the run's text with text; EndWithLine keeps the last progress line
    // (a stopped run).
    void SetFinalText(const char* text)
    {
        m_final.Set(text);
        m_ended.store(true);
    }
    void EndWithLine() { SetFinalText(line.Get()); }
    // Ends the worker's run (ok: 1 when it went through) and gives the worker
    // thread's exit code. A stopped run keeps its last progress line and
    // leaves its status to StopProcess (0); otherwise the final text and the
    // status say how it went (0 completed, 1 failed).
    uint32_t Finish(int ok)
    {
        if (stop.load()) {
            EndWithLine();
            return 0;
        }
        SetFinalText(ok ? "Operation Successfully Completed" : "Operation Failed");
        status.store(ok ? ZRK_STATUS_COMPLETED : ZRK_STATUS_FAILED);
        return ok ? 0 : 1;
    }
    // The texts of other (a copy of a manager shows what its source showed).
    void CopyTexts(const WPQ_RunState& other)
    {
        line = other.line;
        m_final = other.m_final;
        m_ended.store(other.m_ended.load());
    }

    // Clears the flags of a previous run, lets the workers go and marks the run as running.
    void Begin()
    {
        m_ended.store(false);
        stop.store(0);
        canceled.store(0);
        pauseEvent.Set();
        status.store(ZRK_STATUS_RUNNING);
    }

    int Pause() { return IsRunning() ? pauseEvent.Reset() : 0; }
    int Continue() { return pauseEvent.Set(); }

    // Asks the workers to stop and wakes paused ones so they see it.
    void RequestStop(int cancel)
    {
        if (cancel) canceled.store(1);
        stop.store(1);
        pauseEvent.Set();
    }

    // Begins a run on thread; 0 while one is on (reported at level 5 as
    // "<owner>::StartProcess: already running.") or, with status 0, when the
    // thread cannot start.
    int Start(ZRK_ThreadObj* thread, const char* owner)
    {
        if (IsRunning() || thread->GetStatus() == ZRK_THREAD_RUNNING) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s::StartProcess: already running.", owner);
            return 0;
        }
        Begin();
        uint32_t err = 0;
        if (thread->Lock(&err)) return 1;
        status.store(ZRK_STATUS_FAILED);
        return 0;
    }

    // Stops the run (cancel: as canceled), collects the thread and ends the run.
    void Stop(ZRK_ThreadObj* thread, int cancel, const char* owner)
    {
        RequestStop(cancel);
        if (thread->GetStatus() == ZRK_THREAD_RUNNING) thread->Unlock((std::string(owner) + "::StopProcess").c_str());
        EndIfRunning();
    }

    // After the worker thread has ended: a run still marked running becomes idle.
    void EndIfRunning()
    {
        uint32_t running = ZRK_STATUS_RUNNING;
        status.compare_exchange_strong(running, ZRK_STATUS_IDLE);
    }

  private:
    ZRK_StatusText m_final;
    std::atomic<bool> m_ended{false};
};
