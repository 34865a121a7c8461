#include "engine/WPQ_ClsPipeline.h"

#include "ZRK_Error.h"
#include "ZRK_FileAttributes.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_OwnerNames.h"
#include "commands/ZRK_ClsCommand.h"
#include "engine/WPQ_PartialResults.h"
#include "modules/ZRK_ClsModule.h"
#include "report/ZRK_ClsReport.h"
#include "rules/WPQ_FileView.h"
#include "scan/WPQ_DirBatch.h"
#include "scan/WPQ_DirBatchQueue.h"
#include "scan/WPQ_ScanPilot.h"
#include "scan/ZRK_FileScanner.h"
#include "scan/ZRK_FileTask.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <system_error>

namespace
{

constexpr uint32_t kTextSize = 260;
constexpr uint32_t kNoDirId = 0xFFFFFFFF; // names no path in a report

// Places the entries of merged partial results on up to one thread per core;
// the thread that made it helps and waits for the rest in Wait.
class Placers
{
  public:
    explicit Placers(const std::vector<WPQ_PartialResults*>& parts) : m_parts(parts)
    {
        size_t wanted = std::min<size_t>(parts.size(), WPQ_ScanPilot::InitialWorkers());
        try {
            while (m_threads.size() < wanted)
                m_threads.emplace_back(&Placers::Place, this);
        } catch (const std::exception&) {
            // Fewer placers: the owner places the rest.
        }
    }
    // Places what is left on this thread too and waits for the others.
    void Wait()
    {
        Place();
        for (std::thread& t : m_threads)
            t.join();
        m_threads.clear();
    }
    ~Placers() { Wait(); }
    Placers(const Placers&) = delete;
    Placers& operator=(const Placers&) = delete;

  private:
    void Place()
    {
        for (size_t i = m_next.fetch_add(1); i < m_parts.size(); i = m_next.fetch_add(1))
            m_parts[i]->Place();
    }
    const std::vector<WPQ_PartialResults*>& m_parts;
    std::atomic<size_t> m_next{0};
    std::vector<std::thread> m_threads;
};

} // namespace

// Files of one directory that go to one place.
struct WPQ_ClsPipeline::Tally {
    uint32_t first; // entry index of the first file: its placement stands for all
    const WPQ_ResultsBuilder::Target* target;
    size_t slot;    // where the thread holds the target's entries
    uint32_t files; // held there from this directory
    uint64_t bytes;
};

// Per thread that processes directories (processing threads, and scanner
// threads doing that work): what it classified, and buffers reused from one
// directory to the next.
struct WPQ_ClsPipeline::StreamState {
    ZRK_MemPool2* pool = nullptr; // the thread's entry pool
    WPQ_PartialResults partial;   // what the thread classified, until the run merges it
    std::vector<WPQ_ResultsBuilder::Placement> places;
    std::vector<uint32_t> accepted;
    std::vector<tagWPQ_FILE_EX*> made;
    std::vector<ZRK_ClsResultsClass*> classes;
    // The accepted files of a directory gathered by placement: a target is
    // looked up once a tally rather than once a file.
    std::vector<Tally> tallies;
    std::vector<uint32_t> tallyOf; // per accepted file
    std::unique_ptr<ZRK_FileTask> task;
};

WPQ_ClsPipeline::WPQ_ClsPipeline(ZRK_ClsReport& report, ZRK_ClsCommand& command, ZRK_ClsModule& module,
                                 WPQ_ScanManager::Counters& counts, const std::atomic<int>& canceled)
    : m_report(report), m_command(command), m_module(module), m_counts(counts), m_canceled(canceled)
{
}

WPQ_ClsPipeline::~WPQ_ClsPipeline() = default;

void WPQ_ClsPipeline::Clear()
{
    ZRK_StdLock lock(m_reportLock);
    m_builder.reset();
    m_report.ClearAll();
    {
        ZRK_StdLock pools(m_poolLock);
        m_states.clear();
        m_streamPools.clear();
    }
    m_userIds.clear();
    ZRK_StdLock dirs(m_dirLock);
    m_dirIds.clear();
}

