#include "scan/ZRK_FileScanner.h"

#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_FileAttributes.h"
#include "ZRK_FileSys.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "base/WPQ_NetworkPath.h"
#include "base/WPQ_OwnerNames.h"
#include "commands/WPQ_Command.h"
#include "net/WPQ_SmbClient.h"
#include "scan/WPQ_NetDirReader.h"
#include "scan/WPQ_ScanPilot.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

// The record getdents64 fills (the C library declares no type for it).
struct linux_dirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

namespace
{

constexpr uint32_t kPathSize = 4096;
// What every entry carries: its type and permissions, sizes and times.
// Owners and link counts are asked for only when the run reads them
// (SetEntryFields): a network file system may need more work for them.
constexpr uint32_t kBaseStatxMask =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_ATIME | STATX_MTIME | STATX_BTIME | STATX_CTIME;
// getdents64 buffers: enough for most directories in one call; a large
// directory gets one sized to it (its size on disk is about half of what
// getdents64 hands out), up to kMaxDents, and gives it back afterwards.
constexpr size_t kDefaultDents = 64 * 1024;
constexpr size_t kMaxDents = 1024 * 1024;

uint64_t Ticks(const struct statx_timestamp& ts)
{
    return ZRK_UnixToAbsTime(ts.tv_sec, ts.tv_nsec);
}

// Creation time: the birth time where the file system keeps one, else the
// older of the change and modification times (the closest a Linux file offers).
// Some file systems answer a birth time of 0 (the Unix epoch) for files made
// before they kept one: that is no birth time either.
uint64_t CreationTicks(const struct statx& sx)
{
    if ((sx.stx_mask & STATX_BTIME) && (sx.stx_btime.tv_sec != 0 || sx.stx_btime.tv_nsec != 0))
        return Ticks(sx.stx_btime);
    uint64_t change = Ticks(sx.stx_ctime);
    uint64_t modification = Ticks(sx.stx_mtime);
    return change < modification ? change : modification;
}

// mask: the fields the walk asked for; an owner or link count not asked for is 0.
void FillEntry(WPQ_ScanEntry* e, const struct statx& sx, const char* name, uint32_t mask)
{
    e->size = sx.stx_size;
    e->allocated = sx.stx_blocks * 512ULL;
    e->fileDate.creationTime = CreationTicks(sx);
    e->fileDate.modificationTime = Ticks(sx.stx_mtime);
    e->fileDate.lastAccessTime = Ticks(sx.stx_atime);
    e->uid = (mask & STATX_UID) ? sx.stx_uid : 0;
    e->hardLinks = (mask & STATX_NLINK) ? sx.stx_nlink : 0;
    e->attributes = ZRK_GetFileAttributesX(sx, name);
    e->mode = uint16_t(sx.stx_mode);
}

// The folder of a path as a single-file input names it: "" for a bare name
// (the working folder), "/" for a file in the root.
std::string_view ParentOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    if (!slash) return std::string_view();
    return slash == path ? std::string_view("/") : std::string_view(path, size_t(slash - path));
}

