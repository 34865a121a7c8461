#pragma once
// File pool of a results class over the report's page pool.
//
// Memory budget per entry: one pool block of 56 (tagWPQ_FILE_EX) + 4
// (position slot) + name + NUL, plus the pool's 4-byte length, rounded up to
// 8; and one 8-byte pointer in the position index (a deque). The list view costs one
// list item per entry only while someone holds it.
//
// The page pool hands out 8-aligned blocks, so an entry at the start of its
// block is aligned for its 64-bit fields; AllocRecord checks it.
#include "report/ZRK_FilePoolEx.h"

#include <cstdint>
#include <deque>

class ZRK_MemPool;

class WPQ_FilePool : public ZRK_FilePoolEx
{
  public:
    // pool: the report's page pool; not owned, must outlive this file pool.
    // Destroying the file pool leaves the entries' blocks to the page pool's
    // owner; ClearAll gives them back for reuse.
    explicit WPQ_FilePool(ZRK_MemPool* pool);
    ~WPQ_FilePool() override;
    WPQ_FilePool(const WPQ_FilePool&) = delete;
    WPQ_FilePool& operator=(const WPQ_FilePool&) = delete;

    int AddFileItem(const tagWPQ_FILE_EX* entry, tagWPQ_FILE_EX** added) override;
    uint32_t GetFileCount() const override { return uint32_t(m_entries.size()) - m_holes; }
    int ClearAll() override;
    int SortFileList(uint32_t mode) override;
    int RemoveFileItem(ZRK_ListItem<tagWPQ_FILE_EX*>* item) override;
    int GetFileItem(uint32_t pos, tagWPQ_FILE_EX** entry) override;
    uint32_t GetFileItems(uint32_t pos, uint32_t count, tagWPQ_FILE_EX** entries) override;
    int ReleaseFileItemList() override;
    ZRK_List<tagWPQ_FILE_EX*>* GetFileItemList() override;
    int ReserveFileItems(uint32_t count) override;

    // Adds an entry whose name is given apart (length bytes, not terminated):
    // the loader's path, which avoids a copy of the name.
    tagWPQ_FILE_EX* AddEntry(const tagWPQ_FILE_EX& fields, const char* name, uint32_t length);

    // The two halves of AddEntry, for callers that build entries on several
    // threads and link them under one lock. MakeEntry builds an entry (fields,
    // then the name copied behind it) in pool, which may be another pool than
    // this file pool's as long as that pool's pages end up with the report's
    // pool (ZRK_MemPool2::AdoptPages) before any entry is released; null when
    // the name is too long or memory runs out. LinkEntry appends a made entry:
    // 0 when memory runs out (the entry is then not linked and stays unused).
    static tagWPQ_FILE_EX* MakeEntry(ZRK_MemPool* pool, const tagWPQ_FILE_EX& fields, const char* name,
                                     uint32_t length);
    int LinkEntry(tagWPQ_FILE_EX* entry);
    // Made entries linked in bulk, by several threads at once: ReserveTail
    // makes room for count more entries at the end and answers the position
    // of the first (kNoRoom when memory runs out or the pool keeps a list
    // view; nothing is added then); PlaceEntries puts entries into positions
    // [pos, pos + count) of that room. Threads may fill disjoint ranges at
    // once; every reserved position must be filled before the pool is used.
    static constexpr size_t kNoRoom = ~size_t(0);
    size_t ReserveTail(size_t count);
    void PlaceEntries(size_t pos, tagWPQ_FILE_EX* const* entries, size_t count);

    // An 8-aligned record of payload bytes from a report's page pool; null
    // when the pool is out of memory. FreeRecord gives it back.
    static void* AllocRecord(ZRK_MemPool* pool, uint32_t payload);
    static void FreeRecord(ZRK_MemPool* pool, void* record);

  private:
    // The entry's position in m_entries, stored right behind the entry.
    static uint32_t& Slot(tagWPQ_FILE_EX* entry) { return *reinterpret_cast<uint32_t*>(entry + 1); }
    void Compact();

    ZRK_MemPool* m_pool;
    // Null where an entry was removed. A deque: a class of a million files
    // grows block by block while the report lock is held, never copying (and
    // faulting in) its whole index again as a vector would.
    std::deque<tagWPQ_FILE_EX*> m_entries;
    uint32_t m_holes = 0;
    ZRK_List<tagWPQ_FILE_EX*>* m_list = nullptr;
};
