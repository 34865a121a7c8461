/*
 * Runs the manager's tasks one after another, reusing one SMB client for them.
 */
#include "net/ZRK_NetEnumWorker.h"

#include "net/WPQ_SmbClient.h"
#include "net/ZRK_NetEnumManager.h"

uint32_t ZRK_NetEnumWorker::ThreadFunc()
{
    WPQ_SmbClient client(m_manager->GetTimeout());
    while (GetStopEvent()->Wait(0) != ZRK_WAIT_OK) {
        ZRK_NetEnumTask* task = nullptr;
        if (!m_manager->TakeTask(&task, 100)) {
            // An empty queue is not the end: while tasks are still open, the worker keeps asking.
            if (m_manager->IsFinished()) break;
            continue;
        }
        m_manager->RunTask(task, &client, GetStopEvent());
    }
    return 0;
}
