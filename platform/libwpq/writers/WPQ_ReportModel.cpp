#include "writers/WPQ_ReportModel.h"

#include "ZRK_Format.h"
#include "ZRK_Time.h"
#include "base/WPQ_LocalTime.h"
#include "report/WPQ_ResultsSort.h"
#include "report/ZRK_ClsReport.h"
#include "writers/WPQ_SizeSort.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <vector>

const WPQ_ReportTexts WPQ_ReportModel::kClassificationTexts = {
    "File Classification Report", "File Classification Summary", "Classification", "Group", "Class",
    "ClassificationReport",       "Space by Top Level",
};

WPQ_ReportModel::WPQ_ReportModel(const WPQ_ReportTexts* texts, uint32_t levels, uint32_t filesPerClass)
    : m_texts(texts), m_report(nullptr), m_levels(levels), m_filesPerClass(filesPerClass), m_filterOnly(0)
{
}

double WPQ_ReportModel::ShareOf(uint64_t space) const
{
    double pct = m_totalSpace ? 100.0 * double(space) / double(m_totalSpace) : 0;
    return pct > 100 ? 100 : pct;
}

WPQ_ReportModel::WPQ_ReportModel(ZRK_ClsReport* report, uint32_t levels, uint32_t filesPerClass, int filterOnly)
    : m_texts(&kClassificationTexts), m_report(report), m_levels(levels), m_filesPerClass(filesPerClass),
      m_filterOnly(filterOnly ? 1 : 0)
{
    ZRK_ClsResultsModule* module = report->GetResultsModule();
    ZRK_ClsResultsGroup* root = report->GetExportGroup();
    if (root) {
        m_totalFiles = m_filterOnly ? root->GetFilterFiles() : root->GetFileCount();
        m_totalSpace = m_filterOnly ? root->GetFilterSpace() : root->GetTotalSize();
    } else {
        m_totalFiles = m_filterOnly ? module->GetFilterFiles() : report->GetTotalFiles();
        m_totalSpace = m_filterOnly ? module->GetFilterSpace() : report->GetTotalSpace();
    }
    BuildInfo();
    if (root)
        AddRows(root->GetGroupList(), root->GetClassList(), 1, "");
    else
        AddRows(module->GetGroupList(), module->GetClassList(), 1, "");
    for (auto* item = report->GetUserList()->GetHead(); item; item = item->GetNext()) {
        ZRK_UserInfo* user = item->GetValue();
        m_users.push_back(
            {user->GetUserName(), user->GetTotalFiles(), user->GetTotalSpace(), ShareOf(user->GetTotalSpace())});
    }
    // Owners in the order of the report's rows (its sorting mode), in every format.
    const uint32_t mode = report->GetSortingMode();
    std::stable_sort(m_users.begin(), m_users.end(), [mode](const WPQ_ReportUser& x, const WPQ_ReportUser& y) {
        return WPQ_ResultsSort::RankBefore(x.space, x.files, x.name, y.space, y.files, y.name, mode);
    });
    m_hostName = report->GetHostName();
    m_dateTime = std::string(report->GetDate()) + " " + report->GetTime();
    for (auto* item = report->GetInputs()->GetHead(); item; item = item->GetNext())
        if (item->GetName()) m_inputs.push_back(item->GetName());
}

void WPQ_ReportModel::AddTotalsInfo(uint32_t dirs)
{
    char text[128];
    snprintf(text, sizeof text, "%u", dirs);
    m_info.emplace_back("Total Directories", text);
    snprintf(text, sizeof text, "%u", m_totalFiles);
    m_info.emplace_back("Total Files", text);
    snprintf(text, sizeof text, "%" PRIu64 " bytes (%s)", m_totalSpace, FormatSize(m_totalSpace).c_str());
    m_info.emplace_back("Total Space", text);
}

