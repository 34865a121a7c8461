/*
 * Turns a command's inputs into a sorted list of file jobs and has a pool of workers apply one
 * action to each. Run opens the file action, calls Walk and Process, closes the action and, if
 * asked, removes emptied folders; TakeRemovedPaths then hands over what is gone. Scanner threads
 * fill the job and folder lists under m_walkLock. Once Process starts those lists stay fixed, and
 * a task's id is the index shared by its job, item and removed flag. A file that fails is counted
 * and does not fail the run.
 */
#include "actions/WPQ_FileOpRun.h"

#include "ZRK_Error.h"
#include "ZRK_Event.h"
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_String.h"
#include "ZRK_Sync.h"
#include "ZRK_Time.h"
#include "actions/ZRK_FileProcessor.h"
#include "commands/ZRK_ClsCommand.h"
#include "run/WPQ_Pacer.h"
#include "run/ZRK_ProcessLog.h"
#include "scan/ZRK_FileScanner.h"
#include "scan/ZRK_FileTask.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>

namespace
{

// More than one task per worker keeps further files queued while each worker is busy with its
// current one.
const uint32_t kTasksPerWorker = 4;

} // namespace

// Computes averages since the start, not momentary rates: 50 files and 10485760 bytes after 2500
// ms give 20 files and 4 MB per second. With no time elapsed both rates are 0, which avoids a
// division by zero.
void tagWPQ_FILE_OP_PACE::Update(uint64_t startMs, uint32_t files, uint64_t bytes)
{
    const uint64_t elapsed = ZRK_MonotonicMs() - startMs;
    processTime.store(elapsed);
    const double seconds = elapsed / 1000.0;
    filesPerSec.store(seconds > 0 ? files / seconds : 0.0);
    mbPerSec.store(seconds > 0 ? bytes / 1048576.0 / seconds : 0.0);
}

void WPQ_FileOpRun::Restart(tagWPQ_FILE_OP_STATS* stats, ZRK_ProcessLog* log)
{
    stats->walkDirs.store(0);
    stats->walkFiles.store(0);
    stats->walkSpace.store(0);
    stats->doneFiles.store(0);
    stats->doneSpace.store(0);
    stats->errorFiles.store(0);
    log->Clear();
}

// A total of 0 gives 0. The cap is needed because refused entries count as errors but not as
// walked files: 10 files done plus 3 refusals over a total of 10 would give 130.
uint32_t WPQ_FileOpRun::Percent(uint64_t done, uint32_t total)
{
    return total ? static_cast<uint32_t>(std::min<uint64_t>(100, done * 100 / total)) : 0;
}

int WPQ_FileOpRun::FormatDone(char* buffer, uint32_t size, const char* verb, uint32_t files, uint64_t bytes)
{
    if (!buffer || size == 0) return 0;
    ZRK_Format(buffer, size, "%s: %ld File%s, ", verb, static_cast<long>(files), files == 1 ? "" : "s");
    size_t used = strlen(buffer);
    // The size is appended only if at least one character and the terminator still fit; otherwise
    // the cut text stands as it is.
    if (used + 1 < size) ZRK_FormatSize(bytes, buffer + used, static_cast<uint32_t>(size - used));
    return 1;
}

WPQ_FileOpRun::WPQ_FileOpRun(ZRK_ClsCommand* action, ZRK_ProcessLog* log, ZRK_FileScanner* scanner,
                             tagWPQ_FILE_OP_STATS* stats)
    : m_action(action), m_log(log), m_scanner(scanner), m_stats(stats), m_fileAction(action, log)
{
    // A compressed move removes its sources at the archive's end (Run takes
    // them from the action then).
    m_removesSource = action ? WPQ_FileAction::RemovesSource(action->GetProcessMode()) : 0;
}

// An err of 0 stands for "not a regular file", so callers with a real failure must pass a non-zero
// code.
void WPQ_FileOpRun::Refuse(const char* path, uint32_t err)
{
    m_stats->errorFiles.fetch_add(1);
    if (m_log) m_log->AddOperation(path, err ? ZRK_GetErrorDescr(err) : "Not a regular file: not supported");
}