void WPQ_ClsPipeline::Prepare(int rules, uint32_t ruleFlags, int showUsers, FileCallback callback, void* data)
{
    m_useRules = rules;
    m_ruleFlags = ruleFlags;
    m_showUsers = showUsers;
    m_fileCallback = callback;
    m_fileCallbackData = data;
    ZRK_StdLock lock(m_reportLock);
    m_builder = std::make_unique<WPQ_ResultsBuilder>(&m_module, &m_report);
    m_nextDirId = m_report.GetPathHash()->GetNextPathId();
}

uint32_t WPQ_ClsPipeline::EntryFields() const
{
    // Owners and link counts only when something of the run reads them.
    bool owners = m_showUsers || (m_useRules && (m_ruleFlags & WPQ_FILE_INFO_OWNER)) ||
                  m_module.GetMode() == ZRK_CLS_MODE_AUTO_USER || m_fileCallback;
    return (owners ? STATX_UID : 0) | (m_fileCallback ? STATX_NLINK : 0);
}

// Starts the command's processing threads; 0, or the error when none could start.
uint32_t WPQ_ClsPipeline::Start(uint32_t scannerCount)
{
    m_runNumber.fetch_add(1);
    uint32_t count = m_command.GetStreamCount();
    count = count == 0 ? 1 : (count > ZRK_FileScanner::kMaxThreads ? uint32_t(ZRK_FileScanner::kMaxThreads) : count);
    // Room for many directories ahead of the processing threads: the walk and
    // the processing run in bursts, and a wake-up is a system call, so idle
    // processing threads are woken for many batches at a time. The entry
    // bound keeps the memory of queued batches near 20 MB however large the
    // directories are.
    uint32_t scanners = scannerCount ? scannerCount : WPQ_ScanPilot::InitialWorkers();
    // Scanner threads that fill every core process their own directories:
    // handing a directory over would only add a copy, a queue and a wake-up,
    // and the processing threads would take their cores from the walk. The
    // processing threads run when the walk leaves cores to them, and for
    // rules that read file contents, which wait on the disk.
    m_inPlace = scanners >= WPQ_ScanPilot::InitialWorkers() && !(m_ruleFlags & WPQ_FILE_INFO_CONTENT);
    m_batches.reset();
    if (m_inPlace) return 0;
    uint32_t capacity = 64 * (count + scanners);
    if (capacity < 256) capacity = 256;
    try {
        m_batches = std::make_unique<WPQ_DirBatchQueue>(capacity, kQueuedEntries);
    } catch (const std::bad_alloc&) {
        return ZRK_ERR_NO_MEMORY;
    }
    try {
        for (uint32_t i = 0; i < count; ++i)
            StartStream(&m_streams);
    } catch (const std::bad_alloc&) {
        if (m_streams.empty()) return ZRK_ERR_NO_MEMORY;
    } catch (const std::system_error& e) {
        // Fewer threads than asked still do the work; none cannot.
        if (m_streams.empty()) return uint32_t(e.code().value());
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING,
                                                  "ZRK_ClsManager: %lu of %lu processing threads started",
                                                  (unsigned long)m_streams.size(), (unsigned long)count);
    }
    return 0;
}

// An entry pool for one processing thread; it stays listed until the report adopts it.
ZRK_MemPool2* WPQ_ClsPipeline::NewStreamPool()
{
    ZRK_StdLock lock(m_poolLock);
    m_streamPools.push_back(std::make_unique<ZRK_MemPool2>());
    return m_streamPools.back().get();
}

// One more processing thread into threads; throws as std::thread and new do.
void WPQ_ClsPipeline::StartStream(std::vector<std::thread>* threads)
{
    StreamState* state = &NewState(NewStreamPool());
    threads->emplace_back(&WPQ_ClsPipeline::StreamLoop, this, state);
}

// Ends the processing stage once nothing more is pushed. The scanner threads
// have just ended, so helpers (this thread and up to `helpers` more) drain
// what the walk left queued side by side with the processing threads.
void WPQ_ClsPipeline::Finish(uint32_t helpers)
{
    if (m_batches) DrainStreams(helpers);
    MergePartialResults();
    AdoptStreamPools();
}

