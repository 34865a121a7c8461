/*
 * Sorts files into named categories and counts the files and bytes of each. Single files enter
 * through ClassifyFile, reports through DoClassify on the caller's thread or ClassifyModule on the
 * worker, and all end in AddCategoryFile, where BuildCategories turns a file into names and
 * AddToCategory finds or creates their records. m_records owns the records and m_catHash finds
 * them by name, so both must be emptied together. Process status 11 marks a worker run and keeps
 * ClearAll and DoClassify out.
 */
#include "ZRK_ClsClassifier.h"

#include "WPQ_FileAttributes.h"
#include "WPQ_FileView.h"
#include "WPQ_LocalTime.h"
#include "WPQ_ResultsBuilder.h"
#include "ZRK_ClsReport.h"
#include "ZRK_FileTask.h"
#include "ZRK_Report.h"
#include "ZRK_SearchRuleList.h"
#include "ZRK_SearchRuleSet.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kTimeWords[] = {"Created", "Last Modified", "Last Accessed"};

struct SizeClass {
    uint64_t upTo; // last size of the class
    const char* text;
};
// The first row whose limit is not below the size wins, so rows must stay in ascending order: 1023
// bytes is tiny, 1024 is small.
const SizeClass kSizes[] = {
    {0, "Zero-Length Files"},
    {1023, "Tiny Files (1 Byte ... 1 KB)"},
    {102399, "Small Files (1 KB ... 100 KB)"},
    {10485759, "Medium-Sized Files (100 KB ... 10 MB)"},
    {104857599, "Large Files (10 MB ... 100 MB)"},
    {1073741823, "Very Large Files (100 MB ... 1 GB)"},
    {UINT64_MAX, "Huge Files (More Than 1 GB)"},
};

