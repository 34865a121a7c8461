#pragma once
// What the server's tests share: configurations written into a server's
// folder before it starts, a logged-in client, small scratch trees, and an
// in-process controller whose report store, task manager and mail worker
// run without the control server.
#include "VandrasServer.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "ZrkTestSupport.h"
#include "agents/ZRK_ClsTaskCall.h"
#include "agents/ZRK_VandraCtrl.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "jobs/ZRK_PeriodicJob.h"
#include "jobs/ZRK_SpaceMon.h"
#include "protocol/ZRK_VandraInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vandratest
{

constexpr const char* kAdmin = "admin";
constexpr const char* kAdminPassword = "test-Admin-Secret-7";

using zrktest::HomeScope;

// Loads (or makes) the server's configurations in home, lets change edit the
// user configuration, and saves both. Logins use signature mode with the
// administrative account kAdmin unless change says otherwise.
inline bool WriteServerConfig(const std::string& home,
                              const std::function<void(WPQ_Config&, ZRK_ClsConfigUser&)>& change = {})
{
    HomeScope scope(home);
    WPQ_Config config(ZRK_VANDRA_SERVER_PRODUCT);
    if (!config.Init("vandrag") || !config.LoadConfig()) return false;
    ZRK_ClsConfigUser user(&config, nullptr);
    if (!user.Init(&config, "") || !user.LoadConfig(&config)) return false;
    user.SetEnableOsLogon(0);
    user.SetServerUserName(kAdmin);
    user.SetServerPassword(kAdminPassword);
    if (change) change(config, user);
    return config.SaveConfig() && user.SaveConfig();
}

// Reads the saved user configuration of home into user (made by the caller
// with the product configuration it gives).
inline bool ReadServerConfig(const std::string& home, WPQ_Config* config, ZRK_ClsConfigUser* user)
{
    HomeScope scope(home);
    return config->Init("vandrag") && config->LoadConfig() && user->Init(config, "") && user->LoadConfig(config);
}

// A client connected to the server on loopback and logged in as kAdmin.
inline std::unique_ptr<ZRK_VandraInterface> LoginClient(uint16_t port, const char* user = kAdmin,
                                                        const char* password = kAdminPassword)
{
    std::unique_ptr<ZRK_VandraInterface> client(new ZRK_VandraInterface);
    uint32_t err = 0, status = 0, id = 0, permissions = 0;
    if (!client->Connect("127.0.0.1", port, 10000, &err)) return nullptr;
    if (!client->Login(user, password, &status, &id, &permissions) || status != 1) return nullptr;
    return client;
}

// count files of size bytes each under dir (made with its parents).
inline void MakeTree(const std::string& dir, int count, int size = 100, int perFolder = 50)
{
    std::filesystem::create_directories(dir);
    std::string data(size_t(size), 'x');
    for (int i = 0; i < count; ++i) {
        std::string folder = dir + "/d" + std::to_string(i / perFolder);
        if (i % perFolder == 0) std::filesystem::create_directories(folder);
        std::ofstream(folder + "/file" + std::to_string(i) + ".txt") << data;
    }
}

// Adds a command over one input folder; performance mode 2 (low) paces the
// walk so that a test can act while it runs. Returns its id.
inline uint32_t AddCommand(ZRK_ClsConfigUser* user, const char* name, const std::string& input, uint32_t perfMode = 0)
{
    ZRK_ClsCommandList* list = user->GetCommandList();
    uint32_t id = 0xFFFFFFFF;
    if (!list->AddCommand(name, &id)) return 0xFFFFFFFF;
    ZRK_ClsCommand* command = nullptr;
    list->GetCommand(id, &command);
    command->AddInputDir(input.c_str());
    command->SetPerfMode(perfMode);
    command->SetDirScanThreads(1);
    command->SetStreamCount(1);
    return id;
}

// The object of a periodic job that never fires in a test (disabled), every
// hours hours.
inline std::unique_ptr<ZRK_ConfigObj> JobObject(const char* name, uint32_t hours = 1)
{
    ZRK_PeriodicJob job(name);
    job.SetEnabled(0);
    job.SetTimeUnits(ZRK_JOB_UNITS_HOURS);
    job.SetTimeValue(hours);
    auto object = std::make_unique<ZRK_ConfigObj>("PeriodicJob");
    job.Serialize(object.get());
    return object;
}

// The object of a space monitor of path that is never measured (disabled).
inline std::unique_ptr<ZRK_ConfigObj> MonitorObject(const std::string& path)
{
    ZRK_SpaceMon monitor;
    monitor.SetPath(path.c_str());
    monitor.SetEnabled(0);
    auto object = std::make_unique<ZRK_ConfigObj>("SpaceMonObj");
    monitor.Serialize(object.get(), 0);
    return object;
}

using zrktest::WaitFor;

// A controller in process on a scratch folder: configurations loaded, the
// report store, the task manager and the mail worker started (no control
// server, no monitors).
class ServerCore
{
  public:
    ServerCore() : m_scope(m_dir.Path())
    {
        char program[] = "vandras";
        char* argv[] = {program, nullptr};
        uint32_t code = 0;
        m_ok = WriteServerConfig(m_dir.Path()) && m_ctrl.Init(1, argv, &code) && m_ctrl.GetReportManager()->Init();
    }
    ~ServerCore()
    {
        m_ctrl.GetTaskManager()->StopProcess();
        m_ctrl.GetMailer()->StopAll();
    }

    bool Start() { return m_ok && m_ctrl.GetTaskManager()->StartProcess() && m_ctrl.GetMailer()->StartProcess(); }
    ZRK_VandraCtrl& Ctrl() { return m_ctrl; }
    ZRK_ClsTaskManager* Tasks() { return m_ctrl.GetTaskManager(); }
    // The user configuration, which a test reads between runs or under ConfigLock().
    ZRK_ClsConfigUser* User() ZRK_NO_THREAD_SAFETY_ANALYSIS { return m_ctrl.GetUserConfig(); }
    ZRK_Mutex& ConfigLock() { return m_ctrl.GetConfigLock(); }
    const std::string& Dir() const { return m_dir.Path(); }
    std::string Path(const std::string& name) const { return m_dir.Path() + "/" + name; }

    uint32_t Add(const char* name, const std::string& input, uint32_t perfMode = 0)
    {
        ZRK_MutexLock config(ConfigLock());
        return AddCommand(User(), name, input, perfMode);
    }
    ZRK_ClsCommand* Command(uint32_t id)
    {
        ZRK_ClsCommand* command = nullptr;
        return User()->GetCommand(id, &command) ? command : nullptr;
    }
    // Starts a command as callerId; the task id, or 0xFFFFFFFF.
    uint32_t Start(uint32_t commandId, uint32_t startMode = 0, uint32_t callerId = 1)
    {
        ZRK_ClsTaskCall call(Tasks(), callerId);
        if (!call.GetData()) return 0xFFFFFFFF;
        call.GetData()->SetStartMode(startMode);
        return call.Run(ZRK_TASK_CMD_START, commandId, ZRK_TASK_WAIT_LONG) ? call.GetTaskId() : 0xFFFFFFFF;
    }
    int Send(uint32_t code, uint32_t value, uint32_t callerId = 1)
    {
        ZRK_ClsTaskCall call(Tasks(), callerId);
        return call.Run(code, value, ZRK_TASK_WAIT_SHORT);
    }
    uint32_t TaskStatus(uint32_t taskId)
    {
        ZRK_ClsTaskManager::Holder hold(Tasks());
        ZRK_ClsTask* task = Tasks()->FindTask(taskId);
        return task ? task->GetStatus() : 0xFFFFFFFF;
    }
    uint32_t TaskReport(uint32_t taskId)
    {
        ZRK_ClsTaskManager::Holder hold(Tasks());
        ZRK_ClsTask* task = Tasks()->FindTask(taskId);
        return task ? task->GetReportId() : 0xFFFFFFFF;
    }
    // Waits until the task has a final status; that status (0xFFFFFFFF when gone).
    uint32_t WaitFinal(uint32_t taskId, int ms = 30000)
    {
        WaitFor([&] { return !ZRK_ClsTask::IsLive(TaskStatus(taskId)); }, ms);
        return TaskStatus(taskId);
    }

  private:
    zrktest::ScratchDir m_dir;
    HomeScope m_scope;
    ZRK_VandraCtrl m_ctrl;
    bool m_ok = false;
};

} // namespace vandratest
