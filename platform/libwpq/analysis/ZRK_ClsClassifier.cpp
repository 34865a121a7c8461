/*
 * Counts the files of a classification report, or of single scan tasks, into categories. For a
 * report, the classes are cut into pieces of their file pools, a team of workers claims the pieces
 * and counts into tables of their own, and RunPieces merges these once the threads have ended.
 * DoClassify does this on the caller's thread, ClassifyModule on the classifier's own. Scan tasks
 * go in directly through ClassifyFile, or through StartLive, GatherFile and AddCounts in that
 * order. Neither path empties the table first, so new counts add to the old ones until ClearAll.
 */
#include "analysis/ZRK_ClsClassifier.h"

#include "ZRK_FileSys.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "ZRK_Time.h"
#include "base/WPQ_OwnerNames.h"
#include "report/ZRK_ClsReport.h"
#include "scan/ZRK_FileTask.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unordered_map>

namespace
{

// Modes 0 and 1 put the largest first, by bytes and by files; 2 and 3 put the smallest first in
// the same two ways. In mode 0, 10 bytes against 20 gives 1, so the 20 comes first. Equal counts
// go by name in ascending byte order, whatever the mode.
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
    // A null array passes when count is 0, as there is nothing to sort.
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
    // The base class forwards the history days and the year range to this namer through a plain
    // pointer, so it has to be set before any of those setters or getters is called.
    SetNamer(&m_namer);
    m_valid = ZRK_ThreadObj::IsValidObject() ? 1 : 0;
}

ZRK_ClsClassifier::~ZRK_ClsClassifier()
{
    // The run's thread uses the pieces, the table and the namer, so it is stopped while these
    // members still exist.
    StopProcess();
}

int ZRK_ClsClassifier::ClearAll()
{
    // Refused while a run is on, as that run merges its counts into this table and these counters.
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
    // In mode 0 the text is the extension, which serves as the icon key as well; other modes have
    // no key.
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
    // The cast is unchecked: a task's user data has to be a ZRK_ClsResultsClass or null. Null
    // leaves the file without a class name.
    auto* cls = static_cast<ZRK_ClsResultsClass*>(task->GetUserData());
    f.className = cls ? cls->GetClassName() : nullptr;
    return f;
}

} // namespace

int ZRK_ClsClassifier::ClassifyFile(ZRK_FileTask* task, uint32_t mode)
{
    if (!task) return 0;
    m_clsMode = mode;
    // A reference time that is already set is kept, so files added one by one are aged against the
    // same moment.
    if (!m_now) m_now = ZRK_GetAbsTime();
    return AddCategoryFile(mode, FileOfTask(task));
}

// Fixes the mode and the reference time that GatherFile reads, so it has to be called before the
// first file is gathered.
void ZRK_ClsClassifier::StartLive(uint32_t mode)
{
    m_clsMode = mode;
    m_now = ZRK_GetAbsTime();
}

// Writes to the caller's counts alone and merely reads the mode and the time, so threads can
// gather side by side when they have a counts object each. The results reach the table through
// AddCounts.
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
    // The counters take what the merge reported, also when it failed.
    m_catCount += created;
    m_totalFiles += files;
    m_totalSpace += space;
    return ok;
}

// One worker of a report run: takes pieces until none is left and counts
// their files into a table of its own, which the classifier merges.
class ZRK_ClsClassifier::Worker
{
  public:
    Worker(const ZRK_ClsClassifier* owner, ZRK_ClsReport* report, uint32_t mode, int filtered)
        : m_owner(owner), m_report(report), m_mode(mode), m_filtered(filtered), m_fetch(owner->m_fetchUserNames),
          m_fetchDisk(owner->m_fetchUserNames && report->IsLocal())
    {
    }