// The device of a statx record as one number, the form the walk compares.
uint64_t DeviceOf(const struct statx& sx)
{
    return (uint64_t(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
}

} // namespace

struct ZRK_FileScanner::Worker {
    std::vector<char> names;             // the directory's entry names, NUL-separated
    std::vector<uint32_t> fileOffsets;   // offsets of non-directory names
    std::vector<uint32_t> subDirOffsets; // offsets of sub-directory names
    std::vector<WPQ_ScanEntry> entries;
    std::vector<WPQ_ScanEntry> runEntries; // the files of a run of single-file inputs
    std::vector<char> dents;               // getdents64 buffer
    std::string scratch;
    uint32_t filesSinceDelay = 0;
    uint32_t dirsSinceDelay = 0;
    std::unique_ptr<WPQ_NetDirReader> net; // made on the worker's first share folder
    WPQ_NetDirReader::Listing listing;
    std::vector<uint32_t> netSubDirs; // offsets into listing.names of the folders to walk
};

ZRK_FileScanner::ZRK_FileScanner(WPQ_ConfigUser* userConfig) : m_userConfig(userConfig)
{
    m_valid = 1;
}

ZRK_FileScanner::~ZRK_FileScanner()
{
    if (m_running.load()) {
        Stop(ZRK_ERR_CANCELED);
        Wait(0xFFFFFFFF);
    }
}

int ZRK_FileScanner::AddInput(const char* path)
{
    return AddInputOf(path, false, false);
}

int ZRK_FileScanner::AddFileInput(const char* path)
{
    return AddInputOf(path, true, false);
}

int ZRK_FileScanner::LendFileInput(const char* path)
{
    return AddInputOf(path, true, true);
}

int ZRK_FileScanner::AddInputOf(const char* path, bool isFile, bool lent)
{
    const size_t length = path ? strlen(path) : 0;
    if (!length || length >= kPathSize || m_running.load()) return 0;
    // A share is named in the system's one spelling ("smb://h/s/" walks as "//h/s").
    WPQ_NetworkPath network;
    std::string shareText;
    std::string_view text(path);
    if (network.Parse(path)) {
        shareText = network.Text();
        text = shareText;
    } else {
        while (text.size() > 1 && text.back() == '/')
            text.remove_suffix(1);
    }
    // The paths lie side by side in the scanner's pool: a selection of a
    // million files costs no allocation of its own for each.
    const char* kept = path;
    if (!lent || text.size() != length || text.data() != path) {
        auto* copy = reinterpret_cast<char*>(m_paths.AllocBuffer(uint32_t(text.size() + 1)));
        if (!copy) return 0;
        memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
        kept = copy;
    }
    try {
        m_tasks.emplace_back(kept);
        m_fileInputs.push_back(isFile);
    } catch (const std::bad_alloc&) {
        if (m_tasks.size() > m_fileInputs.size()) m_tasks.pop_back();
        return 0;
    }
    return 1;
}

ZRK_List<ZRK_FileScanTask*>* ZRK_FileScanner::GetTaskList()
{
    if (m_taskList.Count() != m_tasks.size()) {
        m_taskList.Clear();
        for (ZRK_FileScanTask& task : m_tasks)
            if (!m_taskList.AddItemToTail(&task)) break;
    }
    return &m_taskList;
}

int ZRK_FileScanner::AddExcludeDir(const char* pathOrMask)
{
    if (!pathOrMask || !*pathOrMask || strlen(pathOrMask) >= kPathSize || m_running.load()) return 0;
    return m_exclusions.AddDir(pathOrMask);
}

void ZRK_FileScanner::ClearInputs()
{
    if (m_running.load()) return;
    m_taskList.Clear();
    m_tasks.clear();
    m_fileInputs.clear();
    m_paths.ClearAll();
}

uint32_t ZRK_FileScanner::GetFileDelay() const
{
    return m_command ? m_command->GetFileDelay() : m_fileDelay;
}

uint32_t ZRK_FileScanner::GetBlockDelay() const
{
    return m_command ? m_command->GetBlockDelay() : m_blockDelay;
}

void ZRK_FileScanner::SetScanDescription(const char* text)
{
    ZRK_StrnCpy(m_scanDescription, text ? text : "", sizeof m_scanDescription);
}

ZRK_FileScanTask* ZRK_FileScanner::GetScanTask(uint32_t index) const
{
    // The tasks are handed out to be written as before (the run's own
    // bookkeeping); the scanner stays the one that owns them.
    return index < m_tasks.size() ? const_cast<ZRK_FileScanTask*>(&m_tasks[index]) : nullptr;
}

void ZRK_FileScanner::SetDirScanThreads(uint32_t count)
{
    m_threadCount = count > kMaxThreads ? uint32_t(kMaxThreads) : count;
}

uint32_t ZRK_FileScanner::GetProgress() const
{
    if (!m_running.load()) return m_walked.load() ? 100 : 0;
    uint32_t percent = 0;
    m_progress.Get(uint64_t(m_processedDirs.load()) + m_totalFiles.load(), &percent);
    // What is left may be small, but the walk has not ended: 100 only then.
    return percent > 99 ? 99 : percent;
}

int ZRK_FileScanner::IsProgressKnown() const
{
    if (!m_running.load()) return m_walked.load() ? 1 : 0;
    return m_progress.GetBasis() != WPQ_ScanProgress::kNoBasis ? 1 : 0;
}

int ZRK_FileScanner::GetProgressBasis(uint32_t* basis, uint64_t* total) const
{
    *basis = WPQ_ScanProgress::kNoBasis;
    *total = 0;
    // The plan is made before the walk counts as running, and stays until
    // the next one starts.
    if (!m_running.load() && !m_walked.load()) return 0;
    *basis = m_progress.GetBasis();
    *total = m_progress.GetTotal();
    return 1;
}

void ZRK_FileScanner::ForgetWalk()
{
    if (!m_running.load()) m_walked = false;
}

void ZRK_FileScanner::ResetCounters()
{
    m_stop = false;
    m_aborted = false;
    m_abortStatusCode = 0;
    m_totalDirs = 0;
    m_processedDirs = 0;
    m_totalFiles = 0;
    m_totalSpace = 0;
    m_excludedDirs = 0;
    m_scanErrors = 0;
    m_errorTasks = 0;
    m_scanTasks = 0;
    m_linkedFiles.Clear();
}

// Reads the mounts once for both the walk (which devices are pseudo) and
// the progress figure (which file systems it measures).
void ZRK_FileScanner::PlanProgress()
{
    std::vector<WPQ_Mount> mounts;
    uint32_t err = 0;
    if (!WPQ_MountTable::Read(&mounts, &err)) mounts.clear();
    m_mounts.Load(mounts);
    // A single file is no walk to measure: only the folders (and shares,
    // which have no figure) are looked at, so that a selection of a million
    // files costs no million stats.
    std::vector<std::string> inputs;
    std::vector<bool> network;
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        const bool share = WPQ_NetworkPath::IsNetworkPath(m_tasks[i].GetPath()) != 0;
        if (m_fileInputs[i] && !share) continue;
        inputs.emplace_back(m_tasks[i].GetPath());
        network.push_back(share);
    }
    WPQ_ScanProgress::Walk walk;
    walk.inputs = &inputs;
    walk.network = &network;
    walk.options = m_walk;
    walk.exclusions = &m_exclusions;
    walk.mounts = &mounts;
    walk.last = m_lastWalk;
    m_progress.Plan(walk);
}