// Called by the scanner for each folder it has read. Its threads share the job and folder lists,
// hence the lock over the whole call.
void WPQ_FileOpRun::OnDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count)
{
    ZRK_StdLock guard(m_walkLock);
    if (dir.inputIndex >= m_walkRoots.size()) return;
    const WalkRoot& root = m_walkRoots[dir.inputIndex];
    // The folder's place below the destination: the input's own name, then
    // the folders between the input and this one.
    std::string_view below(dir.path, dir.pathLength);
    // For input "/data/src" and folder "/data/src/a/b" this leaves "a/b", and classPath becomes
    // "/src/a/b". An input of "/" has an empty name, so its own files get an empty classPath and
    // those in "/etc" get "/etc".
    below.remove_prefix(std::min(below.size(), root.path.size()));
    while (!below.empty() && below.front() == '/')
        below.remove_prefix(1);
    std::string place = root.name;
    if (!below.empty()) {
        if (!place.empty()) place += '/';
        place.append(below);
    }
    const std::string classPath = place.empty() ? std::string() : "/" + place;
    // Folders are recorded even when they hold no files, so that RemoveEmptyDirs can remove them
    // too.
    m_dirs.emplace_back(dir.path, dir.pathLength);
    m_stats->walkDirs.fetch_add(1);
    for (uint32_t i = 0; i < count; ++i) {
        const WPQ_ScanEntry& e = entries[i];
        if (!S_ISREG(e.mode)) {
            Refuse(ZRK_JoinPath(dir.path, e.name).c_str(), 0);
            continue;
        }
        Job job;
        job.dir.assign(dir.path, dir.pathLength);
        job.name.assign(e.name, e.nameLength);
        job.classPath = classPath;
        // The size and time seen by the walk go along with the job, giving the action something to
        // compare the file with when its turn comes, possibly much later.
        job.expect.size = e.size;
        job.expect.modificationTime = e.fileDate.modificationTime;
        m_jobs.push_back(std::move(job));
        m_stats->walkFiles.fetch_add(1);
        m_stats->walkSpace.fetch_add(e.size);
    }
}

void WPQ_FileOpRun::OnScanError(const char* path, uint32_t err, const char*)
{
    ZRK_StdLock guard(m_walkLock);
    // A missing code is replaced, because Refuse would report 0 as a file of an unsupported kind.
    Refuse(path, err ? err : ZRK_ERR_INTERNAL);
}

// Runs on a processor worker, once per queued file. A file reached after a stop returns 0 before
// any counter changes, so it shows up neither as done nor as an error.
int WPQ_FileOpRun::OnTask(ZRK_FileTask* task, void* data)
{
    auto* run = static_cast<WPQ_FileOpRun*>(data);
    // Waits in slices of 100 ms so that a stop also gets through while the run is paused.
    while (run->m_pause && run->m_pause->Wait(100) != ZRK_WAIT_OK)
        if (run->m_stop && run->m_stop->load()) return 0;
    if (run->m_stop && run->m_stop->load()) return 0;
    const Job& job = run->m_jobs[task->GetId()];
    const tagWPQ_ACTION_ITEM& item = run->m_items[task->GetId()];
    uint64_t bytes = 0;
    uint32_t err = 0;
    int ok = run->m_fileAction.Apply(item, &bytes, &err);
    if (ok) {
        run->m_stats->doneFiles.fetch_add(1);
        run->m_stats->doneSpace.fetch_add(bytes);
        // Set only after success, and only for modes that remove the source file by file; Run
        // marks the sources that go at an archive's end.
        if (run->m_removesSource) run->m_removed[task->GetId()] = 1;
    } else {
        run->m_stats->errorFiles.fetch_add(1);
    }
    // The performance mode's delays per 100 files and per 10 folders of each
    // worker thread (the processor's workers call here, one file at a time).
    thread_local std::pair<const WPQ_FileOpRun*, WPQ_Pacer> pacer{nullptr, WPQ_Pacer()};
    // The pacer lives as long as the thread, so it is reset with this run's delays when the thread
    // last served another run.
    if (pacer.first != run) {
        pacer.first = run;
        pacer.second.Reset(run->m_action->GetFileDelay(), run->m_action->GetBlockDelay());
    }
    pacer.second.AfterFile(job.dir.c_str(), run->m_stop);
    return ok;
}