    // Runs pieces from next on; done counts the entries read, stop ends early.
    void Run(const std::vector<Piece>& pieces, std::atomic<size_t>* next, std::atomic<uint32_t>* done,
             const std::atomic<int>* stop)
    {
        try {
            // fetch_add hands an index to one worker only, so no piece is counted twice. The stop
            // flag is looked at between pieces, which means that a piece once begun is counted to
            // its end.
            for (size_t i = next->fetch_add(1); i < pieces.size() && !stop->load(); i = next->fetch_add(1)) {
                CountPiece(pieces[i]);
                // Advances by the whole piece, entries skipped by the filter included, so that
                // progress can reach the total.
                done->fetch_add(pieces[i].end - pieces[i].begin);
            }
        } catch (const std::bad_alloc&) {
            // An exception that left a thread's function would end the process, so the failure is
            // kept as a flag that RunPieces checks after the join.
            ok = false;
        }
    }

    bool ok = true;
    WPQ_CategoryCounts counts;

  private:
    void CountPiece(const Piece& piece)
    {
        ZRK_FilePoolEx* pool = piece.cls->GetFilePool();
        WPQ_CategoryFile f;
        f.className = piece.cls->GetClassName();
        f.groupName = piece.groupName;
        tagWPQ_FILE_EX* entries[64];
        for (uint32_t pos = piece.begin; pos < piece.end;) {
            // Entries are fetched in batches of up to 64: a piece of 150 takes three calls, for
            // 64, 64 and 22.
            uint32_t n = pool->GetFileItems(pos, std::min<uint32_t>(64, piece.end - pos), entries);
            // Without this, a pool that returns nothing would keep the loop at the same position
            // for good.
            if (!n) break;
            pos += n;
            for (uint32_t i = 0; i < n; ++i) {
                const tagWPQ_FILE_EX* e = entries[i];
                if (!e || (m_filtered && !e->filtered)) continue;
                Describe(e, &f);
                CountFile(f);
            }
        }
    }

    // Refills the same description for entry after entry, so what varies by file has to be
    // assigned here; class and group stay as CountPiece set them.
    void Describe(const tagWPQ_FILE_EX* e, WPQ_CategoryFile* f)
    {
        f->name = e->fileName;
        // Folder and input are looked up again only when the folder changes, so a run of files
        // from one folder costs one lookup.
        if (e->dirId != m_dirId) {
            m_dirId = e->dirId;
            m_dirPath = m_report->GetPathHash()->GetPath(e->dirId);
            if (!m_dirPath) m_dirPath = "";
            m_root = m_mode == 16 ? WPQ_CategoryNamer::RootOf(m_report->GetInputs(), m_dirPath) : nullptr;
        }
        f->dirPath = m_dirPath;
        f->root = m_root;
        f->size = e->size;
        f->fileDate = e->fileDate;
        f->attributes = e->attributes;
        // Null in modes other than 3, which spares them the lookup.
        f->owner = m_mode == 3 && m_fetch ? OwnerOf(e->userId) : nullptr;
        if (m_mode == 3 && !f->owner && m_fetchDisk) f->owner = FetchOwner(m_dirPath, e->fileName);
    }

    // The owner of the file as it is on disk now, for an entry of a report
    // made on this host that names none; null when it cannot be read.
    const char* FetchOwner(const char* dir, const char* name)
    {
        struct stat st;
        const std::string path = ZRK_JoinPath(dir, name);
        // lstat reads a symbolic link itself, so the owner is that of the link and not of its
        // target.
        if (lstat(path.c_str(), &st) != 0) return nullptr;
        auto found = m_fetched.find(st.st_uid);
        if (found == m_fetched.end()) {
            char owner[260];
            WPQ_GetOwnerName(st.st_uid, owner, sizeof owner);
            found = m_fetched.emplace(st.st_uid, owner).first;
        }
        // The pointer stays valid while more owners are added, because an unordered_map does not
        // move its elements when it grows.
        return found->second.c_str();
    }

    // Owner names by user id, looked up once each.
    const char* OwnerOf(uint32_t userId)
    {
        // The vector is indexed by user id: a first id of 1000 makes 1001 slots, the new ones
        // marked as not looked up.
        if (userId >= m_owners.size()) m_owners.resize(size_t(userId) + 1, kUnknown);
        const char*& name = m_owners[userId];
        // Compares the address and not the text. The marker means not asked yet, while null means
        // asked and no name found, so a missing user is not searched again.
        if (name == kUnknown) {
            ZRK_UserInfo* user = nullptr;
            // User id 0 gives no name without asking the report's list.
            name = userId && m_report->GetUserList()->GetUserInfo(userId, &user) ? user->GetUserName() : nullptr;
        }
        return name;
    }

