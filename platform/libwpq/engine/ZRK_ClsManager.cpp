#include "engine/ZRK_ClsManager.h"
#include "ZRK_StdMutex.h"

#include "ZRK_Error.h"
#include "ZRK_FileAttributes.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "ZRK_Time.h"
#include "actions/ZRK_ClsProc.h"
#include "base/WPQ_OwnerNames.h"
#include "engine/WPQ_PartialResults.h"
#include "engine/WPQ_ResultsBuilder.h"
#include "engine/WPQ_RunInputs.h"
#include "modules/ZRK_ClsModuleList.h"
#include "rules/WPQ_FileView.h"
#include "run/WPQ_StatusTable.h"
#include "scan/WPQ_DirBatch.h"
#include "scan/WPQ_DirBatchQueue.h"
#include "scan/WPQ_ScanPilot.h"
#include "scan/ZRK_FileTask.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace
{

constexpr uint32_t kTextSize = 260;
constexpr uint32_t kNoDirId = 0xFFFFFFFF; // names no path in a report

// Sizes as the status rows show them: bytes below 1 KB, else one decimal in
// the largest binary unit that keeps the figure at 1 or more.
void FormatSize(uint64_t bytes, char* text, size_t size)
{
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1024) {
        ZRK_Format(text, size, "%llu Bytes", (unsigned long long)bytes);
        return;
    }
    double value = double(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 5) {
        value /= 1024.0;
        ++unit;
    }
    ZRK_Format(text, size, "%.1f %s", value, units[unit]);
}

void FormatDuration(uint64_t ms, char* text, size_t size)
{
    uint64_t s = ms / 1000;
    ZRK_Format(text, size, "%02llu:%02llu:%02llu.%03llu", (unsigned long long)(s / 3600),
               (unsigned long long)(s / 60 % 60), (unsigned long long)(s % 60), (unsigned long long)(ms % 1000));
}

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
struct ZRK_ClsManager::Tally {
    uint32_t first; // entry index of the first file: its placement stands for all
    const WPQ_ResultsBuilder::Target* target;
    size_t slot;    // where the thread holds the target's entries
    uint32_t files; // held there from this directory
    uint64_t bytes;
};

// Per thread that processes directories (processing threads, and scanner
// threads doing that work): what it classified, and buffers reused from one
// directory to the next.
struct ZRK_ClsManager::StreamState {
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

ZRK_ClsManager::ZRK_ClsManager(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params)
    : m_config(config), m_userConfig(userConfig), m_params(params), m_report(config, userConfig), m_command(userConfig),
      m_scanner(userConfig)
{
    m_valid = m_report.IsValidObject() && m_command.IsValidObject() && m_processLog.IsValidObject() &&
                      ZRK_ThreadObj::IsValidObject()
                  ? 1
                  : 0;
}

ZRK_ClsManager::~ZRK_ClsManager()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) {
        m_canceled = 1;
        m_scanner.Stop(ZRK_ERR_CANCELED);
        Unlock("ZRK_ClsManager::~ZRK_ClsManager");
    }
}

void ZRK_ClsManager::SetStatusText(const char* text)
{
    m_statusText.Set(text);
}

