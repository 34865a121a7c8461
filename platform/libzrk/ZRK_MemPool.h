#pragma once
// Page allocators for the many small records of a report or a display: one
// heap call per page instead of one per record.
//
// Contract: AllocBuffer hands out blocks that stay valid until ClearAll,
// Reset, Init or the destructor; every block is aligned to 8 bytes, so 64-bit
// fields may be stored in it. Init, ClearAll and Reset leave a pool that
// serves AllocBuffer again. No lock: the owner serialises all use. Not
// copyable: a copy would share the pages and free them a second time.
#include "ZRK_Event.h"
#include "ZRK_Object.h"

#include <cstdint>

class ZRK_MemPool : public ZRK_Object
{
  public:
    ZRK_MemPool();
    ZRK_MemPool(const ZRK_MemPool&) = delete;
    ZRK_MemPool& operator=(const ZRK_MemPool&) = delete;

    // Empties the pool and prepares its first page: 1 when it is ready.
    virtual int Init() = 0;
    // Returns every page to the heap.
    virtual int ClearAll() = 0;
    // Keeps one page for the next allocations and returns the others.
    virtual int Reset() = 0;
    // n bytes, or null (reported) when n is too long or no page can be had.
    virtual unsigned char* AllocBuffer(uint32_t length) = 0;
    virtual int ReleaseBuffer(void* block) = 0;
    virtual uint64_t GetAllocatedLength() = 0;

    // An event the pool's owners may use to tell that the pool is filled; the
    // pool neither sets nor waits on it.
    ZRK_Event* GetReady() { return &m_ready; }

  protected:
    // Rounds a block's length up so that the next block stays 8-aligned.
    static uint32_t AlignedLength(uint32_t length) { return (length + 7u) & ~7u; }

  private:
    ZRK_Event m_ready;
};
