/*
 * Runs a task's work on a thread of its own and publishes the outcome in one atomic state.
 * StartProcess claims the idle task and starts the thread, where ThreadFunc calls the subclass's
 * Run and stores 1 or 0. Nothing here returns the state to idle, so a task starts once.
 */
#include "web/ZRK_WebTask.h"

#include "ZRK_Report.h"

#define REPORT ZRK_GetReportFunction("ZRK_WebTaskReport", __LINE__)

ZRK_WebTask::ZRK_WebTask(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* params,
                         ZRK_VandraCtrl* controller, uint32_t type)
    : m_config(config), m_userConfig(userConfig), m_params(params), m_controller(controller), m_taskType(type)
{
}

ZRK_WebTask::~ZRK_WebTask()
{
    StopProcess();
}

int ZRK_WebTask::StartProcess()
{
    // Claimed before Lock, so that a thread that ends at once cannot have its final state
    // overwritten by 11.
    uint32_t idle = ZRK_WEB_TASK_IDLE;
    if (!m_status.compare_exchange_strong(idle, ZRK_WEB_TASK_RUNNING)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_WebTaskReport::StartProcess: task is not idle");
        return 0;
    }
    uint32_t err = 0;
    if (!Lock(&err)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_WebTaskReport::StartProcess: cannot start process thread (ERR:%lu)",
               (unsigned long)err);
        m_status.store(ZRK_WEB_TASK_FAILED);
        return 0;
    }
    return 1;
}

int ZRK_WebTask::StopProcess()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock("ZRK_WebTaskReport");
    return 1;
}

int ZRK_WebTask::StopRequested()
{
    return GetStopEvent()->Wait(0) == ZRK_WAIT_OK;
}

uint32_t ZRK_WebTask::ThreadFunc()
{
    int done = Run();
    m_status.store(done ? ZRK_WEB_TASK_DONE : ZRK_WEB_TASK_FAILED);
    return done ? 0 : 1;
}
