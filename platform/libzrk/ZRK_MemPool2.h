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
#include "ZRK_List.h"
#include "ZRK_MemPool.h"

#include <cstddef>

struct tagZRK_QUIL_MEMPOOL2_PAGE {
    uint32_t lead;             // puts data at 4 mod 8, so each length prefix ends on an 8-aligned block
    unsigned char data[16384]; // blocks: a 4-byte length, then that many bytes, padded to the next block
    uint32_t pageId;
    uint32_t usedBytes;
    uint32_t freeBytes;
};

struct tagZRK_QUIL_MEMPOOL2_RELEASED_PAGE {
    unsigned char* slots[256]; // released blocks, null when empty
    uint32_t entryCount;       // non-null slots
    uint32_t pageId;           // the id of its item in the class list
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

  private:
    void DropReleasedLists();

    ReleasedList* m_released[kClasses] = {};
    ZRK_List<tagZRK_QUIL_MEMPOOL2_PAGE*> m_pages;
    tagZRK_QUIL_MEMPOOL2_PAGE* m_current = nullptr;
    const uint32_t m_granularity;
    uint32_t m_allocCount = 0;
    uint32_t m_reuseCount = 0;
    uint64_t m_allocatedLength = 0;
};

static_assert(offsetof(tagZRK_QUIL_MEMPOOL2_PAGE, data) % 8 == 4, "a block after its length prefix must be 8-aligned");