    void CountFile(const WPQ_CategoryFile& f)
    {
        // BuildCategories is evaluated as an argument, so m_names is filled before the body of
        // CountFile reads it.
        counts.CountFile(m_names, m_owner->BuildCategories(m_mode, f, m_owner->m_now, m_names), f.size);
    }

    static inline const char* const kUnknown = "";
    const ZRK_ClsClassifier* m_owner;
    ZRK_ClsReport* m_report;
    uint32_t m_mode;
    int m_filtered;
    const int m_fetch;     // owners looked up at all
    const int m_fetchDisk; // ... and, missing from the report, on this host's disk
    uint32_t m_dirId = 0xFFFFFFFF;
    const char* m_dirPath = "";
    const char* m_root = nullptr;
    // Both caches belong to one worker, so they need no lock.
    std::vector<const char*> m_owners;
    std::unordered_map<uint32_t, std::string> m_fetched; // owner names by uid
    char m_names[kMaxCategoriesPerFile][WPQ_CategoryCounts::kNameSize];
};

void ZRK_ClsClassifier::AddClassPieces(ZRK_ClsResultsClass* cls, const char* groupName)
{
    ZRK_FilePoolEx* pool = cls->GetFilePool();
    if (!pool) return;
    // Compacts a pool that removals left with holes, here on one thread,
    // before the workers read it together.
    tagWPQ_FILE_EX* first = nullptr;
    pool->GetFileItem(0, &first);
    // Read after the call above, so that the ranges are cut from the compacted pool.
    uint32_t count = pool->GetFileCount();
    // Pieces are half-open ranges and the last may be shorter: if kPieceEntries were 1000, a pool
    // of 2500 would give 0 to 1000, 1000 to 2000 and 2000 to 2500.
    for (uint32_t begin = 0; begin < count; begin += kPieceEntries)
        m_pieces.push_back(Piece{cls, groupName, begin, std::min<uint32_t>(count, begin + kPieceEntries)});
}

// Walks the subgroups depth first and passes topName on unchanged, so files deep in the tree count
// for the name the caller chose.
void ZRK_ClsClassifier::AddGroupPieces(ZRK_ClsResultsGroup* group, const char* topName)
{
    for (auto* it = group->GetClassList()->GetHead(); it; it = it->GetNext())
        AddClassPieces(it->GetValue(), topName);
    for (auto* it = group->GetGroupList()->GetHead(); it; it = it->GetNext())
        AddGroupPieces(it->GetValue(), topName);
}

