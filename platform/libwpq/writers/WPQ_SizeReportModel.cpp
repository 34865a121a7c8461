/*
 * Flattens a disk-space tree into the rows, totals and owner list that the report writers go
 * through. The constructor does this once: totals and info lines first, then the rows, each
 * directory ahead of what lies below it, then the owners. Single files are not copied: a "Files"
 * row keeps its tree node, and ForEachFile reads the tree again when a writer asks for them.
 * OwnerOf serves both the owner list and the files from one cache of names.
 */
#include "writers/WPQ_SizeReportModel.h"

#include "ZRK_Format.h"
#include "base/WPQ_OwnerNames.h"
#include "size/ZRK_SizeReport.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

const WPQ_ReportTexts WPQ_SizeReportModel::kTexts = {
    "Disk Space Analysis Report",
    "Disk Space Analysis Summary",
    "Directories",
    "Directory",
    "Files",
    "DiskSpaceReport",
    "Space by Folder",
};

// For perLevel 0 the base gets UINT32_MAX, so a plain comparison with its limit lets every file
// through; m_perLevel keeps the 0, which the checks in this class treat as no limit.
WPQ_SizeReportModel::WPQ_SizeReportModel(ZRK_SizeReport* report, ZRK_SizeTree* exportTree, uint32_t levels,
                                         uint32_t perLevel)
    : WPQ_ReportModel(&kTexts, levels, perLevel ? perLevel : UINT32_MAX), m_perLevel(perLevel)
{
    ZRK_SizeTree* root = report->GetSizeTree();
    // From here on null means the whole analysis. Without this, exporting the root would add a row
    // and a "Directory" line for the root itself.
    if (exportTree == root) exportTree = nullptr;
    ZRK_SizeTree* top = exportTree ? exportTree : root;
    m_totalFiles = top->GetTotalFiles();
    m_totalSpace = top->GetTotalSpace();
    m_hostName = report->GetHostName();
    m_dateTime = std::string(report->GetDate()) + " " + report->GetTime();
    for (auto* item = report->GetInputs()->GetHead(); item; item = item->GetNext())
        if (item->GetName()) m_inputs.push_back(item->GetName());
    // BuildInfo reads m_inputs and m_dateTime, so both must be filled before this call.
    BuildInfo(report, exportTree);
    if (exportTree) {
        char path[4096] = "";
        exportTree->BuildFullName(path, sizeof path, nullptr);
        // An exported directory is the single row at depth 1 and shows its full path as its name,
        // since no parent row gives the context.
        AddDirectory(exportTree, path, 1, path);
    } else {
        // The root gets no row; its subtrees start at depth 1. listed counts subtrees only: with
        // perLevel 2 the first two pass and the third, at listed 2, does not.
        uint32_t listed = 0;
        for (tagZRK_SIZE_LIST_ITEM* e = root->GetItemList()->first; e; e = e->next)
            if (e->subtree && (!m_perLevel || listed++ < m_perLevel)) AddDirectory(e->subtree, e->name, 1, e->name);
    }
    AddOwners(top);
}

void WPQ_SizeReportModel::BuildInfo(ZRK_SizeReport* r, ZRK_SizeTree* exportTree)
{
    auto add = [&](const char* label, const std::string& value) { m_info.emplace_back(label, value); };
    add("Title", r->GetReportTitle());
    add("Command", r->GetCommandName());
    std::string inputs;
    for (const std::string& input : m_inputs)
        inputs += (inputs.empty() ? "" : "; ") + input;
    add("Inputs", inputs);
    add("Host", r->GetHostName());
    add("User", r->GetUserName());
    add("Date", m_dateTime);
    if (r->GetLabel()[0]) add("Label", r->GetLabel());
    // The constructor has already turned the root into null, so this line appears only for the
    // export of a part.
    if (exportTree) {
        char path[4096] = "";
        exportTree->BuildFullName(path, sizeof path, nullptr);
        add("Directory", path);
    }
    AddTotalsInfo(r->GetTotalDirs());
    char text[160];
    snprintf(text, sizeof text, "%u directories", r->GetExcludedDirs());
    add("Excluded", text);
    add("Process Time", FormatRun(r->GetProcessTime(), r->GetFilesPerSec()));
}

