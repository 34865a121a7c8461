/*
 * Runs a copy or delete action on a background thread for a derived manager and keeps the figures
 * that pollers read. Start, pause and stop go to the run state, which holds the thread's flags and
 * status. On the worker thread Begin must come before Run, which builds a WPQ_FileOpRun over the
 * manager's own scanner, log and counters. During that run Tick copies the counters into the
 * atomics behind the progress and the status table.
 */
#include "actions/WPQ_FileOpManager.h"

#include "ZRK_Format.h"
#include "commands/ZRK_ClsCommand.h"
#include "run/WPQ_StatusTable.h"

#include <algorithm>

WPQ_FileOpManager::WPQ_FileOpManager(WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results, const char* resultsName,
                                     const char* owner, Rate rate)
    : m_callerResults(results), m_results(resultsName), m_processLog(ZRK_FILE_OP_LOG_MAXIMUM),
      m_fileScanner(userConfig), m_owner(owner), m_rate(rate)
{
    // The walk of large trees is the engine's: one worker per core, more
    // while they wait on the disk.
    m_fileScanner.SetDirScanThreads(0);
    m_valid = ZRK_ThreadObj::m_valid == 1 && m_run.pauseEvent.IsValidObject() ? 1 : 0;
}

void WPQ_FileOpManager::EndThread()
{
    m_run.RequestStop(0);
    WPQ_RunState::Collect(this, m_owner, "EndThread");
}

int WPQ_FileOpManager::StartProcess()
{
    return m_run.Start(this, m_owner);
}

int WPQ_FileOpManager::Pause()
{
    return m_run.Pause();
}

int WPQ_FileOpManager::Continue()
{
    return m_run.Continue();
}

int WPQ_FileOpManager::StopProcess(int canceled)
{
    m_run.Stop(this, canceled, m_owner);
    return 1;
}

void WPQ_FileOpManager::Begin()
{
    WPQ_FileOpRun::Restart(&m_stats, &m_processLog);
    m_removedPaths.clear();
}

int WPQ_FileOpManager::Run(ZRK_ClsCommand* action, WPQ_Command* command, ZRK_List<uint32_t>* inputs, uint32_t streams,
                           int deleteEmptyDirs, uint64_t startMs, uint32_t* err)
{
    // The delays travel on the action because the workers read them back from it when they pace
    // themselves after a file.
    action->SetBlockDelay(command->GetBlockDelay());
    action->SetFileDelay(command->GetFileDelay());
    WPQ_FileOpRun run(action, &m_processLog, &m_fileScanner, &m_stats);
    int ok = run.Run(
        inputs, std::max<uint32_t>(1, streams), deleteEmptyDirs, &m_run.stop, &m_run.pauseEvent, [&] { Tick(startMs); },
        err);
    // Taken even when the run failed or was stopped, so files already moved or deleted by then are
    // still reported.
    run.TakeRemovedPaths(&m_removedPaths);
    return ok;
}

void WPQ_FileOpManager::Tick(uint64_t startMs)
{
    m_totalDirs.store(m_stats.walkDirs.load());
    m_totalFiles.store(m_stats.walkFiles.load());
    m_totalSpace.store(m_stats.walkSpace.load());
    // Comes after the totals are copied and before the progress is computed, so totals that a
    // derived manager sets here count in the percentage.
    SyncCounters();
    m_pace.Update(startMs, m_stats.doneFiles.load(), m_stats.doneSpace.load());
    // Failed files count as handled: 90 done and 10 failed of 100 give 100, not 90.
    m_progress.store(
        WPQ_FileOpRun::Percent(uint64_t(m_stats.doneFiles.load()) + m_stats.errorFiles.load(), m_totalFiles.load()));
    UpdateStatusString();
}

int WPQ_FileOpManager::GetStatusInfo(uint32_t index, char* name, char* value)
{
    return WPQ_GetStatusInfo(WPQ_FILE_OP_ROWS, WPQ_FILE_OP_ROW_COUNT, index, name, value);
}

const char* WPQ_FileOpManager::GetStatusIcon(uint32_t index)
{
    return WPQ_GetStatusIcon(WPQ_FILE_OP_ROWS, WPQ_FILE_OP_ROW_COUNT, index);
}

int WPQ_FileOpManager::GetStatusValue(uint32_t index, char* value)
{
    using F = WPQ_StatusFormat;
    const bool megabytes = m_rate == Rate::kMegabytes;
    // The order must match WPQ_FILE_OP_ROWS, since names, icons and values are looked up by the
    // same index.
    const tagWPQ_STATUS_VALUE values[kStatusRows] = {
        {F::kCount, m_totalDirs.load(), 0},
        {F::kCount, m_totalFiles.load(), 0},
        {F::kSize, m_totalSpace.load(), 0},
        {F::kTime, m_pace.processTime.load(), 0},
        {megabytes ? F::kMBPerSec : F::kFilesPerSec, 0, megabytes ? m_pace.mbPerSec.load() : m_pace.filesPerSec.load()},
        {F::kCount, m_processLog.GetErrorCount(), 0},
    };
    return WPQ_GetStatusValue(values, kStatusRows, index, value);
}
