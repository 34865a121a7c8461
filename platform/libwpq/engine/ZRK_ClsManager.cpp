#include "engine/ZRK_ClsManager.h"

#include "ZRK_Error.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "actions/ZRK_ClsProc.h"
#include "engine/WPQ_RunInputs.h"
#include "modules/ZRK_ClsModuleList.h"
#include "scan/WPQ_ScanPilot.h"

ZRK_ClsManager::ZRK_ClsManager(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params)
    : WPQ_ScanManager(userConfig, "ZRK_ClsManager", kMaxLoggedErrors), m_config(config), m_userConfig(userConfig),
      m_params(params), m_pipeline(m_report, m_command, m_module, m_counts, m_run.canceled),
      m_report(config, userConfig), m_command(userConfig)
{
    if (!m_report.IsValidObject() || !m_command.IsValidObject()) m_valid = 0;
}

ZRK_ClsManager::~ZRK_ClsManager()
{
    EndThread();
}

int ZRK_ClsManager::Init(ZRK_ClsCommand* command)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (GetStatus() == ZRK_THREAD_RUNNING) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::Init: already running.");
        return 0;
    }
    if (!command) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::Init: no command.");
        return 0;
    }
    m_initialised = 0;
    m_command = *command;
    if (!m_command.IsValidObject()) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::Init: cannot copy command - %s", command->GetName());
        return 0;
    }
    if (m_runPerfModeSet.load())
        m_command.SetPerfMode(m_runPerfMode.load());
    else
        m_runPerfMode.store(m_command.GetPerfMode());
    m_outputExclusions.clear();
    WPQ_RunInputs::Prepare(&m_command, &m_outputExclusions);
    if (m_command.GetInputs()->Count() == 0) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::Init: no inputs - %s", command->GetName());
        return 0;
    }
    // Shares are walked through SMB; the file actions work on local paths only.
    if (m_command.GetProcessMode() != ZRK_PROCESS_CLASSIFY && m_command.IncludesNetworkLocations()) {
        report(ZRK_LEVEL_ERROR,
               "ZRK_ClsManager::Init: file actions on network shares are not supported; mount the share and "
               "classify its folder - %s",
               command->GetName());
        return 0;
    }
    uint32_t err = 0;
    if (!ZRK_ClsModuleList::LoadPlugin(m_command.GetPluginName(), &m_module, &err)) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::Init: cannot load classification plugin - %s (ERR:%lu)",
               ZRK_ClsModuleList::PluginName(m_command.GetPluginName()), (unsigned long)err);
        return 0;
    }
    ZRK_SearchRuleList* rules = m_command.GetSearchRules();
    m_useRules = rules->GetRuleCount() > 0 ? 1 : 0;
    m_ruleFlags = 0;
    if (m_useRules) {
        if (!rules->Init(m_config, m_userConfig, m_params)) {
            report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::Init: invalid rules - %s", command->GetName());
            return 0;
        }
        rules->GetFileInfoFlags(&m_ruleFlags);
    }
    m_showUsers = m_command.GetShowUsers();
    m_initialised = 1;
    return 1;
}

int ZRK_ClsManager::ClearAll()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_pipeline.Clear();
    ClearLog();
    return 1;
}

int ZRK_ClsManager::ResetAll()
{
    if (!WPQ_ScanManager::ResetAll()) return 0;
    m_actionStage = 0;
    return 1;
}

int ZRK_ClsManager::PrepareRun()
{
    ClearAll();
    m_pipeline.Prepare(m_useRules, m_ruleFlags, m_showUsers, m_fileCallback, m_fileCallbackData);
    {
        ZRK_StdLock lock(m_pipeline.ReportLock());
        FillReportHeader();
    }
    BeginScanner();
    for (auto* it = m_command.GetInputs()->GetHead(); it; it = it->GetNext())
        if (it->GetName() && !m_scanner.AddInput(it->GetName()))
            LogError(it->GetName(), ZRK_ERR_PATH_TOO_LONG, "input path too long");
    for (const std::string& dir : m_outputExclusions)
        m_scanner.GetExcludeDirs()->AddPath(dir.c_str());
    m_scanner.SetEntryFields(m_pipeline.EntryFields());
    // The walk's total counts space as the command does (WPQ_CountedSize).
    m_scanner.SetUpdateSizeOnDisk(m_command.GetDscMode() == 1 ? 1 : 0);
    m_scanner.SetParams(m_params);
    return EndScanner(&m_command, m_command.GetDirScanThreads(), this);
}