struct AgeClass {
    int64_t upTo; // last age in days of the class
    const char* text;
};
// Ascending like the sizes: an age of 6 days falls in "2 - 6 Days", 7 in the next row, and 730 is
// still "1 - 2 Years".
const AgeClass kAges[] = {
    {0, "Today"},
    {1, "Yesterday"},
    {6, "2 - 6 Days"},
    {29, "7 - 29 Days"},
    {89, "30 - 89 Days"},
    {179, "90 - 179 Days"},
    {364, "180 - 364 Days"},
    {730, "1 - 2 Years"},
    {INT64_MAX, "More Than 2 Years"},
};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DayNumber(int y, int m, int d)
{
    // January and February count as the end of the previous year, which puts the leap day last.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 to round down.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year becomes 1969: era 4, yoe 369, doy 306, doe 135080, and 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// Calendar days between the local dates of now and t (0 today, 1 yesterday);
// negative for a time after now.
int64_t AgeInDays(uint64_t t, uint64_t now)
{
    // A time even one second ahead counts as future, though its date may be today's.
    if (t > now) return -1;
    WPQ_LocalDate a = WPQ_GetLocalDate(now);
    WPQ_LocalDate b = WPQ_GetLocalDate(t);
    // Dates are compared, not elapsed hours: 23:50 last night seen at 00:10 is 1 day old.
    return DayNumber(a.year, a.month, a.day) - DayNumber(b.year, b.month, b.day);
}

uint64_t TimeOf(uint32_t which, const tagZRK_FILE_DATE& d)
{
    return which == 0 ? d.creationTime : (which == 1 ? d.modificationTime : d.lastAccessTime);
}

// The first folder below root on the way to dir, or root's own name.
void TopDirectory(const char* dir, const char* root, char* out, size_t size)
{
    size_t rootLength = root ? strlen(root) : 0;
    // Trailing slashes are dropped so that "/data/" and "/data" behave alike.
    while (rootLength > 1 && root[rootLength - 1] == '/')
        --rootLength;
    // The check of the next character keeps root "/data" from matching "/database".
    if (root && rootLength && strncmp(dir, root, rootLength) == 0 && (dir[rootLength] == '/' || dir[rootLength] == 0)) {
        const char* rest = dir + rootLength;
        while (*rest == '/')
            ++rest;
        if (*rest) {
            // With root "/data", "/data/music/live" gives "music".
            const char* end = strchr(rest, '/');
            size_t n = end ? size_t(end - rest) : strlen(rest);
            ZRK_StrnCpy(out, std::string(rest, n).c_str(), size);
            return;
        }
        dir = root; // directly in the input: the input's own name
        std::string r(root, rootLength);
        size_t slash = r.rfind('/');
        ZRK_StrnCpy(out, slash == std::string::npos ? r.c_str() : r.c_str() + slash + 1, size);
        // The root folder has no name after its slash, so it is shown as "/".
        if (!*out) ZRK_StrnCpy(out, "/", size);
        return;
    }
    // No input known: the last component of the directory.
    const char* slash = strrchr(dir, '/');
    ZRK_StrnCpy(out, slash && slash[1] ? slash + 1 : dir, size);
}

const char* OwnerOf(ZRK_ClsReport* report, uint32_t userId)
{
    ZRK_UserInfo* user = nullptr;
    // User id 0 counts as no owner, which mode 3 then shows as "Unknown".
    if (userId && report->GetUserList()->GetUserInfo(userId, &user)) return user->GetUserName();
    return nullptr;
}

const char* RootOf(ZRK_ClsReport* report, const char* dir)
{
    for (auto* it = report->GetInputs()->GetHead(); it; it = it->GetNext()) {
        const char* root = it->GetName();
        size_t n = root ? strlen(root) : 0;
        // The first matching input in list order wins. An input that ends in a slash has already
        // consumed the separator, hence the last test.
        if (n && strncmp(dir, root, n) == 0 && (dir[n] == '/' || dir[n] == 0 || root[n - 1] == '/')) return root;
    }
    return nullptr;
}

// Modes 0 and 1 sort downward by space and by files, 2 and 3 upward by the same keys. Equal keys
// fall back to the name, which gives a repeatable order.
int CompareCategories(const tagZRK_CLS_CATEGORY* x, const tagZRK_CLS_CATEGORY* y, uint32_t mode)
{
    bool bySpace = mode == 0 || mode == 2;
    bool descending = mode < 2;
    uint64_t kx = bySpace ? x->space : x->files;
    uint64_t ky = bySpace ? y->space : y->files;
    // Descending with 5 against 9 gives 1, so the larger one comes first.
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
    : m_config(config), m_userConfig(userConfig), m_params(params), m_customRules(customRules), m_command(userConfig)
{
    m_valid = ZRK_ThreadObj::IsValidObject() ? 1 : 0;
}

ZRK_ClsClassifier::~ZRK_ClsClassifier()
{
    // The worker adds to the records, so it is stopped before they are freed.
    StopProcess();
    FreeCategories();
}

// Names and keys come from strdup and need free, the records delete. m_catHash still points at the
// freed records afterwards, so a caller that goes on using the object must empty it, as ClearAll
// does.
void ZRK_ClsClassifier::FreeCategories()
{
    for (tagZRK_CLS_CATEGORY* c : m_records) {
        free(c->name);
        free(c->key);
        delete c;
    }
    m_records.clear();
}

int ZRK_ClsClassifier::ClearAll()
{
    if (m_processStatus.load() == 11) return 0;
    FreeCategories();
    m_catHash = ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>(); // the table has no removal: assigning empties it
    ResetCounters();
    return 1;
}

int ZRK_ClsClassifier::StopProcess()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock("ZRK_ClsClassifier::StopProcess");
    if (m_processStatus.load() == 11)
        m_processStatus = 0;
    else if (m_processStatus.load() != 10)
        m_processStatus = 10;
    return 1;
}

int ZRK_ClsClassifier::InitCustomRules()
{
    // Cleared first, so that a failed second call does not leave the rules marked ready. Without a
    // rule set the call succeeds and the flag stays 0.
    m_customReady = 0;
    if (!m_customRules) return 1;
    for (auto* it = m_customRules->GetHead(); it; it = it->GetNext())
        if (!it->GetValue() || !it->GetValue()->Init(m_config, m_userConfig, m_params)) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(5, "ZRK_ClsClassifier::InitCustomRules: invalid rule list - %s",
                                                      it->GetName() ? it->GetName() : "");
            return 0;
        }
    m_customReady = 1;
    return 1;
}

