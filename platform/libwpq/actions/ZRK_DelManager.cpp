/*
 * Runs a delete command through the shared file-operation base class. Init takes the command only
 * while no run is active; ThreadFunc wraps a copy of it in an action with the delete mode, lets
 * Run work through the inputs and writes the counters to the results before End gives the thread's
 * return value.
 */
#include "actions/ZRK_DelManager.h"

#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "commands/ZRK_ClsCommand.h"

ZRK_DelManager::ZRK_DelManager(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results)
    : WPQ_FileOpManager(userConfig, results, "DeleteResults", "ZRK_DelManager", Rate::kFiles)
{
}

ZRK_DelManager::~ZRK_DelManager()
{
    // Ends the thread before m_delCommand, whose inputs Run works on, is destroyed.
    EndThread();
}

int ZRK_DelManager::Init(ZRK_DelCommand* command, ZRK_ConfigObj* results)
{
    if (!command || m_run.IsRunning()) return 0;
    if (command->GetInputs()->Count() == 0) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_DelManager::Init: no inputs.");
        return 0;
    }
    m_delCommand = *command;
    SetCallerResults(results);
    return 1;
}

uint32_t ZRK_DelManager::ThreadFunc()
{
    const uint64_t start = ZRK_MonotonicMs();
    Begin();

    ZRK_ClsCommand action;
    action.SetProcessMode(ZRK_PROCESS_DELETE);
    *action.GetDelCommand() = m_delCommand;
    uint32_t err = 0;
    // Unlike a copy, a delete has no destination to prepare, so ok comes from Run alone.
    int ok = Run(&action, &m_delCommand, m_delCommand.GetInputs(), m_delCommand.GetStreamCount(),
                 m_delCommand.GetDeleteEmptyDirs(), start, &err);
    Tick(start);
    m_results.Clear();
    m_results.AddField("TotalFiles", m_totalFiles.load(), 0);
    m_results.AddField("DeletedFiles", m_stats.doneFiles.load(), 0);
    // Adds two counters: with 2 errors in the run's statistics and 1 from AddErrorFiles the field
    // shows 3.
    m_results.AddField("ErrorFiles", GetErrorFiles(), 0);
    m_results.AddField("TotalSpace", m_totalSpace.load(), 0);
    m_results.AddField("ProcessTime", m_pace.processTime.load(), 0);
    return End(ok);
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