void WPQ_ReportModel::BuildInfo()
{
    ZRK_ClsReport* r = m_report;
    auto add = [&](const char* label, const std::string& value) { m_info.emplace_back(label, value); };
    add("Title", static_cast<const ZRK_ClsReport*>(r)->GetReportTitle());
    add("Command", r->GetCommandName());
    std::string inputs;
    for (auto* item = r->GetInputs()->GetHead(); item; item = item->GetNext()) {
        if (!item->GetName()) continue;
        if (!inputs.empty()) inputs += "; ";
        inputs += item->GetName();
    }
    add("Inputs", inputs);
    add("Host", r->GetHostName());
    add("User", r->GetUserName());
    add("Date", std::string(r->GetDate()) + " " + r->GetTime());
    add("Label", r->GetLabel());
    add("Plugin", r->GetPluginName());
    if (r->GetExportGroup()) {
        char path[4096] = "";
        r->GetExportGroup()->BuildFullPath(path, sizeof path, nullptr);
        add("Group", path);
    }
    if (m_filterOnly) add("Filter", "only the files selected by the filter");
    AddTotalsInfo(r->GetTotalDirs());
    char text[128];
    snprintf(text, sizeof text, "%u files, %u directories, %s", r->GetExcludedFiles(), r->GetExcludedDirs(),
             FormatSize(r->GetExcludedSpace()).c_str());
    add("Excluded", text);
    add("Process Time", FormatRun(r->GetProcessTime(), r->GetFilesPerSec()));
}

void WPQ_ReportModel::AddRows(void* groupList, void* classList, uint32_t depth, const std::string& prefix)
{
    if (m_levels && depth > m_levels) return;
    auto* groups = static_cast<ZRK_List<ZRK_ClsResultsGroup*>*>(groupList);
    auto* classes = static_cast<ZRK_List<ZRK_ClsResultsClass*>*>(classList);
    auto percent = [&](uint64_t space) { return ShareOf(space); };
    // Every level in the report's sorting mode (by default the largest
    // first), whatever order the run or an earlier view left the lists in.
    const uint32_t mode = m_report->GetSortingMode();
    for (ZRK_ClsResultsGroup* g : WPQ_ResultsSort::Ordered(groups, mode, m_filterOnly)) {
        uint32_t files = m_filterOnly ? g->GetFilterFiles() : g->GetFileCount();
        uint64_t space = m_filterOnly ? g->GetFilterSpace() : g->GetTotalSize();
        if (m_filterOnly && files == 0) continue;
        std::string path = prefix + "/" + g->GetGroupName();
        m_rows.push_back({depth, 1, g->GetGroupName(), path, files, space, percent(space), nullptr});
        AddRows(g->GetGroupList(), g->GetClassList(), depth + 1, path);
    }
    for (ZRK_ClsResultsClass* c : WPQ_ResultsSort::Ordered(classes, mode, m_filterOnly)) {
        uint32_t files = m_filterOnly ? c->GetFilterFiles() : c->GetFileCount();
        uint64_t space = m_filterOnly ? c->GetFilterSpace() : c->GetTotalSize();
        if (m_filterOnly && files == 0) continue;
        const char* name = c->GetClassName() ? c->GetClassName() : "";
        m_rows.push_back({depth, 0, name, prefix + "/" + name, files, space, percent(space), c});
        if (c->GetFilePool() && m_filesPerClass) {
            uint32_t n = c->GetFilePool()->GetFileCount();
            if (m_filterOnly) n = c->GetFilterFiles() < n ? c->GetFilterFiles() : n;
            m_listedFiles += n < m_filesPerClass ? n : m_filesPerClass;
        }
    }
}

// An array of ids is worth its memory when the ids are not much sparser
// than what they name (a stored report may keep a few high ids).
static bool DenseEnough(uint64_t highestId, uint64_t count)
{
    return highestId <= 4 * count + 4096;
}

const char* WPQ_ReportModel::DirOf(uint32_t dirId) const
{
    if (dirId < m_dirPaths.size()) return m_dirPaths[dirId];
    if (!m_dirPaths.empty()) return nullptr; // every id the table holds is in the array
    return m_report->GetPathHash()->GetPath(dirId);
}