const char* ZRK_ClsClassifier::CustomCategory(const WPQ_CategoryFile& file) const
{
    if (!m_customRules || !m_customReady) return "Unknown Files";
    WPQ_FileView view;
    WPQ_SetFileViewPath(&view, file.dirPath, file.name);
    view.size = file.size;
    view.accessTime = file.fileDate.lastAccessTime;
    view.creationTime = file.fileDate.creationTime;
    view.modificationTime = file.fileDate.modificationTime;
    view.attributes = file.attributes;
    view.owner = file.owner;
    view.category = file.className;
    // Rules are tried in set order and the first match names the category; a nameless rule list is
    // passed over.
    for (auto* it = m_customRules->GetHead(); it; it = it->GetNext()) {
        uint32_t err = 0;
        // GetValue needs no null check because InitCustomRules refuses a set with a missing rule
        // list.
        if (it->GetName() && it->GetValue()->Evaluate(&view, nullptr, 0xFFFFFFFF, &err)) return it->GetName();
    }
    return "Unknown Files";
}

// Returns how many rows of names were filled. Attribute mode 15 can fill several, so the caller
// must supply kMaxCategoriesPerFile rows. Time modes come in threes, and the mode minus the first
// of its three picks creation, modification or access time.
uint32_t ZRK_ClsClassifier::BuildCategories(uint32_t mode, const WPQ_CategoryFile& file, uint64_t now,
                                            char names[][260]) const
{
    const size_t n = 260;
    switch (mode) {
    case 0: WPQ_ResultsBuilder::ExtensionKey(file.name, names[0], n); return 1;
    case 2:
        for (const SizeClass& s : kSizes)
            if (file.size <= s.upTo) {
                ZRK_StrnCpy(names[0], s.text, n);
                return 1;
            }
        return 0;
    case 3: ZRK_StrnCpy(names[0], file.owner && *file.owner ? file.owner : "Unknown", n); return 1;
    case 4:
    case 5:
    case 6: {
        int64_t days = AgeInDays(TimeOf(mode - 4, file.fileDate), now);
        if (days < 0) {
            ZRK_Format(names[0], n, "%s in the Future", kTimeWords[mode - 4]);
            return 1;
        }
        for (const AgeClass& a : kAges)
            if (days <= a.upTo) {
                ZRK_Format(names[0], n, "%s %s", kTimeWords[mode - 4], a.text);
                return 1;
            }
        return 0;
    }
    case 7:
    case 8:
    case 9: {
        WPQ_LocalDate d = WPQ_GetLocalDate(TimeOf(mode - 7, file.fileDate));
        // Months count from 1, so January gives 12 % 12 = 0 and December 23 % 12 = 11; the
        // remainder also keeps month 0 inside the table.
        ZRK_Format(names[0], n, "%s %s-%04d", kTimeWords[mode - 7], kMonths[(d.month + 11) % 12], d.year);
        return 1;
    }
    case 10:
    case 11:
    case 12: {
        int64_t days = AgeInDays(TimeOf(mode - 10, file.fileDate), now);
        const char* word = kTimeWords[mode - 10];
        if (days < 0)
            ZRK_Format(names[0], n, "%s in the Future", word);
        else if (m_historyDays && days > int64_t(m_historyDays))
            ZRK_Format(names[0], n, "%s More Than %u Days Ago", word, m_historyDays);
        else
            ZRK_Format(names[0], n, "%s %lld Days Ago", word, (long long)days);
        return 1;
    }
    case 13: ZRK_StrnCpy(names[0], CustomCategory(file), n); return 1;
    case 15: {
        uint32_t count = 0;
        // Shifting out the top bit leaves 0, which ends the loop. Attributes 0x21 give two names,
        // "Read-only" and "Archive".
        for (uint32_t bit = 1; bit && count < kMaxCategoriesPerFile; bit <<= 1)
            if ((file.attributes & bit) && WPQ_GetFileAttributeName(bit))
                ZRK_StrnCpy(names[count++], WPQ_GetFileAttributeName(bit), n);
        return count;
    }
    case 16: TopDirectory(file.dirPath, file.root, names[0], n); return 1;
    case 17:
    case 18:
    case 19: {
        WPQ_LocalDate d = WPQ_GetLocalDate(TimeOf(mode - 17, file.fileDate));
        const char* word = kTimeWords[mode - 17];
        // The limits themselves keep their own category: with a minimum of 2010, 2009 becomes
        // "Before 2010" and 2010 stays "2010". A limit of 0 is off.
        if (m_minYear && uint32_t(d.year) < m_minYear)
            ZRK_Format(names[0], n, "%s Before %u", word, m_minYear);
        else if (m_maxYear && uint32_t(d.year) > m_maxYear)
            ZRK_Format(names[0], n, "%s After %u", word, m_maxYear);
        else
            ZRK_Format(names[0], n, "%s %04d", word, d.year);
        return 1;
    }
    case 21:
    case 22:
    case 23: {
        // 14:35 is second 52500, which gives hour 14 and "At 14:00 - 14:59".
        uint32_t hour = WPQ_LocalSecondOfDay(TimeOf(mode - 21, file.fileDate)) / 3600;
        ZRK_Format(names[0], n, "%s At %02u:00 - %02u:59", kTimeWords[mode - 21], hour, hour);
        return 1;
    }
    default: {
        // Mode 14 prefers the group name; a missing text falls back to the class name and then to
        // the extension.
        const char* text = mode == 14 ? file.groupName : file.className;
        if (!text || !*text) text = file.className;
        if (!text || !*text) {
            WPQ_ResultsBuilder::ExtensionKey(file.name, names[0], n);
            return 1;
        }
        ZRK_StrnCpy(names[0], text, n);
        return 1;
    }
    }
}

