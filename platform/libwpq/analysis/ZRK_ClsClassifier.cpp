#include "analysis/ZRK_ClsClassifier.h"

#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "report/ZRK_ClsReport.h"
#include "scan/ZRK_FileTask.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

const char* OwnerOf(ZRK_ClsReport* report, uint32_t userId)
{
    ZRK_UserInfo* user = nullptr;
    if (userId && report->GetUserList()->GetUserInfo(userId, &user)) return user->GetUserName();
    return nullptr;
}

int CompareCategories(const tagZRK_CLS_CATEGORY* x, const tagZRK_CLS_CATEGORY* y, uint32_t mode)
{
    bool bySpace = mode == 0 || mode == 2;
    bool descending = mode < 2;
    uint64_t kx = bySpace ? x->space : x->files;
    uint64_t ky = bySpace ? y->space : y->files;
    if (kx != ky) return (kx < ky) == descending ? 1 : -1;
    return strcmp(x->name, y->name);
}

} // namespace

int ZRK_SortCategories(tagZRK_CLS_CATEGORY** array, uint32_t count, uint32_t mode)
{
    if (mode > 3 || (!array && count)) return 0;
    std::sort(array, array + count, [mode](const tagZRK_CLS_CATEGORY* a, const tagZRK_CLS_CATEGORY* b) {
        return CompareCategories(a, b, mode) < 0;
    });
    return 1;
}

ZRK_ClsClassifier::ZRK_ClsClassifier(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                                     ZRK_SearchRuleSet* customRules)
    : WPQ_Classifier("ZRK_ClsClassifier"), m_config(config), m_userConfig(userConfig), m_params(params),
      m_command(userConfig), m_namer(config, userConfig, params, customRules)
{
    SetNamer(&m_namer);
    m_valid = ZRK_ThreadObj::IsValidObject() ? 1 : 0;
}

ZRK_ClsClassifier::~ZRK_ClsClassifier()
{
    StopProcess();
}

int ZRK_ClsClassifier::ClearAll()
{
    if (m_processStatus.load() == 11) return 0;
    m_categories.Clear();
    ResetCounters();
    return 1;
}

int ZRK_ClsClassifier::AddToCategory(const char* name, const char* key, uint64_t size)
{
    bool created = false;
    if (!m_categories.Add(name, key, size, "ZRK_ClsClassifier", &created)) return 0;
    if (created) AddCategory();
    return 1;
}

int ZRK_ClsClassifier::AddCategoryFile(uint32_t mode, const WPQ_CategoryFile& file)
{
    char names[kMaxCategoriesPerFile][260];
    uint32_t count = BuildCategories(mode, file, m_now, names);
    for (uint32_t i = 0; i < count; ++i)
        if (!AddToCategory(names[i], mode == 0 ? names[i] : nullptr, file.size)) return 0;
    AddFile(file.size);
    return 1;
}

namespace
{

WPQ_CategoryFile FileOfTask(ZRK_FileTask* task)
{
    WPQ_CategoryFile f;
    f.name = task->GetFileName();
    f.dirPath = task->GetDirName();
    f.root = task->GetScanRoot();
    f.size = task->GetSize();
    f.fileDate = *task->GetFileDate();
    f.attributes = task->GetAttributes();
    f.owner = task->GetUserName();
    auto* cls = static_cast<ZRK_ClsResultsClass*>(task->GetUserData());
    f.className = cls ? cls->GetClassName() : nullptr;
    return f;
}

} // namespace

int ZRK_ClsClassifier::ClassifyFile(ZRK_FileTask* task, uint32_t mode)
{
    if (!task) return 0;
    m_clsMode = mode;
    if (!m_now) m_now = ZRK_GetAbsTime();
    return AddCategoryFile(mode, FileOfTask(task));
}

void ZRK_ClsClassifier::StartLive(uint32_t mode)
{
    m_clsMode = mode;
    m_now = ZRK_GetAbsTime();
}

int ZRK_ClsClassifier::GatherFile(ZRK_FileTask* task, WPQ_CategoryCounts* counts) const
{
    if (!task || !counts) return 0;
    const WPQ_CategoryFile f = FileOfTask(task);
    char names[kMaxCategoriesPerFile][WPQ_CategoryCounts::kNameSize];
    counts->CountFile(names, BuildCategories(m_clsMode, f, m_now, names), f.size);
    return 1;
}

int ZRK_ClsClassifier::AddCounts(WPQ_CategoryCounts* counts)
{
    uint32_t created = 0, files = 0;
    uint64_t space = 0;
    int ok = counts->MergeInto(&m_categories, m_clsMode == 0, "ZRK_ClsClassifier", &created, &files, &space);
    m_catCount += created;
    m_totalFiles += files;
    m_totalSpace += space;
    return ok;
}

