#include "ZRK_ClsFileList.h"

#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_Escape.h"
#include "report/ZRK_ClsReport.h"
#include "report/ZRK_ClsResultsClass.h"
#include "report/WPQ_PathHash.h"
#include "report/ZRK_ClsResultsGroup.h"
#include "report/ZRK_UserList.h"
#include "rules/WPQ_FileView.h"
#include "rules/ZRK_SearchRuleList.h"

#include <cstdlib>
#include <cstring>
#include <new>

#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

ZRK_ClsFileList::ZRK_ClsFileList(WPQ_Config* config, uint32_t maxCount)
    : m_config(config), m_maxFileCount(maxCount ? maxCount : 1)
{
}

ZRK_ClsFileList::~ZRK_ClsFileList()
{
    ClearAll();
}

int ZRK_ClsFileList::ClearAll()
{
    for (auto* item = GetHead(); item; item = item->GetNext())
        free(item->GetValue());
    m_totalSize = 0;
    return Clear();
}

double ZRK_ClsFileList::GetPercent(uint64_t size) const
{
    return size && m_totalSize ? double(size) / double(m_totalSize) * 100.0 : 0.0;
}

int ZRK_ClsFileList::DoProcess(ZRK_ClsReport* report, ZRK_List<ZRK_ClsResultsGroup*>* groups,
                               ZRK_List<ZRK_ClsResultsClass*>* classes, int filteredOnly, ZRK_SearchRuleList* rules)
{
    if (!report) return 0;
    m_filteredOnly = filteredOnly;
    if (groups)
        for (auto* item = groups->GetHead(); item; item = item->GetNext())
            if (!ProcessGroup(report, item->GetValue(), rules)) return 0;
    if (classes)
        for (auto* item = classes->GetHead(); item; item = item->GetNext())
            if (!ProcessClass(report, item->GetValue(), rules)) return 0;
    ++m_processedReports;
    if (report->GetShowUsers()) ++m_reportsWithUsers;
    return 1;
}

int ZRK_ClsFileList::ProcessGroup(ZRK_ClsReport* report, ZRK_ClsResultsGroup* group, ZRK_SearchRuleList* rules)
{
    if (!group) return 1;
    for (auto* item = group->GetGroupList()->GetHead(); item; item = item->GetNext())
        if (!ProcessGroup(report, item->GetValue(), rules)) return 0;
    for (auto* item = group->GetClassList()->GetHead(); item; item = item->GetNext())
        if (!ProcessClass(report, item->GetValue(), rules)) return 0;
    return 1;
}

int ZRK_ClsFileList::ProcessClass(ZRK_ClsReport* report, ZRK_ClsResultsClass* cls, ZRK_SearchRuleList* rules)
{
    ZRK_FilePoolEx* pool = cls ? cls->GetFilePool() : nullptr;
    if (!pool) return 1;
    // Entries by position: the pool's list view would cost an item per entry.
    const uint32_t count = pool->GetFileCount();
    for (uint32_t i = 0; i < count; ++i) {
        tagWPQ_FILE_EX* entry = nullptr;
        if (!pool->GetFileItem(i, &entry)) continue;
        if (m_filteredOnly && !entry->filtered) continue;
        if (!AddFile(report, cls, entry, rules)) return 0;
    }
    return 1;
}

