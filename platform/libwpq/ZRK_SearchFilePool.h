#pragma once
// The store of a search's result records: records are cut from a page pool
// and counted. Not copyable (the pages would be freed twice).
#include "ZRK_MemPool1.h"
#include "ZRK_Object.h"

#include <cstdint>

class ZRK_SearchFilePool : public ZRK_Object
{
  public:
    ZRK_SearchFilePool() = default;
    ZRK_SearchFilePool(const ZRK_SearchFilePool&) = delete;
    ZRK_SearchFilePool& operator=(const ZRK_SearchFilePool&) = delete;

    ZRK_MemPool1* GetMemPool() { return &m_memPool; }
    uint32_t GetResultCount() const { return m_resultCount; }
    // length bytes for one more result record, or null (nothing counted).
    void* AddResult(uint32_t length);
    void ClearAll();

  private:
    ZRK_MemPool1 m_memPool;
    uint32_t m_resultCount = 0;
};