int ZRK_ClsClassifier::ClassifyClass(ZRK_ClsReport* report, ZRK_ClsResultsClass* cls, const char* groupName,
                                     uint32_t mode, int filtered)
{
    ZRK_FilePoolEx* pool = cls->GetFilePool();
    if (!pool) return 1;
    WPQ_CategoryFile f;
    f.className = cls->GetClassName();
    f.groupName = groupName;
    uint32_t count = pool->GetFileCount();
    for (uint32_t i = 0; i < count; ++i) {
        if ((m_workDone & 1023) == 1023) {
            if (GetStatus() == ZRK_THREAD_RUNNING && GetStopEvent()->Wait(0) == ZRK_WAIT_OK) return 0;
            m_progress = m_workTotal ? uint32_t(uint64_t(m_workDone) * 100 / m_workTotal) : 0;
        }
        ++m_workDone;
        tagWPQ_FILE_EX* e = nullptr;
        if (!pool->GetFileItem(i, &e) || (filtered && !e->filtered)) continue;
        f.name = e->fileName;
        f.dirPath = report->GetPathHash()->GetPath(e->dirId);
        if (!f.dirPath) f.dirPath = "";
        f.root = mode == 16 ? WPQ_CategoryNamer::RootOf(report->GetInputs(), f.dirPath) : nullptr;
        f.size = e->size;
        f.fileDate = e->fileDate;
        f.attributes = e->attributes;
        f.owner = mode == 3 ? OwnerOf(report, e->userId) : nullptr;
        if (!AddCategoryFile(mode, f)) return 0;
    }
    return 1;
}

int ZRK_ClsClassifier::ClassifyGroup(ZRK_ClsReport* report, ZRK_ClsResultsGroup* group, const char* topName,
                                     uint32_t mode, int filtered)
{
    for (auto* it = group->GetClassList()->GetHead(); it; it = it->GetNext())
        if (!ClassifyClass(report, it->GetValue(), topName, mode, filtered)) return 0;
    for (auto* it = group->GetGroupList()->GetHead(); it; it = it->GetNext())
        if (!ClassifyGroup(report, it->GetValue(), topName, mode, filtered)) return 0;
    return 1;
}

int ZRK_ClsClassifier::DoClassify(ZRK_ClsReport* report, uint32_t mode, int filtered)
{
    if (!report || m_processStatus.load() == 11) return 0;
    return ClassifyReport(report, mode, filtered);
}

int ZRK_ClsClassifier::ClassifyReport(ZRK_ClsReport* report, uint32_t mode, int filtered)
{
    m_clsMode = mode;
    m_now = ZRK_GetAbsTime();
    m_workDone = 0;
    m_workTotal = report->GetResultsModule()->GetTotalFiles();
    ZRK_ClsResultsModule* root = report->GetResultsModule();
    for (auto* it = root->GetClassList()->GetHead(); it; it = it->GetNext())
        if (!ClassifyClass(report, it->GetValue(), nullptr, mode, filtered)) return 0;
    for (auto* it = root->GetGroupList()->GetHead(); it; it = it->GetNext())
        if (!ClassifyGroup(report, it->GetValue(), it->GetValue()->GetGroupName(), mode, filtered)) return 0;
    m_progress = 100;
    return 1;
}

int ZRK_ClsClassifier::ClassifyModule(ZRK_ClsReport* report, ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls,
                                      uint32_t mode, int filtered)
{
    if (!report || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_workReport = report;
    m_workGroup = group;
    m_workClass = cls;
    m_workFiltered = filtered;
    return StartRun(mode);
}

uint32_t ZRK_ClsClassifier::ThreadFunc()
{
    m_now = ZRK_GetAbsTime();
    m_workDone = 0;
    int ok;
    if (m_workClass) {
        m_workTotal = m_workClass->GetFileCount();
        ok = ClassifyClass(m_workReport, m_workClass, nullptr, m_clsMode, m_workFiltered);
    } else if (m_workGroup) {
        m_workTotal = m_workGroup->GetFileCount();
        const ZRK_ClsResultsGroup* top = m_workGroup;
        while (top->GetParentGroup())
            top = top->GetParentGroup();
        ok = ClassifyGroup(m_workReport, m_workGroup, top->GetGroupName(), m_clsMode, m_workFiltered);
    } else {
        ok = ClassifyReport(m_workReport, m_clsMode, m_workFiltered);
    }
    m_progress = 100;
    m_processStatus = ok ? 1 : 0;
    return ok ? 1 : 0;
}