int ZRK_ClsManager::Init(ZRK_ClsCommand* command)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (GetStatus() == ZRK_THREAD_RUNNING) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::Init: already running.");
        return 0;
    }
    if (!command) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::Init: no command.");
        return 0;
    }
    m_initialised = 0;
    m_command = *command;
    if (!m_command.IsValidObject()) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::Init: cannot copy command - %s", command->GetName());
        return 0;
    }
    if (m_runPerfModeSet.load())
        m_command.SetPerfMode(m_runPerfMode.load());
    else
        m_runPerfMode.store(m_command.GetPerfMode());
    m_outputExclusions.clear();
    WPQ_RunInputs::Prepare(&m_command, &m_outputExclusions);
    if (m_command.GetInputs()->Count() == 0) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::Init: no inputs - %s", command->GetName());
        return 0;
    }
    // Shares are walked through SMB; the file actions work on local paths only.
    if (m_command.GetProcessMode() != ZRK_PROCESS_CLASSIFY && m_command.IncludesNetworkLocations()) {
        report(ZRK_LEVEL_ERROR,
               "ZRK_ClsManager::Init: file actions on network shares are not supported; mount the share and "
               "classify its folder - %s",
               command->GetName());
        return 0;
    }
    uint32_t err = 0;
    if (!ZRK_ClsModuleList::LoadPlugin(m_command.GetPluginName(), &m_module, &err)) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::Init: cannot load classification plugin - %s (ERR:%lu)",
               ZRK_ClsModuleList::PluginName(m_command.GetPluginName()), (unsigned long)err);
        return 0;
    }
    ZRK_SearchRuleList* rules = m_command.GetSearchRules();
    m_useRules = rules->GetRuleCount() > 0 ? 1 : 0;
    m_ruleFlags = 0;
    if (m_useRules) {
        if (!rules->Init(m_config, m_userConfig, m_params)) {
            report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::Init: invalid rules - %s", command->GetName());
            return 0;
        }
        rules->GetFileInfoFlags(&m_ruleFlags);
    }
    m_showUsers = m_command.GetShowUsers();
    m_initialised = 1;
    return 1;
}

int ZRK_ClsManager::ClearAll()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) return 0;
    ZRK_StdLock lock(m_reportLock);
    m_builder.reset();
    m_report.ClearAll();
    {
        ZRK_StdLock pools(m_poolLock);
        m_states.clear();
        m_streamPools.clear();
    }
    m_userIds.clear();
    {
        ZRK_StdLock dirs(m_dirLock);
        m_dirIds.clear();
    }
    {
        ZRK_StdLock logLock(m_logLock);
        m_processLog.Clear();
    }
    return 1;
}

int ZRK_ClsManager::ResetAll()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_processStatus = ZRK_STATUS_IDLE;
    m_canceled = 0;
    m_errorFiles = 0;
    m_skippedFiles = 0;
    m_doneFiles = 0;
    m_doneSpace = 0;
    m_totalDirs = 0;
    m_totalFiles = 0;
    m_totalSpace = 0;
    m_excludedDirs = 0;
    m_processedDirs = 0;
    m_processedFiles = 0;
    m_processedSpace = 0;
    m_excludedFiles = 0;
    m_excludedSpace = 0;
    m_processTime = 0;
    m_filesPerSec = 0;
    m_abortStatusCode = 0;
    m_statusText.Set("");
    m_lineText.Set("");
    return 1;
}

int ZRK_ClsManager::ConfigureScanner()
{
    m_scanner.ClearInputs();
    m_scanner.GetExcludeDirs()->Clear();
    for (auto* it = m_command.GetInputs()->GetHead(); it; it = it->GetNext())
        if (it->GetName() && !m_scanner.AddInput(it->GetName()))
            OnScanError(it->GetName(), ZRK_ERR_PATH_TOO_LONG, "input path too long");
    for (ZRK_Field* f = m_command.GetExcludeDirs()->GetFieldList()->GetHead(); f; f = f->GetNext())
        if (f->GetName()) m_scanner.AddExcludeDir(f->GetName());
    for (const std::string& dir : m_outputExclusions)
        m_scanner.GetExcludeDirs()->AddPath(dir.c_str());
    m_scanner.SetDirScanThreads(m_command.GetDirScanThreads());
    m_scanner.SetDirScanMode(m_command.GetDirScanMode());
    // Owners and link counts only when something of the run reads them.
    bool owners = m_showUsers || (m_useRules && (m_ruleFlags & WPQ_FILE_INFO_OWNER)) ||
                  m_module.GetMode() == ZRK_CLS_MODE_AUTO_USER || m_fileCallback;
    m_scanner.SetEntryFields((owners ? STATX_UID : 0) | (m_fileCallback ? STATX_NLINK : 0));
    m_scanner.SetWalkOptions(m_walkOptions);
    m_scanner.SetCommand(&m_command); // its delays pace the walk
    m_scanner.SetParams(m_params);
    m_scanner.SetSink(this);
    return m_scanner.GetInputCount() > 0;
}

