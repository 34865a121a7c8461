#pragma once
// The store of a search's result records: each record and its file name are
// cut from one page-pool block, and the pool keeps them in the order found.
//
// Records hold no pointer into the report that was searched: the directory
// and the owner are ids of the search report's own path table and user list,
// so the results stay valid after the searched report is gone.
//
// Not copyable (the pages would be freed twice). No lock: the search fills
// the pool on its thread, readers read it after the search has ended.
#include "ZRK_MemPool1.h"
#include "ZRK_Object.h"
#include "report/WPQ_FileRecords.h"

#include <cstdint>
#include <vector>

// One file found by a search. A result list can hold every file of a report,
// so the record keeps the 64-byte budget checked below; the name is stored
// right behind it.
struct tagZRK_SEARCH_FILE {
    const char* fileName; // NUL-terminated, behind the record in the same block
    uint32_t dirId;       // path id in the search report's WPQ_PathHash
    uint32_t userId;      // item id in the search report's user list; 0: no owner kept
    uint32_t attributes;
    uint32_t nameLength;
    uint64_t size;
    tagZRK_FILE_DATE fileDate;
    uint64_t position; // where a content rule found its pattern; 0 for other rules
};

static_assert(sizeof(tagZRK_SEARCH_FILE) == 64, "a search result keeps its 64-byte budget");

class ZRK_SearchFilePool : public ZRK_Object
{
  public:
    ZRK_SearchFilePool() = default;
    ZRK_SearchFilePool(const ZRK_SearchFilePool&) = delete;
    ZRK_SearchFilePool& operator=(const ZRK_SearchFilePool&) = delete;

    ZRK_MemPool1* GetMemPool() { return &m_memPool; }
    uint32_t GetResultCount() const { return m_resultCount; }
    // Stores a copy of record with its own copy of name (the record's
    // fileName and nameLength are set here) and returns it; null, with
    // nothing counted, when memory runs out or name is null or too long for
    // one page.
    tagZRK_SEARCH_FILE* AddFile(const tagZRK_SEARCH_FILE& record, const char* name);
    // The record at a 0-based position in the order found; 0 when there is none.
    int GetFile(uint32_t pos, tagZRK_SEARCH_FILE** record) const;
    void ClearAll();

  private:
    ZRK_MemPool1 m_memPool;
    std::vector<tagZRK_SEARCH_FILE*> m_files; // the records in the order found
    uint32_t m_resultCount = 0;
};
