#pragma once
// The categories a classifier counts: one record per category text with its
// files and bytes, found by name through a hash (the classifiers hand it out
// as GetCatHash) and kept in the order they were made. Records and their
// texts are cut from one page pool and go together in Clear. Lookups go
// through an index of their own, so a table of many thousand categories (a
// folder per category) costs one hash probe per file, whatever the byte sums
// of the names do to the 256 buckets of GetCatHash.
//
// Threads: one writer; readers wait until the writer has finished.
// Not copyable: the records point into the pool.
#include "ZRK_MemPool1.h"
#include "ZRK_NameHashTable.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

struct tagZRK_CLS_CATEGORY {
    char* name; // owned by the classifier
    char* key;  // file-type text for an icon (extensions), or null
    uint32_t files;
    uint64_t space;
    int selected; // written by the categories pane
};

class WPQ_CategoryTable
{
  public:
    WPQ_CategoryTable() = default;
    WPQ_CategoryTable(const WPQ_CategoryTable&) = delete;
    WPQ_CategoryTable& operator=(const WPQ_CategoryTable&) = delete;

    // Counts one file of size bytes in the category name, made (with key,
    // which may be null) when it is new; *created tells which. 0 when memory
    // runs out (reported in the name of owner; nothing is counted).
    int Add(const char* name, const char* key, uint64_t size, const char* owner, bool* created)
    {
        return AddCounts(name, key, 1, size, owner, created);
    }
    // The same for files files of space bytes at once (a worker's totals).
    int AddCounts(const char* name, const char* key, uint32_t files, uint64_t space, const char* owner, bool* created);
    void Clear();
    // The records in the order they were made, in a new[] array the caller
    // delete[]s (an empty array when there is none); null when memory runs out.
    tagZRK_CLS_CATEGORY** NewArray(uint32_t* count) const;

    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* GetHash() { return &m_hash; }
    ZRK_MemPool1* GetPool() { return &m_pool; }

  private:
    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*> m_hash;
    ZRK_MemPool1 m_pool;
    std::vector<tagZRK_CLS_CATEGORY*> m_records;                        // in m_pool
    std::unordered_map<std::string_view, tagZRK_CLS_CATEGORY*> m_index; // views of the records' names
};