int ZRK_ClsManager::StartProcess()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (GetStatus() == ZRK_THREAD_RUNNING || m_processStatus.load() == ZRK_STATUS_RUNNING) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::StartProcess: already running.");
        return 0;
    }
    if (!m_initialised) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::StartProcess: not initialised.");
        return 0;
    }
    ClearAll();
    ResetAll();
    {
        ZRK_StdLock lock(m_reportLock);
        m_builder = std::make_unique<WPQ_ResultsBuilder>(&m_module, &m_report);
        m_nextDirId = m_report.GetPathHash()->GetNextPathId();
        FillReportHeader();
    }
    if (!ConfigureScanner()) {
        m_processStatus = ZRK_STATUS_FAILED;
        SetStatusText("Operation Failed");
        return 0;
    }
    m_scanner.Continue();
    m_processStatus = ZRK_STATUS_RUNNING;
    uint32_t err = 0;
    if (!Lock(&err)) {
        m_processStatus = ZRK_STATUS_FAILED;
        SetStatusText("Operation Failed");
        report(ZRK_LEVEL_ERROR, "ZRK_ClsManager::StartProcess: cannot start process thread (ERR:%lu)",
               (unsigned long)err);
        return 0;
    }
    return 1;
}

int ZRK_ClsManager::Pause()
{
    if (m_processStatus.load() != ZRK_STATUS_RUNNING) return 0;
    if (!m_actionStage.load()) {
        m_scanner.Pause();
        // The walk may have ended and the action begun meanwhile.
        if (!m_actionStage.load()) return 1;
        m_scanner.Continue();
    }
    ZRK_GetReportFunction(__FILE__, __LINE__)(
        ZRK_LEVEL_WARNING, "The file action of %s cannot be paused; stop it instead.", m_command.GetName());
    return 0;
}

int ZRK_ClsManager::Continue()
{
    if (m_processStatus.load() != ZRK_STATUS_RUNNING) return 0;
    m_scanner.Continue();
    return 1;
}

int ZRK_ClsManager::StopProcess(int reason)
{
    if (GetStatus() != ZRK_THREAD_RUNNING) return 1;
    if (reason && m_processStatus.load() == ZRK_STATUS_RUNNING) {
        m_canceled = 1;
        m_scanner.Stop(ZRK_ERR_CANCELED);
    }
    Unlock("ZRK_ClsManager::StopProcess");
    return 1;
}

void ZRK_ClsManager::SetRunPerfMode(uint32_t mode)
{
    m_runPerfMode.store(mode);
    m_runPerfModeSet.store(1);
    uint32_t fileDelay = 0, blockDelay = 0;
    WPQ_Command::GetPerfDelays(mode, 1, &fileDelay, &blockDelay);
    m_scanner.SetRunDelays(fileDelay, blockDelay);
}

uint32_t ZRK_ClsManager::ThreadFunc()
{
    uint64_t start = ZRK_MonotonicMs();
    m_runNumber.fetch_add(1);
    uint32_t err = StartStreams();
    if (err || !m_scanner.Start(&err)) {
        StopStreams(0);
        m_abortStatusCode = err;
        m_statusText.Format("Cannot start the file scanner: %s", ZRK_GetErrorDescr(err));
        m_processStatus = ZRK_STATUS_ABORTED;
        return 0;
    }
    // A mode chosen while the walk started wins over the command's delays
    // that Start took.
    if (m_runPerfModeSet.load()) SetRunPerfMode(m_runPerfMode.load());
    while (!m_scanner.Wait(100)) {
        if (GetStopEvent()->Wait(0) == ZRK_WAIT_OK && !m_scanner.IsAborted()) m_scanner.Stop(ZRK_ERR_CANCELED);
        UpdateRates(start);
        if (m_batches) m_batches->WakeConsumers();
    }
    // The walk is over; the processing threads finish what it queued, helped
    // by as many threads as the walk had cores.
    uint32_t helpers = m_scanner.GetWorkerCount();
    StopStreams(helpers < WPQ_ScanPilot::InitialWorkers() ? helpers : WPQ_ScanPilot::InitialWorkers());
    FinishRun(start);
    return 1;
}