// Sorts the inputs into folders for the scanner and files that become jobs at once, then waits for
// the scan to end. An input that cannot be used is refused and the others go on; only a scanner
// that fails to start, or a stop, returns 0.
int WPQ_FileOpRun::Walk(ZRK_List<uint32_t>* inputs, const std::atomic<int>* stop, const std::function<void()>& tick)
{
    m_scanner->ClearInputs();
    for (auto* item = inputs->GetHead(); item; item = item->GetNext()) {
        const char* name = item->GetName();
        if (!name || !name[0]) continue;
        std::string input = name;
        while (input.size() > 1 && input.back() == '/')
            input.pop_back();
        // "/data/src/" was trimmed to "/data/src" and splits into "/data" and "src"; "/x" gives
        // "/" and "x"; a bare "x" gives "." and "x".
        const size_t slash = input.rfind('/');
        const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : input.substr(0, slash));
        const std::string base = slash == std::string::npos ? input : input.substr(slash + 1);
        struct stat st;
        if (lstat(input.c_str(), &st) != 0) {
            Refuse(input.c_str(), ZRK_ErrorFromErrno());
            continue;
        }
        // A link given as an input is accepted as a folder when it leads to one, unlike links
        // found below an input, which the walk does not follow.
        if (S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && stat(input.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
            // A folder input keeps its own name in the destination.
            if (!m_scanner->AddInput(input.c_str())) {
                Refuse(input.c_str(), ZRK_ERR_PATH_TOO_LONG);
                continue;
            }
            // Added only after the scanner took the input, so that positions here agree with the
            // inputIndex that OnDirectory receives.
            m_walkRoots.push_back(WalkRoot{input, base});
        } else if (S_ISREG(st.st_mode)) {
            // classPath stays empty for a file named directly, and its folder is not added to
            // m_dirs, so RemoveEmptyDirs leaves that folder alone.
            Job job;
            job.dir = parent;
            job.name = base;
            job.expect.size = static_cast<uint64_t>(st.st_size);
            job.expect.modificationTime = ZRK_TimespecToAbsTime(st.st_mtim);
            m_jobs.push_back(std::move(job));
            m_stats->walkFiles.fetch_add(1);
            m_stats->walkSpace.fetch_add(static_cast<uint64_t>(st.st_size));
        } else {
            Refuse(input.c_str(), 0);
        }
    }
    if (!m_walkRoots.empty()) {
        // Every name as it is: no link followed, hidden names and each name
        // of a hard-linked file taken, mounted file systems entered.
        WPQ_WalkOptions options;
        options.scanHidden = 1;
        options.stayOnFileSystem = 0;
        options.followLinks = 0;
        options.hardLinksOnce = 0;
        m_scanner->SetWalkOptions(options);
        m_scanner->SetEntryFields(0);
        m_scanner->SetCommand(nullptr);
        // The walk itself is not slowed down; the command's delays apply per file in OnTask.
        m_scanner->SetFileDelay(0);
        m_scanner->SetBlockDelay(0);
        m_scanner->SetSink(this);
        uint32_t err = 0;
        if (!m_scanner->Start(&err)) {
            m_scanner->SetSink(nullptr);
            for (const WalkRoot& root : m_walkRoots)
                Refuse(root.path.c_str(), err ? err : ZRK_ERR_INTERNAL);
            return 0;
        }
        bool stopped = false;
        // After a stop the loop still waits for the scanner to finish, because its threads may be
        // adding to the lists until then.
        while (!m_scanner->Wait(100)) {
            if (!stopped && stop && stop->load()) {
                m_scanner->Stop(ZRK_ERR_CANCELED);
                stopped = true;
            }
            if (tick) tick();
        }
        // The scanner belongs to the caller and may outlive this run, so it must not keep a
        // pointer to it.
        m_scanner->SetSink(nullptr);
    }
    // The scanner's threads found them in no order: files are acted on by
    // their paths, and folders are emptied deepest first (RemoveEmptyDirs).
    std::sort(m_jobs.begin(), m_jobs.end(),
              [](const Job& a, const Job& b) { return a.dir != b.dir ? a.dir < b.dir : a.name < b.name; });
    std::sort(m_dirs.begin(), m_dirs.end());
    return stop && stop->load() ? 0 : 1;
}

