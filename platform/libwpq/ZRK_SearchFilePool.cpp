/*
 * Cuts result records from the page pool and counts those actually allocated.
 */
#include "ZRK_SearchFilePool.h"

void* ZRK_SearchFilePool::AddResult(uint32_t length)
{
    unsigned char* record = m_memPool.AllocBuffer(length);
    if (record) ++m_resultCount;
    return record;
}

void ZRK_SearchFilePool::ClearAll()
{
    m_memPool.ClearAll();
    m_resultCount = 0;
}
