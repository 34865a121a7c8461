#pragma once
// One worker of a ZRK_FileProcessor: takes tasks from the processor's input
// queue, runs the processor's callback on each and hands the task on to the
// output queue. Its process status: 10 before it starts, 11 while it runs, 1
// when it ended normally, 0 when it could not hand a task on.
#include "ZRK_ThreadObj.h"

#include <atomic>

class ZRK_FileProcessor;

class ZRK_FileProcWorker : public ZRK_ThreadObj
{
  public:
    explicit ZRK_FileProcWorker(ZRK_FileProcessor* owner) : m_owner(owner) {}
    ~ZRK_FileProcWorker() override { Unlock("ZRK_FileProcWorker::~ZRK_FileProcWorker"); }

    uint32_t GetProcessStatus() const { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    uint32_t ThreadFunc() override;

  private:
    ZRK_FileProcessor* m_owner; // borrowed; outlives the worker
    std::atomic<uint32_t> m_processStatus{ZRK_THREAD_IDLE};
};
