/*
 * Collects the largest files of the reports handed to DoProcess, which walks groups and classes
 * down to single entries and calls AddFile for those that pass the size test. AddFile builds the
 * path, asks the rules, and then either puts a new record at the place FindPlace gives or, in a
 * full list, lets ReplaceSmallest recycle the head. These steps share the ascending order of the
 * list and m_totalSize, which CreateFileObject raises and whoever drops a record lowers. A 0 from
 * AddFile stops the whole run, while a file that is merely not wanted gives 1.
 */
#include "reports/ZRK_ClsFileList.h"

#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "analysis/WPQ_EntryView.h"
#include "base/WPQ_Escape.h"
#include "report/WPQ_PathHash.h"
#include "report/ZRK_ClsReport.h"
#include "report/ZRK_ClsResultsClass.h"
#include "report/ZRK_ClsResultsGroup.h"
#include "report/ZRK_UserList.h"
#include "rules/ZRK_SearchRuleList.h"

#include <cstdlib>
#include <cstring>
#include <new>

// A macro, so that __FILE__ and __LINE__ are those of the reporting line; the parentheses after
// REPORT call what ZRK_GetReportFunction returns.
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
    // The records go first, while the list still leads to them. Only the byte total starts again
    // at 0: the report counters and the largest size seen carry over.
    for (auto* item = GetHead(); item; item = item->GetNext())
        free(item->GetValue());
    m_totalSize = 0;
    return Clear();
}

double ZRK_ClsFileList::GetPercent(uint64_t size) const
{
    // 50 bytes out of 200 listed give 25.0; an empty total gives 0.0 instead of a division by
    // zero.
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
    // Reached only when the whole report went in, so a failed report is not counted although its
    // files up to the failure stay listed.
    ++m_processedReports;
    if (report->GetShowUsers()) ++m_reportsWithUsers;
    return 1;
}

int ZRK_ClsFileList::ProcessGroup(ZRK_ClsReport* report, ZRK_ClsResultsGroup* group, ZRK_SearchRuleList* rules)
{
    // A null group counts as done and the walk goes on; a 0 from below unwinds every level of the
    // recursion.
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
    // Entries a block at a time (the pool's list view would cost an item per
    // entry), each fetched ahead of its turn: the entries of a class lie
    // scattered over the report's pages, and waiting for each one would cost
    // more than everything else done with it.
    const uint32_t kBlock = 256, kAhead = 16;
    tagWPQ_FILE_EX* block[kBlock];
    for (uint32_t pos = 0, n; (n = pool->GetFileItems(pos, kBlock, block)) != 0; pos += n) {
        // The first 16 entries have no earlier turn to be fetched in, so they are requested up
        // front; in the loop, entry 0 then asks for entry 16, and in a full block entry 239 for
        // the last one, 255.
        for (uint32_t i = 0; i < n && i < kAhead; ++i)
            __builtin_prefetch(block[i]);
        for (uint32_t i = 0; i < n; ++i) {
            if (i + kAhead < n) __builtin_prefetch(block[i + kAhead]);
            const tagWPQ_FILE_EX* entry = block[i];
            // This test stands before Admits because Admits also raises the largest size seen,
            // which a skipped entry must not do.
            if (m_filteredOnly && !entry->filtered) continue;
            if (Admits(entry->size) && !AddFile(report, cls, entry, rules)) return 0;
        }
    }
    return 1;
}

int ZRK_ClsFileList::AddFile(ZRK_ClsReport* report, ZRK_ClsResultsClass* cls, const tagWPQ_FILE_EX* entry,
                             ZRK_SearchRuleList* rules)
{
    const uint64_t size = entry->size;
    if (!Admits(size)) return 1;

    // The directory without a trailing '/' ("" for the root), as the rules see it.
    const char* dirPath = report->GetPathHash()->GetPath(entry->dirId);
    if (!dirPath) dirPath = "";
    const char* name = entry->fileName ? entry->fileName : "";
    size_t dirLength = strlen(dirPath);
    if (dirLength && dirPath[dirLength - 1] == '/') --dirLength;
    const size_t nameLength = strlen(name);
    auto tooLong = [&] {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::AddFile: the full path is longer than %u bytes - %s/%s",
               unsigned(ZRK_PATH_SIZE), WPQ_Escape::Printable(dirPath).c_str(), WPQ_Escape::Printable(name).c_str());
        return 0;
    };
    // Checked before the copy, as path is a fixed buffer on the stack; the name is measured only
    // after the rules, so an overlong path they turn down does not end the run.
    if (dirLength >= ZRK_PATH_SIZE) return tooLong();
    char path[ZRK_PATH_SIZE];
    memcpy(path, dirPath, dirLength);
    path[dirLength] = '\0';

    if (rules && !FilterFile(report, cls, entry, path, rules)) return 1;

    // A path that does not fit is refused, never cut: a cut path names another file.
    if (dirLength + 1 + nameLength >= ZRK_PATH_SIZE) return tooLong();
    // "/data/" and "a.txt" were cut to "/data" and now become "/data/a.txt"; the root, an empty
    // text, gives "/a.txt". The copy of nameLength + 1 bytes brings the terminator along.
    path[dirLength] = '/';
    memcpy(path + dirLength + 1, name, nameLength + 1);
    const char* userName = nullptr;
    ZRK_UserInfo* user = nullptr;
    if (entry->userId && report->GetUserList()->GetUserInfo(entry->userId, &user)) userName = user->GetUserName();

    // A full list gives up its smallest file for this one: its item and
    // block are used again, which spares two allocations a file when most
    // files enter (sizes that keep growing).
    if (Count() >= m_maxFileCount) return ReplaceSmallest(userName, path, size, entry->fileDate);
    tagZRK_CLS_FILE* file = CreateFileObject(userName, path, size, entry->fileDate);
    if (!file) return 0;
    ZRK_ListItem<tagZRK_CLS_FILE*>* anchor = nullptr;
    if (!FindPlace(size, &anchor)) {
        FreeRecord(file);
        return 0;
    }
    return anchor ? AddFileAfter(file, anchor) : AddFileToHead(file);
}