int WPQ_FileOpRun::Process(uint32_t workers, const std::atomic<int>* stop, const std::function<void()>& tick,
                           uint32_t* err)
{
    // Having no files is a success, so a tree of empty folders can still be removed afterwards.
    if (m_jobs.empty()) return 1;
    m_removed.assign(m_jobs.size(), 0);
    // The items live as long as the run: a compressed move names the ones
    // whose sources it removed only at its end.
    m_items.reserve(m_jobs.size());
    // The items point into the strings of m_jobs, so m_jobs must not change from here on.
    for (const Job& job : m_jobs)
        m_items.push_back(tagWPQ_ACTION_ITEM{job.dir.c_str(), job.name.c_str(), job.classPath, job.expect});
    // Never more workers than files and never fewer than one: 8 workers for 3 files become 3, with
    // 12 tasks.
    workers = std::max<uint32_t>(1, std::min<uint32_t>(workers, static_cast<uint32_t>(m_jobs.size())));
    const uint32_t taskCount = workers * kTasksPerWorker;
    ZRK_FileTaskQueue input(taskCount), output(taskCount);
    std::vector<std::unique_ptr<ZRK_FileTask>> tasks;
    std::vector<ZRK_FileTask*> free;
    for (uint32_t i = 0; i < taskCount; ++i) {
        tasks.emplace_back(new ZRK_FileTask(ZRK_FILE_TASK_SCAN));
        free.push_back(tasks.back().get());
    }
    // Declared after the queues and tasks, so it is destroyed before the objects its workers use.
    ZRK_FileProcessor processor;
    processor.SetInputQueue(&input);
    processor.SetOutputQueue(&output);
    processor.SetWorkerCount(workers);
    if (!processor.Start(OnTask, this, err)) return 0;
    uint64_t lastTick = ZRK_MonotonicMs();
    for (size_t index = 0; index < m_jobs.size();) {
        if (stop && stop->load()) break;
        ZRK_FileTask* task = nullptr;
        // Unused tasks go first; after that a finished one is recycled from the output queue. If
        // none comes back within 100 ms, the same file is tried again after a tick.
        if (!free.empty()) {
            task = free.back();
            free.pop_back();
        } else if (!output.PopItem(&task, 100)) {
            if (tick) tick();
            continue;
        }
        task->SetId(static_cast<uint32_t>(index));
        // The index moves on only after a successful push, so a refused push loses neither the
        // task nor the file.
        if (!input.PushItem(task)) {
            free.push_back(task);
            continue;
        }
        ++index;
        if (tick && ZRK_MonotonicMs() - lastTick > 100) {
            tick();
            lastTick = ZRK_MonotonicMs();
        }
    }
    // Tells the workers that nothing more will come, so they can end once the queue is empty.
    processor.SetInputDone();
    while (processor.Wait(100) != ZRK_WAIT_OK) {
        if (stop && stop->load()) break;
        if (tick) tick();
        ZRK_FileTask* done = nullptr;
        // Finished tasks are just taken out of the queue; the tasks vector still owns them.
        while (output.PopItem(&done, 0)) {
        }
    }
    // The workers must have ended before this returns, since the queues and tasks are local. A
    // stop is not reported by the result: Run checks the flag itself.
    processor.Stop();
    return 1;
}

