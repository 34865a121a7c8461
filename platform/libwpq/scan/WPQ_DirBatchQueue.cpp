#include "scan/WPQ_DirBatchQueue.h"

#include "scan/WPQ_DirBatch.h"

#include <new>

WPQ_DirBatchQueue::WPQ_DirBatchQueue(uint32_t capacity, uint64_t maxEntries)
    : m_capacity(capacity ? capacity : 1), m_wakeBatches(m_capacity / 4 ? m_capacity / 4 : 1),
      m_maxEntries(maxEntries ? maxEntries : 1)
{
}

bool WPQ_DirBatchQueue::IsFull() const
{
    return (m_free.empty() && m_all.size() >= m_capacity) || m_heldEntries >= m_maxEntries;
}

WPQ_DirBatchQueue::~WPQ_DirBatchQueue() = default;

WPQ_DirBatch* WPQ_DirBatchQueue::Acquire()
{
    ZRK_StdLock lock(m_lock, ZRK_StdLock::SpinFirst());
    if (IsFull()) {
        // Whatever is queued must reach a consumer before this producer
        // sleeps: it may be what the consumers are waiting for.
        if (m_waitingConsumers > 0 && !m_queued.empty()) m_hasBatch.notify_all();
        ++m_waitingProducers;
        do
            m_hasRoom.wait(lock.Native());
        while (IsFull());
        --m_waitingProducers;
    }
    return Take();
}

WPQ_DirBatch* WPQ_DirBatchQueue::TryAcquire()
{
    ZRK_StdLock lock(m_lock, ZRK_StdLock::SpinFirst());
    if (IsFull()) {
        if (m_waitingConsumers > 0 && !m_queued.empty()) m_hasBatch.notify_all();
        return nullptr;
    }
    return Take();
}

// A free batch, or a new one while the capacity allows.
WPQ_DirBatch* WPQ_DirBatchQueue::Take()
{
    if (!m_free.empty()) {
        WPQ_DirBatch* batch = m_free.back();
        m_free.pop_back();
        return batch;
    }
    try {
        m_all.push_back(std::make_unique<WPQ_DirBatch>());
        // Room for every batch in the free list: Recycle then never allocates.
        m_free.reserve(m_all.size());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return m_all.back().get();
}

void WPQ_DirBatchQueue::Push(WPQ_DirBatch* batch)
{
    bool wake;
    {
        ZRK_StdLock lock(m_lock, ZRK_StdLock::SpinFirst());
        m_queued.push_back(batch);
        m_heldEntries += batch->Count();
        // Waking a consumer costs a system call and a switch: an idle consumer
        // is woken once a good part of the room is taken, not for every batch
        // (Close and a producer about to wait wake it for the rest).
        wake = m_waitingConsumers > 0 && (m_queued.size() >= m_wakeBatches || m_heldEntries >= m_maxEntries / 4);
    }
    if (wake) m_hasBatch.notify_one();
}

WPQ_DirBatch* WPQ_DirBatchQueue::Pop()
{
    ZRK_StdLock lock(m_lock, ZRK_StdLock::SpinFirst());
    return PopLocked(lock);
}

// The oldest queued batch, waiting (the lock released meanwhile) while
// none is queued and the queue is open.
WPQ_DirBatch* WPQ_DirBatchQueue::PopLocked(ZRK_StdLock& lock)
{
    if (m_queued.empty() && !m_closed) {
        ++m_waitingConsumers;
        do
            m_hasBatch.wait(lock.Native());
        while (m_queued.empty() && !m_closed);
        --m_waitingConsumers;
    }
    if (m_queued.empty()) return nullptr;
    WPQ_DirBatch* batch = m_queued.front();
    m_queued.pop_front();
    return batch;
}

void WPQ_DirBatchQueue::Recycle(WPQ_DirBatch* batch)
{
    if (!batch) return;
    const uint64_t entries = batch->Count();
    batch->Clear();
    bool wake;
    {
        ZRK_StdLock lock(m_lock, ZRK_StdLock::SpinFirst());
        wake = GiveBack(batch, entries);
    }
    if (wake) m_hasRoom.notify_all();
}

WPQ_DirBatch* WPQ_DirBatchQueue::Next(WPQ_DirBatch* done)
{
    const uint64_t entries = done ? done->Count() : 0;
    if (done) done->Clear();
    WPQ_DirBatch* next;
    bool wake;
    {
        ZRK_StdLock lock(m_lock, ZRK_StdLock::SpinFirst());
        wake = done && GiveBack(done, entries);
        // Producers must hear of the room before this consumer sleeps.
        if (wake && m_queued.empty()) {
            m_hasRoom.notify_all();
            wake = false;
        }
        next = PopLocked(lock);
    }
    if (wake) m_hasRoom.notify_all();
    return next;
}

// Puts a batch back in the free list; true when waiting producers are to
// be woken. Waking a producer costs a system call: waiting producers are
// woken together once half the room is free again, or at once when nothing
// is left to process (they could otherwise wait on an idle pipeline).
bool WPQ_DirBatchQueue::GiveBack(WPQ_DirBatch* batch, uint64_t entries)
{
    m_free.push_back(batch);
    // A batch acquired but never pushed holds no entries.
    m_heldEntries -= entries < m_heldEntries ? entries : m_heldEntries;
    return m_waitingProducers > 0 && !IsFull() &&
           ((m_free.size() >= m_capacity / 2 && m_heldEntries < m_maxEntries / 2) || m_queued.empty());
}

void WPQ_DirBatchQueue::WakeConsumers()
{
    bool wake;
    {
        ZRK_StdLock lock(m_lock, ZRK_StdLock::SpinFirst());
        wake = m_waitingConsumers > 0 && !m_queued.empty();
    }
    if (wake) m_hasBatch.notify_all();
}

void WPQ_DirBatchQueue::Close()
{
    {
        ZRK_StdLock lock(m_lock, ZRK_StdLock::SpinFirst());
        m_closed = true;
    }
    m_hasBatch.notify_all();
}
