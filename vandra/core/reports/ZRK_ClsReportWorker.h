#pragma once
// The worker pattern of the report loader and the batch reporter: one
// operation at a time on the worker's own thread, started from idle, polled
// by the caller, stopped by the caller.
//
// Process status: 10 idle -> 11 on an accepted start -> 1 when the body
// succeeded, 0 when it failed (texts "Operation Successfully Completed" and
// "Operation Failed"); StopAll returns it to 10 from any state, and only then
// may the worker start again. GetRepStatus maps 1, 10, 11 and the rest to 1,
// 3, 4 and 5.
//
// Threads: the caller starts, polls and stops; the worker's thread runs the
// body and writes progress, status, status code and text. Numbers are
// atomics; the text is a ZRK_StatusText, so GetStatusString hands each
// calling thread a copy of its own. A derived class
// calls StopAll in its destructor (the body must not outlive it).
#include "ZRK_ProgressObj.h"
#include "ZRK_StatusText.h"
#include "ZRK_String.h"
#include "ZRK_ThreadObj.h"

#include <atomic>
#include <cstdint>

class ZRK_ClsReportWorker : public ZRK_ProgressObj, public ZRK_ThreadObj
{
  public:
    ~ZRK_ClsReportWorker() override = default;
    ZRK_ClsReportWorker(const ZRK_ClsReportWorker&) = delete;
    ZRK_ClsReportWorker& operator=(const ZRK_ClsReportWorker&) = delete;

    uint32_t GetProgress() override { return m_progress.load(); }
    void SetProgress(uint32_t progress) override { m_progress.store(progress > 100 ? 100 : progress); }
    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    uint32_t GetStatusCode() const { return m_statusCode.load(); }
    void SetStatusCode(uint32_t code) { m_statusCode.store(code); }
    const char* GetStatusString() override;
    // printf-like into the status text (cut to 259 bytes); 1.
    int SetStatusString(const char* format, ...) __attribute__((format(printf, 2, 3)));
    uint32_t GetRepStatus() override { return NarrowRepStatusOf(GetProcessStatus()); }
    void Destroy() override { delete this; }

    // Stops a running body (it ends at its next test of the stop event) and
    // sets the status to 10. 1.
    int StopAll();

    uint32_t ThreadFunc() final;

  protected:
    // className names the worker in messages ("ZRK_ClsReportLoader").
    explicit ZRK_ClsReportWorker(const char* className);

    // 1 while a start may store its arguments (status 10).
    int IsIdle() { return GetProcessStatus() == ZRK_STATUS_IDLE; }
    // Starts the body from idle: status 11, progress 0. 0 with a level 5
    // message when not idle or when no thread can be started (status 0,
    // text "Error").
    int StartProcess();
    // The operation; 1 success, 0 failure (messages are its own).
    virtual int DoProcess() = 0;
    // 1 when the caller asked the body to stop, waiting up to ms for it.
    int IsStopRequested(uint32_t ms);
    // count of total as a percentage, truncated.
    void SetProgressOf(uint32_t count, uint32_t total);

  private:
    const char* m_className;
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_processStatus{ZRK_STATUS_IDLE};
    std::atomic<uint32_t> m_statusCode{0};
    ZRK_StatusText m_statusString{"Operation In Progress, Please Wait ..."};
};