// A directory row, its "Files" row and, a level deeper, its sub-directories.
// The recursion follows the export levels, and without a level limit the
// tree's depth, which a path of 4096 bytes bounds.
void WPQ_SizeReportModel::AddDirectory(ZRK_SizeTree* node, const char* name, uint32_t depth, const std::string& path)
{
    // Depth starts at 1, so levels 2 shows directories at depths 1 and 2. The "Files" row of a
    // directory at depth 2 has depth 3 and is not held back by this check.
    if (m_levels && depth > m_levels) return;
    WPQ_ReportRow row{
        depth, 1, name, path, node->GetTotalFiles(), node->GetTotalSpace(), ShareOf(node->GetTotalSpace()), nullptr};
    m_rows.push_back(row);
    // Only the files directly in this directory are summed; entries with a subtree get rows of
    // their own below.
    uint32_t files = 0;
    uint64_t space = 0;
    for (tagZRK_SIZE_LIST_ITEM* e = node->GetItemList()->first; e; e = e->next)
        if (!e->subtree) {
            ++files;
            space += e->size;
        }
    if (files) {
        WPQ_ReportRow filesRow{depth + 1, 0,     kTexts.classWord, path + "/" + kTexts.classWord,
                               files,     space, ShareOf(space),   nullptr};
        // HasFiles needs the node to recognise a row with files to list, and ForEachFile gets them
        // from it.
        filesRow.node = node;
        m_rows.push_back(filesRow);
        // The row shows the full count, while m_listedFiles grows by what ForEachFile will hand
        // out: 50 files with perLevel 20 show as 50 and add 20. WPQ_ReportWriter::StepFile
        // measures progress against that sum.
        m_listedFiles += m_perLevel && files > m_perLevel ? m_perLevel : files;
    }
    uint32_t listed = 0;
    for (tagZRK_SIZE_LIST_ITEM* e = node->GetItemList()->first; e; e = e->next) {
        if (!e->subtree) continue;
        if (m_perLevel && listed++ >= m_perLevel) break;
        // The separator is left out after a trailing slash, so "/" and "srv" give "/srv", and
        // "/srv" and "data" give "/srv/data".
        AddDirectory(e->subtree, e->name, depth + 1, path + (path.size() && path.back() == '/' ? "" : "/") + e->name);
    }
}

// The pointer returned leads into m_owners and stays valid while the model lives: entries are not
// erased here, and an unordered_map does not move them when it grows. Because const calls fill the
// cache, two threads must not use one model at the same time.
const char* WPQ_SizeReportModel::OwnerOf(uint32_t uid) const
{
    auto found = m_owners.find(uid);
    if (found != m_owners.end()) return found->second.c_str();
    char name[260];
    // A uid without a name is shown as its number, such as "1001", and is cached like a name, so
    // the failed lookup is not repeated for each file.
    if (!WPQ_GetOwnerName(uid_t(uid), name, sizeof name)) snprintf(name, sizeof name, "%u", uid);
    return m_owners.emplace(uid, name).first->second.c_str();
}

void WPQ_SizeReportModel::AddOwners(ZRK_SizeTree* top)
{
    // The sums are taken over the whole exported tree, whatever levels and perLevel leave out of
    // the rows.
    const auto byUid = top->SumOwners();
    for (const auto& [uid, totals] : byUid)
        m_users.push_back({OwnerOf(uid), totals.files, totals.space, ShareOf(totals.space)});
    // Largest space first; owners with equal space come in no fixed order, as std::sort is not
    // stable.
    std::sort(m_users.begin(), m_users.end(),
              [](const WPQ_ReportUser& a, const WPQ_ReportUser& b) { return a.space > b.space; });
}

int WPQ_SizeReportModel::ForEachFile(const WPQ_ReportRow& row, const FileFn& fn) const
{
    // A row without files to list is no reason to stop, hence 1; 0 is returned only when fn asked
    // to stop.
    if (!HasFiles(row)) return 1;
    auto* node = static_cast<const ZRK_SizeTree*>(row.node);
    char dir[4096] = "";
    node->BuildFullName(dir, sizeof dir, nullptr);
    uint32_t listed = 0;
    // The limit counts files, not entries: subtrees are passed over without using it up.
    for (const tagZRK_SIZE_LIST_ITEM* e = node->GetItemList()->first; e && listed < m_filesPerClass; e = e->next) {
        if (e->subtree) continue;
        // The record is zeroed for each file, so members not set below are 0. It lasts for one
        // call of fn, and dir until this method returns; fn must copy what it wants to keep.
        tagWPQ_FILE_EX file{};
        file.fileName = e->name;
        file.attributes = e->attributes;
        file.size = e->size;
        file.fileDate = e->fileDate;
        if (!fn(&file, dir, OwnerOf(e->uid))) return 0;
        ++listed;
    }
    return 1;
}