int ZRK_FileScanner::Start(uint32_t* err)
{
    if (m_running.load()) {
        if (err) *err = ZRK_ERR_ALREADY_RUNNING;
        return 0;
    }
    if (!m_sink || m_tasks.empty()) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    ResetCounters();
    m_walked = false;
    m_runStatxMask = kBaseStatxMask | (m_entryFields & (STATX_UID | STATX_NLINK));
    // Loops are told by device and inode, files met before by their link
    // count too; the link count also shares a file's inode among its names
    // in the progress figure.
    m_walkStatxMask =
        m_runStatxMask | STATX_NLINK | (m_walk.followLinks ? STATX_INO : 0) | (m_walk.hardLinksOnce ? STATX_INO : 0);
    m_rootDevices.assign(m_tasks.size(), 0);
    PlanProgress();
    m_runFileDelay = GetFileDelay();
    m_runBlockDelay = GetBlockDelay();
    m_scanTasks = uint32_t(m_tasks.size());
    {
        // No worker runs yet; the lock only states what it guards.
        ZRK_StdLock lock(m_lock);
        m_queue.clear();
        m_inputPending.assign(m_tasks.size(), 1);
        m_network.assign(m_tasks.size(), false);
        for (size_t i = 0; i < m_tasks.size(); ++i)
            m_network[i] = WPQ_NetworkPath::IsNetworkPath(m_tasks[i].GetPath()) != 0;
        QueueInputs();
    }
    m_running = true;
    uint32_t workers = m_threadCount;
    if (workers == 0) {
        workers = WPQ_ScanPilot::InitialWorkers();
        if (workers > kMaxThreads) workers = kMaxThreads;
    }
    // SMB requests of the process go out one at a time (WPQ_SmbClient): for
    // shares alone, a second worker hands a listing on while the first waits
    // for the next, and more only wait for the library's lock.
    const bool sharesOnly = std::find(m_network.begin(), m_network.end(), false) == m_network.end();
    if (sharesOnly && workers > kShareWorkers) workers = kShareWorkers;
    m_workerCount = 0;
    {
        ZRK_StdLock lock(m_lock);
        m_workerTids.clear();
        m_scanners.Clear();
        m_workers.clear();
        m_parked = 0;
    }
    try {
        for (uint32_t i = 0; i < workers; ++i)
            StartWorker();
        if (m_threadCount == 0 && !sharesOnly) m_pilot = std::thread(&ZRK_FileScanner::PilotLoop, this);
    } catch (const std::system_error& e) {
        Stop(ZRK_ERR_CANCELED);
        Wait(0xFFFFFFFF);
        if (err) *err = uint32_t(e.code().value());
        return 0;
    }
    return 1;
}

int ZRK_FileScanner::Wait(uint32_t ms)
{
    {
        const ZRK_MonotonicTime deadline = ZRK_MonotonicAfter(ms == 0xFFFFFFFF ? 0 : ms);
        ZRK_StdLock lock(m_lock);
        while (m_pending != 0) {
            if (ms == 0xFFFFFFFF)
                m_done.wait(lock.Native());
            else if (m_done.wait_until(lock.Native(), deadline) == std::cv_status::timeout && m_pending != 0)
                return 0;
        }
    }
    // The pilot adds workers only while the walk runs: joined first.
    if (m_pilot.joinable()) m_pilot.join();
    for (auto& t : m_threads)
        if (t.joinable()) t.join();
    m_threads.clear();
    m_walked = true;
    m_running = false;
    return 1;
}

int ZRK_FileScanner::Run(uint32_t* err)
{
    if (!Start(err)) return 0;
    return Wait(0xFFFFFFFF);
}

void ZRK_FileScanner::Stop(uint32_t abortStatusCode)
{
    if (!m_running.load()) return;
    m_abortStatusCode = abortStatusCode;
    m_aborted = true;
    m_stop = true;
    m_paused = false;
    ZRK_StdLock lock(m_lock);
    m_wake.notify_all();
    m_done.notify_all();
    m_unpaused.notify_all();
}

void ZRK_FileScanner::Continue()
{
    {
        // Under the lock: a worker that has just seen the pause then waits.
        ZRK_StdLock lock(m_lock);
        m_paused.store(false);
    }
    m_unpaused.notify_all();
}

int ZRK_FileScanner::WaitPaused(uint32_t ms)
{
    const ZRK_MonotonicTime deadline = ZRK_MonotonicAfter(ms);
    ZRK_StdLock lock(m_lock);
    for (;;) {
        if (!m_paused.load()) return 0;
        if (m_pending == 0 || m_parked + m_idle == m_workerCount.load()) return 1;
        if (m_parkedChanged.wait_until(lock.Native(), deadline) == std::cv_status::timeout) return 0;
    }
}

uint32_t ZRK_FileScanner::GetTaskCount()
{
    ZRK_StdLock lock(m_lock);
    uint32_t count = 0;
    for (const auto& worker : m_workers)
        count += worker->GetTaskCount();
    return count;
}

// A worker of the walk: its record first (so that the scanner list and
// GetTaskCount know it), then its thread. Throws std::system_error when no
// thread can be had.
void ZRK_FileScanner::StartWorker()
{
    ZRK_FileScannerW* worker = nullptr;
    {
        ZRK_StdLock lock(m_lock);
        m_workers.push_back(std::make_unique<ZRK_FileScannerW>(uint32_t(m_workers.size())));
        worker = m_workers.back().get();
        if (!m_scanners.AddItemToTail(worker)) throw std::bad_alloc();
    }
    m_threads.emplace_back(&ZRK_FileScanner::WorkerLoop, this, worker);
    m_workerCount.fetch_add(1);
}

void ZRK_FileScanner::QueueInputs()
{
    std::vector<std::unique_ptr<DirTask>> tasks;
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        m_tasks[i].SetStatus(ZRK_STATUS_IDLE);
        m_tasks[i].SetErrorCode(0);
        // A single file joins the run before it when both lie in one local folder.
        DirTask* run = tasks.empty() ? nullptr : tasks.back().get();
        if (run && run->inputs < kFileRun && m_fileInputs[i] && m_fileInputs[run->input] && !m_network[i] &&
            !m_network[run->input] && ParentOf(m_tasks[i].GetPath()) == ParentOf(m_tasks[run->input].GetPath())) {
            ++run->inputs;
            continue;
        }
        tasks.push_back(std::make_unique<DirTask>(DirTask{std::string(), uint32_t(i)}));
    }
    m_pending = uint32_t(tasks.size());
    // Queued in reverse so that the LIFO queue walks them in order.
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it)
        m_queue.push_back(std::move(*it));
}

