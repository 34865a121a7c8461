#include "widgets/WPQ_FileKindProbe.h"

#include "ZRK_Fd.h"
#include "ZRK_StdMutex.h"
#include "ZRK_Time.h"

#include <QFile>
#include <QMimeDatabase>

#include <condition_variable>
#include <deque>
#include <list>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// What the magic rules of the database read at most (its longest rules look
// a few KiB in).
constexpr size_t kContentBytes = 16384;

} // namespace

// One thread of the probe: the moment its read under way began.
struct WPQ_FileKindProbe::Reader {
    bool busy = false;
    ZRK_MonotonicTime since;
};

struct WPQ_FileKindProbe::State {
    ZRK_StdMutex lock;
    // Woken for a new question, an answer and the end of the probe.
    std::condition_variable changed;
    std::deque<std::string> queue ZRK_GUARDED_BY(lock);
    std::unordered_map<std::string, std::string> answers ZRK_GUARDED_BY(lock);
    // Paths asked and not answered yet: when the waits for each end.
    std::unordered_map<std::string, ZRK_MonotonicTime> asked ZRK_GUARDED_BY(lock);
    std::list<Reader> readers ZRK_GUARDED_BY(lock);
    bool closed ZRK_GUARDED_BY(lock) = false;

    // A thread that is idle or whose read has not outlasted an asker's wait.
    bool HasLiveReader(ZRK_MonotonicTime now) ZRK_REQUIRES(lock)
    {
        for (const Reader& reader : readers)
            if (!reader.busy || now - reader.since < std::chrono::milliseconds(kWaitMs)) return true;
        return false;
    }
};

WPQ_FileKindProbe::WPQ_FileKindProbe() : m_state(std::make_shared<State>()) {}

WPQ_FileKindProbe::~WPQ_FileKindProbe()
{
    ZRK_StdLock guard(m_state->lock);
    m_state->closed = true;
    m_state->changed.notify_all();
}

int WPQ_FileKindProbe::Ask(const std::string& path, std::string* type)
{
    State& state = *m_state;
    ZRK_StdLock guard(state.lock);
    auto known = state.answers.find(path);
    if (known != state.answers.end()) {
        *type = known->second;
        return 1;
    }
    // Every thread waits on a file system that does not answer (or none was
    // started yet): one more, as long as there is room. It serves the
    // paths queued behind the others as well.
    bool live = state.HasLiveReader(std::chrono::steady_clock::now());
    if (!live && int(state.readers.size()) < kThreads) {
        auto reader = state.readers.emplace(state.readers.end());
        try {
            std::thread(Serve, m_state, &*reader).detach();
            live = true;
        } catch (const std::system_error&) {
            state.readers.erase(reader);
        }
    }
    auto waiting = state.asked.find(path);
    if (waiting == state.asked.end()) {
        if (!live) return 0;
        state.queue.push_back(path);
        waiting = state.asked.emplace(path, ZRK_MonotonicAfter(kWaitMs)).first;
        state.changed.notify_all();
    }
    const ZRK_MonotonicTime deadline = waiting->second;
    while (!state.answers.count(path))
        if (state.changed.wait_until(guard.Native(), deadline) == std::cv_status::timeout) break;
    known = state.answers.find(path);
    if (known == state.answers.end()) return 0;
    *type = known->second;
    return 1;
}

void WPQ_FileKindProbe::Serve(std::shared_ptr<State> shared, Reader* self)
{
    State& state = *shared;
    ZRK_StdLock guard(state.lock);
    for (;;) {
        while (!state.closed && state.queue.empty())
            state.changed.wait(guard.Native());
        if (state.closed) break;
        const std::string path = std::move(state.queue.front());
        state.queue.pop_front();
        self->busy = true;
        self->since = std::chrono::steady_clock::now();
        guard.Unlock();
        std::string type = Probe(path);
        guard.Lock();
        self->busy = false;
        if (state.answers.size() >= kKeptAnswers) state.answers.clear();
        state.answers[path] = std::move(type);
        state.asked.erase(path);
        state.changed.notify_all();
    }
    state.readers.remove_if([self](const Reader& reader) { return &reader == self; });
}

std::string WPQ_FileKindProbe::Probe(const std::string& path)
{
    struct stat kind;
    // Neither a link followed nor an automounter woken.
    if (fstatat(AT_FDCWD, path.c_str(), &kind, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) return std::string();
    if (S_ISDIR(kind.st_mode)) return "inode/directory";
    if (!S_ISREG(kind.st_mode)) return std::string();
    // Still no wait and no link should the path have become something else
    // since: the file opened must be the one looked at.
    ZRK_Fd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened;
    if (!fd.IsOpen() || fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != kind.st_dev ||
        opened.st_ino != kind.st_ino)
        return std::string();
    QByteArray head(int(kContentBytes), Qt::Uninitialized);
    const ssize_t got = pread(fd.Get(), head.data(), kContentBytes, 0);
    head.resize(got > 0 ? int(got) : 0);
    const size_t slash = path.rfind('/');
    const QString name =
        QFile::decodeName(QByteArray::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1)));
    return QMimeDatabase().mimeTypeForFileNameAndData(name, head).name().toStdString();
}
