#pragma once
// A background task of the web interface: work too long for one request (a
// report export) runs on a thread of its own while the browser polls its
// state ("wtask_status") from the progress page ("wtask").
//
// States (GetTaskStatus): 10 idle after construction, 11 running, 1 done,
// 0 failed. The page that makes a task fills it while it is idle, then calls
// StartProcess once; the task's own thread sets the final state.
//
// Threads: the task's fields are set before StartProcess by one connection
// thread; afterwards other connection threads read only the state (atomic)
// and the texts, which no longer change. The destructor stops a running
// task and waits for its thread.
#include "ZRK_ThreadObj.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_ConfigObj;
class ZRK_VandraCtrl;
struct tagZRK_HTTP_WEB_DATA;

enum : uint32_t {
    ZRK_WEB_TASK_NO_ID = 0xFFFFFFFF,
    ZRK_WEB_TASK_FAILED = 0,
    ZRK_WEB_TASK_DONE = 1,
    ZRK_WEB_TASK_IDLE = 10,
    ZRK_WEB_TASK_RUNNING = 11,
    ZRK_WEB_TASK_PENDING = 14, // counts as in progress in the texts
};

class ZRK_WebTask : public ZRK_ThreadObj
{
  public:
    // The configurations, "Params" and the controller are borrowed.
    ZRK_WebTask(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* params, ZRK_VandraCtrl* controller,
                uint32_t type);
    ~ZRK_WebTask() override;

    uint32_t GetTaskId() const { return m_taskId; }
    void SetTaskId(uint32_t id) { m_taskId = id; }
    uint32_t GetTaskType() const { return m_taskType; }
    uint32_t GetTaskStatus() const { return m_status.load(); }

    // Starts the thread of an idle task; 1 when it started, else 0 (and the
    // state 0 when the thread could not start).
    virtual int StartProcess();
    // Stops a running thread; 1.
    virtual int StopProcess();
    // 1 while the task can go on (no task checks more yet).
    virtual int CheckTask() { return 1; }
    // The task's name (buffer of 260).
    virtual void GetTaskName(char* name, size_t size) = 0;
    // The state as a text and, for a finished task, a link to its result
    // (empty when none); buffers of 260.
    virtual void GetStatusText(char* text, size_t textSize, char* link, size_t linkSize) = 0;
    // Buttons of the progress page: their number, then label and link of each.
    virtual uint32_t GetLinkCount(tagZRK_HTTP_WEB_DATA*) { return 0; }
    virtual int GetCloseLink(tagZRK_HTTP_WEB_DATA*, uint32_t, char*, size_t, char*, size_t) { return 0; }

  protected:
    // The task's work; 1 done, 0 failed.
    virtual int Run() = 0;
    uint32_t ThreadFunc() override;
    // 1 once StopProcess asked the task to end.
    int StopRequested();

    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    ZRK_VandraCtrl* m_controller;
    uint32_t m_taskId = ZRK_WEB_TASK_NO_ID;
    const uint32_t m_taskType;
    std::atomic<uint32_t> m_status{ZRK_WEB_TASK_IDLE};
};