// Starts the command's processing threads; 0, or the error when none could start.
uint32_t ZRK_ClsManager::StartStreams()
{
    uint32_t count = m_command.GetStreamCount();
    count = count == 0 ? 1 : (count > ZRK_FileScanner::kMaxThreads ? uint32_t(ZRK_FileScanner::kMaxThreads) : count);
    // Room for many directories ahead of the processing threads: the walk and
    // the processing run in bursts, and a wake-up is a system call, so idle
    // processing threads are woken for many batches at a time. The entry
    // bound keeps the memory of queued batches near 20 MB however large the
    // directories are.
    uint32_t scanners = m_scanner.GetDirScanThreads() ? m_scanner.GetDirScanThreads() : WPQ_ScanPilot::InitialWorkers();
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
ZRK_MemPool2* ZRK_ClsManager::NewStreamPool()
{
    ZRK_StdLock lock(m_poolLock);
    m_streamPools.push_back(std::make_unique<ZRK_MemPool2>());
    return m_streamPools.back().get();
}

// One more processing thread into threads; throws as std::thread and new do.
void ZRK_ClsManager::StartStream(std::vector<std::thread>* threads)
{
    StreamState* state = &NewState(NewStreamPool());
    threads->emplace_back(&ZRK_ClsManager::StreamLoop, this, state);
}

// Ends the processing stage once nothing more is pushed. The scanner threads
// have just ended, so helpers (this thread and up to `helpers` more) drain
// what the walk left queued side by side with the processing threads.
void ZRK_ClsManager::StopStreams(uint32_t helpers)
{
    if (m_batches) DrainStreams(helpers);
    MergePartialResults();
    AdoptStreamPools();
}

void ZRK_ClsManager::DrainStreams(uint32_t helpers)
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
void ZRK_ClsManager::MergePartialResults()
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
        m_errorFiles.fetch_add(lost.files);
        m_processedFiles.fetch_sub(lost.files);
        m_processedSpace.fetch_sub(lost.bytes);
        m_doneFiles.fetch_sub(lost.files);
        m_doneSpace.fetch_sub(lost.bytes);
    }
}

