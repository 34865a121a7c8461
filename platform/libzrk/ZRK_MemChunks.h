#pragma once
// The mapped chunks a page pool takes its pages from once it has grown past
// its first heap pages: pages of one size cut in order from chunks of 2 MiB
// mapped from the system, and given back all together.
//
// Why: filling fresh heap memory costs a page fault for every 4 KB, which
// dominates the cost of filling a large pool, most of all in a virtual
// machine (about 25 us a fault on the machines we measure on, 0.6 s for 64
// MB). A chunk lies on a 2 MiB boundary; every chunk after a pool's first is
// marked for the kernel's transparent huge pages, so that it costs one fault
// where they are on (for such regions, the default), or populated when it is
// mapped where they are not. The first is faulted in as it is used, so that
// a pool per thread that fills part of one chunk costs no more than heap
// pages. Memory given back by unmapping leaves nothing behind in the heap of
// the thread that filled the pool (a thread's heap keeps its freed top).
//
// Not copyable; no lock: the owning pool serialises all use.
#include <cstddef>
#include <cstdint>
#include <vector>

class ZRK_MemChunks
{
  public:
    static constexpr size_t kChunkBytes = size_t(2) << 20;

    // pageBytes must be a multiple of 8 (so that every page keeps the
    // alignment of the chunk's start) and at most kChunkBytes.
    explicit ZRK_MemChunks(size_t pageBytes);
    ~ZRK_MemChunks();
    ZRK_MemChunks(const ZRK_MemChunks&) = delete;
    ZRK_MemChunks& operator=(const ZRK_MemChunks&) = delete;

    // The next unused page of the newest chunk, mapping a new one when it is
    // used up; null when no chunk can be mapped.
    void* TakePage();
    // Unmaps every chunk: their pages are gone.
    void UnmapAll();
    // Takes over other's chunks (their pages now live as long as this one's);
    // other's unused pages go unused. 0 when no memory (nothing changed).
    int TakeOver(ZRK_MemChunks* other);

  private:
    // A chunk of kChunkBytes on a kChunkBytes boundary; null when none can
    // be mapped.
    void* MapChunk();

    const size_t m_pageBytes;
    const uint32_t m_pagesPerChunk;
    std::vector<void*> m_chunks;
    uint32_t m_pagesLeft = 0; // unused pages at the end of the newest chunk
};
