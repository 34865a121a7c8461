#include "size/ZRK_SizeManager.h"

#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "ZRK_Time.h"
#include "base/WPQ_OwnerNames.h"
#include "run/WPQ_StatusTable.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

std::string Resolve(const std::string& path)
{
    char real[PATH_MAX];
    return realpath(path.c_str(), real) ? std::string(real) : path;
}

int IsInside(const std::string& inner, const std::string& outer)
{
    if (inner.compare(0, outer.size(), outer) != 0) return 0;
    return inner.size() == outer.size() || inner[outer.size()] == '/' || outer == "/";
}

} // namespace

ZRK_SizeManager::ZRK_SizeManager(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results)
    : m_command(userConfig), m_scanner(userConfig)
{
    m_valid = m_report.IsValidObject() && m_command.IsValidObject() && m_processLog.IsValidObject() &&
                      ZRK_ThreadObj::IsValidObject()
                  ? 1
                  : 0;
}

ZRK_SizeManager::~ZRK_SizeManager()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) {
        m_scanner.Stop(ZRK_ERR_CANCELED);
        Unlock("ZRK_SizeManager::~ZRK_SizeManager");
    }
}

int ZRK_SizeManager::Init(ZRK_SizeCommand* command)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (GetStatus() == ZRK_THREAD_RUNNING || m_processStatus.load() == ZRK_STATUS_RUNNING) {
        report(ZRK_LEVEL_ERROR, "ZRK_SizeManager::Init: already running.");
        return 0;
    }
    if (!command) {
        report(ZRK_LEVEL_ERROR, "ZRK_SizeManager::Init: no command.");
        return 0;
    }
    if (command->GetInputs()->Count() == 0) {
        report(ZRK_LEVEL_ERROR, "ZRK_SizeManager::Init: no inputs - %s", command->GetName());
        return 0;
    }
    if (command->GetActionList()->Count() != 0) {
        report(ZRK_LEVEL_ERROR, "ZRK_SizeManager::Init: threshold actions are not carried out by this version - %s",
               command->GetName());
        return 0;
    }
    if (command->GetSaveReport() || command->GetSendReport()) {
        report(ZRK_LEVEL_ERROR, "ZRK_SizeManager::Init: the analysis does not save or mail its report itself - %s",
               command->GetName());
        return 0;
    }
    m_command = *command;
    if (!m_command.IsValidObject()) {
        report(ZRK_LEVEL_ERROR, "ZRK_SizeManager::Init: cannot copy command - %s", command->GetName());
        return 0;
    }
    m_initialised = 1;
    return 1;
}

void ZRK_SizeManager::SetStatusText(const char* text)
{
    m_statusText.Set(text);
}

const char* ZRK_SizeManager::GetStatusString()
{
    return m_statusText.Get();
}

int ZRK_SizeManager::UpdateStatusString()
{
    char size[ZRK_NAME_SIZE];
    char text[ZRK_NAME_SIZE];
    ZRK_FormatSize(GetTotalSpace(), size, sizeof size);
    ZRK_Format(text, sizeof text, "Total: %s, Files: %lu", size, (unsigned long)GetTotalFiles());
    SetStatusText(text);
    return 1;
}

void ZRK_SizeManager::LogError(const char* path, uint32_t err, const char* what)
{
    char text[ZRK_NAME_SIZE];
    ZRK_Format(text, sizeof text, "%s: %s (ERR:%lu)", what, ZRK_GetErrorDescr(err), (unsigned long)err);
    ZRK_StdLock lock(m_logLock);
    m_processLog.AddOperation(path, text);
}

uint32_t ZRK_SizeManager::LoggedErrors()
{
    ZRK_StdLock lock(m_logLock);
    return m_processLog.GetErrorCount();
}

