/*
 * Keeps one record per category text and adds files and bytes to it. A name is looked up in
 * m_index first; a miss cuts a record from the pool and enters it into the hash, the vector and
 * the index. Clear empties these three before the pool whose memory they point to.
 */
#include "analysis/WPQ_CategoryTable.h"

#include "ZRK_Report.h"

#include <algorithm>
#include <cstring>
#include <new>

int WPQ_CategoryTable::AddCounts(const char* name, const char* key, uint32_t files, uint64_t space, const char* owner,
                                 bool* created)
{
    *created = false;
    auto found = m_index.find(std::string_view(name));
    tagZRK_CLS_CATEGORY* c = found == m_index.end() ? nullptr : found->second;
    if (!c) {
        // The record, its name and its key are cut from the page pool, which
        // frees them all at once.
        const size_t nameSize = strlen(name) + 1, keySize = key ? strlen(key) + 1 : 0;
        // One block holds the record and both texts: name "TXT" with key "TXT" takes the size of
        // the record plus 4 plus 4 bytes.
        unsigned char* block = m_pool.AllocBuffer(uint32_t(sizeof(tagZRK_CLS_CATEGORY) + nameSize + keySize));
        if (block) {
            char* text = reinterpret_cast<char*>(block + sizeof(tagZRK_CLS_CATEGORY));
            memcpy(text, name, nameSize);
            if (key) memcpy(text + nameSize, key, keySize);
            c = new (block) tagZRK_CLS_CATEGORY{text, key ? text + nameSize : nullptr, 0, 0, 0};
        }
        if (!block || !m_hash.AddItem(c, name)) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s: cannot alloc category - %s", owner, name);
            return 0;
        }
        try {
            m_records.push_back(c);
            // The key views the record's own copy of the name, as the caller's buffer may be gone
            // after the call.
            m_index.emplace(std::string_view(c->name), c);
        } catch (const std::bad_alloc&) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s: cannot alloc category - %s", owner, name);
            return 0;
        }
        *created = true;
    }
    c->files += files;
    c->space += space;
    return 1;
}

void WPQ_CategoryTable::Clear()
{
    m_records.clear();
    m_index.clear();
    m_hash = ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>(); // the table has no removal: assigning empties it
    m_pool.ClearAll();
}

tagZRK_CLS_CATEGORY** WPQ_CategoryTable::NewArray(uint32_t* count) const
{
    *count = uint32_t(m_records.size());
    // At least one element is requested, so null means that memory ran out and not that the table
    // is empty.
    auto** array = new (std::nothrow) tagZRK_CLS_CATEGORY*[m_records.size() ? m_records.size() : 1];
    if (array) std::copy(m_records.begin(), m_records.end(), array);
    return array;
}