// The run's folders into the report's path table, in the order of their
// ids, which the table takes without a lookup.
void ZRK_ClsManager::NameFolders()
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
void ZRK_ClsManager::AdoptStreamPools()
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
void ZRK_ClsManager::TallyPlacements(StreamState& state)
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
const WPQ_ResultsBuilder::Target* ZRK_ClsManager::TargetOf(const WPQ_ResultsBuilder::Placement& where,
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

void ZRK_ClsManager::StreamLoop(StreamState* state)
{
    for (WPQ_DirBatch* batch = m_batches->Next(nullptr); batch; batch = m_batches->Next(batch)) {
        // A canceled run only drains the queue, so that waiting scanners are released.
        if (!m_canceled.load()) ProcessDirectory(batch->Dir(), batch->Entries(), batch->Count(), *state);
    }
}

void ZRK_ClsManager::SyncScanTotals()
{
    m_totalDirs = m_scanner.GetTotalDirs();
    m_totalFiles = m_scanner.GetTotalFiles();
    m_totalSpace = m_scanner.GetTotalSpace();
    m_excludedDirs = m_scanner.GetExcludedDirs();
}

void ZRK_ClsManager::UpdateRates(uint64_t startMs)
{
    SyncScanTotals();
    uint64_t ms = ZRK_MonotonicMs() - startMs;
    m_processTime = ms;
    m_filesPerSec = ms ? double(m_processedFiles.load()) * 1000.0 / double(ms) : 0.0;
}

void ZRK_ClsManager::FinishRun(uint64_t startMs)
{
    UpdateRates(startMs);
    uint32_t inputsFailed = 0;
    uint32_t firstError = 0;
    for (uint32_t i = 0; i < m_scanner.GetInputCount(); ++i) {
        ZRK_FileScanTask* task = m_scanner.GetScanTask(i);
        if (task->GetStatus() == ZRK_STATUS_FAILED) {
            ++inputsFailed;
            if (!firstError) firstError = task->GetErrorCode();
        }
    }
    {
        ZRK_StdLock lock(m_reportLock);
        m_report.GetResultsModule()->SortGroupList(m_command.GetSortingMode(), 0);
        m_report.GetResultsModule()->SortClassList(m_command.GetSortingMode(), 0);
        FillResults();
    }
    if (m_canceled.load()) {
        SetStatusText("Operation Canceled");
        m_processStatus = ZRK_STATUS_CANCELED;
    } else if (inputsFailed && inputsFailed == m_scanner.GetInputCount()) {
        m_abortStatusCode = firstError;
        m_statusText.Format("Cannot access the input directories: %s", ZRK_GetErrorDescr(firstError));
        m_processStatus = ZRK_STATUS_ABORTED;
    } else if (!RunFileAction()) {
        // RunFileAction set the status.
    } else {
        SaveRunReport();
        if (LoggedErrors()) {
            SetStatusText("Operation Completed With Errors");
            m_processStatus = ZRK_STATUS_COMPLETED_WITH_ERRORS;
        } else {
            SetStatusText("Operation Successfully Completed");
            m_processStatus = ZRK_STATUS_COMPLETED;
        }
    }
}

uint32_t ZRK_ClsManager::LoggedErrors()
{
    ZRK_StdLock lock(m_logLock);
    return m_processLog.GetErrorCount();
}

// A command that organises files (link, copy, move, compress, delete, custom
// command) acts on the classified files once the report is complete, still
// within the run: status 11 lasts until the action is over, and a stop stops
// it. Per-file failures join the run's process log. 0 when the action failed
// or was stopped (the final status is then set here).
int ZRK_ClsManager::RunFileAction()
{
    if (m_command.GetProcessMode() == ZRK_PROCESS_CLASSIFY || m_processedFiles.load() == 0) return 1;
    if (m_beforeAction) m_beforeAction(m_beforeActionData);
    ZRK_ProcessLog log(kMaxLoggedErrors);
    uint32_t err = 0;
    ZRK_ClsProc::ActionTotals done;
    // From here on "done" counts what the action finished, not the report's
    // files, and the status line follows the action.
    m_doneFiles = 0;
    m_doneSpace = 0;
    m_actionStartMs = ZRK_MonotonicMs();
    m_actionStage = 1;
    auto progress = [this](const ZRK_ClsProc::ActionTotals& now) {
        m_doneFiles = now.doneFiles;
        m_doneSpace = now.doneSpace;
    };
    int ok = ZRK_ClsProc::RunReportAction(m_config, m_userConfig, &m_command, &m_report, &log, GetStopEvent(), &err,
                                          &done, progress);
    m_actionStage = 0;
    m_doneFiles = done.doneFiles;
    m_doneSpace = done.doneSpace;
    m_errorFiles.fetch_add(done.errorFiles);
    {
        ZRK_StdLock lock(m_logLock);
        ZRK_List<ZRK_ProcessOp*>* ops = log.GetOperationList();
        for (auto* item = ops->GetHead(); item; item = item->GetNext())
            if (item->GetValue())
                m_processLog.AddOperation(item->GetValue()->GetName(), item->GetValue()->GetDescription());
    }
    if (ok) return 1;
    if (m_canceled.load() || err == ZRK_ERR_CANCELED) {
        m_canceled = 1;
        SetStatusText("Operation Canceled");
        m_processStatus = ZRK_STATUS_CANCELED;
        return 0;
    }
    m_abortStatusCode = err;
    // The reason and what it concerns (the output folder, the archive, the
    // custom command), as the user gave it.
    m_statusText.Format("The file action failed: %s - %s", ZRK_GetErrorDescr(err), m_command.GetActionValue());
    m_processStatus = ZRK_STATUS_FAILED;
    return 0;
}

// The command's "save the report after every run", once the report and the
// file action are done; a failure is one more error of the run.
void ZRK_ClsManager::SaveRunReport()
{
    if (!m_command.GetSaveReport() || m_processedFiles.load() == 0) return;
    std::string where, why = "this program does not save reports after a run";
    SetStatusText("Saving the report ...");
    if (m_reportSaver && m_reportSaver(m_command, &m_report, &where, &why)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_INFO, "%s - report saved to %s", m_command.GetName(),
                                                  where.c_str());
        return;
    }
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s - the report could not be saved: %s",
                                              m_command.GetName(), why.c_str());
    ZRK_StdLock lock(m_logLock);
    m_processLog.AddOperation("Save Report", why.c_str());
}