// The scanner's inputs and the tree's, in the same order: folders first by
// their resolved paths, so that an input inside another (or the same folder
// named twice) is left out; then the single files outside every folder.
int ZRK_SizeManager::ConfigureRun()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    m_builder = std::make_unique<WPQ_SizeTreeBuilder>(
        &m_report, [this](const char* path, uint32_t err, const char* what) { LogError(path, err, what); });
    m_scanner.ClearInputs();
    m_scanner.GetExcludeDirs()->Clear();
    std::vector<std::string> folders; // resolved
    std::vector<std::pair<std::string, std::string>> folderInputs;
    for (auto* item = m_command.GetInputs()->GetHead(); item; item = item->GetNext()) {
        if (!item->GetName() || item->GetValue() != WPQ_INPUT_DIRECTORY) continue;
        std::string path = ZRK_TrimTrailingSlashes(item->GetName());
        folderInputs.emplace_back(path, Resolve(path));
    }
    for (size_t i = 0; i < folderInputs.size(); ++i) {
        bool inside = false;
        for (size_t j = 0; j < folderInputs.size() && !inside; ++j)
            inside = j != i && IsInside(folderInputs[i].second, folderInputs[j].second) &&
                     (folderInputs[i].second != folderInputs[j].second || j < i);
        if (inside) {
            report(ZRK_LEVEL_WARNING, "ZRK_SizeManager: input left out, it lies inside another input - %s",
                   folderInputs[i].first.c_str());
            continue;
        }
        if (!m_scanner.AddInput(folderInputs[i].first.c_str())) {
            LogError(folderInputs[i].first.c_str(), ZRK_ERR_PATH_TOO_LONG, "input path too long");
            continue;
        }
        m_builder->AddInput(folderInputs[i].first.c_str(), 0);
        folders.push_back(folderInputs[i].second);
    }
    std::unordered_set<std::string> files;
    for (auto* item = m_command.GetInputs()->GetHead(); item; item = item->GetNext()) {
        if (!item->GetName() || item->GetValue() == WPQ_INPUT_DIRECTORY) continue;
        std::string path = item->GetName();
        bool inside = false;
        for (const std::string& folder : folders)
            inside = inside || IsInside(path, folder);
        if (inside || !files.insert(path).second) continue;
        if (!m_scanner.AddInput(path.c_str())) {
            LogError(path.c_str(), ZRK_ERR_PATH_TOO_LONG, "input path too long");
            continue;
        }
        m_builder->AddInput(path.c_str(), 1);
    }
    for (ZRK_Field* f = m_command.GetExcludeDirs()->GetFieldList()->GetHead(); f; f = f->GetNext())
        if (f->GetName()) m_scanner.AddExcludeDir(f->GetName());
    m_scanner.SetDirScanThreads(m_command.GetMaxScanThreads());
    m_scanner.SetDirScanMode(m_command.GetDirScanMode());
    m_scanner.SetCommand(&m_command); // its delays pace the walk
    m_scanner.SetSink(m_builder.get());
    return m_scanner.GetInputCount() > 0;
}

void ZRK_SizeManager::FillHeader()
{
    uint64_t now = ZRK_GetAbsTime();
    char text[ZRK_NAME_SIZE];
    m_report.SetAbsTime(now);
    ZRK_FormatLocalDate(now, text, sizeof text);
    m_report.SetDate(text);
    ZRK_FormatLocalTime(now, text, sizeof text);
    m_report.SetTime(text);
    if (m_command.GetHostName()[0])
        m_report.SetHostName(m_command.GetHostName());
    else if (ZRK_GetHostName(text, sizeof text))
        m_report.SetHostName(text);
    if (ZRK_GetUserName(text, sizeof text)) m_report.SetUserName(text);
    m_report.SetCommandName(m_command.GetName());
    m_report.SetReportTitle(m_command.GetReportTitle()[0] ? m_command.GetReportTitle() : "Disk Space Analysis Report");
    m_report.SetShowUsers(m_command.GetShowUsers());
    m_report.SetReportLevels(m_command.GetReportLevels());
    m_report.SetFilesPerDir(m_command.GetFilesPerDir());
    m_report.SetExportLevels(m_command.GetExportLevels());
    m_report.SetExportPerLevel(m_command.GetExportPerLevel());
    m_report.SetSortingMode(m_command.GetSortingMode());
    WPQ_Command::CopyInputs(m_report.GetInputs(), m_command.GetInputs());
    if (WPQ_Command::BuildInputDescription(m_command.GetInputs(), 3, text, sizeof text))
        m_report.SetInputDescription(text);
}