const char* WPQ_ReportModel::OwnerOf(uint32_t userId) const
{
    if (!userId) return "";
    if (userId < m_ownerNames.size()) return m_ownerNames[userId] ? m_ownerNames[userId] : "";
    ZRK_UserInfo* user = nullptr;
    return m_report->GetUserList()->GetUserInfo(userId, &user) && user ? user->GetUserName() : "";
}

void WPQ_ReportModel::ReadIds() const
{
    const WPQ_PathHash* paths = m_report->GetPathHash();
    if (!DenseEnough(paths->GetNextPathId(), paths->GetPathCount()) || !paths->GetPathArray(&m_dirPaths))
        m_dirPaths.clear();
    // The first record of an id is the one the list's look-up finds.
    ZRK_UserList* users = m_report->GetUserList();
    uint32_t highest = 0;
    for (auto* item = users->GetHead(); item; item = item->GetNext())
        highest = item->GetId() > highest ? item->GetId() : highest;
    if (!DenseEnough(highest, users->Count())) return;
    try {
        std::vector<bool> seen(size_t(highest) + 1, false);
        m_ownerNames.assign(size_t(highest) + 1, nullptr);
        for (auto* item = users->GetHead(); item; item = item->GetNext()) {
            if (seen[item->GetId()]) continue;
            seen[item->GetId()] = true;
            m_ownerNames[item->GetId()] = item->GetValue() ? item->GetValue()->GetUserName() : nullptr;
        }
    } catch (const std::bad_alloc&) {
        m_ownerNames.clear(); // the list's own look-up answers
    }
}

// A class's files, each with its size beside it (so that a sort reads no
// entry for most of its work) and its place in the pool, and the radix
// sort's room: kept from one class to the next, since fresh memory of that
// size costs a page fault a page.
struct WPQ_ReportModel::FileOrder {
    struct Listed {
        uint64_t size;
        const tagWPQ_FILE_EX* entry;
        uint32_t met; // its place in the pool
    };
    std::vector<Listed> files;
    std::vector<Listed> scratch;
};

WPQ_ReportModel::~WPQ_ReportModel() = default;

std::unique_ptr<WPQ_ReportModel::FileOrder> WPQ_ReportModel::TakeFileOrder() const
{
    ZRK_StdLock lock(m_orderLock);
    std::unique_ptr<FileOrder> order = std::move(m_spareOrder);
    return order ? std::move(order) : std::make_unique<FileOrder>();
}

void WPQ_ReportModel::KeepFileOrder(std::unique_ptr<FileOrder> order) const
{
    ZRK_StdLock lock(m_orderLock);
    m_spareOrder = std::move(order);
}

// A class's entries lie in the report's pool among those of every other
// class, and its files are listed in the order of their sizes: each entry
// is a miss of the caches, which the walks over them ask for this many
// entries ahead instead of waiting for each in turn.
static constexpr size_t kReadAhead = 32;

// The entry's line and the next, where its name follows when the record
// crosses a line.
static void PrefetchEntry(const tagWPQ_FILE_EX* e)
{
    __builtin_prefetch(e);
    __builtin_prefetch(reinterpret_cast<const char*>(e) + sizeof *e);
}

void WPQ_ReportModel::CollectFiles(ZRK_FilePoolEx* pool, FileOrder* order) const
{
    order->files.clear();
    order->files.reserve(pool->GetFileCount());
    // The pool's entries a batch at a time: no list of them all to allocate.
    tagWPQ_FILE_EX* batch[256];
    for (uint32_t pos = 0, got = 0; (got = pool->GetFileItems(pos, 256, batch)) != 0; pos += got) {
        for (uint32_t n = 0; n < got; ++n) {
            if (n + kReadAhead < got) PrefetchEntry(batch[n + kReadAhead]);
            const tagWPQ_FILE_EX* e = batch[n];
            if (e && (!m_filterOnly || e->filtered)) order->files.push_back({e->size, e, pos + n});
        }
    }
}

