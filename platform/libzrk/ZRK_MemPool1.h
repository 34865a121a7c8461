#pragma once
// A bump allocator over 32,768-byte pages that never takes a block back.
//
// A block is cut from the current page; when the page has too little room
// left, the rest is abandoned and a fresh page is started. The allocated
// length counts the lengths asked for; padding for alignment is not counted.
// The first pages come from the heap; a pool that grows beyond them takes
// its pages from mapped chunks of 2 MiB (ZRK_MemChunks), so that a large
// pool costs a few dozen mappings instead of tens of thousands of page
// faults, and leaves nothing in a thread's heap once it is cleared.
#include "ZRK_List.h"
#include "ZRK_MemPool.h"

#include <cstddef>

struct tagZRK_QUIL_MEM_PAGE {
    unsigned char data[32768]; // first, so the heap's alignment carries over to the blocks
    uint32_t lead;             // where the page came from (heap or chunk)
    uint32_t pageId;           // the id of its item in the page list
    uint32_t usedBytes;
    uint32_t freeBytes;
};

class ZRK_MemPool1 : public ZRK_MemPool
{
  public:
    static constexpr uint32_t kPageData = sizeof(tagZRK_QUIL_MEM_PAGE::data);

    ZRK_MemPool1() = default;
    ~ZRK_MemPool1() override;

    int Init() override;
    int ClearAll() override;
    int Reset() override;
    // n up to 32,768 bytes; longer requests are reported and refused. A request
    // of 0 bytes returns the current position and uses nothing.
    unsigned char* AllocBuffer(uint32_t length) override;
    // Blocks are not taken back: does nothing and returns 0.
    int ReleaseBuffer(void* block) override;
    uint64_t GetAllocatedLength() override { return m_allocatedLength; }

    // Appends a fresh page and makes it current; 0 (reported) when no memory.
    int AddPage();
    uint32_t GetPageCount() const { return m_pages.Count(); }

    // Pages taken from the heap before chunks are mapped.
    static constexpr uint32_t kHeapPages = 4;

  private:
    using Page = tagZRK_QUIL_MEM_PAGE;
    ZRK_List<tagZRK_QUIL_MEM_PAGE*> m_pages;
    tagZRK_QUIL_MEM_PAGE* m_current = nullptr;
    uint64_t m_allocatedLength = 0;
    ZRK_MemChunks m_chunks{sizeof(Page)};
};

static_assert(offsetof(tagZRK_QUIL_MEM_PAGE, data) == 0, "blocks take the heap block's alignment");