int ZRK_SizeManager::StartProcess()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (GetStatus() == ZRK_THREAD_RUNNING || m_processStatus.load() == ZRK_STATUS_RUNNING) {
        report(ZRK_LEVEL_ERROR, "ZRK_SizeManager::StartProcess: already running.");
        return 0;
    }
    if (!m_initialised) {
        report(ZRK_LEVEL_ERROR, "ZRK_SizeManager::StartProcess: not initialised.");
        return 0;
    }
    m_report.ClearAll();
    {
        ZRK_StdLock lock(m_logLock);
        m_processLog.Clear();
    }
    m_canceled = 0;
    m_totalDirs = m_totalFiles = m_processedDirs = m_processedFiles = 0;
    m_excludedDirs = m_excludedFiles = m_skippedFiles = 0;
    m_totalSpace = m_processedSpace = m_excludedSpace = m_processTime = 0;
    m_filesPerSec = 0;
    SetStatusText("");
    FillHeader();
    if (!ConfigureRun()) {
        m_processStatus = ZRK_STATUS_FAILED;
        SetStatusText("Operation Failed");
        report(ZRK_LEVEL_ERROR, "ZRK_SizeManager::StartProcess: no input can be analysed - %s", m_command.GetName());
        return 0;
    }
    m_scanner.Continue();
    m_processStatus = ZRK_STATUS_RUNNING;
    uint32_t err = 0;
    if (!Lock(&err)) {
        m_processStatus = ZRK_STATUS_FAILED;
        SetStatusText("Operation Failed");
        report(ZRK_LEVEL_ERROR, "ZRK_SizeManager::StartProcess: cannot start process thread (ERR:%lu)",
               (unsigned long)err);
        return 0;
    }
    return 1;
}

int ZRK_SizeManager::Pause()
{
    if (m_processStatus.load() != ZRK_STATUS_RUNNING) return 0;
    m_scanner.Pause();
    return 1;
}

int ZRK_SizeManager::Continue()
{
    if (m_processStatus.load() != ZRK_STATUS_RUNNING) return 0;
    m_scanner.Continue();
    return 1;
}

int ZRK_SizeManager::StopProcess(int reason)
{
    if (GetStatus() != ZRK_THREAD_RUNNING) return 1;
    if (reason && m_processStatus.load() == ZRK_STATUS_RUNNING) {
        m_canceled = 1;
        m_scanner.Stop(ZRK_ERR_CANCELED);
    }
    Unlock("ZRK_SizeManager::StopProcess");
    return 1;
}

void ZRK_SizeManager::UpdateRates(uint64_t startMs)
{
    m_totalDirs = m_scanner.GetTotalDirs();
    m_processedDirs = m_scanner.GetProcessedDirs();
    m_excludedDirs = m_scanner.GetExcludedDirs();
    m_processedFiles = m_builder->GetFileCount();
    m_processedSpace = m_builder->GetFileSpace();
    m_totalFiles = m_processedFiles.load();
    m_totalSpace = m_processedSpace.load();
    uint64_t ms = ZRK_MonotonicMs() - startMs;
    m_processTime = ms;
    m_filesPerSec = ms ? double(m_processedFiles.load()) * 1000.0 / double(ms) : 0.0;
}

uint32_t ZRK_SizeManager::ThreadFunc()
{
    uint64_t start = ZRK_MonotonicMs();
    uint32_t err = 0;
    if (!m_scanner.Start(&err)) {
        SetStatusText("Cannot start the file scanner");
        LogError(m_command.GetName(), err, "cannot start the file scanner");
        m_processStatus = ZRK_STATUS_ABORTED;
        return 0;
    }
    while (!m_scanner.Wait(100)) {
        if (GetStopEvent()->Wait(0) == ZRK_WAIT_OK && !m_scanner.IsAborted()) {
            m_canceled = 1;
            m_scanner.Stop(ZRK_ERR_CANCELED);
        }
        UpdateRates(start);
    }
    int complete = m_builder->Finish(m_command.GetSortingMode());
    UpdateRates(start);
    // The totals of the tree include the folders' own sizes, as du counts them.
    m_totalSpace = m_report.GetSizeTree()->GetTotalSpace();
    m_processedSpace = m_totalSpace.load();
    if (m_report.GetShowUsers()) FillOwners();
    FillResults();

    uint32_t inputsFailed = 0;
    for (uint32_t i = 0; i < m_scanner.GetInputCount(); ++i)
        if (m_scanner.GetScanTask(i)->GetStatus() == ZRK_STATUS_FAILED) ++inputsFailed;
    if (!complete) {
        SetStatusText("Not enough memory for the analysis");
        m_processStatus = ZRK_STATUS_FAILED;
    } else if (m_canceled.load()) {
        SetStatusText("Operation Canceled");
        m_processStatus = ZRK_STATUS_CANCELED;
    } else if (inputsFailed && inputsFailed == m_scanner.GetInputCount()) {
        SetStatusText("Cannot access the inputs");
        m_processStatus = ZRK_STATUS_ABORTED;
    } else if (LoggedErrors()) {
        SetStatusText("Operation Completed With Errors");
        m_processStatus = ZRK_STATUS_COMPLETED_WITH_ERRORS;
    } else {
        SetStatusText("Operation Successfully Completed");
        m_processStatus = ZRK_STATUS_COMPLETED;
    }
    return m_processStatus.load() == ZRK_STATUS_FAILED ? 0 : 1;
}