int ZRK_ClsClassifier::AddToCategory(const char* name, const char* key, uint64_t size)
{
    tagZRK_CLS_CATEGORY* c = nullptr;
    if (!m_catHash.GetItem(name, &c)) {
        c = new (std::nothrow) tagZRK_CLS_CATEGORY{strdup(name), key ? strdup(key) : nullptr, 0, 0, 0};
        // A record joins m_records only after the hash has accepted it, so on failure this branch
        // is its sole owner and frees what was allocated.
        if (!c || !c->name || (key && !c->key) || !m_catHash.AddItem(c, name)) {
            if (c) {
                free(c->name);
                free(c->key);
                delete c;
            }
            ZRK_GetReportFunction(__FILE__, __LINE__)(5, "ZRK_ClsClassifier: cannot alloc category - %s", name);
            return 0;
        }
        m_records.push_back(c);
        AddCategory();
    }
    ++c->files;
    c->space += size;
    return 1;
}

int ZRK_ClsClassifier::AddCategoryFile(uint32_t mode, const WPQ_CategoryFile& file)
{
    char names[kMaxCategoriesPerFile][260];
    uint32_t count = BuildCategories(mode, file, m_now, names);
    // A file with several attribute names counts in full under each, so category sums can exceed
    // the totals, which AddFile raises once per file.
    for (uint32_t i = 0; i < count; ++i)
        if (!AddToCategory(names[i], mode == 0 ? names[i] : nullptr, file.size)) return 0;
    AddFile(file.size);
    return 1;
}