// Expects m_pieces to be filled and leaves it empty. A stop event means the calling thread follows
// the team; null means it works as the first worker.
int ZRK_ClsClassifier::RunPieces(ZRK_ClsReport* report, uint32_t mode, int filtered, ZRK_Event* stop)
{
    m_clsMode = mode;
    m_now = ZRK_GetAbsTime();
    uint64_t total = 0;
    for (const Piece& piece : m_pieces)
        total += piece.end - piece.begin;
    uint32_t count = m_workerCount ? m_workerCount : std::max<uint32_t>(1, ZRK_GetCpuCount());
    // No more workers than pieces, but at least one, so a report without files still runs through
    // and ends at 100 percent.
    count = std::max<uint32_t>(1, std::min<uint32_t>({count, kMaxWorkers, uint32_t(m_pieces.size())}));
    std::vector<std::unique_ptr<Worker>> workers;
    for (uint32_t i = 0; i < count; ++i)
        workers.push_back(std::make_unique<Worker>(this, report, mode, filtered));
    std::atomic<size_t> next{0};
    std::atomic<uint32_t> done{0};
    std::atomic<int> stopped{0};
    std::atomic<uint32_t> finished{0};
    auto run = [&](uint32_t i) {
        workers[i]->Run(m_pieces, &next, &done, &stopped);
        finished.fetch_add(1);
    };
    std::vector<std::thread> threads;
    // On the caller's thread the first worker is the caller; the classifier's
    // own thread instead follows the team: progress, and its stop event.
    for (uint32_t i = stop ? 0 : 1; i < count; ++i)
        threads.emplace_back(run, i);
    if (stop) {
        while (finished.load() < count) {
            // Waits up to 50 ms for the stop event, which also paces the progress updates. After a
            // stop the loop goes on until the workers have finished their current pieces.
            if (stop->Wait(50) == ZRK_WAIT_OK) stopped.store(1);
            // Widened before multiplying: 50,000,000 entries times 100 would not fit in 32 bits.
            m_progress = total ? uint32_t(uint64_t(done.load()) * 100 / total) : 0;
        }
    } else {
        run(0);
    }
    // The workers' flags and counts are read without locks below, which is valid only after the
    // join.
    for (std::thread& t : threads)
        t.join();
    m_pieces.clear();
    // A stopped run still leaves what it counted (a chart shows it).
    for (const auto& worker : workers) {
        if (!worker->ok) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ClsClassifier: cannot alloc categories");
            return 0;
        }
        uint32_t created = 0, files = 0;
        uint64_t space = 0;
        const int merged =
            worker->counts.MergeInto(&m_categories, mode == 0, "ZRK_ClsClassifier", &created, &files, &space);
        m_catCount += created;
        if (!merged) return 0;
        AddFiles(files, space);
    }
    // Checked after the merge, so a stopped run reports failure although its partial counts are in
    // the table.
    if (stopped.load()) return 0;
    m_progress = 100;
    return 1;
}

int ZRK_ClsClassifier::DoClassify(ZRK_ClsReport* report, uint32_t mode, int filtered)
{
    if (!report || m_processStatus.load() == 11) return 0;
    m_pieces.clear();
    ZRK_ClsResultsModule* root = report->GetResultsModule();
    for (auto* it = root->GetClassList()->GetHead(); it; it = it->GetNext())
        AddClassPieces(it->GetValue(), nullptr);
    // Classes directly under the root went in without a group name; those below a group carry the
    // name of their top-level group.
    for (auto* it = root->GetGroupList()->GetHead(); it; it = it->GetNext())
        AddGroupPieces(it->GetValue(), it->GetValue()->GetGroupName());
    return RunPieces(report, mode, filtered, nullptr);
}

int ZRK_ClsClassifier::ClassifyModule(ZRK_ClsReport* report, ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls,
                                      uint32_t mode, int filtered)
{
    // Checked before the work fields are overwritten, as a running thread reads them. The pointers
    // are kept as they are, so the report has to outlive the run.
    if (!report || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_workReport = report;
    m_workGroup = group;
    m_workClass = cls;
    m_workFiltered = filtered;
    return StartRun(mode);
}

uint32_t ZRK_ClsClassifier::ThreadFunc()
{
    m_pieces.clear();
    // A class takes precedence over a group; with neither, the whole report is classified.
    if (m_workClass) {
        AddClassPieces(m_workClass, nullptr);
    } else if (m_workGroup) {
        const ZRK_ClsResultsGroup* top = m_workGroup;
        // Climbs to the outermost group, so that a run of one subgroup uses the same group name as
        // a run of the whole report.
        while (top->GetParentGroup())
            top = top->GetParentGroup();
        AddGroupPieces(m_workGroup, top->GetGroupName());
    } else {
        ZRK_ClsResultsModule* root = m_workReport->GetResultsModule();
        for (auto* it = root->GetClassList()->GetHead(); it; it = it->GetNext())
            AddClassPieces(it->GetValue(), nullptr);
        for (auto* it = root->GetGroupList()->GetHead(); it; it = it->GetNext())
            AddGroupPieces(it->GetValue(), it->GetValue()->GetGroupName());
    }
    int ok = RunPieces(m_workReport, m_clsMode, m_workFiltered, GetStopEvent());
    m_progress = 100;
    // Set after the merge, so whoever sees the run as done finds the table filled.
    m_processStatus = ok ? 1 : 0;
    return ok ? 1 : 0;
}