int ZRK_ClsManager::Pause()
{
    if (!m_run.IsRunning()) return 0;
    if (!m_actionStage.load()) {
        m_scanner.Pause();
        // The walk may have ended and the action begun meanwhile.
        if (!m_actionStage.load()) {
            m_pauses.Pause(ZRK_MonotonicMs());
            return 1;
        }
        m_scanner.Continue();
    }
    ZRK_GetReportFunction(__FILE__, __LINE__)(
        ZRK_LEVEL_WARNING, "The file action of %s cannot be paused; stop it instead.", m_command.GetName());
    return 0;
}

void ZRK_ClsManager::SetRunPerfMode(uint32_t mode)
{
    m_runPerfMode.store(mode);
    m_runPerfModeSet.store(1);
    uint32_t fileDelay = 0, blockDelay = 0;
    WPQ_Command::GetPerfDelays(mode, 1, &fileDelay, &blockDelay);
    m_scanner.SetRunDelays(fileDelay, blockDelay);
}

uint32_t ZRK_ClsManager::ThreadFunc()
{
    const uint64_t start = ZRK_MonotonicMs();
    uint32_t err = m_pipeline.Start(m_scanner.GetDirScanThreads());
    FindLastWalk();
    if (err || !StartWalk(&err)) {
        m_pipeline.Finish(0);
        return EndAborted(err);
    }
    // A mode chosen while the walk started wins over the command's delays
    // that Start took.
    if (m_runPerfModeSet.load()) SetRunPerfMode(m_runPerfMode.load());
    WalkToEnd(start);
    // The walk is over; the processing threads finish what it queued, helped
    // by as many threads as the walk had cores.
    uint32_t helpers = m_scanner.GetWorkerCount();
    m_pipeline.Finish(helpers < WPQ_ScanPilot::InitialWorkers() ? helpers : WPQ_ScanPilot::InitialWorkers());
    FinishRun(start);
    return 1;
}

// On the run's thread: a store that takes a while to answer delays the
// walk, never the caller of StartProcess. The header was filled before the
// thread started and stays as it is.
void ZRK_ClsManager::FindLastWalk()
{
    WPQ_ReportTotals last;
    if (m_lastReportFinder && m_lastReportFinder(m_report, &last))
        m_scanner.SetLastWalk(WPQ_ScanProgress::WalkOf(last));
    else
        m_scanner.SetLastWalk(WPQ_ScanProgress::LastWalk());
}

void ZRK_ClsManager::SyncTotals()
{
    m_counts.totalDirs = m_scanner.GetTotalDirs();
    m_counts.totalFiles = m_scanner.GetTotalFiles();
    m_counts.totalSpace = m_scanner.GetTotalSpace();
    m_counts.excludedDirs = m_scanner.GetExcludedDirs();
    m_pipeline.Beat();
}

void ZRK_ClsManager::FinishRun(uint64_t startMs)
{
    Tick(startMs);
    {
        ZRK_StdLock lock(m_pipeline.ReportLock());
        m_report.GetResultsModule()->SortGroupList(m_command.GetSortingMode(), 0);
        m_report.GetResultsModule()->SortClassList(m_command.GetSortingMode(), 0);
        m_report.SetTotals(GetTotals());
        WriteResults(m_report.GetResults(), m_counts.totalDirs.load(), true);
    }
    if (!EndWalk() || !RunFileAction()) return;
    SaveRunReport();
    EndDone();
}

