#pragma once
// The server's space-monitor control: the monitor thread of libwpq with the
// server's own actions. A monitor action that asks for a classification
// starts the monitor's default command (what was created or changed today
// under the monitored path; made on first use as "Disk Space Monitor -
// <path>") or a named command of the user configuration, through the task
// manager; an action that asks for e-mail sends its notice through the
// server's mail worker.
//
// Threads: the actions run on the monitor thread. They read and extend the
// command list under the controller's configuration lock and wait for the
// task manager as caller 0 with a reply record of their own.
#include "jobs/ZRK_SpaceMonCtrl.h"

class WPQ_Config;
class ZRK_ClsCommandList;
class ZRK_ClsConfigUser;
class ZRK_ConfigObj;
class ZRK_VandraCtrl;

class ZRK_ClsSpaceMonCtrl : public ZRK_SpaceMonCtrl
{
  public:
    ZRK_ClsSpaceMonCtrl(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options,
                        ZRK_VandraCtrl* controller);
    ~ZRK_ClsSpaceMonCtrl() override;

    // 1 when the command was started (or its live task found).
    int ExecuteDefaultCommand(ZRK_SpaceMon* monitor, ZRK_SpaceMonAction* action) override;
    int ExecuteCommand(ZRK_SpaceMon* monitor, ZRK_SpaceMonAction* action) override;
    // Queues the monitor's notice for the action's address; 1 when queued.
    int SendEmailNotice(ZRK_SpaceMon* monitor, ZRK_SpaceMonAction* action) override;

    // The default command of a monitored path, made in the command list when
    // missing. 1 with its id. Under the configuration lock.
    int GetDefaultCommand(const char* path, ZRK_SpaceMonAction* action, uint32_t* commandId);

  private:
    int RunCommand(uint32_t commandId, const char* name);

    ZRK_ClsConfigUser* m_userConfig;
    ZRK_VandraCtrl* m_controller;
    ZRK_ClsCommandList* m_commands;
};
