/*
 * Resets a disk-space result and hands out the memory its tree is built from. A builder takes a
 * pool from NewPool and passes it to NewNode and CopyName, so nodes and names live as long as the
 * report's pools. Node ids come from one counter shared by all pools, which ClearAll restarts.
 */
#include "size/ZRK_SizeReport.h"

#include <cstring>
#include <new>

ZRK_SizeReport::ZRK_SizeReport()
{
    m_valid = m_root.IsValidObject() && m_users.IsValid() ? 1 : 0;
}

ZRK_SizeReport::~ZRK_SizeReport() = default;

void ZRK_SizeReport::ClearAll()
{
    // The root and the export node point into pool memory, so both are reset together with the
    // pools.
    m_root = ZRK_SizeTree();
    m_exportTree = nullptr;
    m_pools.clear();
    m_nextTreeId = 1;
    m_users.ClearAll();
    m_results.Clear();
    m_inputs.Clear();
    m_actionResults.ClearAll();
    m_saved = m_loaded = 0;
    ClearHeader();
    ClearTotals();
    m_comment[0] = '\0';
}

ZRK_MemPool1* ZRK_SizeReport::NewPool()
{
    try {
        m_pools.push_back(std::make_unique<ZRK_MemPool1>());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return m_pools.back().get();
}

ZRK_SizeTree* ZRK_SizeReport::NewNode(ZRK_MemPool1* pool)
{
    void* block = pool ? pool->AllocBuffer(sizeof(ZRK_SizeTree)) : nullptr;
    if (!block) return nullptr;
    auto* node = new (block) ZRK_SizeTree();
    node->SetTreeId(m_nextTreeId++);
    return node;
}

char* ZRK_SizeReport::CopyName(ZRK_MemPool1* pool, const char* name, uint32_t length)
{
    // The terminator needs a byte too, so the longest accepted name is kPageData - 1 bytes; name
    // itself need not be terminated.
    if (!pool || length >= ZRK_MemPool1::kPageData) return nullptr;
    auto* copy = reinterpret_cast<char*>(pool->AllocBuffer(length + 1));
    if (!copy) return nullptr;
    memcpy(copy, name, length);
    copy[length] = '\0';
    return copy;
}

uint64_t ZRK_SizeReport::GetPoolBytes() const
{
    uint64_t bytes = 0;
    for (const auto& pool : m_pools)
        bytes += uint64_t(pool->GetPageCount()) * sizeof(tagZRK_QUIL_MEM_PAGE);
    return bytes;
}
