#include "size/ZRK_SizeManager.h"

#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "ZRK_Time.h"
#include "base/WPQ_OwnerNames.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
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
    : WPQ_ScanManager(userConfig, "ZRK_SizeManager", kMaxLoggedErrors), m_command(userConfig)
{
    if (!m_report.IsValidObject() || !m_command.IsValidObject()) m_valid = 0;
}

ZRK_SizeManager::~ZRK_SizeManager()
{
    EndThread();
    // The scanner (the base's) outlives the report, whose input paths its
    // inputs borrow.
    m_scanner.ClearInputs();
}

int ZRK_SizeManager::Init(ZRK_SizeCommand* command)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (GetStatus() == ZRK_THREAD_RUNNING || m_run.IsRunning()) {
        report(ZRK_LEVEL_ERROR, "ZRK_SizeManager::Init: already running.");
        return 0;
    }
    if (!command) {
        report(ZRK_LEVEL_ERROR, "ZRK_SizeManager::Init: no command.");
        return 0;
    }
    if (command->GetInputs()->Count() == 0 && !m_inputSource) {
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

int ZRK_SizeManager::UpdateStatusString()
{
    char size[ZRK_NAME_SIZE];
    ZRK_FormatSize(GetTotalSpace(), size, sizeof size);
    m_run.line.Format("Total: %s, Files: %lu", size, (unsigned long)GetTotalFiles());
    return 1;
}

int ZRK_SizeManager::PrepareRun()
{
    // A run that ended before its walk may have left inputs that borrow the
    // report's paths.
    m_scanner.ClearInputs();
    m_report.ClearAll();
    FillReportHeader();
    m_builder = std::make_unique<WPQ_SizeTreeBuilder>(
        &m_report, m_command.GetSortingMode(),
        [this](const char* path, uint32_t err, const char* what) { LogError(path, err, what); });
    BeginScanner();
    // The scanner has no input yet: AddInputs gives them on the run's thread.
    EndScanner(&m_command, m_command.GetMaxScanThreads(), m_builder.get());
    return 1;
}

// The run's inputs (the command's, then the source's) into the report's
// list, and to the scanner and the tree in the same order: folders first by
// their resolved paths, so that an input inside another (or the same folder
// named twice) is left out; then the single files outside every folder.
int ZRK_SizeManager::AddInputs()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    ZRK_List<uint32_t>* inputs = m_report.GetInputs();
    if (!WPQ_Command::CopyInputs(inputs, m_command.GetInputs()) || (m_inputSource && !m_inputSource(inputs))) {
        report(ZRK_LEVEL_ERROR, "ZRK_SizeManager::StartProcess: cannot take the inputs - %s", m_command.GetName());
        return 0;
    }
    char text[ZRK_NAME_SIZE];
    if (WPQ_Command::BuildInputDescription(inputs, 3, text, sizeof text)) m_report.SetInputDescription(text);
    std::vector<std::string> folders; // resolved
    std::vector<std::pair<std::string, std::string>> folderInputs;
    for (auto* item = inputs->GetHead(); item; item = item->GetNext()) {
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
    // The command's own files may name one twice; the source's are distinct
    // (a report's files), so only the first ones are looked up: a selection
    // of millions costs no set of its paths.
    const uint32_t own = m_command.GetInputs()->Count();
    std::unordered_set<std::string_view> files;
    uint32_t position = 0;
    for (auto* item = inputs->GetHead(); item; item = item->GetNext(), ++position) {
        if (!item->GetName() || item->GetValue() == WPQ_INPUT_DIRECTORY) continue;
        const char* path = item->GetName();
        bool inside = false;
        for (const std::string& folder : folders)
            inside = inside || IsInside(path, folder);
        if (inside || (position < own && !files.insert(path).second)) continue;
        // The report's list keeps the path until the next run, the scanner
        // its inputs until this run ends.
        if (!m_scanner.LendFileInput(path)) {
            LogError(path, ZRK_ERR_PATH_TOO_LONG, "input path too long");
            continue;
        }
        m_builder->AddInput(path, 1);
    }
    if (m_scanner.GetInputCount() > 0) return 1;
    report(ZRK_LEVEL_ERROR, "ZRK_SizeManager::StartProcess: no input can be analysed - %s", m_command.GetName());
    return 0;
}

void ZRK_SizeManager::FillReportHeader()
{
    WPQ_ScanManager::FillHeader(&m_report, &m_command, m_command.GetHostName(), "Disk Space Analysis Report");
    m_report.SetShowUsers(m_command.GetShowUsers());
    m_report.SetReportLevels(m_command.GetReportLevels());
    m_report.SetFilesPerDir(m_command.GetFilesPerDir());
    m_report.SetExportLevels(m_command.GetExportLevels());
    m_report.SetExportPerLevel(m_command.GetExportPerLevel());
    m_report.SetSortingMode(m_command.GetSortingMode());
}

void ZRK_SizeManager::SyncTotals()
{
    if (!m_builder) return;
    m_counts.totalDirs = m_scanner.GetTotalDirs();
    m_counts.processedDirs = m_scanner.GetProcessedDirs();
    m_counts.excludedDirs = m_scanner.GetExcludedDirs();
    m_counts.processedFiles = m_builder->GetFileCount();
    m_counts.processedSpace = m_builder->GetFileSpace();
    m_counts.totalFiles = m_counts.processedFiles.load();
    m_counts.totalSpace = m_counts.processedSpace.load();
}

uint32_t ZRK_SizeManager::ThreadFunc()
{
    const uint64_t start = ZRK_MonotonicMs();
    if (!AddInputs()) {
        m_run.End(ZRK_STATUS_FAILED, "Operation Failed");
        return 0;
    }
    uint32_t err = 0;
    if (!StartWalk(&err)) {
        LogError(m_command.GetName(), err, "cannot start the file scanner");
        return EndAborted(err);
    }
    WalkToEnd(start);
    int complete = m_builder->Finish();
    Tick(start);
    // The totals of the tree include the folders' own sizes, as du counts them.
    m_counts.totalSpace = m_report.GetSizeTree()->GetTotalSpace();
    m_counts.processedSpace = m_counts.totalSpace.load();
    if (m_report.GetShowUsers()) FillOwners();
    FillResults();
    // What the walk needed goes here, not with the manager on its owner's
    // thread: a selection's inputs may be millions. The builder first; the
    // scanner's tasks once the end has been read from them.
    m_builder.reset();
    if (!complete)
        m_run.End(ZRK_STATUS_FAILED, "Not enough memory for the analysis");
    else if (EndWalk())
        EndDone();
    m_scanner.ClearInputs();
    return m_run.status.load() == ZRK_STATUS_FAILED ? 0 : 1;
}

// Files and bytes per owner, from the uids of the files (names looked up once each).
void ZRK_SizeManager::FillOwners()
{
    const auto byUid = m_report.GetSizeTree()->SumOwners();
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
    // The report counts the folders of the tree (an input's folder included
    // for single files), the walk's other figures as they are.
    const uint32_t dirs = m_builder->GetDirCount();
    m_report.SetTotals(GetTotals());
    m_report.SetTotalDirs(dirs);
    m_report.SetProcessedDirs(dirs);
    WriteResults(m_report.GetResults(), dirs, false);
}
