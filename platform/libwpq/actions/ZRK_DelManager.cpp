#include "actions/ZRK_DelManager.h"

#include "ZRK_Error.h"
#include "ZRK_Format.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "commands/ZRK_ClsCommand.h"
#include "run/WPQ_StatusTable.h"

#include <algorithm>

ZRK_DelManager::ZRK_DelManager(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results)
    : m_callerResults(results), m_results("DeleteResults"), m_processLog(ZRK_FILE_OP_LOG_MAXIMUM)
{
    m_valid = ZRK_ThreadObj::m_valid == 1 && m_run.pauseEvent.IsValidObject() && m_dirScout.IsValidObject() ? 1 : 0;
}

ZRK_DelManager::~ZRK_DelManager()
{
    m_run.RequestStop(0);
    Unlock("ZRK_DelManager::~ZRK_DelManager");
}

int ZRK_DelManager::Init(ZRK_DelCommand* command, ZRK_ConfigObj* results)
{
    if (!command || m_run.IsRunning()) return 0;
    if (command->GetInputs()->Count() == 0) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_DelManager::Init: no inputs.");
        return 0;
    }
    m_delCommand = *command;
    if (results) m_callerResults = results;
    return 1;
}

int ZRK_DelManager::StartProcess()
{
    return m_run.Start(this, "ZRK_DelManager");
}

int ZRK_DelManager::Pause()
{
    return m_run.Pause();
}

int ZRK_DelManager::Continue()
{
    return m_run.Continue();
}

int ZRK_DelManager::StopProcess(int canceled)
{
    m_run.Stop(this, canceled, "ZRK_DelManager");
    return 1;
}

void ZRK_DelManager::AddErrorFiles()
{
    ZRK_MutexLock hold(m_counterLock);
    m_errorFiles.fetch_add(1);
}

void ZRK_DelManager::AddCounters(uint32_t tasks, uint32_t files, uint64_t bytes)
{
    ZRK_MutexLock hold(m_counterLock);
    m_completedTasks.fetch_add(tasks);
    m_totalFiles.fetch_add(files);
    m_totalSpace.fetch_add(bytes);
}

void ZRK_DelManager::Tick(uint64_t startMs)
{
    {
        ZRK_MutexLock hold(m_counterLock);
        m_totalDirs.store(m_dirScout.GetTotalDirectories());
        m_totalFiles.store(m_dirScout.GetTotalFiles());
        m_totalSpace.store(m_dirScout.GetTotalSpace());
        m_completedTasks.store(m_stats.doneFiles.load() + m_stats.errorFiles.load());
    }
    m_pace.Update(startMs, m_stats.doneFiles.load(), m_stats.doneSpace.load());
    m_progress.store(WPQ_FileOpRun::Percent(m_completedTasks.load(), m_totalFiles.load()));
    UpdateStatusString();
}

uint32_t ZRK_DelManager::ThreadFunc()
{
    const uint64_t start = ZRK_MonotonicMs();
    WPQ_FileOpRun::Restart(&m_stats, &m_dirScout, &m_processLog);

    ZRK_ClsCommand action;
    action.SetProcessMode(ZRK_PROCESS_DELETE);
    *action.GetDelCommand() = m_delCommand;
    action.SetBlockDelay(m_delCommand.GetBlockDelay());
    action.SetFileDelay(m_delCommand.GetFileDelay());
    uint32_t err = 0;
    WPQ_FileOpRun run(&action, &m_processLog, &m_dirScout, &m_stats);
    int ok = run.Run(
        m_delCommand.GetInputs(), std::max<uint32_t>(1, m_delCommand.GetStreamCount()),
        m_delCommand.GetDeleteEmptyDirs(), &m_run.stop, &m_run.pauseEvent, [&] { Tick(start); }, &err);
    Tick(start);
    m_results.Clear();
    m_results.AddField("TotalFiles", m_totalFiles.load(), 0);
    m_results.AddField("DeletedFiles", m_stats.doneFiles.load(), 0);
    m_results.AddField("ErrorFiles", GetErrorFiles(), 0);
    m_results.AddField("TotalSpace", m_totalSpace.load(), 0);
    m_results.AddField("ProcessTime", m_pace.processTime.load(), 0);
    return m_run.Finish(ok);
}

int ZRK_DelManager::UpdateStatusString()
{
    char size[ZRK_NAME_SIZE];
    ZRK_FormatSize(m_totalSpace.load(), size, sizeof size);
    m_run.line.Format("Total: %s, Files: %ld, Perf: %.2f MB/sec", size, static_cast<long>(m_totalFiles.load()),
                      m_pace.mbPerSec.load());
    return 1;
}

int ZRK_DelManager::BuildProgressString(char* buffer, uint32_t size)
{
    return WPQ_FileOpRun::FormatDone(buffer, size, "Deleted", m_totalFiles.load(), m_totalSpace.load());
}

int ZRK_DelManager::GetStatusInfo(uint32_t index, char* name, char* value)
{
    return WPQ_GetStatusInfo(WPQ_FILE_OP_ROWS, WPQ_FILE_OP_ROW_COUNT, index, name, value);
}

const char* ZRK_DelManager::GetStatusIcon(uint32_t index)
{
    return WPQ_GetStatusIcon(WPQ_FILE_OP_ROWS, WPQ_FILE_OP_ROW_COUNT, index);
}

int ZRK_DelManager::GetStatusValue(uint32_t index, char* value)
{
    if (!value) return 0;
    switch (index) {
    case 0: ZRK_Format(value, WPQ_STATUS_TEXT_SIZE, "%lu", static_cast<unsigned long>(m_totalDirs.load())); return 1;
    case 1: ZRK_Format(value, WPQ_STATUS_TEXT_SIZE, "%lu", static_cast<unsigned long>(m_totalFiles.load())); return 1;
    case 2: ZRK_FormatSize(m_totalSpace.load(), value, WPQ_STATUS_TEXT_SIZE); return 1;
    case 3: ZRK_FormatTime(m_pace.processTime.load(), value, WPQ_STATUS_TEXT_SIZE); return 1;
    case 4: ZRK_FormatFileRate(m_pace.filesPerSec.load(), value, WPQ_STATUS_TEXT_SIZE); return 1;
    case 5:
        ZRK_Format(value, WPQ_STATUS_TEXT_SIZE, "%lu", static_cast<unsigned long>(m_processLog.GetErrorCount()));
        return 1;
    default: return WPQ_SetStatusNA(value);
    }
}