void WPQ_ClsPipeline::DrainStreams(uint32_t helpers)
{
    m_batches->Close();
    std::vector<std::thread> drain;
    try {
        for (uint32_t i = 0; i < helpers; ++i)
            StartStream(&drain);
        if (helpers) StreamLoop(&NewState(NewStreamPool()));
    } catch (const std::exception&) {
        // Fewer helpers: the processing threads drain the rest alone.
    }
    for (std::thread& t : drain)
        t.join();
    for (std::thread& t : m_streams)
        t.join();
    m_streams.clear();
}

// Every thread of the run has ended: what each put aside goes into the
// report. The folders go into the path table on a thread of their own
// meanwhile (the table and the classes are apart); room is made class by
// class, thread after thread, and the entries are then placed by several
// threads at once.
void WPQ_ClsPipeline::MergePartialResults()
{
    ZRK_StdLock lock(m_reportLock);
    ZRK_StdLock pools(m_poolLock);
    // This thread holds the locks the namer's work needs until it is joined.
    std::thread namer;
    try {
        namer = std::thread([this]() ZRK_NO_THREAD_SAFETY_ANALYSIS { NameFolders(); });
    } catch (const std::system_error&) {
        NameFolders();
    }
    std::vector<WPQ_PartialResults*> parts;
    try {
        for (const std::unique_ptr<StreamState>& state : m_states)
            parts.push_back(&state->partial);
    } catch (const std::bad_alloc&) {
        parts.clear();
    }
    WPQ_PartialResults::Lost lost;
    for (const std::unique_ptr<StreamState>& state : m_states) {
        WPQ_PartialResults::Lost more = state->partial.Reserve();
        lost.files += more.files;
        lost.bytes += more.bytes;
        if (parts.empty()) state->partial.Place(); // no memory for the list: one after the other
    }
    Placers(parts).Wait();
    if (namer.joinable()) namer.join();
    for (const std::unique_ptr<StreamState>& state : m_states)
        state->partial.Finish(m_builder.get());
    if (lost.files) {
        m_counts.errorFiles.fetch_add(lost.files);
        m_counts.processedFiles.fetch_sub(lost.files);
        m_counts.processedSpace.fetch_sub(lost.bytes);
        m_counts.doneFiles.fetch_sub(lost.files);
        m_counts.doneSpace.fetch_sub(lost.bytes);
    }
}

// The run's folders into the report's path table, in the order of their
// ids, which the table takes without a lookup.
void WPQ_ClsPipeline::NameFolders()
{
    ZRK_StdLock dirs(m_dirLock);
    std::vector<std::pair<uint32_t, const char*>> named;
    try {
        for (const auto& [path, id] : m_dirIds)
            named.emplace_back(id, path.c_str());
        for (const std::unique_ptr<StreamState>& state : m_states)
            state->partial.ListDirs(&named);
    } catch (const std::bad_alloc&) {
        // The folders not listed keep no path: their files show none.
    }
    std::sort(named.begin(), named.end());
    WPQ_PathHash* paths = m_report.GetPathHash();
    for (const auto& [id, path] : named)
        paths->AddPath(id, path);
}

// The report keeps its entries in its own pool once the run is over, so that
// it stands alone (saved, copied, cleared) like a loaded one.
void WPQ_ClsPipeline::AdoptStreamPools()
{
    ZRK_StdLock lock(m_reportLock);
    ZRK_StdLock pools(m_poolLock);
    m_states.clear(); // the run's threads have ended and their results are merged
    auto* target = dynamic_cast<ZRK_MemPool2*>(m_report.GetMemPool());
    for (auto it = m_streamPools.begin(); it != m_streamPools.end();) {
        if (target && target->AdoptPages(it->get()))
            it = m_streamPools.erase(it);
        else
            ++it;
    }
}

