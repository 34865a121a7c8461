#pragma once
// Copies or moves the inputs of a copy command (folders and files, as the top
// files and disk-space dialogs collect them) into its destination folder, or
// into one zip archive there when the compressed flag 0x400 is set.
//
// Lifecycle: Init with the command (copied), StartProcess, poll, and
// StopProcess or let it end: status 1 when the run went through (per-file
// failures are counted and logged), 0 when it could not start or its archive
// failed, 10 after a stop. Pause and Continue hold the workers between files.
//
// Threads: the owner starts and stops; any thread polls. AddTotalSpace and
// AddCopySpace take the counter lock. Not copyable: the manager owns a
// running thread, its scout and its log.
#include "ZRK_ConfigObj.h"
#include "ZRK_Event.h"
#include "ZRK_Mutex.h"
#include "ZRK_String.h"
#include "ZRK_ThreadObj.h"
#include "actions/WPQ_FileOpRun.h"
#include "actions/ZRK_DirScout.h"
#include "commands/ZRK_CopyCommand.h"
#include "run/WPQ_ProcManager.h"
#include "run/WPQ_RunState.h"
#include "run/ZRK_ProcessLog.h"

#include <atomic>

class WPQ_Config;
class WPQ_ConfigUser;

class ZRK_CopyManager : public WPQ_ProcManager, public ZRK_ThreadObj
{
  public:
    ZRK_CopyManager(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results);
    ~ZRK_CopyManager() override;
    ZRK_CopyManager(const ZRK_CopyManager&) = delete;
    ZRK_CopyManager& operator=(const ZRK_CopyManager&) = delete;

    // Takes a copy of the command; results (may be null) is the caller's
    // results object, kept for the caller. 0 without inputs or destination.
    int Init(ZRK_CopyCommand* command, ZRK_ConfigObj* results);

    int StartProcess() override;
    int Pause() override;
    int Continue() override;
    int StopProcess(int canceled) override;
    int IsProgressReported() override { return m_copyCommand.GetShowProgress() ? 1 : 0; }
    uint32_t GetProgress() override { return m_progress.load(); }
    uint32_t GetProcessStatus() override { return m_run.status.load(); }
    // The progress line of the last UpdateStatusString (the worker's or a
    // poller's) until the run ends, then its final text (WPQ_RunState).
    const char* GetStatusString() override { return m_run.GetText(); }
    int UpdateStatusString() override;
    ZRK_ProcessLog* GetProcessLog() override { return &m_processLog; }
    WPQ_Command* GetCommand() override { return &m_copyCommand; }
    ZRK_CopyCommand* GetCopyCommand() { return &m_copyCommand; }
    ZRK_ConfigObj* GetResults() override { return &m_results; }
    uint32_t GetTotalFiles() override { return m_totalFiles.load(); }
    uint64_t GetTotalSpace() override { return m_totalSpace.load(); }
    uint32_t GetStatusCount() override { return 6; }
    int GetStatusInfo(uint32_t index, char* name, char* value) override;
    int GetStatusValue(uint32_t index, char* value) override;
    const char* GetStatusIcon(uint32_t index) override;
    void Destroy() override { delete this; }

    // Makes the folder rel (may be null) below root, root included when
    // missing; rel is made one component at a time without following links.
    int CreateDestDir(const char* root, const char* rel, uint32_t* err);
    // "Copied: 3 Files, 1.50 KB" ("Moved" with the move flag).
    int BuildProgressString(char* buffer, uint32_t size);

    uint32_t GetTotalDirs() const { return m_totalDirs.load(); }
    void SetTotalDirs(uint32_t count) { m_totalDirs.store(count); }
    uint32_t GetCopyFiles() const { return m_stats.doneFiles.load(); }
    uint64_t GetCopySpace() const { return m_copySpace.load(); }
    uint32_t GetErrorFiles() const { return m_stats.errorFiles.load(); }
    double GetMBPerSec() const { return m_pace.mbPerSec.load(); }
    double GetFilesPerSec() const { return m_pace.filesPerSec.load(); }
    uint64_t GetProcessTime() const { return m_pace.processTime.load(); }
    int IsCanceled() const { return m_run.canceled.load(); }
    void SetCanceled(int canceled) { m_run.canceled.store(canceled); }
    ZRK_DirScout* GetDirScout() { return &m_dirScout; }

    void AddTotalSpace(uint64_t bytes);
    void AddCopySpace(uint64_t bytes);

    // 1 for the root of a file system: "/" or a mount point.
    static int IsDiskRoot(const char* path);

    uint32_t ThreadFunc() override;

  private:
    void Tick(uint64_t startMs);

    ZRK_ConfigObj* m_callerResults;
    ZRK_ConfigObj m_results;
    ZRK_Mutex m_counterLock;
    std::atomic<uint32_t> m_totalDirs{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};
    std::atomic<uint64_t> m_copySpace{0};
    std::atomic<uint32_t> m_progress{0};
    WPQ_RunState m_run;
    ZRK_CopyCommand m_copyCommand;
    ZRK_ProcessLog m_processLog;
    ZRK_DirScout m_dirScout;
    tagWPQ_FILE_OP_STATS m_stats;
    tagWPQ_FILE_OP_PACE m_pace;
};
