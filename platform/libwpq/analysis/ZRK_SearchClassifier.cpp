#include "analysis/ZRK_SearchClassifier.h"

#include "modules/ZRK_ClsModuleList.h"

#include "modules/ZRK_ClsClass.h"
#include "modules/ZRK_ClsClassGroup.h"
#include "ZRK_Report.h"
#include "analysis/ZRK_SearchFilePool.h"
#include "analysis/ZRK_SearchReport.h"
#include "ZRK_Time.h"
#include "report/ZRK_UserInfo.h"

#include <cstring>
#include <new>

namespace
{

// Classes below a group, each mapped to the top-level group's name.
void MapGroup(const ZRK_ClsClassGroup* group, const char* top,
              std::unordered_map<const ZRK_ClsClass*, const char*>* out)
{
    for (auto* it = group->GetClassList()->GetHead(); it; it = it->GetNext())
        out->emplace(it->GetValue(), top);
    for (auto* it = group->GetGroupList()->GetHead(); it; it = it->GetNext())
        MapGroup(it->GetValue(), top, out);
}

} // namespace

ZRK_SearchClassifier::ZRK_SearchClassifier(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                                           ZRK_SearchRuleSet* customRules)
    : m_command(userConfig),
      m_namer(config, userConfig, params, customRules)
{
    m_valid = ZRK_ThreadObj::IsValidObject() ? 1 : 0;
}

ZRK_SearchClassifier::~ZRK_SearchClassifier()
{
    StopProcess();
}

int ZRK_SearchClassifier::StopProcess()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock("ZRK_SearchClassifier::StopProcess");
    if (m_processStatus.load() == 11)
        m_processStatus = ZRK_STATUS_FAILED;
    else if (m_processStatus.load() != 10)
        m_processStatus = ZRK_STATUS_IDLE;
    return 1;
}

int ZRK_SearchClassifier::ClearAll()
{
    if (m_processStatus.load() == 11 || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_categories.Clear();
    m_resultsModule.ClearAll();
    m_totalCategories = 0;
    m_totalFiles = 0;
    m_totalSpace = 0;
    m_readyResults = 0;
    m_progress = 0;
    ++m_updateId;
    return 1;
}

int ZRK_SearchClassifier::AddToCategory(const char* name, const char* key, uint64_t size)
{
    bool created = false;
    if (!m_categories.Add(name, key, size, "ZRK_SearchClassifier", &created)) return 0;
    if (created) ++m_totalCategories;
    return 1;
}

void ZRK_SearchClassifier::MapTopGroups()
{
    m_topGroups.clear();
    for (auto* it = m_module.GetGroupList()->GetHead(); it; it = it->GetNext())
        MapGroup(it->GetValue(), it->GetValue()->GetGroupName(), &m_topGroups);
}

int ZRK_SearchClassifier::AddResult(ZRK_SearchReport* report, const tagZRK_SEARCH_FILE* record, uint32_t mode)
{
    WPQ_CategoryFile f;
    f.name = record->fileName;
    f.dirPath = report->GetResultDir(record);
    if (!f.dirPath) f.dirPath = "";
    f.root = mode == 16 ? WPQ_CategoryNamer::RootOf(report->GetInputs(), f.dirPath) : nullptr;
    f.size = record->size;
    f.fileDate = record->fileDate;
    f.attributes = record->attributes;
    ZRK_UserInfo* user = nullptr;
    if (mode == 3 && m_fetchUserNames && record->userId && report->GetUserList()->GetUserInfo(record->userId, &user))
        f.owner = user->GetUserName();
    if (WPQ_CategoryNamer::IsModuleMode(mode)) {
        ZRK_ClsClass* cls = nullptr;
        if (m_module.FindClass(record->fileName, &cls)) {
            f.className = cls->GetClassName();
            auto top = m_topGroups.find(cls);
            f.groupName = top == m_topGroups.end() ? nullptr : top->second;
        }
    }
    char names[WPQ_CategoryNamer::kMaxCategoriesPerFile][WPQ_CategoryNamer::kNameSize];
    uint32_t count = m_namer.BuildCategories(mode, f, m_now, names);
    for (uint32_t i = 0; i < count; ++i)
        if (!AddToCategory(names[i], mode == 0 ? names[i] : nullptr, f.size)) return 0;
    ++m_totalFiles;
    m_totalSpace += f.size;
    return 1;
}

void ZRK_SearchClassifier::Publish(uint32_t done, uint32_t total)
{
    m_readyResults = done;
    m_progress = total ? uint32_t(uint64_t(done) * 100 / total) : 100;
    ++m_updateId;
}

int ZRK_SearchClassifier::Classify(ZRK_SearchReport* report, uint32_t mode, int onThread)
{
    m_now = ZRK_GetAbsTime();
    if (WPQ_CategoryNamer::IsModuleMode(mode)) MapTopGroups();
    ZRK_SearchFilePool* pool = report->GetFilePool();
    const uint32_t total = pool ? pool->GetResultCount() : 0;
    const uint32_t base = m_readyResults.load();
    int ok = 1;
    for (uint32_t i = 0; ok && i < total; ++i) {
        if ((i & 1023) == 1023) {
            if (onThread && GetStopEvent()->Wait(0) == ZRK_WAIT_OK) return 0;
            Publish(base + i, base + total);
        }
        tagZRK_SEARCH_FILE* record = nullptr;
        if (pool->GetFile(i, &record)) ok = AddResult(report, record, mode);
    }
    if (!ok) return 0;
    Publish(base + total, base + total);
    m_resultsModule.SetModuleName(m_module.GetModuleName());
    m_resultsModule.SetTotalFiles(m_totalFiles.load());
    m_resultsModule.SetTotalSpace(m_totalSpace.load());
    return 1;
}

// A module mode with an empty module loads the plug-in the embedded command
// names (the default plug-in when it names none); when that fails the files
// fall back to their extensions, as files no class claims do.
void ZRK_SearchClassifier::EnsureModule(uint32_t mode)
{
    if (!WPQ_CategoryNamer::IsModuleMode(mode) || m_module.GetGroupList()->Count() != 0) return;
    uint32_t err = 0;
    if (!ZRK_ClsModuleList::LoadPlugin(m_command.GetPluginName(), &m_module, &err))
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            4, "ZRK_SearchClassifier: cannot load classification plugin (ERR:%lu)", (unsigned long)err);
}

int ZRK_SearchClassifier::DoClassify(ZRK_SearchReport* report, uint32_t mode)
{
    if (!report || m_processStatus.load() == 11 || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_clsMode = mode;
    EnsureModule(mode);
    return Classify(report, mode, 0);
}

int ZRK_SearchClassifier::ClassifyResults(ZRK_SearchReport* report, uint32_t mode)
{
    if (!report || m_processStatus.load() == 11 || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_workReport = report;
    m_clsMode = mode;
    EnsureModule(mode);
    m_progress = 0;
    m_processStatus = ZRK_STATUS_RUNNING;
    uint32_t err = 0;
    if (!Lock(&err)) {
        m_processStatus = ZRK_STATUS_FAILED;
        return 0;
    }
    return 1;
}

uint32_t ZRK_SearchClassifier::ThreadFunc()
{
    int ok = Classify(m_workReport, m_clsMode, 1);
    m_processStatus = ok ? 1 : 0;
    return ok ? 1 : 0;
}