// Gathers the accepted files by placement. Files of one folder mostly share
// a few places, so the latest tallies are searched; a place seen longer ago
// gets a tally of its own, which is counted the same.
void WPQ_ClsPipeline::TallyPlacements(StreamState& state)
{
    constexpr size_t kRecent = 8;
    state.tallies.clear();
    state.tallyOf.clear();
    for (uint32_t i : state.accepted) {
        const WPQ_ResultsBuilder::Placement& place = state.places[i];
        size_t t = state.tallies.size();
        size_t stop = t > kRecent ? t - kRecent : 0;
        while (t > stop && !WPQ_ResultsBuilder::SamePlace(state.places[state.tallies[t - 1].first], place))
            --t;
        if (t == stop) {
            state.tallies.push_back({i, nullptr, WPQ_PartialResults::kNoSlot, 0, 0});
            t = state.tallies.size();
        }
        state.tallyOf.push_back(uint32_t(t - 1));
    }
}

// The results class (and groups) of a placement: the thread's own answer
// after the first time, the builder's (under the report lock) before.
const WPQ_ResultsBuilder::Target* WPQ_ClsPipeline::TargetOf(const WPQ_ResultsBuilder::Placement& where,
                                                            StreamState& state)
{
    const WPQ_ResultsBuilder::Target* target = state.partial.Find(where);
    if (target) return target;
    {
        ZRK_StdLock lock(m_reportLock, ZRK_StdLock::SpinFirst());
        if (!m_builder->TargetOf(where, &target)) return nullptr;
    }
    state.partial.Remember(where, target);
    return target;
}

void WPQ_ClsPipeline::StreamLoop(StreamState* state)
{
    for (WPQ_DirBatch* batch = m_batches->Next(nullptr); batch; batch = m_batches->Next(batch)) {
        // A canceled run only drains the queue, so that waiting scanners are released.
        if (!m_canceled.load()) ProcessDirectory(batch->Dir(), batch->Entries(), batch->Count(), *state);
    }
}

// The report's path id of a directory. A walk yields each of its
// directories once (inputs inside other inputs are left out before it
// starts), so they take the next ids without a lookup or a lock; the thread
// keeps the path until the run merges it. Only the folders of inputs that
// are single files can come more than once (several files of one folder):
// a map shared under its own lock catches them.
uint32_t WPQ_ClsPipeline::DirIdOf(const WPQ_ScanDir& dir, StreamState& state)
{
    if (IsWalked(dir)) {
        uint32_t id = m_nextDirId.fetch_add(1);
        return state.partial.NameDir(id, dir.path, dir.pathLength) ? id : kNoDirId;
    }
    std::string key(dir.path, dir.pathLength);
    ZRK_StdLock lock(m_dirLock);
    auto it = m_dirIds.find(key);
    if (it != m_dirIds.end()) return it->second;
    uint32_t id = m_nextDirId.fetch_add(1);
    m_dirIds.emplace(std::move(key), id);
    return id;
}

// A directory the walk reached (the input or below it), as opposed to the
// folder of an input that is a single file.
bool WPQ_ClsPipeline::IsWalked(const WPQ_ScanDir& dir)
{
    size_t rootLength = strlen(dir.root);
    if (dir.pathLength < rootLength || memcmp(dir.path, dir.root, rootLength) != 0) return false;
    char next = dir.path[rootLength];
    return next == 0 || next == '/' || (rootLength > 0 && dir.root[rootLength - 1] == '/');
}

// The report's owner id of a file's owner. A thread looks an owner up in
// the report (under its lock) on the owner's first file only; it counts the
// owner's files itself until the run merges them.
uint32_t WPQ_ClsPipeline::UserIdOf(uint32_t uid, uint64_t size, StreamState& state)
{
    ZRK_UserInfo* user = state.partial.FindOwner(uid);
    if (!user) {
        {
            ZRK_StdLock lock(m_reportLock);
            auto it = m_userIds.find(uid);
            if (it != m_userIds.end()) {
                user = it->second;
            } else {
                char name[kTextSize];
                WPQ_GetOwnerName(uid, name, sizeof name);
                user = m_report.GetUserList()->FindOrAdd(name);
                if (!user) return 0;
                m_userIds.emplace(uid, user);
            }
        }
        if (!state.partial.RememberOwner(uid, user)) return user->GetUserId();
    }
    state.partial.AddOwnerFile(uid, size);
    return user->GetUserId();
}

