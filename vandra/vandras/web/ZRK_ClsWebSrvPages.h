#pragma once
// The base of every page group of the web interface (ZRK_ClsWebSrvStatus,
// ZRK_ClsWebSrvReports, ...): a page group is the handlers of one group of
// web commands with their helpers and their own state. The web server
// (ZRK_ClsWebSrv) derives from every group, so that the command table maps
// each command to its group's handler and every handler stays a member
// operation of the web server; a group reaches the frame (page header and
// footer, forms, answers, parameters, sessions) and the other groups only
// through the web server's public members (m_web).
//
// The pointers are the controller's and live as long as it does. The user
// configuration is used only under the controller's configuration lock; the
// pages read the product's texts (name, file prefix, folders) of the product
// configuration without it.
#include "ZRK_ThreadSafety.h"
#include "agents/ZRK_VandraCtrl.h"

class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_ClsReportManager;
class ZRK_ClsTaskManager;
class ZRK_ClsWebSrv;
class ZRK_ConfigObj;
class ZRK_Mutex;

class ZRK_ClsWebSrvPages
{
  public:
    ZRK_ClsWebSrvPages(const ZRK_ClsWebSrvPages&) = delete;
    ZRK_ClsWebSrvPages& operator=(const ZRK_ClsWebSrvPages&) = delete;

  protected:
    // web is the server under construction: kept, not used before it runs.
    ZRK_ClsWebSrvPages(ZRK_ClsWebSrv& web, ZRK_VandraCtrl* controller);
    ~ZRK_ClsWebSrvPages() = default;

    ZRK_Mutex& GetConfigLock() const ZRK_RETURN_CAPABILITY(m_controller->GetConfigLock());

    ZRK_ClsWebSrv& m_web;
    ZRK_VandraCtrl* const m_controller;
    WPQ_Config* const m_config;
    ZRK_ClsConfigUser* const m_userConfig ZRK_PT_GUARDED_BY(m_controller->GetConfigLock());
    ZRK_ClsTaskManager* const m_taskManager;
    ZRK_ClsReportManager* const m_reportManager;
    ZRK_ConfigObj* const m_options;
};
