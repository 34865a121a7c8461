#include "commands/ZRK_ClsCommandReader.h"

#include "ZRK_List.h"
#include "base/WPQ_HelperThreads.h"
#include "commands/ZRK_ClsCommand.h"

#include <algorithm>
#include <new>
#include <thread>
#include <utility>

namespace
{
// The commands a thread takes at a time: few enough that threads end
// together, enough that they seldom meet on the counter.
constexpr size_t kBlock = 16;
} // namespace

// New commands, each made in memory taken one command ahead: the lines its
// constructor writes are asked for while the command before it is read. A
// command's lines lie a few apart in 41 KB, and each line missed in turn
// made up most of the making.
class ZRK_ClsCommandReader::Memory
{
  public:
    Memory() { TakeAhead(); }
    ~Memory() { ::operator delete(m_ahead); }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    // A new command with the defaults, as new (std::nothrow) makes it: null
    // when there is no memory for it.
    ZRK_ClsCommand* Make(WPQ_ConfigUser* userConfig)
    {
        void* memory = m_ahead;
        TakeAhead();
        if (!memory) return nullptr;
        try {
            return new (memory) ZRK_ClsCommand(userConfig);
        } catch (...) {
            ::operator delete(memory);
            throw;
        }
    }

  private:
    void TakeAhead()
    {
        m_ahead = ::operator new(sizeof(ZRK_ClsCommand), std::nothrow);
        if (m_ahead) ZRK_ClsCommand::PrefetchNew(m_ahead);
    }

    void* m_ahead = nullptr;
};

ZRK_ClsCommandReader::ZRK_ClsCommandReader(WPQ_ConfigUser* userConfig, std::vector<ZRK_ConfigNode> nodes)
    : m_userConfig(userConfig), m_nodes(std::move(nodes)), m_commands(m_nodes.size(), nullptr),
      m_ids(m_nodes.size(), ZRK_NO_ID), m_count(m_nodes.size()), m_closed(true)
{
}

ZRK_ClsCommandReader::ZRK_ClsCommandReader(WPQ_ConfigUser* userConfig, size_t most)
    : m_userConfig(userConfig), m_nodes(most), m_commands(most, nullptr), m_ids(most, ZRK_NO_ID)
{
}

ZRK_ClsCommandReader::~ZRK_ClsCommandReader()
{
    Cancel();
    for (ZRK_ClsCommand* command : m_commands)
        ZRK_Object::DestroyObject(command);
}

bool ZRK_ClsCommandReader::Read(unsigned threads)
{
    Start(threads);
    return Finish();
}

void ZRK_ClsCommandReader::Start(unsigned threads)
{
    m_job =
        std::make_unique<WPQ_HelperThreads::Job>(WPQ_HelperThreads::Shared(), threads - 1, [this] { ReadBlocks(); });
}

bool ZRK_ClsCommandReader::Finish()
{
    if (m_job) m_job->Join();
    m_job.reset();
    {
        ZRK_StdLock lock(m_errorLock);
        if (m_error) std::rethrow_exception(m_error);
    }
    return m_failedAt.load() == kNone && !m_cancelled.load();
}

void ZRK_ClsCommandReader::Add(ZRK_ConfigNode node)
{
    const size_t i = m_count.load(std::memory_order_relaxed);
    if (m_closed.load(std::memory_order_relaxed) || i == m_nodes.size()) return;
    m_nodes[i] = node;
    // The node, and the records it was parsed into, before its count.
    m_count.store(i + 1, std::memory_order_release);
}

void ZRK_ClsCommandReader::Close()
{
    m_closed.store(true, std::memory_order_release);
}

void ZRK_ClsCommandReader::Cancel()
{
    m_cancelled.store(true);
    Close();
    if (m_job) m_job->Join();
    m_job.reset();
}

bool ZRK_ClsCommandReader::Await(size_t i) const
{
    // The parse gives a command every few microseconds, faster than one
    // thread reads one: a reader that waits spins, yielding now and then.
    for (unsigned spins = 1;; ++spins) {
        if (m_cancelled.load(std::memory_order_relaxed)) return false;
        if (m_count.load(std::memory_order_acquire) > i) return true;
        if (m_closed.load(std::memory_order_acquire)) return m_count.load(std::memory_order_acquire) > i;
        ZRK_CpuPause();
        if (spins % 64 == 0) std::this_thread::yield();
    }
}

void ZRK_ClsCommandReader::ReadBlocks()
{
    try {
        Memory memory;
        const size_t most = m_nodes.size();
        for (;;) {
            const size_t first = m_next.fetch_add(kBlock);
            // Past the first failure nothing read is used.
            if (first >= most || first > m_failedAt.load(std::memory_order_relaxed)) return;
            const size_t end = std::min(first + kBlock, most);
            for (size_t i = first; i < end; ++i) {
                if (!Await(i)) return;
                // The next command's records have left the cache since the
                // image was parsed. Its subtree ends at its next sibling,
                // which the parse sets before it gives the command after.
                const size_t given = Count();
                if (i + 1 < end && (given > i + 2 || (given > i + 1 && m_closed.load(std::memory_order_acquire))))
                    m_nodes[i + 1].PrefetchSubtree();
                if (!ReadOne(i, memory)) {
                    Failed(i);
                    return;
                }
            }
        }
    } catch (...) {
        ZRK_StdLock lock(m_errorLock);
        if (!m_error) m_error = std::current_exception();
        Failed(0);
    }
}

bool ZRK_ClsCommandReader::ReadOne(size_t i, Memory& memory)
{
    ZRK_ClsCommand* command = memory.Make(m_userConfig);
    m_commands[i] = command;
    m_nodes[i].GetField("Id", &m_ids[i]);
    return ZRK_IsCreated(command) && command->DeserializeNew(m_nodes[i]);
}

void ZRK_ClsCommandReader::Failed(size_t i)
{
    size_t known = m_failedAt.load();
    while (i < known && !m_failedAt.compare_exchange_weak(known, i)) {
    }
}

ZRK_ClsCommand* ZRK_ClsCommandReader::Take(size_t i, uint32_t* id)
{
    if (id) *id = m_ids[i];
    return std::exchange(m_commands[i], nullptr);
}