// Files and bytes per owner, from the uids of the files (names looked up once each).
void ZRK_SizeManager::FillOwners()
{
    struct Totals {
        uint32_t files = 0;
        uint64_t space = 0;
    };
    std::unordered_map<uint32_t, Totals> byUid;
    std::vector<ZRK_SizeTree*> pending{m_report.GetSizeTree()};
    while (!pending.empty()) {
        ZRK_SizeTree* node = pending.back();
        pending.pop_back();
        for (tagZRK_SIZE_LIST_ITEM* e = node->GetItemList()->first; e; e = e->next) {
            if (e->subtree) {
                pending.push_back(e->subtree);
                continue;
            }
            Totals& t = byUid[e->uid];
            ++t.files;
            t.space += e->size;
        }
    }
    ZRK_UserList* users = m_report.GetUserList();
    for (const auto& [uid, totals] : byUid) {
        char name[ZRK_NAME_SIZE];
        if (!WPQ_GetOwnerName(uid_t(uid), name, sizeof name)) ZRK_Format(name, sizeof name, "%lu", (unsigned long)uid);
        ZRK_UserInfo* user = users->FindOrAdd(name);
        if (!user) continue;
        user->SetUserId(uid);
        user->SetTotalFiles(user->GetTotalFiles() + totals.files);
        user->SetTotalSpace(user->GetTotalSpace() + totals.space);
    }
}

void ZRK_SizeManager::FillResults()
{
    m_report.SetTotalDirs(m_builder->GetDirCount());
    m_report.SetProcessedDirs(m_builder->GetDirCount());
    m_report.SetTotalFiles(m_totalFiles.load());
    m_report.SetProcessedFiles(m_processedFiles.load());
    m_report.SetTotalSpace(m_totalSpace.load());
    m_report.SetProcessedSpace(m_processedSpace.load());
    m_report.SetExcludedDirs(m_excludedDirs.load());
    m_report.SetProcessTime(m_processTime.load());
    m_report.SetFilesPerSec(m_filesPerSec.load());
    ZRK_ConfigObj* r = m_report.GetResults();
    r->Clear();
    r->AddField("TotalDirs", m_builder->GetDirCount(), 0);
    r->AddField("TotalFiles", m_totalFiles.load(), 0);
    r->AddField("TotalSpace", m_totalSpace.load(), 0);
    r->AddField("ExcludedDirs", m_excludedDirs.load(), 0);
    r->AddField("ScanErrors", m_scanner.GetScanErrors(), 0);
    r->AddField("ProcessTime", m_processTime.load(), 0);
    r->AddField("FilesPerSec", m_filesPerSec.load(), 0);
}

int ZRK_SizeManager::GetStatusInfo(uint32_t index, char* name, char* value)
{
    return WPQ_GetStatusInfo(WPQ_SCAN_ROWS, WPQ_SCAN_ROW_COUNT, index, name, value);
}

int ZRK_SizeManager::GetStatusValue(uint32_t index, char* value)
{
    const uint32_t size = WPQ_STATUS_TEXT_SIZE;
    switch (index) {
    case 0: ZRK_Format(value, size, "%lu", (unsigned long)GetProcessedDirs()); return 1;
    case 1: ZRK_Format(value, size, "%lu", (unsigned long)GetProcessedFiles()); return 1;
    case 2: ZRK_FormatSize(GetProcessedSpace(), value, size); return 1;
    case 3: ZRK_FormatTime(GetProcessTime(), value, size); return 1;
    case 4: ZRK_FormatFileRate(GetFilesPerSec(), value, size); return 1;
    case 5: ZRK_Format(value, size, "%lu", (unsigned long)GetExcludedDirs()); return 1;
    case 6: ZRK_Format(value, size, "%lu", (unsigned long)GetExcludedFiles()); return 1;
    case 7: ZRK_FormatSize(GetExcludedSpace(), value, size); return 1;
    case 8: ZRK_Format(value, size, "%lu", (unsigned long)LoggedErrors()); return 1;
    default: return WPQ_SetStatusNA(value);
    }
}

const char* ZRK_SizeManager::GetStatusIcon(uint32_t index)
{
    return WPQ_GetStatusIcon(WPQ_SCAN_ROWS, WPQ_SCAN_ROW_COUNT, index);
}