// Scanner side of the pipeline: a scanner that has the machine to itself
// processes the directory; otherwise the directory is copied and queued, and
// the scanner walks on. When the processing threads are behind (the queue is
// full) the scanner processes the directory itself instead of waiting for
// them: the walk never idles a core, and the threads of a run stay near
// the number of cores however many process.
void WPQ_ClsPipeline::Process(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count)
{
    if (m_inPlace) {
        ProcessDirectory(dir, entries, count, ScannerState());
        return;
    }
    WPQ_DirBatch* batch = m_batches->TryAcquire();
    bool readsContent = (m_ruleFlags & WPQ_FILE_INFO_CONTENT) != 0;
    if (batch && batch->Assign(dir, entries, count, readsContent)) {
        m_batches->Push(batch);
        return;
    }
    m_batches->Recycle(batch);
    ProcessDirectory(dir, entries, count, ScannerState());
}

// The processing state of the calling scanner thread: its own entry pool and
// buffers, made on the first directory it processes in this run. Scanner
// threads live for one run of one manager; the run number guards the rest.
WPQ_ClsPipeline::StreamState& WPQ_ClsPipeline::ScannerState()
{
    thread_local struct {
        const WPQ_ClsPipeline* owner = nullptr;
        uint64_t run = 0;
        StreamState* state = nullptr;
    } mine;
    uint64_t run = m_runNumber.load();
    if (mine.owner == this && mine.run == run && mine.state) return *mine.state;
    mine = {this, run, &NewState(NewStreamPool())};
    return *mine.state;
}

// The processing state of a thread of this run, kept by the manager until
// the run has merged it. Throws std::bad_alloc as new does.
WPQ_ClsPipeline::StreamState& WPQ_ClsPipeline::NewState(ZRK_MemPool2* pool)
{
    auto state = std::make_unique<StreamState>();
    state->pool = pool;
    ZRK_StdLock lock(m_poolLock);
    m_states.push_back(std::move(state));
    return *m_states.back();
}