void ZRK_ClsManager::FillReportHeader()
{
    uint64_t now = ZRK_GetAbsTime();
    char text[kTextSize];
    m_report.SetAbsTime(now);
    ZRK_FormatLocalDate(now, text, sizeof text);
    m_report.SetDate(text);
    ZRK_FormatLocalTime(now, text, sizeof text);
    m_report.SetTime(text);
    // A command's host name, when it has one, names the host in its reports.
    if (m_command.GetHostName()[0])
        m_report.SetHostName(m_command.GetHostName());
    else if (ZRK_GetHostName(text, sizeof text))
        m_report.SetHostName(text);
    if (ZRK_GetUserName(text, sizeof text)) m_report.SetUserName(text); // the account the run reads as
    m_report.SetCommandName(m_command.GetName());
    m_report.SetReportTitle(m_command.GetReportTitle()[0] ? m_command.GetReportTitle() : m_command.GetName());
    m_report.SetPluginName(m_module.GetModuleName());
    m_report.SetShowUsers(m_showUsers);
    m_report.GetResultsModule()->SetModuleName(m_module.GetModuleName());
    for (auto* it = m_command.GetInputs()->GetHead(); it; it = it->GetNext())
        if (it->GetName()) m_report.GetInputs()->AddItemToTail(it->GetValue(), it->GetName());
    // The signature groups the reports of the same inputs (history, hosts).
    if (WPQ_Command::BuildInputSignature(m_command.GetInputs(), text, sizeof text)) m_report.SetInputSignature(text);
    if (WPQ_Command::BuildInputDescription(m_command.GetInputs(), 0, text, sizeof text))
        m_report.SetInputDescription(text);
}

void ZRK_ClsManager::FillResults()
{
    m_report.SetTotalDirs(m_totalDirs.load());
    m_report.SetProcessedDirs(m_processedDirs.load());
    m_report.SetTotalFiles(m_totalFiles.load());
    m_report.SetTotalSpace(m_totalSpace.load());
    m_report.SetProcessedFiles(m_processedFiles.load());
    m_report.SetProcessedSpace(m_processedSpace.load());
    m_report.SetProcessTime(m_processTime.load());
    m_report.SetFilesPerSec(m_filesPerSec.load());
    ZRK_ConfigObj* r = m_report.GetResults();
    r->Clear();
    r->AddField("TotalDirs", m_totalDirs.load(), 0);
    r->AddField("TotalFiles", m_totalFiles.load(), 0);
    r->AddField("TotalSpace", m_totalSpace.load(), 0);
    r->AddField("ProcessedDirs", m_processedDirs.load(), 0);
    r->AddField("ProcessedFiles", m_processedFiles.load(), 0);
    r->AddField("ProcessedSpace", m_processedSpace.load(), 0);
    r->AddField("ExcludedDirs", m_excludedDirs.load(), 0);
    r->AddField("ExcludedFiles", m_excludedFiles.load(), 0);
    r->AddField("ExcludedSpace", m_excludedSpace.load(), 0);
    r->AddField("ScanErrors", m_scanner.GetScanErrors(), 0);
    r->AddField("ProcessTime", m_processTime.load(), 0);
    r->AddField("FilesPerSec", m_filesPerSec.load(), 0);
}

