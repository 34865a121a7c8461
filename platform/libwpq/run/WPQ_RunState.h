#pragma once
// The run controls that every manager of a long operation shares (the
// classification and disk-space runs, the file actions, the copy and delete
// managers): its process status, the stop and canceled flags its workers
// test per file, the pause event they wait on, the progress line and the
// final text. Any thread may call these; Start and Stop are the owner's,
// around its worker thread (a ZRK_ThreadObj).
//
// The status text: the progress line (written by the run's ticks and by
// every poller through UpdateStatusString) until the run ends, then its
// final text, which a poll after the end never replaces.
#include "ZRK_Event.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_StatusText.h"
#include "ZRK_ThreadObj.h"

#include <atomic>
#include <cstdint>

class WPQ_RunState
{
  public:
    std::atomic<uint32_t> status{ZRK_STATUS_IDLE};
    std::atomic<int> stop{0};
    std::atomic<int> canceled{0};
    ZRK_Event pauseEvent{1, 1}; // manual reset, set while the workers may go on

    // The progress line.
    ZRK_StatusText line;

    bool IsRunning() const { return status.load() == ZRK_STATUS_RUNNING; }

    const char* GetText() const { return m_ended.load() ? m_final.Get() : line.Get(); }
    // Ends the run's text with text; EndWithLine keeps the last progress line
    // (a stopped run).
    void SetFinalText(const char* text)
    {
        m_final.Set(text);
        m_ended.store(true);
    }
    void EndWithLine() { SetFinalText(line.Get()); }
    // Ends the run with its final status and text (the text first, so that a
    // poller that sees the status also sees the text).
    void End(uint32_t finalStatus, const char* text)
    {
        SetFinalText(text);
        status.store(finalStatus);
    }
    void EndFormat(uint32_t finalStatus, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Ends the worker's run (ok: 1 when it went through) and gives the worker
    // thread's exit code. A stopped run keeps its last progress line and
    // leaves its status to StopProcess (0); otherwise the final text and the
    // status say how it went (0 completed, 1 failed).
    uint32_t Finish(int ok);
    // The same for a run over items of which failed could not be done and
    // done were: with failures it is no success, "Operation Completed With
    // Errors" (22) when some were done, "Operation Failed" (0) when none.
    uint32_t Finish(int ok, uint32_t done, uint32_t failed);
    // The texts of other (a copy of a manager shows what its source showed).
    void CopyTexts(const WPQ_RunState& other);

    // Back to idle before a run: empty texts, flags cleared.
    void Reset();
    // Clears the flags of a previous run, lets the workers go and marks the run as running.
    void Begin();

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
    // "<owner>::StartProcess: already running.") or when the thread cannot
    // start (reported, status 0, final text "Operation Failed").
    int Start(ZRK_ThreadObj* thread, const char* owner);
    // Stops the run (cancel: as canceled), collects the thread and ends the run.
    void Stop(ZRK_ThreadObj* thread, int cancel, const char* owner);
    // Collects the thread of a run that ended or was asked to stop
    // (Unlock, named "<owner>::<caller>"); 1 when no thread was running.
    static int Collect(ZRK_ThreadObj* thread, const char* owner, const char* caller);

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