int ZRK_ClsFileList::AddFile(ZRK_ClsReport* report, ZRK_ClsResultsClass* cls, const tagWPQ_FILE_EX* entry,
                             ZRK_SearchRuleList* rules)
{
    const uint64_t size = entry->size;
    if (size > m_maxFileSize) m_maxFileSize = size;
    // A full list takes only a file strictly larger than its smallest one.
    if (Count() >= m_maxFileCount && GetHead()->GetValue()->size >= size) return 1;

    // The directory without a trailing '/' ("" for the root), as the rules see it.
    const char* dirPath = report->GetPathHash()->GetPath(entry->dirId);
    if (!dirPath) dirPath = "";
    char dir[ZRK_PATH_SIZE];
    if (!ZRK_StrCpyWhole(dir, dirPath, sizeof dir)) dir[0] = '\0';
    size_t dirLength = strlen(dir);
    if (dirLength && dir[dirLength - 1] == '/') dir[--dirLength] = '\0';

    if (rules && !FilterFile(report, cls, entry, dir, rules)) return 1;

    char path[ZRK_PATH_SIZE];
    if (!ZRK_Format(path, sizeof path, "%s/%s", dir, entry->fileName ? entry->fileName : "")) {
        REPORT(5, "ZRK_ClsFileList::AddFile: the full path is longer than %u bytes - %s/%s", unsigned(ZRK_PATH_SIZE),
               WPQ_Escape::Printable(dirPath).c_str(), WPQ_Escape::Printable(entry->fileName).c_str());
        return 0;
    }
    const char* userName = nullptr;
    ZRK_UserInfo* user = nullptr;
    if (entry->userId && report->GetUserList()->GetUserInfo(entry->userId, &user)) userName = user->GetUserName();

    tagZRK_CLS_FILE* file = CreateFileObject(userName, path, size, entry->fileDate);
    if (!file) return 0;
    ZRK_ListItem<tagZRK_CLS_FILE*>* head = GetHead();
    ZRK_ListItem<tagZRK_CLS_FILE*>* tail = GetTail();
    if (!head || size <= head->GetValue()->size) return AddFileToHead(file);
    if (size >= tail->GetValue()->size) return AddFileAfter(file, tail);
    for (auto* item = head; item && item->GetNext(); item = item->GetNext())
        if (item->GetValue()->size <= size && item->GetNext()->GetValue()->size >= size) return AddFileAfter(file, item);
    FreeRecord(file);
    REPORT(5, "ZRK_ClsFileList::AddFile: internal error");
    return 0;
}

int ZRK_ClsFileList::FilterFile(ZRK_ClsReport* report, ZRK_ClsResultsClass* cls, const tagWPQ_FILE_EX* entry,
                                const char* dir, ZRK_SearchRuleList* rules)
{
    WPQ_FileView view;
    WPQ_SetFileViewPath(&view, dir, entry->fileName);
    view.size = entry->size;
    view.allocated = entry->size;
    view.creationTime = entry->fileDate.creationTime;
    view.modificationTime = entry->fileDate.modificationTime;
    view.accessTime = entry->fileDate.lastAccessTime;
    view.attributes = entry->attributes;
    // An entry without a known owner has none, never the name of uid 0.
    view.owner = "";
    ZRK_UserInfo* user = nullptr;
    if (entry->userId && report->GetUserList()->GetUserInfo(entry->userId, &user)) view.owner = user->GetUserName();
    view.category = cls ? cls->GetClassName() : nullptr;
    uint32_t flags = 0, err = 0;
    rules->GetFileInfoFlags(&flags);
    return rules->Evaluate(&view, nullptr, flags, &err);
}

tagZRK_CLS_FILE* ZRK_ClsFileList::CreateFileObject(const char* userName, const char* path, uint64_t size,
                                                   const tagZRK_FILE_DATE& date)
{
    const size_t pathLength = strlen(path);
    const size_t userLength = userName && *userName ? strlen(userName) : 0;
    const size_t bytes = sizeof(tagZRK_CLS_FILE) + pathLength + 1 + (userLength ? userLength + 1 : 0);
    auto* file = static_cast<tagZRK_CLS_FILE*>(malloc(bytes));
    if (!file) {
        REPORT(5, "ZRK_ClsFileList::CreateFileObject: Cannot alloc memory buffer");
        return nullptr;
    }
    file->fileName = reinterpret_cast<char*>(file + 1);
    memcpy(file->fileName, path, pathLength + 1);
    file->userName = nullptr;
    if (userLength) {
        file->userName = file->fileName + pathLength + 1;
        memcpy(file->userName, userName, userLength + 1);
    }
    file->size = size;
    file->fileDate = date;
    m_totalSize += size;
    return file;
}

void ZRK_ClsFileList::FreeRecord(tagZRK_CLS_FILE* file)
{
    m_totalSize -= file->size;
    free(file);
}

int ZRK_ClsFileList::AddFileToHead(tagZRK_CLS_FILE* file)
{
    if (!AddItemToHead(file)) {
        FreeRecord(file);
        return 0;
    }
    EvictOverflow();
    return 1;
}

int ZRK_ClsFileList::AddFileAfter(tagZRK_CLS_FILE* file, ZRK_ListItem<tagZRK_CLS_FILE*>* anchor)
{
    if (!AddItemAfter(file, anchor)) {
        FreeRecord(file);
        return 0;
    }
    EvictOverflow();
    return 1;
}

void ZRK_ClsFileList::EvictOverflow()
{
    while (Count() > m_maxFileCount) {
        tagZRK_CLS_FILE* smallest = GetHead()->GetValue();
        DeleteHeadItem();
        FreeRecord(smallest);
    }
}