// Closes the directory a worker has read (in *task; null at the start) and
// takes the next: one take of the lock a directory while its input stays open.
// False when the walk is over.
bool ZRK_FileScanner::TakeTask(std::unique_ptr<DirTask>* task)
{
    constexpr uint32_t kNoInput = 0xFFFFFFFF;
    uint32_t closing = *task ? (*task)->input : kNoInput;
    uint32_t closingInputs = *task ? (*task)->inputs : 0;
    task->reset();
    ZRK_StdLock lock(m_lock, ZRK_StdLock::SpinFirst());
    for (;;) {
        // A directory's account is closed here: its input ends with its last
        // directory, and the walk with its last input. The input's end is
        // told outside the lock, and before the walk's.
        if (closing != kNoInput) {
            for (uint32_t input = closing; input < closing + closingInputs; ++input) {
                if (--m_inputPending[input] != 0) continue;
                lock.Unlock();
                InputDone(input);
                lock.Lock();
            }
            if (--m_pending == 0) {
                m_wake.notify_all(); // idle workers leave
                m_done.notify_all();
                m_parkedChanged.notify_all();
            }
            closing = kNoInput;
        }
        if (!m_queue.empty() && m_stop.load()) {
            // Dropped directories still close their input's account.
            closing = m_queue.back()->input;
            closingInputs = m_queue.back()->inputs;
            m_queue.pop_back();
            continue;
        }
        if (!m_queue.empty()) {
            *task = std::move(m_queue.back());
            m_queue.pop_back();
            return true;
        }
        if (m_pending == 0) return false;
        ++m_idle;
        if (m_paused.load()) m_parkedChanged.notify_all(); // one more worker stands still
        m_wake.wait(lock.Native());
        --m_idle;
    }
}

void ZRK_FileScanner::InputDone(uint32_t input)
{
    ZRK_FileScanTask* task = &m_tasks[input];
    if (m_stop.load() && task->GetErrorCode() == 0) {
        task->SetStatus(ZRK_STATUS_CANCELED);
        task->SetErrorCode(ZRK_SCAN_TASK_CANCELED);
    } else if (task->GetErrorCode() == 0) {
        task->SetStatus(ZRK_STATUS_COMPLETED);
    } else {
        task->SetStatus(ZRK_STATUS_FAILED);
    }
    if (m_callback) m_callback(task, ZRK_SCAN_TASK_ENDED, m_callbackData);
}

void ZRK_FileScanner::WorkerLoop(ZRK_FileScannerW* self)
{
    if (m_threadCount == 0) {
        ZRK_StdLock lock(m_lock);
        m_workerTids.push_back(gettid());
    }
    Worker w;
    w.names.reserve(64 * 1024);
    // TakeTask closes each directory read here as it takes the next.
    std::unique_ptr<DirTask> task;
    while (TakeTask(&task)) {
        PaceAndPause(0);
        if (m_stop.load()) continue;
        if (task->path.empty() && m_fileInputs[task->input] && !m_network[task->input])
            ScanFileRun(w, task->input, task->inputs);
        else if (task->path.empty())
            ScanInput(w, task->input);
        else if (m_network[task->input])
            ScanNetworkDirectory(w, *task);
        else
            ScanDirectory(w, *task);
        self->AddTask();
    }
}

// An automatic scanner count: samples the workers while the walk runs and
// adds the ones the pilot asks for (see WPQ_ScanPilot).
void ZRK_FileScanner::PilotLoop()
{
    WPQ_ScanPilot pilot;
    size_t watched = 0;
    std::vector<pid_t> fresh;
    ZRK_StdLock lock(m_lock);
    while (m_pending != 0 && !m_stop.load() && m_workerCount.load() < kMaxThreads) {
        m_done.wait_for(lock.Native(), std::chrono::milliseconds(WPQ_ScanPilot::kSampleMs));
        if (m_pending == 0 || m_stop.load()) break;
        fresh.assign(m_workerTids.begin() + long(watched), m_workerTids.end());
        watched = m_workerTids.size();
        size_t queued = m_queue.size();
        lock.Unlock();
        for (pid_t tid : fresh)
            pilot.Watch(tid);
        uint32_t workers = m_workerCount.load();
        uint32_t add = pilot.Sample(workers, queued, kMaxThreads);
        try {
            for (uint32_t i = 0; i < add; ++i)
                StartWorker();
        } catch (const std::system_error&) {
            // No more threads to be had: the walk goes on with those it has.
            lock.Lock();
            break;
        }
        lock.Lock();
    }
}

// Sleeps ms in 100 ms steps, then waits while paused (on m_unpaused, counted
// as parked for WaitPaused); both end on a stop.
void ZRK_FileScanner::PaceAndPause(uint32_t ms)
{
    while (ms > 0 && !m_stop.load()) {
        uint32_t step = ms < 100 ? ms : 100;
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
        ms -= step;
    }
    if (!m_paused.load() || m_stop.load()) return;
    ZRK_StdLock lock(m_lock);
    ++m_parked;
    m_parkedChanged.notify_all();
    while (m_paused.load() && !m_stop.load())
        m_unpaused.wait(lock.Native());
    --m_parked;
}

void ZRK_FileScanner::ReportError(const char* path, uint32_t err, const char* what)
{
    m_scanErrors.fetch_add(1);
    m_sink->OnScanError(path, err, what);
}

