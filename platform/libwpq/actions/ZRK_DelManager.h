#pragma once
// Deletes the inputs of a delete command (folders and files): every regular
// file found, checked just before against what the walk saw of it (a file
// changed since is refused), symbolic links never followed. With "delete
// empty dirs" the folders the run left empty go too; with wipe the data is
// overwritten first.
//
// Lifecycle, statuses and threads as ZRK_CopyManager. AddErrorFiles and
// AddCounters take the counter lock; AddTotalFiles, AddCompletedTasks,
// AddTotalSpace and the setters do not (one thread at a time uses them).
// Not copyable: the manager owns a running thread, its scout and its log.
#include "ZRK_ConfigObj.h"
#include "ZRK_Event.h"
#include "ZRK_Mutex.h"
#include "ZRK_String.h"
#include "ZRK_ThreadObj.h"
#include "actions/WPQ_FileOpRun.h"
#include "actions/ZRK_DirScout.h"
#include "commands/ZRK_DelCommand.h"
#include "run/WPQ_ProcManager.h"
#include "run/WPQ_RunState.h"
#include "run/ZRK_ProcessLog.h"

#include <atomic>

class WPQ_Config;
class WPQ_ConfigUser;

class ZRK_DelManager : public WPQ_ProcManager, public ZRK_ThreadObj
{
  public:
    ZRK_DelManager(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results);
    ~ZRK_DelManager() override;
    ZRK_DelManager(const ZRK_DelManager&) = delete;
    ZRK_DelManager& operator=(const ZRK_DelManager&) = delete;

    // Takes a copy of the command. 0 without inputs.
    int Init(ZRK_DelCommand* command, ZRK_ConfigObj* results);

    int StartProcess() override;
    int Pause() override;
    int Continue() override;
    int StopProcess(int canceled) override;
    int IsProgressReported() override { return 0; }
    uint32_t GetProgress() override { return m_progress.load(); }
    void SetProgress(uint32_t progress) { m_progress.store(progress); }
    uint32_t GetProcessStatus() override { return m_run.status.load(); }
    void SetProcessStatus(uint32_t status) { m_run.status.store(status); }
    // The progress line of the last UpdateStatusString (the worker's or a
    // poller's) until the run ends, then its final text (WPQ_RunState).
    const char* GetStatusString() override { return m_run.GetText(); }
    // The whole text must fit the 260-byte buffer; a longer one is refused (0).
    int SetStatusString(const char* text)
    {
        m_run.SetFinalText(text);
        return 1;
    }
    int UpdateStatusString() override;
    ZRK_ProcessLog* GetProcessLog() override { return &m_processLog; }
    WPQ_Command* GetCommand() override { return &m_delCommand; }
    ZRK_ConfigObj* GetResults() override { return &m_results; }
    uint32_t GetTotalFiles() override { return m_totalFiles.load(); }
    uint64_t GetTotalSpace() override { return m_totalSpace.load(); }
    uint32_t GetStatusCount() override { return 6; }
    int GetStatusInfo(uint32_t index, char* name, char* value) override;
    int GetStatusValue(uint32_t index, char* value) override;
    const char* GetStatusIcon(uint32_t index) override;
    void Destroy() override { delete this; }

    // "Deleted: 3 Files, 1.50 KB".
    int BuildProgressString(char* buffer, uint32_t size);

    uint32_t GetTotalDirs() const { return m_totalDirs.load(); }
    void SetTotalDirs(uint32_t count) { m_totalDirs.store(count); }
    void AddTotalFiles() { m_totalFiles.fetch_add(1); }
    void AddCompletedTasks() { m_completedTasks.fetch_add(1); }
    void AddTotalSpace(uint64_t bytes) { m_totalSpace.fetch_add(bytes); }
    void AddErrorFiles();
    void AddCounters(uint32_t tasks, uint32_t files, uint64_t bytes);
    uint32_t GetCompletedTasks() const { return m_completedTasks.load(); }
    uint32_t GetErrorFiles() const { return m_stats.errorFiles.load() + m_errorFiles.load(); }
    uint32_t GetDeletedFiles() const { return m_stats.doneFiles.load(); }
    int IsCanceled() const { return m_run.canceled.load(); }
    void SetCanceled(int canceled) { m_run.canceled.store(canceled); }
    uint32_t GetScanMode() const { return m_scanMode; }
    void SetScanMode(uint32_t mode) { m_scanMode = mode; }
    double GetMBPerSec() const { return m_pace.mbPerSec.load(); }
    double GetFilesPerSec() const { return m_pace.filesPerSec.load(); }
    uint64_t GetProcessTime() const { return m_pace.processTime.load(); }
    ZRK_DirScout* GetDirScout() { return &m_dirScout; }

    uint32_t ThreadFunc() override;

  private:
    void Tick(uint64_t startMs);

    ZRK_ConfigObj* m_callerResults;
    WPQ_RunState m_run;
    ZRK_ConfigObj m_results;
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_errorFiles{0};
    std::atomic<uint32_t> m_totalDirs{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};
    std::atomic<uint32_t> m_completedTasks{0};
    uint32_t m_scanMode = 0;
    ZRK_Mutex m_counterLock;
    ZRK_ProcessLog m_processLog;
    ZRK_DelCommand m_delCommand;
    ZRK_DirScout m_dirScout;
    tagWPQ_FILE_OP_STATS m_stats;
    tagWPQ_FILE_OP_PACE m_pace;
};
