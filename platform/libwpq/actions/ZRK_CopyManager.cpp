#include "actions/ZRK_CopyManager.h"

#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "ZRK_SafeDir.h"
#include "ZRK_Time.h"
#include "commands/ZRK_ClsCommand.h"
#include "run/WPQ_StatusTable.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/stat.h>

ZRK_CopyManager::ZRK_CopyManager(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results)
    : m_callerResults(results), m_results("CopyResults"), m_processLog(ZRK_FILE_OP_LOG_MAXIMUM)
{
    m_valid = ZRK_ThreadObj::m_valid == 1 && m_run.pauseEvent.IsValidObject() && m_dirScout.IsValidObject() ? 1 : 0;
}

ZRK_CopyManager::~ZRK_CopyManager()
{
    m_run.RequestStop(0);
    Unlock("ZRK_CopyManager::~ZRK_CopyManager");
}

int ZRK_CopyManager::Init(ZRK_CopyCommand* command, ZRK_ConfigObj* results)
{
    if (!command || m_run.IsRunning()) return 0;
    if (command->GetInputs()->Count() == 0 || !command->GetDestDir()[0]) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_CopyManager::Init: no inputs or no destination.");
        return 0;
    }
    m_copyCommand = *command;
    if (results) m_callerResults = results;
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

int ZRK_CopyManager::StartProcess()
{
    return m_run.Start(this, "ZRK_CopyManager");
}

int ZRK_CopyManager::Pause()
{
    return m_run.Pause();
}

int ZRK_CopyManager::Continue()
{
    return m_run.Continue();
}

int ZRK_CopyManager::StopProcess(int canceled)
{
    m_run.Stop(this, canceled, "ZRK_CopyManager");
    return 1;
}

void ZRK_CopyManager::AddTotalSpace(uint64_t bytes)
{
    ZRK_MutexLock hold(m_counterLock);
    m_totalSpace.fetch_add(bytes);
}

void ZRK_CopyManager::AddCopySpace(uint64_t bytes)
{
    ZRK_MutexLock hold(m_counterLock);
    m_copySpace.fetch_add(bytes);
}

void ZRK_CopyManager::Tick(uint64_t startMs)
{
    m_totalDirs.store(m_dirScout.GetTotalDirectories());
    m_totalFiles.store(m_dirScout.GetTotalFiles());
    {
        ZRK_MutexLock hold(m_counterLock);
        m_totalSpace.store(m_dirScout.GetTotalSpace());
        m_copySpace.store(m_stats.doneSpace.load());
    }
    m_pace.Update(startMs, m_stats.doneFiles.load(), m_copySpace.load());
    m_progress.store(
        WPQ_FileOpRun::Percent(uint64_t(m_stats.doneFiles.load()) + m_stats.errorFiles.load(), m_totalFiles.load()));
    UpdateStatusString();
}

uint32_t ZRK_CopyManager::ThreadFunc()
{
    const uint64_t start = ZRK_MonotonicMs();
    WPQ_FileOpRun::Restart(&m_stats, &m_dirScout, &m_processLog);

    const int compressed = m_copyCommand.IsCompressedCopy() ? 1 : 0;
    const int move = m_copyCommand.IsMove() ? 1 : 0;
    ZRK_ClsCommand action;
    action.SetProcessMode(compressed ? (move ? ZRK_PROCESS_ZIP_MOVE : ZRK_PROCESS_ZIP_COPY)
                                     : (move ? ZRK_PROCESS_MOVE : ZRK_PROCESS_COPY));
    *action.GetCopyCommand() = m_copyCommand;
    action.GetCopyCommand()->SetCompressedCopy(0);
    action.SetBlockDelay(m_copyCommand.GetBlockDelay());
    action.SetFileDelay(m_copyCommand.GetFileDelay());
    uint32_t err = 0;
    int ok =
        action.SetActionValue(m_copyCommand.GetDestDir()) && CreateDestDir(m_copyCommand.GetDestDir(), nullptr, &err);
    if (!ok) {
        m_processLog.AddOperation(m_copyCommand.GetDestDir(), ZRK_GetErrorDescr(err ? err : ZRK_ERR_PATH_TOO_LONG));
    } else {
        WPQ_FileOpRun run(&action, &m_processLog, &m_dirScout, &m_stats);
        ok = run.Run(
            m_copyCommand.GetInputs(), std::max<uint32_t>(1, m_copyCommand.GetStreamCount()), 0, &m_run.stop,
            &m_run.pauseEvent, [&] { Tick(start); }, &err);
    }
    Tick(start);
    m_results.Clear();
    m_results.AddField("TotalFiles", m_totalFiles.load(), 0);
    m_results.AddField("CopyFiles", m_stats.doneFiles.load(), 0);
    m_results.AddField("ErrorFiles", m_stats.errorFiles.load(), 0);
    m_results.AddField("TotalSpace", m_totalSpace.load(), 0);
    m_results.AddField("CopySpace", m_copySpace.load(), 0);
    m_results.AddField("ProcessTime", m_pace.processTime.load(), 0);
    return m_run.Finish(ok);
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

int ZRK_CopyManager::GetStatusInfo(uint32_t index, char* name, char* value)
{
    return WPQ_GetStatusInfo(WPQ_FILE_OP_ROWS, WPQ_FILE_OP_ROW_COUNT, index, name, value);
}

const char* ZRK_CopyManager::GetStatusIcon(uint32_t index)
{
    return WPQ_GetStatusIcon(WPQ_FILE_OP_ROWS, WPQ_FILE_OP_ROW_COUNT, index);
}

int ZRK_CopyManager::GetStatusValue(uint32_t index, char* value)
{
    if (!value) return 0;
    switch (index) {
    case 0: ZRK_Format(value, WPQ_STATUS_TEXT_SIZE, "%lu", static_cast<unsigned long>(m_totalDirs.load())); return 1;
    case 1: ZRK_Format(value, WPQ_STATUS_TEXT_SIZE, "%lu", static_cast<unsigned long>(m_totalFiles.load())); return 1;
    case 2: ZRK_FormatSize(m_totalSpace.load(), value, WPQ_STATUS_TEXT_SIZE); return 1;
    case 3: ZRK_FormatTime(m_pace.processTime.load(), value, WPQ_STATUS_TEXT_SIZE); return 1;
    case 4: ZRK_Format(value, WPQ_STATUS_TEXT_SIZE, "%.2f MB/Sec", m_pace.mbPerSec.load()); return 1;
    case 5:
        ZRK_Format(value, WPQ_STATUS_TEXT_SIZE, "%lu", static_cast<unsigned long>(m_processLog.GetErrorCount()));
        return 1;
    default: return WPQ_SetStatusNA(value);
    }
}

int ZRK_CopyManager::IsDiskRoot(const char* path)
{
    if (!path || !path[0]) return 0;
    struct stat self, parent;
    std::string up = std::string(path) + "/..";
    if (stat(path, &self) != 0 || stat(up.c_str(), &parent) != 0) return 0;
    // "/" is its own parent; a mount point sits on another device than its parent.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino ? 1 : 0;
}