int ZRK_ClsFileList::FindPlace(uint64_t size, ZRK_ListItem<tagZRK_CLS_FILE*>** anchor) const
{
    ZRK_ListItem<tagZRK_CLS_FILE*>* head = GetHead();
    ZRK_ListItem<tagZRK_CLS_FILE*>* tail = GetTail();
    *anchor = nullptr;
    if (!head || size <= head->GetValue()->size) return 1;
    if (size >= tail->GetValue()->size) {
        *anchor = tail;
        return 1;
    }
    // Here the size lies strictly between head and tail, so an ordered list must have a fitting
    // pair. With 10, 20, 20, 40 a new 20 stops at the 10 and lands before the other 20s.
    for (auto* item = head; item->GetNext(); item = item->GetNext())
        if (item->GetValue()->size <= size && item->GetNext()->GetValue()->size >= size) {
            *anchor = item;
            return 1;
        }
    REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::AddFile: internal error");
    return 0;
}

int ZRK_ClsFileList::ReplaceSmallest(const char* userName, const char* path, uint64_t size,
                                     const tagZRK_FILE_DATE& date)
{
    // The head exists: the limit is at least 1 and the list has reached it. With a limit of 3 and
    // sizes 10, 20, 40, a file of 30 takes out the 10, finds its place after the 20 and leaves 20,
    // 30, 40.
    ZRK_ListItem<tagZRK_CLS_FILE*>* item = GetHead();
    tagZRK_CLS_FILE* old = item->GetValue();
    // The item must be off the list before its block is resized, since FindPlace reads the sizes
    // of listed records and the old block may no longer exist by then.
    RemoveListItem(item);
    m_totalSize -= old->size;
    tagZRK_CLS_FILE* file = CreateFileObject(userName, path, size, date, old);
    ZRK_ListItem<tagZRK_CLS_FILE*>* anchor = nullptr;
    if (!file || !FindPlace(size, &anchor)) {
        // Nothing changes: the smallest file goes back where it was.
        if (file) {
            // The old block has already become the new record here, so there is no smallest file
            // to put back, and record and item both go.
            FreeRecord(file);
            delete item;
        } else {
            m_totalSize += old->size;
            InsertHead(item);
        }
        return 0;
    }
    item->SetValue(file);
    if (anchor)
        InsertItemAfter(item, anchor);
    else
        InsertHead(item);
    return 1;
}

void ZRK_ClsFileList::InsertHead(ZRK_ListItem<tagZRK_CLS_FILE*>* item)
{
    // The list is empty here when the limit is 1 and its only item has just been taken out.
    if (GetHead())
        InsertItemBefore(item, GetHead());
    else
        AppendListItem(item);
}

int ZRK_ClsFileList::FilterFile(ZRK_ClsReport* report, ZRK_ClsResultsClass* cls, const tagWPQ_FILE_EX* entry,
                                const char* dir, ZRK_SearchRuleList* rules)
{
    // The view brings entry, directory, owner and class name together for the rules; a nonzero
    // result of Evaluate lets the file in.
    WPQ_FileView view;
    WPQ_SetFileViewEntry(&view, entry, dir);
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
                                                   const tagZRK_FILE_DATE& date, tagZRK_CLS_FILE* reuse)
{
    const size_t pathLength = strlen(path);
    const size_t userLength = userName && *userName ? strlen(userName) : 0;
    // Path "/a/b.txt" and user "bob" need the fixed part plus 9 and 4 bytes, so the user name
    // starts 9 bytes after the path. Neither text may lie in the reused block, which realloc can
    // move.
    const size_t bytes = sizeof(tagZRK_CLS_FILE) + pathLength + 1 + (userLength ? userLength + 1 : 0);
    // A block given back is resized in place when it can be (a failed resize leaves it as it was).
    auto* file = static_cast<tagZRK_CLS_FILE*>(reuse ? realloc(reuse, bytes) : malloc(bytes));
    if (!file) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsFileList::CreateFileObject: Cannot alloc memory buffer");
        return nullptr;
    }
    // Both pointers are set anew even for a reused block, as they would still point into the old
    // place after a move.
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
    // The size has to be read before the block is freed.
    m_totalSize -= file->size;
    free(file);
}

int ZRK_ClsFileList::AddFileToHead(tagZRK_CLS_FILE* file)
{
    // The record belongs to this method from the call on: it is listed or freed, and the caller
    // must not touch it after a 0.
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
        // The record is fetched before its item is deleted, because the item holds the only
        // pointer to it.
        tagZRK_CLS_FILE* smallest = GetHead()->GetValue();
        DeleteHeadItem();
        FreeRecord(smallest);
    }
}