// An input: a directory is walked, anything else is one file in its directory.
void ZRK_FileScanner::ScanInput(Worker& w, uint32_t index)
{
    ZRK_FileScanTask* task = &m_tasks[index];
    task->SetStatus(ZRK_STATUS_RUNNING);
    if (m_callback) m_callback(task, ZRK_SCAN_TASK_STARTED, m_callbackData);
    if (m_network[index]) {
        ScanNetworkInput(w, index);
        return;
    }
    const std::string path = task->GetPath();
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        uint32_t err = ZRK_ErrorFromErrno();
        task->SetErrorCode(err);
        m_errorTasks.fetch_add(1);
        ReportError(path.c_str(), err, errno == ELOOP ? "symbolic link loop" : "cannot access input");
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        DirTask root{path, index};
        ScanDirectory(w, root);
        return;
    }
    // A single file: its directory is opened so the batch looks like any other.
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const char* name = slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
    ZRK_Fd dirFd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct statx sx;
    if (!dirFd.IsOpen() || statx(dirFd.Get(), name, AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, m_runStatxMask, &sx) != 0) {
        uint32_t err = ZRK_ErrorFromErrno();
        task->SetErrorCode(err);
        m_errorTasks.fetch_add(1);
        ReportError(path.c_str(), err, "cannot access input");
        return;
    }
    WPQ_ScanEntry entry{};
    entry.name = name;
    entry.nameLength = uint32_t(strlen(name));
    FillEntry(&entry, sx, name, m_runStatxMask);
    WPQ_ScanDir d{};
    d.path = dir.c_str();
    d.pathLength = uint32_t(dir.size());
    d.inputIndex = index;
    d.root = task->GetPath(); // the task's own text: it outlives the batch, which a consumer may keep
    d.fd = dirFd.Get();
    d.attributes = ZRK_ATTR_DIRECTORY;
    m_totalFiles.fetch_add(1);
    m_totalSpace.fetch_add(WPQ_CountedSize(entry, m_updateSizeOnDisk));
    m_sink->OnDirectory(d, &entry, 1);
}

void ZRK_FileScanner::ScanFileRun(Worker& w, uint32_t first, uint32_t count)
{
    // The inputs of a run share their folder, so the name starts at one place.
    const std::string dir(ParentOf(m_tasks[first].GetPath()));
    const size_t nameAt = dir.empty() ? 0 : (dir == "/" ? 1 : dir.size() + 1);
    ZRK_Fd dirFd(open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int openErrno = dirFd.IsOpen() ? 0 : errno;
    w.runEntries.clear();
    uint32_t batchInput = first;
    uint64_t space = 0;
    for (uint32_t i = first; i < first + count && !m_stop.load(); ++i) {
        ZRK_FileScanTask* task = &m_tasks[i];
        task->SetStatus(ZRK_STATUS_RUNNING);
        if (m_callback) m_callback(task, ZRK_SCAN_TASK_STARTED, m_callbackData);
        const char* path = task->GetPath();
        const char* name = path + nameAt;
        struct statx sx;
        // As stat(path) would: a link to a file counts as that file.
        if (!dirFd.IsOpen() ||
            statx(dirFd.Get(), name, AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, m_runStatxMask, &sx) != 0) {
            const int cause = dirFd.IsOpen() ? errno : openErrno;
            const uint32_t err = ZRK_ErrorFromErrno(cause);
            task->SetErrorCode(err);
            m_errorTasks.fetch_add(1);
            ReportError(path, err, cause == ELOOP ? "symbolic link loop" : "cannot access input");
            continue;
        }
        if (S_ISDIR(sx.stx_mode)) {
            DirTask root{path, i};
            ScanDirectory(w, root);
            continue;
        }
        WPQ_ScanEntry entry{};
        entry.name = name; // the task's own text: it outlives the batch
        entry.nameLength = uint32_t(strlen(name));
        FillEntry(&entry, sx, name, m_runStatxMask);
        if (w.runEntries.empty()) batchInput = i;
        w.runEntries.push_back(entry);
        space += WPQ_CountedSize(entry, m_updateSizeOnDisk);
        PaceFile(w);
    }
    if (w.runEntries.empty()) return;
    WPQ_ScanDir d{};
    d.path = dir.empty() ? "." : dir.c_str();
    d.pathLength = uint32_t(strlen(d.path));
    d.inputIndex = batchInput;
    d.root = m_tasks[batchInput].GetPath();
    d.fd = dirFd.Get();
    d.attributes = ZRK_ATTR_DIRECTORY;
    m_totalFiles.fetch_add(uint32_t(w.runEntries.size()));
    m_totalSpace.fetch_add(space);
    m_sink->OnDirectory(d, w.runEntries.data(), uint32_t(w.runEntries.size()));
}

bool ZRK_FileScanner::IsExcluded(const std::string& parent, const char* name) const
{
    if (m_exclusions.GetCount() == 0) return false;
    std::string full;
    ZRK_JoinPath(&full, parent, std::string_view(name, strlen(name)));
    return m_exclusions.IsExcluded(full.c_str(), full.size()) != 0;
}

// Reads the names of the open directory into the worker's buffers, sorting
// sub-directories from the rest by d_type. 0 when reading failed half way.
int ZRK_FileScanner::ReadEntries(Worker& w, int fd, const DirTask& task, uint64_t dirSize, uint32_t* subDirs)
{
    w.names.clear();
    w.fileOffsets.clear();
    w.subDirOffsets.clear();
    size_t want = dirSize > kMaxDents / 2 ? kMaxDents : size_t(dirSize) * 2 + 4096;
    if (want < kDefaultDents) want = kDefaultDents;
    if (w.dents.size() != want) {
        w.dents.resize(want);
        if (want == kDefaultDents) w.dents.shrink_to_fit();
    }
    int ok = 1;
    for (;;) {
        // getdents64 straight into the worker's buffer: no DIR stream to allocate per directory.
        long got = syscall(SYS_getdents64, fd, w.dents.data(), w.dents.size());
        if (got == 0) break;
        if (got < 0) {
            ok = 0;
            break;
        }
        for (long pos = 0; pos < got;) {
            auto* de = reinterpret_cast<struct linux_dirent64*>(w.dents.data() + pos);
            pos += de->d_reclen;
            const char* name = de->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            if (name[0] == '.' && !m_walk.scanHidden) continue;
            unsigned char type = de->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) == 0)
                    type = S_ISDIR(st.st_mode) ? DT_DIR : (S_ISLNK(st.st_mode) ? DT_LNK : DT_REG);
            }
            if (type == DT_LNK && m_walk.followLinks && IsLinkToFolder(fd, name)) type = DT_DIR;
            if (type == DT_DIR && IsExcluded(task.path, name)) {
                m_excludedDirs.fetch_add(1);
                continue;
            }
            size_t len = strlen(name);
            uint32_t offset = uint32_t(w.names.size());
            w.names.insert(w.names.end(), name, name + len + 1);
            (type == DT_DIR ? w.subDirOffsets : w.fileOffsets).push_back(offset);
        }
    }
    *subDirs = uint32_t(w.subDirOffsets.size());
    return ok;
}