// The report's path id of a directory. A walk yields each of its
// directories once (inputs inside other inputs are left out before it
// starts), so they take the next ids without a lookup or a lock; the thread
// keeps the path until the run merges it. Only the folders of inputs that
// are single files can come more than once (several files of one folder):
// a map shared under its own lock catches them.
uint32_t ZRK_ClsManager::DirIdOf(const WPQ_ScanDir& dir, StreamState& state)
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
bool ZRK_ClsManager::IsWalked(const WPQ_ScanDir& dir)
{
    size_t rootLength = strlen(dir.root);
    if (dir.pathLength < rootLength || memcmp(dir.path, dir.root, rootLength) != 0) return false;
    char next = dir.path[rootLength];
    return next == 0 || next == '/' || (rootLength > 0 && dir.root[rootLength - 1] == '/');
}

// The report's owner id of a file's owner. A thread looks an owner up in
// the report (under its lock) on the owner's first file only; it counts the
// owner's files itself until the run merges them.
uint32_t ZRK_ClsManager::UserIdOf(uint32_t uid, uint64_t size, StreamState& state)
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
void ZRK_ClsManager::OnDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count)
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
ZRK_ClsManager::StreamState& ZRK_ClsManager::ScannerState()
{
    thread_local struct {
        const ZRK_ClsManager* owner = nullptr;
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
ZRK_ClsManager::StreamState& ZRK_ClsManager::NewState(ZRK_MemPool2* pool)
{
    auto state = std::make_unique<StreamState>();
    state->pool = pool;
    ZRK_StdLock lock(m_poolLock);
    m_states.push_back(std::move(state));
    return *m_states.back();
}

// The one per-entry pipeline: rules, placement, report, callback.
void ZRK_ClsManager::ProcessDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count,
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
    for (uint32_t i = 0; i < count; ++i) {
        const WPQ_ScanEntry& e = entries[i];
        if (m_useRules) {
            WPQ_FileView view;
            view.name = e.name;
            view.nameLength = e.nameLength;
            view.dirPath = dir.pathLength == 1 && dir.path[0] == '/' ? "" : dir.path;
            view.dirPathLength = uint32_t(strlen(view.dirPath));
            view.dirFd = dir.fd;
            view.size = e.size;
            view.allocated = e.allocated;
            view.accessTime = e.fileDate.lastAccessTime;
            view.creationTime = e.fileDate.creationTime;
            view.modificationTime = e.fileDate.modificationTime;
            view.attributes = e.attributes;
            view.uid = e.uid;
            uint32_t err = 0;
            if (!m_command.GetSearchRules()->Evaluate(&view, nullptr, m_ruleFlags, &err)) {
                // A file the rules could not read is skipped, not excluded:
                // nothing was decided about it.
                if (err) {
                    AddSkippedFile();
                    continue;
                }
                ++excluded;
                excludedBytes += e.size;
                continue;
            }
        }
        m_builder->ClassOf(e, &places[i]);
        accepted.push_back(i);
    }
    if (excluded) {
        m_excludedFiles.fetch_add(excluded);
        m_excludedSpace.fetch_add(excludedBytes);
    }
    // The thread keeps the entries it made until the run ends; the report's
    // lock is taken only for a place this thread has not met before.
    std::vector<tagWPQ_FILE_EX*>& made = state.made;
    made.clear();
    for (uint32_t i : accepted)
        made.push_back(WPQ_ResultsBuilder::MakeEntry(state.pool, entries[i]));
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
        if (entry) {
            entry->dirId = dirId;
            entry->userId = m_showUsers ? UserIdOf(e.uid, e.size, state) : 0;
        }
        if (tally.slot == WPQ_PartialResults::kNoSlot || !entry || !state.partial.Hold(tally.slot, entry, e.size)) {
            // Not in the report: counted nowhere.
            m_errorFiles.fetch_add(1);
            continue;
        }
        ++added;
        addedBytes += e.size;
        ++tally.files;
        tally.bytes += e.size;
        classes[i] = tally.target->cls;
    }
    for (const Tally& tally : state.tallies)
        if (tally.files) WPQ_ResultsBuilder::CountLive(*tally.target, tally.files, tally.bytes);
    m_processedDirs.fetch_add(1);
    m_processedFiles.fetch_add(added);
    m_processedSpace.fetch_add(addedBytes);
    m_doneFiles.fetch_add(added);
    m_doneSpace.fetch_add(addedBytes);
    if (m_fileCallback && !accepted.empty()) {
        for (uint32_t i : accepted)
            CallFileCallback(dir, entries[i], classes[i], state);
        if (m_filesDoneCallback) m_filesDoneCallback(m_filesDoneCallbackData);
    }
}