// A command that organises files (link, copy, move, compress, delete, custom
// command) acts on the classified files once the report is complete, still
// within the run: status 11 lasts until the action is over, and a stop stops
// it. Per-file failures join the run's process log. 0 when the action failed
// or was stopped (the final status is then set here).
int ZRK_ClsManager::RunFileAction()
{
    if (m_command.GetProcessMode() == ZRK_PROCESS_CLASSIFY || m_counts.processedFiles.load() == 0) return 1;
    if (m_beforeAction) m_beforeAction(m_beforeActionData);
    ZRK_ProcessLog log(kMaxLoggedErrors);
    uint32_t err = 0;
    ZRK_ClsProc::ActionTotals done;
    // From here on "done" counts what the action finished, not the report's
    // files, and the status line follows the action.
    m_counts.doneFiles = 0;
    m_counts.doneSpace = 0;
    m_actionStartMs = ZRK_MonotonicMs();
    m_actionStage = 1;
    auto progress = [this](const ZRK_ClsProc::ActionTotals& now) {
        m_counts.doneFiles = now.doneFiles;
        m_counts.doneSpace = now.doneSpace;
    };
    int ok = ZRK_ClsProc::RunReportAction(m_config, m_userConfig, &m_command, &m_report, &log, GetStopEvent(), &err,
                                          &done, progress);
    m_actionStage = 0;
    m_counts.doneFiles = done.doneFiles;
    m_counts.doneSpace = done.doneSpace;
    m_counts.errorFiles.fetch_add(done.errorFiles);
    {
        ZRK_StdLock lock(m_logLock);
        ZRK_List<ZRK_ProcessOp*>* ops = log.GetOperationList();
        for (auto* item = ops->GetHead(); item; item = item->GetNext())
            if (item->GetValue())
                m_processLog.AddOperation(item->GetValue()->GetName(), item->GetValue()->GetDescription());
    }
    if (ok) return 1;
    if (m_run.canceled.load() || err == ZRK_ERR_CANCELED) {
        m_run.canceled = 1;
        m_run.End(ZRK_STATUS_CANCELED, "Operation Canceled");
        return 0;
    }
    m_abortStatusCode = err;
    // The reason and what it concerns (the output folder, the archive, the
    // custom command), as the user gave it.
    m_run.EndFormat(ZRK_STATUS_FAILED, "The file action failed: %s - %s", ZRK_GetErrorDescr(err),
                    m_command.GetActionValue());
    return 0;
}

// The command's "save the report after every run", once the report and the
// file action are done; a failure is one more error of the run.
void ZRK_ClsManager::SaveRunReport()
{
    if (!m_command.GetSaveReport() || m_counts.processedFiles.load() == 0) return;
    std::string where, why = "this program does not save reports after a run";
    m_run.line.Set("Saving the report ...");
    if (m_reportSaver && m_reportSaver(m_command, &m_report, &where, &why)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_INFO, "%s - report saved to %s", m_command.GetName(),
                                                  where.c_str());
        return;
    }
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s - the report could not be saved: %s",
                                              m_command.GetName(), why.c_str());
    ZRK_StdLock lock(m_logLock);
    m_processLog.AddOperation("Save Report", why.c_str());
}

void ZRK_ClsManager::FillReportHeader()
{
    // A command's host name, when it has one, names the host in its reports.
    FillHeader(&m_report, &m_command, m_command.GetHostName(), m_command.GetName());
    // The order of the results and of the files listed per class.
    m_report.SetSortingMode(m_command.GetSortingMode());
    m_report.SetPluginName(m_module.GetModuleName());
    m_report.SetShowUsers(m_showUsers);
    m_report.GetResultsModule()->SetModuleName(m_module.GetModuleName());
    for (auto* it = m_command.GetInputs()->GetHead(); it; it = it->GetNext())
        if (it->GetName()) m_report.GetInputs()->AddItemToTail(it->GetValue(), it->GetName());
    // The signature groups the reports of the same inputs (history, hosts).
    char text[ZRK_NAME_SIZE];
    if (WPQ_Command::BuildInputSignature(m_command.GetInputs(), text, sizeof text)) m_report.SetInputSignature(text);
    if (WPQ_Command::BuildInputDescription(m_command.GetInputs(), 0, text, sizeof text))
        m_report.SetInputDescription(text);
}

void ZRK_ClsManager::OnDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count)
{
    m_pipeline.Process(dir, entries, count);
}

void ZRK_ClsManager::OnScanError(const char* path, uint32_t err, const char* what)
{
    LogError(path, err, what);
}

int ZRK_ClsManager::UpdateStatusString()
{
    char size[ZRK_NAME_SIZE];
    if (m_actionStage.load()) {
        // The file action's own progress: the walk's totals stand still meanwhile.
        uint64_t ms = ZRK_MonotonicMs() - m_actionStartMs.load();
        double rate = ms ? double(m_counts.doneFiles.load()) * 1000.0 / double(ms) : 0.0;
        ZRK_FormatSize(m_counts.doneSpace.load(), size, sizeof size);
        m_run.line.Format("%s: %lu of %lu Files, %s, %.0f Files/sec", m_command.GetProcessModeName(),
                          (unsigned long)m_counts.doneFiles.load(), (unsigned long)m_counts.processedFiles.load(), size,
                          rate);
        return 1;
    }
    ZRK_FormatSize(GetTotalSpace(), size, sizeof size);
    m_run.line.Format("Total Files %ld, Total Space %s", (long)GetTotalFiles(), size);
    return 1;
}
