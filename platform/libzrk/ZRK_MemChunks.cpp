#include "ZRK_MemChunks.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

ZRK_MemChunks::ZRK_MemChunks(size_t pageBytes)
    : m_pageBytes(pageBytes),
      m_pagesPerChunk(uint32_t(pageBytes && pageBytes <= kChunkBytes ? kChunkBytes / pageBytes : 0))
{
}

ZRK_MemChunks::~ZRK_MemChunks()
{
    UnmapAll();
}

void* ZRK_MemChunks::MapChunk()
{
    // Twice the size, then the parts beside the aligned chunk given back:
    // the kernel puts a huge page only on an aligned 2 MiB range.
    const size_t span = 2 * kChunkBytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kChunkBytes - 1) & ~uintptr_t(kChunkBytes - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    if (const size_t tail = start + span - (aligned + kChunkBytes))
        munmap(reinterpret_cast<void*>(aligned + kChunkBytes), tail);
    void* chunk = reinterpret_cast<void*>(aligned);
    // The first chunk is faulted in a page at a time as it is used: a pool
    // per thread that fills part of one chunk costs what it uses. Later
    // chunks, of a pool that is large, are one huge page each, or
    // populated where there are none. Both are advice: a kernel without
    // them leaves the chunk as mapped.
    if (!m_chunks.empty() && madvise(chunk, kChunkBytes, MADV_HUGEPAGE) != 0)
        madvise(chunk, kChunkBytes, MADV_POPULATE_WRITE);
    return chunk;
}

void* ZRK_MemChunks::TakePage()
{
    if (m_pagesPerChunk == 0) return nullptr;
    if (m_pagesLeft == 0) {
        void* chunk = MapChunk();
        if (!chunk) return nullptr;
        try {
            m_chunks.push_back(chunk);
        } catch (const std::bad_alloc&) {
            munmap(chunk, kChunkBytes);
            return nullptr;
        }
        m_pagesLeft = m_pagesPerChunk;
    }
    void* page = static_cast<unsigned char*>(m_chunks.back()) + size_t(m_pagesPerChunk - m_pagesLeft) * m_pageBytes;
    --m_pagesLeft;
    return page;
}

void ZRK_MemChunks::UnmapAll()
{
    for (void* chunk : m_chunks)
        munmap(chunk, kChunkBytes);
    m_chunks.clear();
    m_pagesLeft = 0;
}

int ZRK_MemChunks::TakeOver(ZRK_MemChunks* other)
{
    if (!other || other == this) return 0;
    try {
        m_chunks.insert(m_chunks.end(), other->m_chunks.begin(), other->m_chunks.end());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    other->m_chunks.clear();
    other->m_pagesLeft = 0;
    return 1;
}