// The one per-entry pipeline: rules, placement, report, callback.
void WPQ_ClsPipeline::ProcessDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count,
                                       StreamState& state)
{
    std::vector<WPQ_ResultsBuilder::Placement>& places = state.places;
    std::vector<uint32_t>& accepted = state.accepted;
    std::vector<ZRK_ClsResultsClass*>& classes = state.classes;
    places.resize(count);
    classes.assign(count, nullptr);
    accepted.clear();
    uint32_t excluded = 0;
    uint64_t excludedBytes = 0;
    const bool onDisk = m_command.GetDscMode() == 1; // how the command counts space
    for (uint32_t i = 0; i < count; ++i) {
        const WPQ_ScanEntry& e = entries[i];
        if (m_useRules) {
            WPQ_FileView view;
            WPQ_ViewOfEntry(dir, e, &view);
            uint32_t err = 0;
            if (!m_command.GetSearchRules()->Evaluate(&view, nullptr, m_ruleFlags, &err)) {
                // A file the rules could not read is skipped, not excluded:
                // nothing was decided about it.
                if (err) {
                    m_counts.skippedFiles.fetch_add(1);
                    continue;
                }
                ++excluded;
                excludedBytes += WPQ_CountedSize(e, onDisk);
                continue;
            }
        }
        m_builder->ClassOf(dir, e, &places[i]);
        accepted.push_back(i);
    }
    if (excluded) {
        m_counts.excludedFiles.fetch_add(excluded);
        m_counts.excludedSpace.fetch_add(excludedBytes);
    }
    // The thread keeps the entries it made until the run ends; the report's
    // lock is taken only for a place this thread has not met before.
    // An entry holds the bytes the run counts for the file, so that a class's
    // space is the sum of its entries.
    std::vector<tagWPQ_FILE_EX*>& made = state.made;
    made.clear();
    for (uint32_t i : accepted)
        made.push_back(WPQ_ResultsBuilder::MakeEntry(state.pool, entries[i], WPQ_CountedSize(entries[i], onDisk)));
    TallyPlacements(state);
    uint32_t added = 0;
    uint64_t addedBytes = 0;
    uint32_t dirId = DirIdOf(dir, state);
    for (Tally& tally : state.tallies) {
        tally.target = TargetOf(places[tally.first], state);
        tally.slot = tally.target ? state.partial.SlotOf(tally.target) : WPQ_PartialResults::kNoSlot;
    }
    for (size_t k = 0; k < accepted.size(); ++k) {
        uint32_t i = accepted[k];
        const WPQ_ScanEntry& e = entries[i];
        Tally& tally = state.tallies[state.tallyOf[k]];
        tagWPQ_FILE_EX* entry = made[k];
        const uint64_t bytes = WPQ_CountedSize(e, onDisk);
        if (entry) {
            entry->dirId = dirId;
            entry->userId = m_showUsers ? UserIdOf(e.uid, bytes, state) : 0;
        }
        if (tally.slot == WPQ_PartialResults::kNoSlot || !entry || !state.partial.Hold(tally.slot, entry, bytes)) {
            // Not in the report: counted nowhere.
            m_counts.errorFiles.fetch_add(1);
            continue;
        }
        ++added;
        addedBytes += bytes;
        ++tally.files;
        tally.bytes += bytes;
        classes[i] = tally.target->cls;
    }
    for (const Tally& tally : state.tallies)
        if (tally.files) WPQ_ResultsBuilder::CountLive(*tally.target, tally.files, tally.bytes);
    m_counts.processedDirs.fetch_add(1);
    m_counts.processedFiles.fetch_add(added);
    m_counts.processedSpace.fetch_add(addedBytes);
    m_counts.doneFiles.fetch_add(added);
    m_counts.doneSpace.fetch_add(addedBytes);
    if (m_fileCallback)
        for (uint32_t i : accepted)
            CallFileCallback(dir, entries[i], classes[i], state);
}

int WPQ_ClsPipeline::GetLive(const void* node, uint32_t* files, uint64_t* bytes)
{
    return m_builder && m_builder->GetLive(node, files, bytes) ? 1 : 0;
}

void WPQ_ClsPipeline::Beat()
{
    if (m_batches) m_batches->WakeConsumers();
}

// The task's user data carries the results class of the file (read only:
// the class lives in the report, which only the pipeline changes).
void WPQ_ClsPipeline::CallFileCallback(const WPQ_ScanDir& dir, const WPQ_ScanEntry& e, ZRK_ClsResultsClass* cls,
                                       StreamState& state)
{
    std::unique_ptr<ZRK_FileTask>& task = state.task;
    if (!task) task = std::make_unique<ZRK_FileTask>(ZRK_FILE_TASK_SCAN);
    task->Reset(ZRK_FILE_TASK_SCAN);
    std::string full(dir.path, dir.pathLength);
    if (full.empty() || full.back() != '/') full.push_back('/');
    full.append(e.name, e.nameLength);
    if (!task->SetFullName(full.c_str()) || !task->SetDirName(dir.path)) return;
    task->SetFileName(e.name);
    task->ExtractFileExtension();
    task->SetSize(e.size);
    task->SetSizeOnDisk(e.allocated);
    task->SetFileDate(&e.fileDate);
    task->SetAttributes(e.attributes);
    task->SetHardLinks(e.hardLinks);
    task->SetLinkFile(e.attributes & ZRK_ATTR_REPARSE ? 1 : 0);
    task->SetDirAttributes(dir.attributes);
    task->SetDirDate(&dir.dirDate);
    task->SetScanRoot(dir.root);
    task->SetUserData(cls);
    if (m_showUsers) {
        char name[kTextSize];
        WPQ_GetOwnerName(e.uid, name, sizeof name);
        task->SetUserName(name);
    }
    m_fileCallback(task.get(), m_fileCallbackData);
}
