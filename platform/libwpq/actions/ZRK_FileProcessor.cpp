/*
 * Owns a set of worker threads and passes the tasks they take through one callback. Start resets
 * the flags and creates the workers, whose loops call RunTask and poll the done and stopping
 * flags; Wait turns their final statuses into the process status. Workers that have ended stay in
 * the list until Stop, and Start refuses to run before that.
 */
#include "actions/ZRK_FileProcessor.h"

#include "ZRK_Error.h"
#include "ZRK_OwnedValues.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "actions/ZRK_FileProcWorker.h"
#include "scan/ZRK_FileTask.h"

ZRK_FileProcessor::~ZRK_FileProcessor()
{
    Stop();
}

int ZRK_FileProcessor::Start(ZRK_FileProcCallback callback, void* data, uint32_t* err)
{
    if (!callback || !m_inputQueue || !m_outputQueue || m_workers.Count() != 0) {
        if (err) *err = m_workers.Count() ? ZRK_ERR_ALREADY_RUNNING : ZRK_ERR_INVALID_ARG;
        return 0;
    }
    // Everything a worker reads is set before the first Lock, since a worker may call RunTask at
    // once.
    m_callback = callback;
    m_data = data;
    m_inputDone.store(0);
    m_stopping.store(0);
    m_taskCount.store(0);
    const uint32_t count = m_workerCount ? m_workerCount : 1;
    for (uint32_t i = 0; i < count; ++i) {
        auto* worker = new ZRK_FileProcWorker(this);
        // A failed Lock only ends the growth of the pool: if the third of four fails, the run goes
        // on with two and Start returns 1.
        if (!worker->Lock(err)) {
            delete worker;
            break;
        }
        m_workers.AddItemToTail(worker);
    }
    if (m_workers.Count() == 0) {
        m_processStatus.store(ZRK_STATUS_FAILED);
        return 0;
    }
    m_processStatus.store(ZRK_STATUS_RUNNING);
    return 1;
}

int ZRK_FileProcessor::RunTask(ZRK_FileTask* task)
{
    int rc = m_callback(task, m_data);
    task->SetStatus(static_cast<uint32_t>(rc));
    m_taskCount.fetch_add(1);
    return rc;
}

uint32_t ZRK_FileProcessor::Wait(uint32_t ms)
{
    // One deadline covers all workers together; it is checked between short waits, so the call can
    // overrun it slightly.
    const uint64_t deadline = ZRK_MonotonicMs() + ms;
    for (auto* item = m_workers.GetHead(); item; item = item->GetNext()) {
        for (;;) {
            if (item->GetValue()->Wait(10) == ZRK_WAIT_OK) break;
            if (ms != ZRK_INFINITE && ZRK_MonotonicMs() >= deadline) return ZRK_WAIT_TIMEOUT;
        }
    }
    m_processStatus.store(GetWorkersStatus() == ZRK_STATUS_COMPLETED ? ZRK_STATUS_COMPLETED : ZRK_STATUS_FAILED);
    return ZRK_WAIT_OK;
}

int ZRK_FileProcessor::Stop()
{
    // Set first, so that all workers wind down at the same time while they are deleted one by one.
    m_stopping.store(1);
    ZRK_DeleteValues(m_workers);
    return 1;
}

uint32_t ZRK_FileProcessor::GetWorkersStatus()
{
    uint32_t failed = 0, completed = 0, idle = 0, running = 0;
    for (auto* item = m_workers.GetHead(); item; item = item->GetNext()) {
        uint32_t status = item->GetValue()->GetProcessStatus();
        switch (status) {
        case ZRK_STATUS_FAILED: ++failed; break;
        case ZRK_STATUS_COMPLETED: ++completed; break;
        case ZRK_STATUS_IDLE: ++idle; break;
        case ZRK_STATUS_RUNNING: ++running; break;
        default:
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Invalid status of the file processor - %ld",
                                                      static_cast<long>(status));
            return 0xFFFFFFFF;
        }
    }
    // One failure outweighs the other counts. With no workers 0 equals 0 in all three tests below,
    // so completed must be tested first. Two completed and one running match none of them and give
    // 0xFFFFFFFF.
    if (failed) return ZRK_STATUS_FAILED;
    const uint32_t count = m_workers.Count();
    if (completed == count) return ZRK_STATUS_COMPLETED;
    if (idle == count) return ZRK_STATUS_IDLE;
    if (running == count) return ZRK_STATUS_RUNNING;
    return 0xFFFFFFFF;
}
