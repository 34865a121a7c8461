/*
 * Walks a size report's tree and hands each file, with its folder path and top folder, to the
 * categorizer that keeps the counts. DoClassify and ClassifyTree share the one walk in Classify;
 * the second parks its arguments in members, from which ThreadFunc picks them up on the
 * classifier's thread. Both entry points and ClearAll refuse while a run is active, because the
 * categorizer is shared between them without a lock here.
 */
#include "size/ZRK_SizeClassifier.h"

#include "ZRK_String.h"
#include "base/WPQ_OwnerNames.h"
#include "size/ZRK_SizeReport.h"

#include <string>
#include <unordered_map>
#include <vector>

ZRK_SizeClassifier::ZRK_SizeClassifier(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                                       ZRK_SearchRuleSet* customRules)
    : WPQ_Classifier("ZRK_SizeClassifier"), m_command(userConfig),
      m_files(config, userConfig, params, customRules, "ZRK_SizeClassifier")
{
    SetNamer(m_files.GetNamer());
    m_valid = ZRK_ThreadObj::IsValidObject() ? 1 : 0;
}

ZRK_SizeClassifier::~ZRK_SizeClassifier()
{
    // The thread reads the members and runs this class's ThreadFunc, so it has to end before
    // either is torn down.
    StopProcess();
}

int ZRK_SizeClassifier::ClearAll()
{
    if (m_processStatus.load() == 11 || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_files.Clear();
    m_progress = 0;
    return 1;
}

// Walks the subtree without recursion, each file with its folder's path (and
// the analysed folder it lies in, for the top-directory mode).
int ZRK_SizeClassifier::Classify(ZRK_SizeReport* report, ZRK_SizeTree* node, uint32_t mode, int onThread)
{
    if (!node) node = report->GetSizeTree();
    m_files.Begin(mode);
    const uint32_t total = node->GetTotalFiles();
    uint32_t done = 0;
    std::unordered_map<uint32_t, std::string> owners;
    struct Pending {
        ZRK_SizeTree* node;
        std::string path;
        std::string root;
    };
    char start[ZRK_PATH_SIZE];
    if (!node->BuildFullName(start, sizeof start, nullptr)) return 0;
    std::vector<Pending> pending;
    pending.push_back({node, start, ""});
    // When the walk starts below the top, climbing the parents finds the ancestor directly under
    // the root tree, and its name becomes the root of all files found. Starting at the root tree
    // leaves it empty, and the first level of folders fills it in below.
    for (ZRK_SizeTree* up = node; up && up->GetParentTree(); up = up->GetParentTree())
        if (up->GetParentTree()->IsRootTree()) pending.back().root = up->GetName();
    while (!pending.empty()) {
        Pending dir = std::move(pending.back());
        pending.pop_back();
        for (tagZRK_SIZE_LIST_ITEM* e = dir.node->GetItemList()->first; e; e = e->next) {
            if (e->subtree) {
                // An empty path takes the entry's name as it is; "/" and "home" give "/home", and
                // "/home" and "a" give "/home/a".
                std::string path =
                    dir.path.empty() ? e->name : dir.path + (dir.path.back() == '/' ? "" : "/") + e->name;
                pending.push_back({e->subtree, path, dir.root.empty() ? e->name : dir.root});
                continue;
            }
            // The stop event and the progress are looked at once per 1024 files, which keeps their
            // cost out of the inner loop. With 5000 files, the second check sets 2048 * 100 / 5000
            // = 40.
            if ((++done & 1023) == 0) {
                if (onThread && GetStopEvent()->Wait(0) == ZRK_WAIT_OK) return 0;
                m_progress = total ? uint32_t(uint64_t(done) * 100 / total) : 100;
            }
            WPQ_CategoryFile f;
            f.name = e->name;
            f.dirPath = dir.path.c_str();
            f.root = dir.root.empty() ? nullptr : dir.root.c_str();
            f.size = e->size;
            f.fileDate = e->fileDate;
            f.attributes = e->attributes;
            if (mode == 3 && m_fetchUserNames) {
                auto found = owners.find(e->uid);
                // Each uid is looked up once per walk, and an empty name is remembered too. The
                // pointer lent to f.owner stays good because map elements do not move when others
                // are added.
                if (found == owners.end()) {
                    char name[ZRK_NAME_SIZE] = "";
                    WPQ_GetOwnerName(uid_t(e->uid), name, sizeof name);
                    found = owners.emplace(e->uid, name).first;
                }
                f.owner = found->second.empty() ? nullptr : found->second.c_str();
            }
            if (!m_files.AddFile(mode, f)) return 0;
        }
    }
    m_progress = 100;
    return 1;
}

int ZRK_SizeClassifier::DoClassify(ZRK_SizeReport* report, ZRK_SizeTree* node, uint32_t mode)
{
    if (!report || m_processStatus.load() == 11 || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_clsMode = mode;
    m_files.EnsureModule(mode, m_command.GetPluginName());
    return Classify(report, node, mode, 0);
}

int ZRK_SizeClassifier::ClassifyTree(ZRK_SizeReport* report, ZRK_SizeTree* node, uint32_t mode)
{
    if (!report || m_processStatus.load() == 11 || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    // Set before StartRun, since the new thread may read them at once.
    m_workReport = report;
    m_workNode = node;
    m_files.EnsureModule(mode, m_command.GetPluginName());
    return StartRun(mode);
}

uint32_t ZRK_SizeClassifier::ThreadFunc()
{
    int ok = Classify(m_workReport, m_workNode, m_clsMode, 1);
    m_processStatus = ok ? 1 : 0;
    return ok ? 1 : 0;
}