void WPQ_FileOpRun::RemoveEmptyDirs()
{
    // A folder sorts after the folders it is in: the reverse order empties
    // the deepest folders first.
    for (auto it = m_dirs.rbegin(); it != m_dirs.rend(); ++it) {
        ZRK_SafeDir parent;
        const char* name = nullptr;
        uint32_t err = 0;
        size_t slash = it->rfind('/');
        std::string parentPath = slash == std::string::npos ? "." : (slash == 0 ? "/" : it->substr(0, slash));
        // Below an input no link is followed; the input itself is the user's.
        const std::string* root = nullptr;
        // The test for '/' keeps "/data/src2" from matching the root "/data/src". If several roots
        // match, the last one is used.
        for (const std::string& r : m_roots)
            if (it->compare(0, r.size(), r) == 0 && (it->size() == r.size() || (*it)[r.size()] == '/')) root = &r;
        if (!root || *root == *it) {
            if (!parent.Open(parentPath.c_str(), parentPath.c_str(), &err)) continue;
            // For a path without a slash, npos + 1 wraps to 0, so the name is the whole path and
            // the parent is ".".
            name = it->c_str() + slash + 1;
        } else if (!parent.OpenParent(it->c_str(), root->c_str(), &name, &err)) {
            continue;
        }
        // AT_REMOVEDIR removes only an empty folder. One that still holds refused, failed or newly
        // added files stays, and this is not an error; systems report it as either ENOTEMPTY or
        // EEXIST.
        if (unlinkat(parent.GetFd(), name, AT_REMOVEDIR) == 0) {
            m_removedDirs.push_back(*it);
        } else if (errno != ENOTEMPTY && errno != EEXIST) {
            m_stats->errorFiles.fetch_add(1);
            if (m_log) m_log->AddOperation(it->c_str(), ZRK_GetErrorDescr(ZRK_ErrorFromErrno()));
        }
    }
}

// Appends to out and empties the run's own lists, so a second call adds nothing. Both sizes are
// checked because m_removed stays empty when Process was not reached.
void WPQ_FileOpRun::TakeRemovedPaths(std::vector<std::string>* out)
{
    if (!out) return;
    for (size_t i = 0; i < m_removed.size() && i < m_jobs.size(); ++i) {
        if (!m_removed[i]) continue;
        const Job& job = m_jobs[i];
        out->push_back(job.dir);
        // Avoids a double slash: "/" and "a.txt" give "/a.txt", "/data" and "a.txt" give
        // "/data/a.txt".
        if (out->back().empty() || out->back().back() != '/') out->back() += '/';
        out->back() += job.name;
    }
    for (std::string& dir : m_removedDirs)
        out->push_back(std::move(dir));
    m_removed.clear();
    m_removedDirs.clear();
}

int WPQ_FileOpRun::Run(ZRK_List<uint32_t>* inputs, uint32_t workers, int deleteEmptyDirs, const std::atomic<int>* stop,
                       ZRK_Event* pause, const std::function<void()>& tick, uint32_t* err)
{
    if (!inputs || !m_action || !m_scanner || !m_stats) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    m_stop = stop;
    m_pause = pause;
    // A folder input is its own root, while any other input contributes the folder it is in:
    // "/data/a.txt" gives "/data". RemoveEmptyDirs uses the same list.
    for (auto* item = inputs->GetHead(); item; item = item->GetNext()) {
        if (!item->GetName()) continue;
        std::string path = item->GetName();
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (item->GetValue() != WPQ_INPUT_DIRECTORY) {
            size_t slash = path.rfind('/');
            path = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
        }
        m_roots.push_back(path);
        m_fileAction.AddTrustedRoot(path.c_str());
    }
    m_fileAction.SetStopFlag(stop);
    if (!m_fileAction.Begin(err)) {
        if (m_log) m_log->AddOperation(m_action->GetActionValue(), ZRK_GetErrorDescr(err ? *err : 0));
        return 0;
    }
    int ok = Walk(inputs, stop, tick) && Process(workers, stop, tick, err);
    if (stop && stop->load()) ok = 0;
    // Once Begin has succeeded, End is called on every path, also after a failed walk or a stop;
    // ok tells it which case it is.
    int ended = m_fileAction.End(ok, err);
    // Turns item pointers back into indexes by their position in m_items, which works because that
    // vector has not been changed since Process filled it. Pointers outside it are ignored.
    for (const tagWPQ_ACTION_ITEM* item : m_fileAction.TakeRemovedItems())
        if (item >= m_items.data() && item < m_items.data() + m_items.size())
            m_removed[size_t(item - m_items.data())] = 1;
    // Has to follow End: a compressed move deletes its sources only there, and until then their
    // folders are not empty.
    if (ok && deleteEmptyDirs) RemoveEmptyDirs();
    return ok && ended;
}