// A folder of task that could not be read at all: the input's error when it
// is the input itself, else one more error below it.
void ZRK_FileScanner::DirectoryFailed(const DirTask& task, uint32_t err, const char* what)
{
    ZRK_FileScanTask* input = &m_tasks[task.input];
    m_errorTasks.fetch_add(1);
    m_processedDirs.fetch_add(1);
    if (task.path == input->GetPath())
        input->SetErrorCode(err);
    else
        input->AddError();
    ReportError(task.path.c_str(), err, what);
}

// The file delay after every kFilesPerDelay files of a worker.
inline void ZRK_FileScanner::PaceFile(Worker& w)
{
    if (uint32_t delay = m_runFileDelay.load(std::memory_order_relaxed);
        delay && ++w.filesSinceDelay >= kFilesPerDelay) {
        w.filesSinceDelay = 0;
        PaceAndPause(delay);
    }
}

// A folder read: counted, and the block delay after every kDirsPerDelay.
inline void ZRK_FileScanner::DirectoryDone(Worker& w)
{
    m_processedDirs.fetch_add(1);
    if (uint32_t delay = m_runBlockDelay.load(std::memory_order_relaxed);
        delay && ++w.dirsSinceDelay >= kDirsPerDelay) {
        w.dirsSinceDelay = 0;
        PaceAndPause(delay);
    }
}

// Queues the sub-directories (names at offsets into names) of the folder of
// task, in name order; a path that would not fit is an error of the walk.
void ZRK_FileScanner::QueueSubDirs(const DirTask& task, const std::vector<char>& names,
                                   const std::vector<uint32_t>& offsets,
                                   const std::shared_ptr<const NetFolder>& netParent,
                                   const std::shared_ptr<const LocalFolder>& localParent)
{
    ZRK_FileScanTask* input = &m_tasks[task.input];
    uint32_t subDirs = uint32_t(offsets.size());
    if (subDirs) {
        m_totalDirs.fetch_add(subDirs);
        std::vector<std::unique_ptr<DirTask>> made;
        made.reserve(subDirs);
        for (uint32_t off : offsets) {
            const char* name = &names[off];
            size_t len = strlen(name);
            if (task.path.size() + 1 + len >= kPathSize) {
                std::string full;
                ZRK_JoinPath(&full, task.path, std::string_view(name, len));
                m_processedDirs.fetch_add(1);
                m_errorTasks.fetch_add(1);
                input->AddError();
                ReportError(full.c_str(), ZRK_ERR_PATH_TOO_LONG, "path too long");
                continue;
            }
            auto sub = std::make_unique<DirTask>(DirTask{std::string(), task.input, netParent, localParent});
            ZRK_JoinPath(&sub->path, task.path, std::string_view(name, len));
            made.push_back(std::move(sub));
        }
        uint32_t wake;
        {
            ZRK_StdLock lock(m_lock, ZRK_StdLock::SpinFirst());
            // Reverse keeps the name order of the directory when the LIFO pops them.
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                m_queue.push_back(std::move(*it));
            m_pending += uint32_t(made.size());
            m_scanTasks.fetch_add(uint32_t(made.size()));
            m_inputPending[task.input] += uint32_t(made.size());
            // A wake-up is a system call: only idle workers are woken, one per
            // new directory, and after the lock is given up, so that a woken
            // worker does not find it held.
            wake = m_idle < made.size() ? m_idle : uint32_t(made.size());
        }
        for (uint32_t i = 0; i < wake; ++i)
            m_wake.notify_one();
    }
}

// Whether name in the open folder fd is a symbolic link whose target is a
// folder (a broken link or a loop of links is not).
bool ZRK_FileScanner::IsLinkToFolder(int fd, const char* name) const
{
    struct stat target;
    return fstatat(fd, name, &target, AT_NO_AUTOMOUNT) == 0 && S_ISDIR(target.st_mode);
}

// Whether the folder of task (its own record self) is one of its ancestors,
// reached again through a followed link.
bool ZRK_FileScanner::ReachedAgain(const DirTask& task, const struct statx& self)
{
    const uint64_t device = DeviceOf(self);
    for (const LocalFolder* above = task.localParent.get(); above; above = above->parent.get())
        if (above->device == device && above->inode == self.stx_ino) return true;
    return false;
}

