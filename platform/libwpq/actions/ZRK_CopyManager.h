#pragma once
// Copies or moves the inputs of a copy command (folders and files, as the top
// files and disk-space dialogs collect them) into its destination folder, or
// into one zip archive there when the compressed flag 0x400 is set.
//
// The run, its statuses, the status table and the threads are those of
// WPQ_FileOpManager (status 1 when the run went through, 0 when it could not
// start or its archive failed, 10 after a stop). AddTotalSpace and
// AddCopySpace are atomic adds.
#include "actions/WPQ_FileOpManager.h"
#include "commands/ZRK_CopyCommand.h"

#include <atomic>

class WPQ_Config;
class WPQ_ConfigUser;

class ZRK_CopyManager : public WPQ_FileOpManager
{
  public:
    ZRK_CopyManager(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results);
    ~ZRK_CopyManager() override;

    // Takes a copy of the command; results (may be null) is the caller's
    // results object, kept for the caller. 0 without inputs or destination.
    int Init(ZRK_CopyCommand* command, ZRK_ConfigObj* results);

    int IsProgressReported() override { return m_copyCommand.GetShowProgress() ? 1 : 0; }
    int UpdateStatusString() override;
    WPQ_Command* GetCommand() override { return &m_copyCommand; }
    ZRK_CopyCommand* GetCopyCommand() { return &m_copyCommand; }

    // Makes the folder rel (may be null) below root, root included when
    // missing; rel is made one component at a time without following links.
    int CreateDestDir(const char* root, const char* rel, uint32_t* err);
    // "Copied: 3 Files, 1.50 KB" ("Moved" with the move flag).
    int BuildProgressString(char* buffer, uint32_t size);

    uint32_t GetCopyFiles() const { return m_stats.doneFiles.load(); }
    uint64_t GetCopySpace() const { return m_copySpace.load(); }
    uint32_t GetErrorFiles() const { return m_stats.errorFiles.load(); }
    void AddCopySpace(uint64_t bytes) { m_copySpace.fetch_add(bytes); }

    // 1 for the root of a file system: "/" or a mount point.
    static int IsDiskRoot(const char* path);

    uint32_t ThreadFunc() override;

  private:
    void SyncCounters() override { m_copySpace.store(m_stats.doneSpace.load()); }

    std::atomic<uint64_t> m_copySpace{0};
    ZRK_CopyCommand m_copyCommand;
};