// Sorts all of order's files by before when no two of them are equal: the
// order is then the only one, the partial sort's too. The sizes are put in
// order by a radix sort, then each run of one size by before (by name).
// false, with the files in some order, when two are equal.
template <class T, class Before>
static bool SortedWithoutTies(std::vector<T>* files, std::vector<T>* scratch, uint32_t mode, Before before)
{
    WPQ_SizeSort::Sort(files, scratch, WPQ_ResultsSort::FilesAscending(mode));
    const auto begin = files->begin();
    for (size_t i = 0, j = 0; i < files->size(); i = j) {
        for (j = i + 1; j < files->size() && (*files)[j].size == (*files)[i].size; ++j) {
        }
        if (j - i < 2) continue;
        std::sort(begin + ptrdiff_t(i), begin + ptrdiff_t(j), before);
        for (size_t k = i + 1; k < j; ++k)
            if (!before((*files)[k - 1], (*files)[k])) return false;
    }
    return true;
}

size_t WPQ_ReportModel::PutInOrder(FileOrder* order) const
{
    // The files the report's sorting mode puts first (the largest, unless it
    // asks for the smallest): a class lists its biggest files, not the first
    // ones the walk met. Only the listed ones are put in order, by a partial
    // sort whose order of equal files (one size and name, in different
    // folders) is what every export has shown.
    using Listed = FileOrder::Listed;
    auto& files = order->files;
    const uint32_t mode = m_report->GetSortingMode();
    auto before = [mode](const Listed& a, const Listed& b) {
        return WPQ_ResultsSort::FileBefore(a.size, a.entry->fileName, b.size, b.entry->fileName, mode);
    };
    const size_t listed = files.size() < m_filesPerClass ? files.size() : m_filesPerClass;
    if (listed == files.size() && !SortedWithoutTies(&files, &order->scratch, mode, before)) {
        // Equal files met: back to the walk's order for the partial sort.
        std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) { return a.met < b.met; });
        std::partial_sort(files.begin(), files.end(), files.end(), before);
    } else if (listed < files.size()) {
        std::partial_sort(files.begin(), files.begin() + ptrdiff_t(listed), files.end(), before);
    }
    return listed;
}

int WPQ_ReportModel::ForEachFile(const WPQ_ReportRow& row, const FileFn& fn) const
{
    if (!m_report || !row.cls || !row.cls->GetFilePool() || !m_filesPerClass) return 1;
    std::call_once(m_idsRead, [this] { ReadIds(); });
    std::unique_ptr<FileOrder> order = TakeFileOrder();
    CollectFiles(row.cls->GetFilePool(), order.get());
    const size_t listed = PutInOrder(order.get());
    int ok = 1;
    for (size_t n = 0; ok && n < listed; ++n) {
        if (n % kReadAhead == 0)
            for (size_t k = n + kReadAhead; k < n + 2 * kReadAhead && k < listed; ++k)
                PrefetchEntry(order->files[k].entry);
        const tagWPQ_FILE_EX* e = order->files[n].entry;
        const char* dir = DirOf(e->dirId);
        ok = fn(e, dir ? dir : "", OwnerOf(e->userId));
    }
    KeepFileOrder(std::move(order));
    return ok;
}

std::string WPQ_ReportModel::FormatSize(uint64_t bytes)
{
    static const char* units[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 6) {
        value /= 1024;
        ++unit;
    }
    char text[64];
    if (unit == 0)
        snprintf(text, sizeof text, "%" PRIu64 " B", bytes);
    else
        snprintf(text, sizeof text, "%.2f %s", value, units[unit]);
    return text;
}

std::string WPQ_ReportModel::FormatTime(uint64_t absTime)
{
    char text[kTimeSize];
    return std::string(text, FormatTime(absTime, text));
}

// Two decimal digits of value (below 100) at at; the place after them.
static char* TwoDigits(char* at, unsigned value)
{
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324"
                                     "25262728293031323334353637383940414243444546474849"
                                     "50515253545556575859606162636465666768697071727374"
                                     "75767778798081828384858687888990919293949596979899";
    memcpy(at, kPairs + 2 * value, 2);
    return at + 2;
}

