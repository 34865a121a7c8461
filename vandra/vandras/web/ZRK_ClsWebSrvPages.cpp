/*
 * Fills the members that the page groups share with what the controller hands out; the pointers
 * are null when the controller is, while GetConfigLock needs a controller that exists.
 */
#include "web/ZRK_ClsWebSrvPages.h"

ZRK_ClsWebSrvPages::ZRK_ClsWebSrvPages(ZRK_ClsWebSrv& web, ZRK_VandraCtrl* controller)
    : m_web(web), m_controller(controller), m_config(controller ? controller->GetConfig() : nullptr),
      m_userConfig(controller ? controller->GetUserConfig() : nullptr),
      m_taskManager(controller ? controller->GetTaskManager() : nullptr),
      m_reportManager(controller ? controller->GetReportManager() : nullptr),
      m_options(controller ? controller->GetOptions() : nullptr)
{
}

ZRK_Mutex& ZRK_ClsWebSrvPages::GetConfigLock() const
{
    return m_controller->GetConfigLock();
}