// Whether a file with several links (record sx) was handed on before in this
// walk under another name; the first call for a file records it.
bool ZRK_FileScanner::CountedBefore(const struct statx& sx)
{
    if (sx.stx_nlink < 2 || !(sx.stx_mask & STATX_INO)) return false;
    return !m_linkedFiles.Insert(DeviceOf(sx), sx.stx_ino);
}

// Whether the folder of task lies on its input's file system; the input's
// root folder records it.
bool ZRK_FileScanner::OnInputFileSystem(const DirTask& task, const struct statx& self) const
{
    return m_rootDevices[task.input] == DeviceOf(self);
}

// Whether the folder (open as fd, its record self), on another file system
// than its input, lies on one of the kernel's pseudo file systems: an input
// on one (/proc given itself) is walked whole. A device the mount table did
// not know at the start (mounted since) is asked by its file system's magic
// number.
bool ZRK_FileScanner::IsPseudoFileSystem(const DirTask& task, int fd, const struct statx& self) const
{
    if (OnInputFileSystem(task, self)) return false;
    int known = m_mounts.IsPseudoDevice(DeviceOf(self));
    if (known >= 0) return known == 1;
    struct statfs fs;
    return fstatfs(fd, &fs) == 0 && WPQ_MountTable::IsPseudoFsMagic(int64_t(fs.f_type));
}

void ZRK_FileScanner::ScanDirectory(Worker& w, const DirTask& task)
{
    const char* path = task.path.c_str();
    ZRK_FileScanTask* input = &m_tasks[task.input];
    bool isRoot = task.path == input->GetPath();
    m_totalDirs.fetch_add(isRoot ? 1 : 0);
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot || m_walk.followLinks ? 0 : O_NOFOLLOW);
    ZRK_Fd dirFd(open(path, flags));
    const int fd = dirFd.Get();
    if (fd < 0) {
        DirectoryFailed(task, ZRK_ErrorFromErrno(), errno == ELOOP ? "symbolic link loop" : "cannot open directory");
        return;
    }
    // The directory's own record first: its size sizes the read of its names.
    struct statx self;
    bool selfKnown = statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, m_walkStatxMask, &self) == 0;
    // The root records its file system, which the folders below it are
    // compared with.
    if (isRoot && selfKnown) m_rootDevices[task.input] = DeviceOf(self);
    if (!isRoot && selfKnown &&
        ((m_walk.stayOnFileSystem && !OnInputFileSystem(task, self)) || IsPseudoFileSystem(task, fd, self))) {
        m_excludedDirs.fetch_add(1);
        m_totalDirs.fetch_sub(1); // counted when its parent queued it
        return;
    }
    // Following links, the folders above this one are remembered so that a
    // link back to one of them is not walked again (and again).
    std::shared_ptr<const LocalFolder> folder;
    if (m_walk.followLinks && selfKnown) {
        if (ReachedAgain(task, self)) {
            m_processedDirs.fetch_add(1);
            input->AddError();
            ReportError(path, ZRK_ErrorFromErrno(ELOOP), "symbolic link loop (folder reached again)");
            return;
        }
        folder = std::make_shared<const LocalFolder>(LocalFolder{DeviceOf(self), self.stx_ino, task.localParent});
    }
    uint32_t subDirs = 0;
    if (!ReadEntries(w, fd, task, selfKnown ? self.stx_size : 0, &subDirs)) {
        uint32_t err = ZRK_ErrorFromErrno();
        input->AddError();
        ReportError(path, err, "cannot read directory");
    }

    // Sub-directories are queued first so that idle workers can take them
    // while this one examines the files.
    QueueSubDirs(task, w.names, w.subDirOffsets, nullptr, folder);

    w.entries.clear();
    w.entries.reserve(w.fileOffsets.size());
    uint64_t space = 0;
    // The folder itself and each entry: an inode of the progress figure.
    uint64_t units = WPQ_ScanProgress::kUnit;
    uint64_t allocated = selfKnown ? self.stx_blocks * 512ULL : 0;
    for (uint32_t off : w.fileOffsets) {
        if ((w.entries.size() & 255) == 255) PaceAndPause(0);
        if (m_stop.load()) break;
        const char* name = &w.names[off];
        struct statx sx;
        if (statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, m_walkStatxMask, &sx) != 0) {
            uint32_t err = ZRK_ErrorFromErrno();
            if (err == ENOENT) continue; // removed since the names were read: not an error of the walk
            ZRK_JoinPath(&w.scratch, task.path, std::string_view(name, strlen(name)));
            ReportError(w.scratch.c_str(), err, "cannot examine file");
            continue;
        }
        if (S_ISDIR(sx.stx_mode)) continue;                      // became a directory since the names were read
        if (m_walk.hardLinksOnce && CountedBefore(sx)) continue; // another name of a file handed on
        // A file with several names counts whole under its first name when
        // the others are left out, else a share under each name.
        const uint32_t names =
            !m_walk.hardLinksOnce && (sx.stx_mask & STATX_NLINK) && sx.stx_nlink > 1 ? sx.stx_nlink : 1;
        units += WPQ_ScanProgress::kUnit / names;
        allocated += sx.stx_blocks * 512ULL / names;
        if (S_ISLNK(sx.stx_mode)) {
            struct stat target;
            if (fstatat(fd, name, &target, 0) != 0 && errno == ELOOP) {
                ZRK_JoinPath(&w.scratch, task.path, std::string_view(name, strlen(name)));
                ReportError(w.scratch.c_str(), ZRK_ErrorFromErrno(ELOOP), "symbolic link loop");
            }
        }
        WPQ_ScanEntry e;
        e.name = name;
        e.nameLength = uint16_t(strlen(name));
        FillEntry(&e, sx, name, m_runStatxMask);
        space += WPQ_CountedSize(e, m_updateSizeOnDisk);
        w.entries.push_back(e);
        PaceFile(w);
    }

    WPQ_ScanDir d{};
    d.path = path;
    d.pathLength = uint32_t(task.path.size());
    d.inputIndex = task.input;
    d.root = input->GetPath();
    d.fd = fd;
    d.subDirs = subDirs;
    if (selfKnown) {
        d.attributes = ZRK_GetFileAttributesX(self, path);
        d.dirDate = {CreationTicks(self), Ticks(self.stx_mtime), Ticks(self.stx_atime)};
        d.uid = (m_runStatxMask & STATX_UID) ? self.stx_uid : 0;
        d.size = self.stx_size;
    } else {
        d.attributes = ZRK_ATTR_DIRECTORY;
    }
    m_totalFiles.fetch_add(uint32_t(w.entries.size()));
    m_totalSpace.fetch_add(space);
    m_sink->OnDirectory(d, w.entries.data(), uint32_t(w.entries.size()));
    dirFd.Reset();
    if (selfKnown) m_progress.Add(DeviceOf(self), units, allocated);
    DirectoryDone(w);
}

