#pragma once
// A pool of worker threads between two file-task queues: each worker takes a
// task from the input queue, runs the callback on it and puts it into the
// output queue (the producer takes its tasks back from there).
//
// Lifecycle: set both queues (borrowed; they outlive the processor), Start,
// feed the input queue, SetInputDone, Wait; Stop ends the workers early.
// The callback runs on the workers, several at once; its result is stored in
// the task's status. Threads: the owner starts, feeds and stops; anyone may
// read the counters.
#include "ZRK_FastDataQueue.h"
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_ProcessStatus.h"

#include <atomic>
#include <cstdint>

class ZRK_FileProcWorker;
class ZRK_FileTask;

using ZRK_FileProcCallback = int (*)(ZRK_FileTask* task, void* data);
using ZRK_FileTaskQueue = ZRK_FastDataQueue<ZRK_FileTask*>;

class ZRK_FileProcessor : public ZRK_Object
{
  public:
    ZRK_FileProcessor() = default;
    ~ZRK_FileProcessor() override;
    // A copy would own the same worker threads.
    ZRK_FileProcessor(const ZRK_FileProcessor&) = delete;
    ZRK_FileProcessor& operator=(const ZRK_FileProcessor&) = delete;

    ZRK_FileTaskQueue* GetInputQueue() const { return m_inputQueue; }
    void SetInputQueue(ZRK_FileTaskQueue* queue) { m_inputQueue = queue; }
    ZRK_FileTaskQueue* GetOutputQueue() const { return m_outputQueue; }
    void SetOutputQueue(ZRK_FileTaskQueue* queue) { m_outputQueue = queue; }
    uint32_t GetProcessStatus() const { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    uint32_t GetWorkerCount() const { return m_workerCount; }
    void SetWorkerCount(uint32_t count) { m_workerCount = count; }
    // Tasks the workers have processed.
    uint32_t GetTaskCount() const { return m_taskCount.load(); }
    void SetTaskCount(uint32_t count) { m_taskCount.store(count); }

    // Starts the worker count of workers (at least 1). 0 without queues, while
    // workers run, or when no worker could be started.
    int Start(ZRK_FileProcCallback callback, void* data, uint32_t* err);
    // No more tasks will come: workers end once the input queue is empty.
    void SetInputDone() { m_inputDone.store(1); }
    // ZRK_WAIT_OK once every worker ended, ZRK_WAIT_TIMEOUT after ms.
    uint32_t Wait(uint32_t ms);
    // Ends the workers (a task in progress is finished first) and frees them.
    int Stop();

    // The workers (owned by the processor; for status displays and tests).
    ZRK_List<ZRK_FileProcWorker*>* GetWorkers() { return &m_workers; }

    // 1 all completed (also with no workers), 10 all idle, 11 all running,
    // 0 when any failed, 0xFFFFFFFF for a mixture or an unknown status.
    uint32_t GetWorkersStatus();

  private:
    friend class ZRK_FileProcWorker;
    int RunTask(ZRK_FileTask* task);
    int IsInputDone() const { return m_inputDone.load(); }
    int IsStopping() const { return m_stopping.load(); }

    ZRK_List<ZRK_FileProcWorker*> m_workers;
    ZRK_FileTaskQueue* m_inputQueue = nullptr;
    ZRK_FileTaskQueue* m_outputQueue = nullptr;
    std::atomic<uint32_t> m_processStatus{ZRK_STATUS_IDLE};
    uint32_t m_workerCount = 1;
    std::atomic<uint32_t> m_taskCount{0};
    ZRK_FileProcCallback m_callback = nullptr;
    void* m_data = nullptr;
    std::atomic<int> m_inputDone{0};
    std::atomic<int> m_stopping{0};
};
