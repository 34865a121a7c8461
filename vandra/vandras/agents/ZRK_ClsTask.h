#pragma once
// One run of one classification command in the task manager: its id in the
// manager's task list, its status, the id of its filed report and the
// classification manager (libwpq) that owns the run's threads, report,
// results and process log.
//
// Status: 10 idle, 14 pending, 11 running, 12 paused, then the run's final
// status (0 failed, 1 completed, 17 canceled, 22 completed with errors, 24
// aborted, or another code of the classification manager).
//
// Threads: the task manager thread alone changes a task; other threads read
// it only while they hold the manager (ZRK_ClsTaskManager::Holder), which
// keeps the task from being deleted. Status and report id are atomics.
#include "ZRK_Event.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <atomic>
#include <cstdint>
#include <memory>

class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_ClsManager;
class ZRK_ConfigObj;

class ZRK_ClsTask : public ZRK_Object
{
  public:
    // The three pointers are the manager's and must outlive the task. Valid
    // flag 1 once the classification manager and the event exist.
    ZRK_ClsTask(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options);
    // Stops a run that still reports status 11 (canceled, not filed).
    ~ZRK_ClsTask() override;
    ZRK_ClsTask(const ZRK_ClsTask&) = delete;
    ZRK_ClsTask& operator=(const ZRK_ClsTask&) = delete;

    uint32_t GetTaskId() const { return m_taskId; }
    void SetTaskId(uint32_t id) { m_taskId = id; }
    uint32_t GetStatus() const { return m_status.load(); }
    void SetStatus(uint32_t status) { m_status.store(status); }
    uint32_t GetReportId() const { return m_reportId.load(); }
    void SetReportId(uint32_t id) { m_reportId.store(id); }
    ZRK_ClsManager* GetManager() const { return m_manager.get(); }
    ZRK_Event* GetEvent() { return &m_event; }
    const char* GetCommandName() const { return m_commandName; }
    void SetCommandName(const char* name) { ZRK_SetText(m_commandName, name); }

    // The share of the run's walk done (the file scanner's figure, 0 to
    // 100) while it runs or is paused, 100 once it completed, 0 before it
    // runs and after any other end. 1 with *percent, or 0 while the running
    // walk has no figure (clients then show that it is busy).
    int GetProgress(uint32_t* percent) const;
    // What the figure of the run's walk is measured against
    // (WPQ_ScanProgress::Basis) with its total: 1 with them while the run
    // is running or paused and its walk has started, else 0.
    int GetProgressBasis(uint32_t* basis, uint64_t* total) const;
    // Why a run that ended failed after its walk (its report could not be
    // filed); empty otherwise. Set by the task manager thread before the
    // final status, read under the manager's Holder.
    const char* GetFailure() const { return m_failure; }
    void SetFailure(const char* why) { ZRK_StrnCpy(m_failure, why, sizeof m_failure); }

    // 1 for 10, 11, 12 and 14: the run has not reached its final status.
    static int IsLive(uint32_t status);
    // The word for a task status in the status lists of the control protocol
    // and the web pages ("INV" for a code no run gives).
    static const char* GetStatusName(uint32_t status);
    // The name of a command status code (the server's log: "Completed With
    // Errors" is told apart from "Completed").
    static const char* GetCodeName(uint32_t status);

  private:
    uint32_t m_taskId = 0xFFFFFFFF;
    std::atomic<uint32_t> m_status{10};
    std::atomic<uint32_t> m_reportId{0xFFFFFFFF};
    ZRK_Event m_event{1, 1};
    std::unique_ptr<ZRK_ClsManager> m_manager;
    char m_commandName[ZRK_NAME_SIZE] = "";
    char m_failure[ZRK_PATH_SIZE] = "";
};
