#pragma once
// Deletes the inputs of a delete command (folders and files): every regular
// file found, checked just before against what the walk saw of it (a file
// changed since is refused), symbolic links never followed. With "delete
// empty dirs" the folders the run left empty go too; with wipe the data is
// overwritten first.
//
// The run, its statuses, the status table and the threads are those of
// WPQ_FileOpManager. The adders (AddErrorFiles, AddCounters, AddTotalFiles,
// AddCompletedTasks, AddTotalSpace) are atomic adds; the three counts of
// AddCounters go in one after the other (a poller may see them a moment apart).
#include "actions/WPQ_FileOpManager.h"
#include "commands/ZRK_DelCommand.h"

#include <atomic>

class WPQ_Config;
class WPQ_ConfigUser;

class ZRK_DelManager : public WPQ_FileOpManager
{
  public:
    ZRK_DelManager(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results);
    ~ZRK_DelManager() override;

    // Takes a copy of the command. 0 without inputs.
    int Init(ZRK_DelCommand* command, ZRK_ConfigObj* results);

    int IsProgressReported() override { return 0; }
    void SetProgress(uint32_t progress) { m_progress.store(progress); }
    void SetProcessStatus(uint32_t status) { m_run.status.store(status); }
    // The final text of the 260-byte status line: a longer text is cut to
    // 259 bytes (a status line, never a path that is used). 1.
    int SetStatusString(const char* text)
    {
        m_run.SetFinalText(text);
        return 1;
    }
    int UpdateStatusString() override;
    WPQ_Command* GetCommand() override { return &m_delCommand; }

    // "Deleted: 3 Files, 1.50 KB".
    int BuildProgressString(char* buffer, uint32_t size);

    void AddTotalFiles() { m_totalFiles.fetch_add(1); }
    void AddCompletedTasks() { m_completedTasks.fetch_add(1); }
    void AddErrorFiles() { m_errorFiles.fetch_add(1); }
    void AddCounters(uint32_t tasks, uint32_t files, uint64_t bytes)
    {
        m_completedTasks.fetch_add(tasks);
        m_totalFiles.fetch_add(files);
        m_totalSpace.fetch_add(bytes);
    }
    uint32_t GetCompletedTasks() const { return m_completedTasks.load(); }
    uint32_t GetErrorFiles() const { return m_stats.errorFiles.load() + m_errorFiles.load(); }
    uint32_t GetDeletedFiles() const { return m_stats.doneFiles.load(); }
    uint32_t GetScanMode() const { return m_scanMode; }
    void SetScanMode(uint32_t mode) { m_scanMode = mode; }

    uint32_t ThreadFunc() override;

  private:
    void SyncCounters() override { m_completedTasks.store(m_stats.doneFiles.load() + m_stats.errorFiles.load()); }

    std::atomic<uint32_t> m_errorFiles{0};
    std::atomic<uint32_t> m_completedTasks{0};
    uint32_t m_scanMode = 0;
    ZRK_DelCommand m_delCommand;
};
