#pragma once
// Base of every worker thread of the system.
//
// Contract: Lock(&err) starts one worker thread that runs ThreadFunc and
// moves the status from 10 (idle) to 11 (running); Unlock(caller) asks the
// worker to end by setting the stop event, waits for it and moves the status
// back to 10. The status stays 11 after ThreadFunc returns on its own until
// Unlock collects the thread, so a worker is started again only after Unlock.
// ThreadFunc tests GetStopEvent() (Wait(0) or Wait(100) == ZRK_WAIT_OK) and
// returns soon after it is set. Wait(ms) waits for ThreadFunc to end.
//
// Lock and Unlock are called by the owning thread, never by the worker. A
// derived class calls Unlock in its own destructor: once the derived part is
// gone the worker must not run any more. Valid flag 1 once both events exist;
// Lock refuses on an invalid object.
#include "ZRK_Event.h"
#include "ZRK_ProcessStatus.h"

#include <atomic>
#include <cstdint>
#include <thread>

enum : uint32_t {
    ZRK_THREAD_IDLE = ZRK_STATUS_IDLE, // a thread's status, of the one table
    ZRK_THREAD_RUNNING = ZRK_STATUS_RUNNING,
    ZRK_THREAD_EXIT_TIMEOUT = 30000, // ms that Unlock waits before it reports a slow worker
};

class ZRK_ThreadObj : public ZRK_Object
{
  public:
    // needsCom is kept for NeedWindowsCOM only; workers pass 0.
    explicit ZRK_ThreadObj(int needsCom = 0);
    ~ZRK_ThreadObj() override;
    // A copy would share the worker thread and its events.
    ZRK_ThreadObj(const ZRK_ThreadObj&) = delete;
    ZRK_ThreadObj& operator=(const ZRK_ThreadObj&) = delete;

    // Starts the worker. 0 with ZRK_ERR_ALREADY_RUNNING while the status is 11,
    // ZRK_ERR_INTERNAL on an invalid object, or the system's code when no
    // thread can be started.
    virtual int Lock(uint32_t* err);
    // Stops the worker; caller names the calling source for the reports. 1 when
    // the worker ended within the exit time-out; 0 when it was not running,
    // when called from the worker itself, or when it ended only after the
    // time-out (it is then still waited for, reported at level 4, and the
    // status is 10: a worker is never killed, so no object it uses is freed
    // under it).
    virtual int Unlock(const char* caller);
    virtual uint32_t ThreadFunc() = 0;

    // ZRK_WAIT_OK once ThreadFunc has ended (at once while no worker was
    // started), ZRK_WAIT_TIMEOUT when it still runs after ms, 0 without a
    // usable wait object.
    uint32_t Wait(uint32_t ms);

    ZRK_Event* GetStopEvent() const { return m_stopEvent; }
    uint32_t GetStatus() const { return m_status.load(); }
    int NeedWindowsCOM() const { return m_needsCom; }
    int GetReportThreadErrors() const { return m_reportThreadErrors.load(); }
    void SetReportThreadErrors(int report) { m_reportThreadErrors.store(report); }
    uint32_t GetThreadExitTimeout() const { return m_exitTimeout.load(); }
    void SetThreadExitTimeout(uint32_t ms) { m_exitTimeout.store(ms); }
    // ThreadFunc's result of the last run that ended.
    uint32_t GetExitCode() const { return m_exitCode.load(); }

  private:
    void Run();

    ZRK_Event* m_waitObject; // manual-reset, set while no ThreadFunc runs
    ZRK_Event* m_stopEvent;  // manual-reset, so every test of it by the worker sees it
    // Read by the owner and the worker without a lock: atomics.
    std::atomic<uint32_t> m_status{ZRK_THREAD_IDLE};
    const int m_needsCom;
    std::atomic<int> m_reportThreadErrors{1};
    std::atomic<uint32_t> m_exitTimeout{ZRK_THREAD_EXIT_TIMEOUT};
    std::atomic<uint32_t> m_exitCode{0};
    std::thread m_thread;
};
