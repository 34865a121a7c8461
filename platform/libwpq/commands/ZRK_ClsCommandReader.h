#pragma once
// Makes the commands of a list being read, each from its node, on a few
// threads when the list is large. A command is 41 KB by value, most of it
// path buffers, so reading a thousand of them is mostly memory written; each
// is made from its own node alone, and the list checks their names, in order,
// only once all are made. The nodes (objects or an image read in place) are
// only read, by several threads at once. They are given at once, or one by
// one as the image they lie in is parsed (Add, Close): the helpers then read
// the first commands while the parse goes on.
#include "ZRK_ConfigNode.h"
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadSafety.h"
#include "base/WPQ_HelperThreads.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

class WPQ_ConfigUser;
class ZRK_ClsCommand;

class ZRK_ClsCommandReader
{
  public:
    // The commands of these nodes, each a "ClsCommand" object, for a list of
    // that user configuration.
    ZRK_ClsCommandReader(WPQ_ConfigUser* userConfig, std::vector<ZRK_ConfigNode> nodes);
    // The same for nodes to come, at most that many: Add, then Close.
    ZRK_ClsCommandReader(WPQ_ConfigUser* userConfig, size_t most);
    // Stops the reading if it runs (the nodes may be about to go) and
    // destroys the commands not taken.
    ~ZRK_ClsCommandReader();
    ZRK_ClsCommandReader(const ZRK_ClsCommandReader&) = delete;
    ZRK_ClsCommandReader& operator=(const ZRK_ClsCommandReader&) = delete;

    // Makes and reads every command on that many threads, the caller's among
    // them (fewer when the process's helpers are busy); once. True when every command
    // was read; false when one could not be made or read, and those after it
    // may not have been. An exception thrown by a command's making is thrown
    // here once every thread has stopped.
    bool Read(unsigned threads);

    // Read in steps: Start gives the reading to threads - 1 helpers, who
    // read the nodes as they come; Finish reads what is left on the calling
    // thread, waits for the helpers, and answers as Read. Once each.
    void Start(unsigned threads);
    bool Finish();
    // From one thread, while the reading may run: the next node (past the
    // room, or once closed, it is ignored), then the end of the nodes.
    void Add(ZRK_ConfigNode node);
    void Close();
    // No more nodes, and nothing more read: returns once no helper reads.
    void Cancel();

    // The nodes given (all of them once closed).
    size_t Count() const { return m_count.load(std::memory_order_acquire); }
    // The ith command read, which the caller owns from then on, and the id
    // its node carries (ZRK_NO_ID when none).
    ZRK_ClsCommand* Take(size_t i, uint32_t* id);

  private:
    // Memory for the next command, taken one command ahead (in the source).
    class Memory;

    // Takes blocks of commands until none are left or one has failed.
    void ReadBlocks();
    // Waits until node i is given: false when it never will be (closed
    // before, or cancelled).
    bool Await(size_t i) const;
    bool ReadOne(size_t i, Memory& memory);
    void Failed(size_t i);

    WPQ_ConfigUser* m_userConfig;
    std::vector<ZRK_ConfigNode> m_nodes;     // room for every node to come
    std::vector<ZRK_ClsCommand*> m_commands; // null until made or once taken
    std::vector<uint32_t> m_ids;
    std::atomic<size_t> m_count{0};    // nodes given: their nodes and records are whole
    std::atomic<bool> m_closed{false}; // m_count is final
    std::atomic<bool> m_cancelled{false};
    std::atomic<size_t> m_next{0};         // the first command of the next block
    std::atomic<size_t> m_failedAt{kNone}; // the first command that failed
    static constexpr size_t kNone = ~size_t(0);
    std::unique_ptr<WPQ_HelperThreads::Job> m_job; // while the reading runs
    ZRK_StdMutex m_errorLock;
    std::exception_ptr m_error ZRK_GUARDED_BY(m_errorLock); // the first a thread met
};
