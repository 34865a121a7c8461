#pragma once
// An allocator over 16,384-byte pages whose blocks can be released and are
// then reused by later requests of the same size class.
//
// Every block carries its length in the 4 bytes before it. Released blocks
// are filed by size class, (length / granularity) & 0xFF, in pages of 256
// slots; a request looks only in its own class and takes the first filed
// block that is at least as long (a reused block keeps the length it was cut
// with). Releasing a block twice files it twice: callers release each block
// once. Blocks are padded so that every block starts 8-aligned.
//
// The first pages come from the heap; a pool that grows beyond them takes its
// pages from mapped chunks of 2 MiB (ZRK_MemChunks). A report of millions of
// files then costs a few dozen mappings instead of tens of thousands of page
// faults, which dominate the cost of filling fresh memory (most of all in
// virtual machines); a small pool stays small. Pages are only ever freed all
// together (ClearAll, Reset, destructor).
#include "ZRK_List.h"
#include "ZRK_MemPool.h"

#include <cstddef>

struct tagZRK_QUIL_MEMPOOL2_PAGE {
    uint32_t lead;             // where the page came from (heap or chunk); also puts data at 4 mod 8,
                               // so each length prefix ends on an 8-aligned block
    unsigned char data[16384]; // blocks: a 4-byte length, then that many bytes, padded to the next block
    uint32_t pageId;
    uint32_t usedBytes;
    uint32_t freeBytes;
};

struct tagZRK_QUIL_MEMPOOL2_RELEASED_PAGE {
    unsigned char* blocks[256]; // released blocks, null when empty ("slots" is a Qt keyword)
    uint32_t entryCount;        // non-null slots
    uint32_t pageId;            // the id of its item in the class list
};

class ZRK_MemPool2 : public ZRK_MemPool
{
  public:
    using ReleasedList = ZRK_List<tagZRK_QUIL_MEMPOOL2_RELEASED_PAGE*>;
    static constexpr uint32_t kPageData = sizeof(tagZRK_QUIL_MEMPOOL2_PAGE::data);
    static constexpr uint32_t kMaxBlock = kPageData - 4; // 16,380
    static constexpr uint32_t kClasses = 256;
    static constexpr uint32_t kSlots = 256;

    // granularity: lengths per size class (0 counts as 1).
    explicit ZRK_MemPool2(uint32_t granularity = 16);
    ~ZRK_MemPool2() override;

    int Init() override;
    int ClearAll() override;
    int Reset() override;
    // A filed block of the class of n that is at least n long, else n bytes
    // cut from the current page. Up to 16,380 bytes; longer is reported and
    // refused.
    unsigned char* AllocBuffer(uint32_t length) override;
    // Files the block for reuse; 0 for null or when no room for filing can be
    // allocated (reported; the block then stays unused until the pool is cleared).
    int ReleaseBuffer(void* block) override;
    // Takes over every page of other: the blocks other handed out stay where
    // they are, belong to this pool from now on and are released into it.
    // other keeps no page and forgets its released blocks. Lets several
    // threads fill pools of their own and hand the result to one owner.
    // 0 when other is this pool or null, or when a page could not be listed
    // (the pages not taken then stay with other, which must outlive their blocks).
    int AdoptPages(ZRK_MemPool2* other);
    // The sum of the stored lengths of the blocks handed out and not released.
    uint64_t GetAllocatedLength() override { return m_allocatedLength; }

    int AddPage();
    int GetReleasedBuffer(uint32_t length, unsigned char** block);
    int GetReleasedPage(ReleasedList* list, tagZRK_QUIL_MEMPOOL2_RELEASED_PAGE** page);
    int AddReleasedPage(ReleasedList* list, tagZRK_QUIL_MEMPOOL2_RELEASED_PAGE** page);

    uint32_t GetAllocCount() const { return m_allocCount; }
    uint32_t GetReuseCount() const { return m_reuseCount; }
    uint32_t GetPageCount() const { return m_pages.Count(); }
    uint32_t GetGranularity() const { return m_granularity; }
    // The number of size classes that hold released blocks and the number of
    // released pages over all classes; always 1.
    int GetReleasedCounts(uint32_t* classes, uint32_t* pages) const;

    uint32_t SizeClassOf(uint32_t length) const { return (length / m_granularity) & 0xFF; }
    static uint32_t StoredLength(const void* block);

    // Pages taken from the heap before chunks are mapped.
    static constexpr uint32_t kHeapPages = 16;

  private:
    using Page = tagZRK_QUIL_MEMPOOL2_PAGE;
    void DropReleasedLists();

    ReleasedList* m_released[kClasses] = {};
    ZRK_List<tagZRK_QUIL_MEMPOOL2_PAGE*> m_pages;
    tagZRK_QUIL_MEMPOOL2_PAGE* m_current = nullptr;
    const uint32_t m_granularity;
    uint32_t m_allocCount = 0;
    uint32_t m_reuseCount = 0;
    uint64_t m_allocatedLength = 0;
    ZRK_MemChunks m_chunks{sizeof(Page)};
};

static_assert(offsetof(tagZRK_QUIL_MEMPOOL2_PAGE, data) % 8 == 4, "a block after its length prefix must be 8-aligned");
