/*
 * Turns a copy command into a run of the shared file-operation base class. Init checks and copies
 * the command while nothing runs; ThreadFunc then derives the process mode from its flags,
 * prepares the destination folder and hands the inputs to Run. Whether that succeeds or not, the
 * counters are written to the results before End closes the run.
 */
#include "actions/ZRK_CopyManager.h"

#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_SafeDir.h"
#include "ZRK_Time.h"
#include "commands/ZRK_ClsCommand.h"

#include <string>
#include <sys/stat.h>

ZRK_CopyManager::ZRK_CopyManager(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results)
    : WPQ_FileOpManager(userConfig, results, "CopyResults", "ZRK_CopyManager", Rate::kMegabytes)
{
}

ZRK_CopyManager::~ZRK_CopyManager()
{
    // The thread must end here, while m_copyCommand and this class's overrides still exist; by the
    // time the base destructor runs, both are gone.
    EndThread();
}

int ZRK_CopyManager::Init(ZRK_CopyCommand* command, ZRK_ConfigObj* results)
{
    // ThreadFunc reads m_copyCommand without a lock, so it must not be replaced during a run.
    if (!command || m_run.IsRunning()) return 0;
    if (command->GetInputs()->Count() == 0 || !command->GetDestDir()[0]) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_CopyManager::Init: no inputs or no destination.");
        return 0;
    }
    m_copyCommand = *command;
    SetCallerResults(results);
    return 1;
}

int ZRK_CopyManager::CreateDestDir(const char* root, const char* rel, uint32_t* err)
{
    char normal[ZRK_PATH_SIZE];
    if (!root || !ZRK_NormalizePath(root, normal, sizeof normal, 1)) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    if (!ZRK_MakeFolders(normal, 0777, err)) return 0;
    ZRK_SafeDir base, dir;
    if (!base.Open(normal, normal, err)) return 0;
    return rel && rel[0] ? dir.OpenBelow(base, rel, 1, err) : 1;
}

uint32_t ZRK_CopyManager::ThreadFunc()
{
    const uint64_t start = ZRK_MonotonicMs();
    Begin();

    const int compressed = m_copyCommand.IsCompressedCopy() ? 1 : 0;
    const int move = m_copyCommand.IsMove() ? 1 : 0;
    ZRK_ClsCommand action;
    action.SetProcessMode(compressed ? (move ? ZRK_PROCESS_ZIP_MOVE : ZRK_PROCESS_ZIP_COPY)
                                     : (move ? ZRK_PROCESS_MOVE : ZRK_PROCESS_COPY));
    *action.GetCopyCommand() = m_copyCommand;
    // The mode chosen above already carries the compression, so the flag is cleared in the
    // action's copy; m_copyCommand keeps it.
    action.GetCopyCommand()->SetCompressedCopy(0);
    uint32_t err = 0;
    int ok =
        action.SetActionValue(m_copyCommand.GetDestDir()) && CreateDestDir(m_copyCommand.GetDestDir(), nullptr, &err);
    // err is still 0 when SetActionValue refused the destination, since && then skips
    // CreateDestDir; that case is logged as a path that is too long.
    if (!ok)
        m_processLog.AddOperation(m_copyCommand.GetDestDir(), ZRK_GetErrorDescr(err ? err : ZRK_ERR_PATH_TOO_LONG));
    else
        ok = Run(&action, &m_copyCommand, m_copyCommand.GetInputs(), m_copyCommand.GetStreamCount(), 0, start, &err);
    Tick(start);
    m_results.Clear();
    m_results.AddField("TotalFiles", m_totalFiles.load(), 0);
    m_results.AddField("CopyFiles", m_stats.doneFiles.load(), 0);
    m_results.AddField("ErrorFiles", m_stats.errorFiles.load(), 0);
    m_results.AddField("TotalSpace", m_totalSpace.load(), 0);
    m_results.AddField("CopySpace", m_copySpace.load(), 0);
    m_results.AddField("ProcessTime", m_pace.processTime.load(), 0);
    return End(ok);
}

int ZRK_CopyManager::UpdateStatusString()
{
    char size[ZRK_NAME_SIZE];
    ZRK_FormatSize(m_totalSpace.load(), size, sizeof size);
    m_run.line.Format("Total: %s, Files: %ld, Perf: %.0f Files/Sec, %.2f MB/sec", size,
                      static_cast<long>(m_totalFiles.load()), m_pace.filesPerSec.load(), m_pace.mbPerSec.load());
    return 1;
}

int ZRK_CopyManager::BuildProgressString(char* buffer, uint32_t size)
{
    return WPQ_FileOpRun::FormatDone(buffer, size, m_copyCommand.IsMove() ? "Moved" : "Copied", m_totalFiles.load(),
                                     m_totalSpace.load());
}

// Compares the folder with its ".." entry: /home on the root device has another inode than / and
// gives 0, while / gives 1. A regular file also gives 0, because stat on file/.. fails.
int ZRK_CopyManager::IsDiskRoot(const char* path)
{
    if (!path || !path[0]) return 0;
    struct stat self, parent;
    std::string up = std::string(path) + "/..";
    if (stat(path, &self) != 0 || stat(up.c_str(), &parent) != 0) return 0;
    // "/" is its own parent; a mount point sits on another device than its parent.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino ? 1 : 0;
}
