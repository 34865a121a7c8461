#pragma once
// What a file here is, found on threads of the probe's own, never on the
// asking one: a file system that stops answering (a stalled network or FUSE
// mount, where even a stat can wait for minutes) holds one of those threads,
// never the window.
//
// A probe takes the kind of the path itself (fstatat without following a
// link) before anything else and opens only a regular file, for its first
// 16 KiB, which the freedesktop MIME database's magic rules read with the
// name. A FIFO, a device, a socket or a link is never opened: opening one
// wakes a writer waiting on the FIFO or runs a device's open handler.
//
// The answer is a MIME type name: "inode/directory" for a folder, the type
// of a regular file's name and content, "" where the name alone must tell
// (a link, a FIFO, a device, a socket, a path that cannot be read).
//
// Ask waits a short while for the answer (a local file answers in far less)
// and otherwise returns 0: the caller goes by the name and asks again later;
// the answer is kept once it comes. A read still under way after that wait
// counts as stalled: the next question starts a new thread, at most
// kThreads of them, which also reads the paths queued behind the stalled
// ones; while every one of them is stalled questions about paths not asked
// before get 0 at once. A stalled thread ends when its read
// returns, also after the probe is gone (it holds nothing of the probe's
// owner). At most kKeptAnswers answers are kept; past that they are
// forgotten and asked again.
//
// Thread-safe: any thread may ask.
#include <cstddef>
#include <memory>
#include <string>

class WPQ_FileKindProbe
{
  public:
    static constexpr int kThreads = 4;
    static constexpr size_t kKeptAnswers = 65536;
    // The longest an asker waits for one path, over all its questions.
    static constexpr int kWaitMs = 50;

    WPQ_FileKindProbe();
    // Lets the threads go: idle ones end at once, a stalled one when its
    // read returns. Never waits for them.
    ~WPQ_FileKindProbe();
    WPQ_FileKindProbe(const WPQ_FileKindProbe&) = delete;
    WPQ_FileKindProbe& operator=(const WPQ_FileKindProbe&) = delete;

    // 1 and *type, the answer for path (see above); 0 while it has not
    // come (or cannot be asked now). Waits at most kWaitMs for a path over
    // all the questions about it.
    int Ask(const std::string& path, std::string* type);

    // What one probe answers, on the calling thread (the probe's threads
    // run it).
    static std::string Probe(const std::string& path);

  private:
    struct Reader;
    struct State;
    // One thread's life: it answers the queue's paths until the probe ends.
    static void Serve(std::shared_ptr<State> state, Reader* self);

    std::shared_ptr<State> m_state;
};
