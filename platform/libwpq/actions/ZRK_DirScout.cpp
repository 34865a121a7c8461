/*
 * Walks folder trees depth first and hands what it finds to a callback on the scout's own thread.
 * ThreadFunc splits every input into parent and base name, then WalkDir recurses through open
 * descriptors; both fill m_entry before they call Report. A 0 from Report, or a set stop event
 * seen in WalkDir, travels back up through the go flags and ends the walk. Totals and status are
 * final before the ready event is set.
 */
#include "actions/ZRK_DirScout.h"

#include "ZRK_Fd.h"

#include "ZRK_Error.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Sync.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{

// Deep enough for any real tree; a deeper one is a loop or an attack.
const int kMaxDepth = 512;

} // namespace

ZRK_DirScout::ZRK_DirScout() : m_readyEvent(1, 0), m_results("DirScoutResults")
{
    m_valid = ZRK_ThreadObj::m_valid == 1 && m_readyEvent.IsValidObject() ? 1 : 0;
}

ZRK_DirScout::~ZRK_DirScout()
{
    Unlock("ZRK_DirScout::~ZRK_DirScout");
}

int ZRK_DirScout::Stopped()
{
    return GetStopEvent()->Wait(0) == ZRK_WAIT_OK ? 1 : 0;
}

int ZRK_DirScout::Report(uint32_t kind, const std::string& path)
{
    if (!m_callback) return 1;
    return m_callback(kind, path.c_str(), m_callbackData);
}

// Returns 0 to end the whole walk and 1 to go on, also for a folder whose stream could not be
// opened. Each level keeps one descriptor open while it descends, so kMaxDepth also bounds the
// descriptors held.
int ZRK_DirScout::WalkDir(ZRK_Fd fd, const std::string& path, const std::string& rel, const std::string& input,
                          int depth)
{
    DIR* dir = fdopendir(fd.Get());
    if (!dir) return 1;
    fd.Release(); // the stream closes it now
    // Names first, then the entries: the folder is closed before descending.
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    // Sorting makes the order of the callbacks independent of the order readdir gives.
    std::sort(names.begin(), names.end());
    // closedir closes the stream's descriptor, so a duplicate is kept for the fstatat and openat
    // calls below.
    ZRK_Fd dirFd(dup(dirfd(dir)));
    closedir(dir);
    const int dfd = dirFd.Get();
    int go = 1;
    for (size_t i = 0; go && i < names.size(); ++i) {
        if (Stopped()) {
            go = 0;
            break;
        }
        const std::string& name = names[i];
        struct stat st;
        // An entry that vanished after readdir is passed over without a report.
        if (fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const std::string full = path + "/" + name;
        // The entry only points at local strings and st, so it must not be used once they go out
        // of scope.
        m_entry = tagZRK_SCOUT_ENTRY{path.c_str(), name.c_str(), input.c_str(), rel.c_str(), &st, 0};
        if (S_ISDIR(st.st_mode)) {
            m_totalDirs.fetch_add(1);
            const std::string subRel = rel.empty() ? name : rel + "/" + name;
            go = Report(ZRK_SCOUT_DIR, full);
            if (!go) break;
            // If the name was swapped for a link since fstatat, O_NOFOLLOW makes openat fail and
            // the folder is reported as an error.
            ZRK_Fd sub(depth < kMaxDepth ? openat(dfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                         : -1);
            if (!sub.IsOpen()) {
                m_entry.error = depth < kMaxDepth ? ZRK_ErrorFromErrno() : ZRK_ERR_TOO_DEEP;
                go = Report(ZRK_SCOUT_ERROR, full);
                continue;
            }
            go = WalkDir(std::move(sub), full, subRel, input, depth + 1);
        } else if (S_ISREG(st.st_mode)) {
            m_totalFiles.fetch_add(1);
            m_totalSpace.fetch_add(static_cast<uint64_t>(st.st_size));
            go = Report(ZRK_SCOUT_FILE, full);
        } else {
            go = Report(ZRK_SCOUT_OTHER, full);
        }
    }
    return go;
}

uint32_t ZRK_DirScout::ThreadFunc()
{
    m_processStatus.store(ZRK_STATUS_RUNNING);
    m_readyEvent.Reset();
    int go = 1;
    for (auto* item = m_inputDirs.GetHead(); go && item; item = item->GetNext()) {
        const char* name = item->GetName();
        if (!name || !name[0]) continue;
        std::string input = name;
        // An input /a/b/ becomes /a/b with parent /a and base b, so files in /a/b/c get the
        // relative folder b/c. A lone / stays as it is.
        while (input.size() > 1 && input.back() == '/')
            input.pop_back();
        size_t slash = input.rfind('/');
        std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : input.substr(0, slash));
        std::string base = slash == std::string::npos ? input : input.substr(slash + 1);
        struct stat st;
        if (lstat(input.c_str(), &st) != 0) {
            m_entry =
                tagZRK_SCOUT_ENTRY{parent.c_str(), base.c_str(), input.c_str(), "", nullptr, ZRK_ErrorFromErrno()};
            go = Report(ZRK_SCOUT_ERROR, input);
            continue;
        }
        // A link given as an input is followed; stat then replaces st, so a link to a regular file
        // is counted below with its target's size.
        if (S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && stat(input.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
            // A folder input keeps its own name in the destination.
            m_totalDirs.fetch_add(1);
            m_entry = tagZRK_SCOUT_ENTRY{parent.c_str(), "", input.c_str(), base.c_str(), &st, 0};
            go = Report(ZRK_SCOUT_DIR, input);
            ZRK_Fd fd(go ? open(input.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
            if (go && !fd.IsOpen()) {
                m_entry.error = ZRK_ErrorFromErrno();
                go = Report(ZRK_SCOUT_ERROR, input);
                continue;
            }
            if (go) go = WalkDir(std::move(fd), input, base, input, 0);
        } else {
            m_entry = tagZRK_SCOUT_ENTRY{parent.c_str(), base.c_str(), input.c_str(), "", &st, 0};
            if (S_ISREG(st.st_mode)) {
                m_totalFiles.fetch_add(1);
                m_totalSpace.fetch_add(static_cast<uint64_t>(st.st_size));
                go = Report(ZRK_SCOUT_FILE, input);
            } else {
                go = Report(ZRK_SCOUT_OTHER, input);
            }
        }
    }
    m_results.Clear();
    m_results.AddField("TotalDirs", m_totalDirs.load(), 0);
    m_results.AddField("TotalFiles", m_totalFiles.load(), 0);
    m_results.AddField("TotalSpace", m_totalSpace.load(), 0);
    // A callback that ends the walk still gives completed; failed needs both an ended walk and a
    // set stop event.
    m_processStatus.store(go || !Stopped() ? ZRK_STATUS_COMPLETED : ZRK_STATUS_FAILED);
    m_readyEvent.Set();
    return 0;
}