int ZRK_ClsManager::GetLiveCount(const void* node, uint32_t* files, uint64_t* bytes)
{
    return m_builder && m_builder->GetLive(node, files, bytes) ? 1 : 0;
}

// The task's user data carries the results class of the file (read only:
// the class lives in the report, which only the pipeline changes).
void ZRK_ClsManager::CallFileCallback(const WPQ_ScanDir& dir, const WPQ_ScanEntry& e, ZRK_ClsResultsClass* cls,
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

void ZRK_ClsManager::OnScanError(const char* path, uint32_t err, const char* what)
{
    char text[kTextSize];
    ZRK_Format(text, sizeof text, "%s: %s (ERR:%lu)", what, ZRK_GetErrorDescr(err), (unsigned long)err);
    ZRK_StdLock lock(m_logLock);
    m_processLog.AddOperation(path, text);
}

int ZRK_ClsManager::UpdateStatusString()
{
    char size[kTextSize];
    if (m_actionStage.load()) {
        // The file action's own progress: the walk's totals stand still meanwhile.
        uint64_t ms = ZRK_MonotonicMs() - m_actionStartMs.load();
        double rate = ms ? double(m_doneFiles.load()) * 1000.0 / double(ms) : 0.0;
        FormatSize(m_doneSpace.load(), size, sizeof size);
        m_lineText.Format("%s: %lu of %lu Files, %s, %.0f Files/sec", m_command.GetProcessModeName(),
                          (unsigned long)m_doneFiles.load(), (unsigned long)m_processedFiles.load(), size, rate);
        return 1;
    }
    FormatSize(GetTotalSpace(), size, sizeof size);
    m_lineText.Format("Total Files %ld, Total Space %s", (long)GetTotalFiles(), size);
    return 1;
}

int ZRK_ClsManager::GetStatusInfo(uint32_t index, char* name, char* value)
{
    return WPQ_GetStatusInfo(WPQ_SCAN_ROWS, WPQ_SCAN_ROW_COUNT, index, name, value);
}

int ZRK_ClsManager::GetStatusValue(uint32_t index, char* value)
{
    switch (index) {
    case 0: ZRK_Format(value, kTextSize, "%lu", (unsigned long)GetProcessedDirs()); return 1;
    case 1: ZRK_Format(value, kTextSize, "%lu", (unsigned long)GetProcessedFiles()); return 1;
    case 2: FormatSize(GetProcessedSpace(), value, kTextSize); return 1;
    case 3: FormatDuration(GetProcessTime(), value, kTextSize); return 1;
    case 4: ZRK_Format(value, kTextSize, "%.0f Files/Sec", GetFilesPerSec()); return 1;
    case 5: ZRK_Format(value, kTextSize, "%lu", (unsigned long)GetExcludedDirs()); return 1;
    case 6: ZRK_Format(value, kTextSize, "%lu", (unsigned long)GetExcludedFiles()); return 1;
    case 7: FormatSize(GetExcludedSpace(), value, kTextSize); return 1;
    case 8: ZRK_Format(value, kTextSize, "%lu", (unsigned long)LoggedErrors()); return 1;
    default: ZRK_StrnCpy(value, "NA", kTextSize); return 0;
    }
}

const char* ZRK_ClsManager::GetStatusIcon(uint32_t index)
{
    return WPQ_GetStatusIcon(WPQ_SCAN_ROWS, WPQ_SCAN_ROW_COUNT, index);
}