// A share input: a folder is walked through SMB, a file is one file in its
// folder, as locally.
void ZRK_FileScanner::ScanNetworkInput(Worker& w, uint32_t index)
{
    ZRK_FileScanTask* task = &m_tasks[index];
    const std::string path = task->GetPath();
    if (!w.net) w.net = std::make_unique<WPQ_NetDirReader>(m_netTimeout);
    bool isDir = false;
    WPQ_ScanEntry file{};
    std::string name;
    uint32_t err = 0;
    if (!w.net->StatInput(path.c_str(), &isDir, &file, &name, &err)) {
        task->SetErrorCode(err);
        m_errorTasks.fetch_add(1);
        ReportError(path.c_str(), err, "cannot access input");
        return;
    }
    if (isDir) {
        DirTask root{path, index};
        ScanNetworkDirectory(w, root);
        return;
    }
    size_t slash = path.rfind('/');
    std::string dir = path.substr(0, slash);
    file.name = name.c_str();
    file.nameLength = uint32_t(name.size());
    WPQ_ScanDir d{};
    d.path = dir.c_str();
    d.pathLength = uint32_t(dir.size());
    d.inputIndex = index;
    d.root = task->GetPath(); // the task's own text: it outlives the batch, which a consumer may keep
    d.fd = -1;
    d.attributes = ZRK_ATTR_DIRECTORY;
    d.uid = file.uid;
    m_totalFiles.fetch_add(1);
    m_totalSpace.fetch_add(WPQ_CountedSize(file, m_updateSizeOnDisk));
    m_sink->OnDirectory(d, &file, 1);
}

// One folder of a share: the same accounts, exclusions, pacing, pause and
// stop as ScanDirectory; a folder that repeats an ancestor (the server
// followed a link to it) is reported and not walked again.
void ZRK_FileScanner::ScanNetworkDirectory(Worker& w, const DirTask& task)
{
    const char* path = task.path.c_str();
    ZRK_FileScanTask* input = &m_tasks[task.input];
    bool isRoot = task.path == input->GetPath();
    m_totalDirs.fetch_add(isRoot ? 1 : 0);
    if (!w.net) w.net = std::make_unique<WPQ_NetDirReader>(m_netTimeout);
    WPQ_NetDirReader::Listing& listing = w.listing;
    uint32_t err = 0;
    if (!w.net->ReadDir(path, &listing, &err)) {
        DirectoryFailed(task, err, "cannot open directory");
        return;
    }
    // A listing that repeats an ancestor's is that ancestor again, reached
    // through a link the server followed: its files are counted there.
    for (const NetFolder* above = task.netParent.get(); above; above = above->parent.get())
        if (above->signature == listing.signature) {
            m_processedDirs.fetch_add(1);
            ReportError(path, ZRK_ErrorFromErrno(ELOOP), "folder reached again (a link on the server)");
            return;
        }
    auto folder = std::make_shared<const NetFolder>(NetFolder{listing.signature, task.netParent});
    w.netSubDirs.clear();
    for (uint32_t offset : listing.dirOffsets) {
        if (IsExcluded(task.path, &listing.names[offset])) {
            m_excludedDirs.fetch_add(1);
            continue;
        }
        w.netSubDirs.push_back(offset);
    }
    QueueSubDirs(task, listing.names, w.netSubDirs, folder);

    uint64_t space = 0;
    uint32_t count = 0;
    for (const WPQ_ScanEntry& e : listing.files) {
        if ((count & 255) == 255) PaceAndPause(0);
        if (m_stop.load()) break;
        space += WPQ_CountedSize(e, m_updateSizeOnDisk);
        ++count;
        PaceFile(w);
    }
    WPQ_ScanDir d{};
    d.path = path;
    d.pathLength = uint32_t(task.path.size());
    d.inputIndex = task.input;
    d.root = input->GetPath();
    d.fd = -1;
    d.subDirs = uint32_t(w.netSubDirs.size());
    d.attributes = ZRK_ATTR_DIRECTORY;
    d.uid = WPQ_UNKNOWN_UID;
    m_totalFiles.fetch_add(count);
    m_totalSpace.fetch_add(space);
    m_sink->OnDirectory(d, listing.files.data(), count);
    DirectoryDone(w);
}
