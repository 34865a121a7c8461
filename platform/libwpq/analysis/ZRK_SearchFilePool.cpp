/*
 * Stores each found file as one pool block, the record with its name right behind it, and lists
 * the blocks by pointer in order of arrival. Pointers from AddFile and GetFile must not be used
 * after ClearAll.
 */
#include "analysis/ZRK_SearchFilePool.h"

#include <cstring>
#include <new>

tagZRK_SEARCH_FILE* ZRK_SearchFilePool::AddFile(const tagZRK_SEARCH_FILE& record, const char* name)
{
    if (!name) return nullptr;
    size_t length = strlen(name);
    // Record, name and terminator must fit one page, so with the 64-byte record the longest name
    // is kPageData - 65 bytes.
    if (length >= ZRK_MemPool1::kPageData - sizeof(tagZRK_SEARCH_FILE)) return nullptr;
    // Room in the index first: a record cut from the pool cannot be given back.
    try {
        // Capacity goes 64, 128, 256, so the push_back below never has to allocate.
        if (m_files.size() == m_files.capacity()) m_files.reserve(m_files.empty() ? 64 : m_files.size() * 2);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    unsigned char* block = m_memPool.AllocBuffer(uint32_t(sizeof(tagZRK_SEARCH_FILE) + length + 1));
    if (!block) return nullptr;
    auto* stored = new (block) tagZRK_SEARCH_FILE(record);
    char* text = reinterpret_cast<char*>(block + sizeof(tagZRK_SEARCH_FILE));
    memcpy(text, name, length + 1);
    stored->fileName = text;
    stored->nameLength = uint32_t(length);
    m_files.push_back(stored);
    ++m_resultCount;
    return stored;
}

int ZRK_SearchFilePool::GetFile(uint32_t pos, tagZRK_SEARCH_FILE** record) const
{
    if (!record || pos >= m_files.size()) return 0;
    *record = m_files[pos];
    return 1;
}

void ZRK_SearchFilePool::ClearAll()
{
    m_files.clear();
    m_memPool.ClearAll();
    m_resultCount = 0;
}