int ZRK_ClsClassifier::ClassifyFile(ZRK_FileTask* task, uint32_t mode)
{
    if (!task) return 0;
    m_clsMode = mode;
    // The time is taken once and kept, so that later files are aged against the same moment.
    if (!m_now) m_now = ZRK_GetAbsTime();
    WPQ_CategoryFile f;
    f.name = task->GetFileName();
    f.dirPath = task->GetDirName();
    f.root = task->GetScanRoot();
    f.size = task->GetSize();
    f.fileDate = *task->GetFileDate();
    f.attributes = task->GetAttributes();
    f.owner = task->GetUserName();
    // The cast is unchecked: the task's user data must be a results class or null.
    auto* cls = static_cast<ZRK_ClsResultsClass*>(task->GetUserData());
    f.className = cls ? cls->GetClassName() : nullptr;
    return AddCategoryFile(mode, f);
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
        // Every 1024 files, counted across classes, the progress is renewed and, on the worker,
        // the stop event is polled without waiting. A stop returns 0 through all callers.
        if ((m_workDone & 1023) == 1023) {
            if (GetStatus() == ZRK_THREAD_RUNNING && GetStopEvent()->Wait(0) == ZRK_WAIT_OK) return 0;
            // The product needs 64 bits: 50 million files times 100 overflows 32.
            m_progress = m_workTotal ? uint32_t(uint64_t(m_workDone) * 100 / m_workTotal) : 0;
        }
        // Skipped items count as done too, or the progress would fall short of the total.
        ++m_workDone;
        tagWPQ_FILE_EX* e = nullptr;
        if (!pool->GetFileItem(i, &e) || (filtered && !e->filtered)) continue;
        f.name = e->fileName;
        f.dirPath = report->GetPathHash()->GetPath(e->dirId);
        // The folder helpers compare this string directly, so it must not be null.
        if (!f.dirPath) f.dirPath = "";
        // The input and the owner are looked up only in the modes that use them, which spares a
        // search per file in the others.
        f.root = mode == 16 ? RootOf(report, f.dirPath) : nullptr;
        f.size = e->size;
        f.fileDate = e->fileDate;
        f.attributes = e->attributes;
        f.owner = mode == 3 ? OwnerOf(report, e->userId) : nullptr;
        if (!AddCategoryFile(mode, f)) return 0;
    }
    return 1;
}

// topName is handed down unchanged, so in mode 14 files of nested groups count under their
// top-level group.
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
    // Classes directly under the module have no group, so mode 14 uses their class name.
    for (auto* it = root->GetClassList()->GetHead(); it; it = it->GetNext())
        if (!ClassifyClass(report, it->GetValue(), nullptr, mode, filtered)) return 0;
    for (auto* it = root->GetGroupList()->GetHead(); it; it = it->GetNext())
        if (!ClassifyGroup(report, it->GetValue(), it->GetValue()->GetGroupName(), mode, filtered)) return 0;
    m_progress = 100;
    return 1;
}

// A class takes precedence over a group; with neither, the whole report is classified. The
// pointers are only kept, so the objects must outlive the run.
int ZRK_ClsClassifier::ClassifyModule(ZRK_ClsReport* report, ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls,
                                      uint32_t mode, int filtered)
{
    if (!report || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_workReport = report;
    m_workGroup = group;
    m_workClass = cls;
    m_workFiltered = filtered;
    m_clsMode = mode;
    m_progress = 0;
    // Set before Lock along with the work fields, since setting it later could overwrite the
    // result of a worker that had already finished.
    m_processStatus = 11;
    uint32_t err = 0;
    if (!Lock(&err)) {
        m_processStatus = 0;
        return 0;
    }
    return 1;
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
        // Climbing to the top group gives a run on a subgroup the same mode 14 names as a run on
        // the whole report.
        while (top->GetParentGroup())
            top = top->GetParentGroup();
        ok = ClassifyGroup(m_workReport, m_workGroup, top->GetGroupName(), m_clsMode, m_workFiltered);
    } else {
        ok = ClassifyReport(m_workReport, m_clsMode, m_workFiltered);
    }
    // Progress is stored before the status, so a caller that sees the run ended also sees 100,
    // even after a failure.
    m_progress = 100;
    m_processStatus = ok ? 1 : 0;
    return ok ? 1 : 0;
}

// The caller frees the array with delete[], but the records stay the classifier's and are valid
// until it frees its categories. An empty table still yields an array, so null means out of
// memory.
tagZRK_CLS_CATEGORY** ZRK_ClsClassifier::GetCategoryArray(uint32_t* count) const
{
    *count = uint32_t(m_records.size());
    auto** array = new (std::nothrow) tagZRK_CLS_CATEGORY*[m_records.size() ? m_records.size() : 1];
    if (array) std::copy(m_records.begin(), m_records.end(), array);
    return array;
}
