#pragma once
// The page group of the background web tasks: the list of tasks (report
// exports and imports that run while the browser polls), the progress page
// ("wtask") and its XML reply ("wtask_status").
#include "ZRK_List.h"
#include "ZRK_StdMutex.h"
#include "web/ZRK_ClsWebSrvPages.h"

#include <cstdint>

class ZRK_WebTask;
class ZRK_WebTaskReport;
struct tagZRK_HTTP_WEB_DATA;

class ZRK_ClsWebSrvTasks : protected ZRK_ClsWebSrvPages
{
  public:
    using ZRK_ClsWebSrvPages::ZRK_ClsWebSrvPages;
    // Stops the tasks that still run: the web server's HTTP base has
    // stopped before, so no page reaches them any more.
    ~ZRK_ClsWebSrvTasks();

    // A new report task of the type (0 save a report file, 1 save into the
    // SQL database, 2 load from it), added to the list; 1 with the task
    // (owned by the list). Finished tasks beyond the newest few are deleted
    // first, oldest first, as long as the oldest has finished.
    int AddWebTask(uint32_t type, ZRK_WebTaskReport** task);
    uint32_t GetWebTaskCount();

    int ShowWebTask(tagZRK_HTTP_WEB_DATA* context);
    int GetWebTaskStatusXml(tagZRK_HTTP_WEB_DATA* context);

  private:
    ZRK_StdMutex m_tasksLock;
    ZRK_List<ZRK_WebTask*> m_webTasks ZRK_GUARDED_BY(m_tasksLock){0}; // owned; item id = task id
};
