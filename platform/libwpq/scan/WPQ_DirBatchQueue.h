#pragma once
// Hands scanned directories from the scanner threads to the processing
// threads of a classification run, in the order they were pushed.
//
// Bounded: at most `capacity` batches exist, and while the batches pushed and
// not yet recycled hold maxEntries entries or more no further batch is handed
// out (a single larger directory still passes); a producer waits until a
// consumer recycles, so a fast walk cannot pile up memory ahead of a slow
// classification. Batches are reused, never freed, until the queue dies.
//
// Threads: any number of producers (Acquire, Push) and consumers (Pop,
// Recycle). A consumer must keep popping until Pop returns null, or producers
// waiting in Acquire are never released. Close comes from the thread that
// runs the pipeline, after the last Push; a queue serves one run.
#include "ZRK_StdMutex.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class WPQ_DirBatch;

class WPQ_DirBatchQueue
{
  public:
    WPQ_DirBatchQueue(uint32_t capacity, uint64_t maxEntries);
    ~WPQ_DirBatchQueue();
    WPQ_DirBatchQueue(const WPQ_DirBatchQueue&) = delete;
    WPQ_DirBatchQueue& operator=(const WPQ_DirBatchQueue&) = delete;

    // An empty batch to fill; waits while all batches are in use. Null when
    // memory runs out.
    WPQ_DirBatch* Acquire();
    // The same without waiting: null as well while the queue is full (what
    // is queued is then handed to the consumers), so that a producer can do
    // the consumers' work itself instead of waiting for them.
    WPQ_DirBatch* TryAcquire();
    // Queues a filled batch from Acquire.
    void Push(WPQ_DirBatch* batch);
    // The oldest queued batch; waits for one. Null once the queue is closed
    // and nothing is left in it.
    WPQ_DirBatch* Pop();
    // Gives a popped (or unused acquired) batch back for reuse.
    void Recycle(WPQ_DirBatch* batch);
    // Recycle (done may be null) and Pop in one take of the lock: a
    // consumer's loop costs one lock operation a batch instead of two.
    WPQ_DirBatch* Next(WPQ_DirBatch* done);
    // No further pushes: consumers drain the queue, then Pop returns null.
    void Close();
    // Wakes idle consumers for whatever is queued, however little. Pushes
    // wake them only for many batches at a time; a run calls this on its
    // 100 ms beat, so that the folders of a slow walk (a paced mode, a
    // network share) are classified within a moment rather than once a
    // wake-up's worth has piled up.
    void WakeConsumers();

  private:
    bool IsFull() const ZRK_REQUIRES(m_lock);
    WPQ_DirBatch* Take() ZRK_REQUIRES(m_lock);
    bool GiveBack(WPQ_DirBatch* batch, uint64_t entries) ZRK_REQUIRES(m_lock);
    WPQ_DirBatch* PopLocked(ZRK_StdLock& lock) ZRK_REQUIRES(m_lock);
    const uint32_t m_capacity;
    const uint32_t m_wakeBatches; // queued batches that wake an idle consumer
    const uint64_t m_maxEntries;
    ZRK_StdMutex m_lock;
    uint64_t m_heldEntries ZRK_GUARDED_BY(m_lock) = 0; // entries of the batches pushed and not yet recycled
    std::condition_variable m_hasBatch;                // consumers wait here
    std::condition_variable m_hasRoom;                 // producers wait here
    std::deque<WPQ_DirBatch*> m_queued ZRK_GUARDED_BY(m_lock);
    std::vector<WPQ_DirBatch*> m_free ZRK_GUARDED_BY(m_lock);
    std::vector<std::unique_ptr<WPQ_DirBatch>> m_all ZRK_GUARDED_BY(m_lock);
    uint32_t m_waitingProducers ZRK_GUARDED_BY(m_lock) = 0;
    uint32_t m_waitingConsumers ZRK_GUARDED_BY(m_lock) = 0;
    bool m_closed ZRK_GUARDED_BY(m_lock) = false;
};
