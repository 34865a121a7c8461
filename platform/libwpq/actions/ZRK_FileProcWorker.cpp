/*
 * Moves tasks from the processor's input queue through its callback to the output queue until the
 * processor stops, the thread's stop event is set or the input has run dry. A stop counts as
 * completed; only a refused push ends in the failed status.
 */
#include "actions/ZRK_FileProcWorker.h"

#include "ZRK_ProcessStatus.h"
#include "ZRK_Sync.h"
#include "actions/ZRK_FileProcessor.h"

uint32_t ZRK_FileProcWorker::ThreadFunc()
{
    m_processStatus.store(ZRK_STATUS_RUNNING);
    ZRK_FileTaskQueue* input = m_owner->GetInputQueue();
    ZRK_FileTaskQueue* output = m_owner->GetOutputQueue();
    uint32_t status = ZRK_STATUS_COMPLETED;
    while (!m_owner->IsStopping() && GetStopEvent()->Wait(0) != ZRK_WAIT_OK) {
        ZRK_FileTask* task = nullptr;
        // A pop that yields nothing is no end by itself. The done flag is read before the count,
        // so a task pushed just before SetInputDone is still seen.
        if (!input->PopItem(&task, 100)) {
            // Done only once the producer said so and nothing is left.
            if (m_owner->IsInputDone() && input->Count() == 0) break;
            continue;
        }
        m_owner->RunTask(task);
        if (!output->PushItem(task)) {
            status = ZRK_STATUS_FAILED;
            break;
        }
    }
    m_processStatus.store(status);
    return status == ZRK_STATUS_COMPLETED ? 0 : 1;
}
