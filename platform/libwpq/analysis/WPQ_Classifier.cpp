/*
 * Starts and stops a classifier's run and keeps the polled status in step with it.
 */
#include "analysis/WPQ_Classifier.h"

#include <string>

int WPQ_Classifier::StopProcess()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock((std::string(m_owner) + "::StopProcess").c_str());
    if (m_processStatus.load() == ZRK_STATUS_RUNNING)
        m_processStatus = ZRK_STATUS_FAILED;
    else if (m_processStatus.load() != ZRK_STATUS_IDLE)
        m_processStatus = ZRK_STATUS_IDLE;
    return 1;
}

int WPQ_Classifier::StartRun(uint32_t mode)
{
    m_clsMode = mode;
    m_progress = 0;
    // Set before the thread starts, so that it cannot overwrite the final status of a very short
    // run.
    m_processStatus = ZRK_STATUS_RUNNING;
    uint32_t err = 0;
    if (Lock(&err)) return 1;
    m_processStatus = ZRK_STATUS_FAILED;
    return 0;
}
