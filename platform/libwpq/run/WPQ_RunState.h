#pragma once
// The run controls that every file-operation worker shares: its process
// status, the stop and canceled flags its workers test per file, and the
// pause event they wait on. Any thread may call these; Start and Stop are
// the owner's, around its worker thread (a ZRK_ThreadObj).
#include "ZRK_Event.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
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

    bool IsRunning() const { return status.load() == ZRK_STATUS_RUNNING; }

    // Clears the flags of a previous run, lets the workers go and marks the run as running.
    void Begin()
    {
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
};