// The library's own conversion of seconds: the time of a moment that the
// cached offsets do not cover.
static size_t LibraryTime(int64_t seconds, char* text)
{
    time_t t = time_t(seconds);
    struct tm parts;
    if (!localtime_r(&t, &parts)) return 0;
    int n = snprintf(text, WPQ_ReportModel::kTimeSize, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", parts.tm_year + 1900,
                     parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return n > 0 && size_t(n) < WPQ_ReportModel::kTimeSize ? size_t(n) : 0;
}

namespace
{
// localtime_r is the cost of a large export, whose files come in the order
// of their sizes, so their times in no order. The offset from UTC is kept
// per hour: within an hour that has one offset at its first and its last
// second (no change of the zone's rules inside it), the local time is the
// UTC time of the moment plus that offset, worked out here.
struct TimeHour {
    int64_t hour = INT64_MIN;
    int64_t offset = 0; // seconds east of UTC
    bool steady = false;
};

// The date of a local day as written ("2026-12-14 "), made once a day: the
// three times of a file, and files near in time, share their days.
struct TimeDay {
    int64_t day = INT64_MIN;
    bool fits = false; // a year the short form covers (0 to 9999)
    char text[11];
};

struct TimeCache {
    TimeHour hours[256];
    TimeDay days[256];

    TimeHour& HourOf(int64_t hour)
    {
        TimeHour& slot = hours[uint64_t(hour) % 256];
        if (slot.hour == hour) return slot;
        time_t first = time_t(hour * 3600), last = first + 3599;
        struct tm a, b;
        slot.steady = localtime_r(&first, &a) && localtime_r(&last, &b) && a.tm_gmtoff == b.tm_gmtoff;
        slot.offset = slot.steady ? a.tm_gmtoff : 0;
        slot.hour = hour;
        return slot;
    }

    const TimeDay& DayOf(int64_t day)
    {
        TimeDay& slot = days[uint64_t(day) % 256];
        if (slot.day == day) return slot;
        int64_t year, month, dayOfMonth;
        WPQ_CivilFromDays(day, &year, &month, &dayOfMonth);
        slot.day = day;
        slot.fits = year >= 0 && year <= 9999;
        if (!slot.fits) return slot;
        char* at = slot.text;
        at = TwoDigits(at, unsigned(year / 100));
        at = TwoDigits(at, unsigned(year % 100));
        *at++ = '-';
        at = TwoDigits(at, unsigned(month));
        *at++ = '-';
        at = TwoDigits(at, unsigned(dayOfMonth));
        *at = ' ';
        return slot;
    }
};
} // namespace

size_t WPQ_ReportModel::FormatTime(uint64_t absTime, char* text)
{
    text[0] = 0;
    // No time, or the Unix epoch that stands for none (a file system that
    // keeps no birth time, a listing without it): no date at all.
    if (absTime <= ZRK_UnixToAbsTime(0, 0)) return 0;
    thread_local TimeCache cache;
    const int64_t seconds = ZRK_AbsTimeToUnix(absTime);
    const TimeHour& hour = cache.HourOf(seconds >= 0 ? seconds / 3600 : (seconds - 3599) / 3600);
    // A change of offset inside the hour: the library's own conversion.
    if (!hour.steady) return LibraryTime(seconds, text);
    const int64_t local = seconds + hour.offset;
    const int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    const TimeDay& day = cache.DayOf(days);
    if (!day.fits) return LibraryTime(seconds, text);
    memcpy(text, day.text, sizeof day.text);
    const unsigned inDay = unsigned(local - days * 86400);
    char* at = text + sizeof day.text;
    at = TwoDigits(at, inDay / 3600);
    *at++ = ':';
    at = TwoDigits(at, inDay / 60 % 60);
    *at++ = ':';
    at = TwoDigits(at, inDay % 60);
    *at = 0;
    return size_t(at - text);
}

std::string WPQ_ReportModel::FormatRun(uint64_t milliseconds, double filesPerSecond)
{
    char time[64], rate[64];
    ZRK_FormatTime(milliseconds, time, sizeof time);
    ZRK_FormatFileRate(filesPerSecond, rate, sizeof rate);
    return std::string(time) + ", " + rate;
}

std::string WPQ_ReportModel::FormatPercent(double percent)
{
    char text[32];
    snprintf(text, sizeof text, "%.2f", percent);
    return text;
}
