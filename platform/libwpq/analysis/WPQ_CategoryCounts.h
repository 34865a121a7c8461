#pragma once
// Files and bytes per category text, counted by one thread apart from a
// classifier's categories and added to them in one go
// (WPQ_CategoryTable::AddCounts). The engine threads of a live run count
// the files of a folder here without a lock and hand the folder's counts on
// under the classifier's lock: the lock is taken once a folder, not once a
// file.
//
// Threads: one thread counts into an object; MergeInto runs on the table's
// one writer (the thread that owns the object may be another, once it has
// stopped counting). Not copyable.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class WPQ_CategoryTable;

class WPQ_CategoryCounts
{
  public:
    enum : uint32_t { kNameSize = 260 };

    WPQ_CategoryCounts() = default;
    WPQ_CategoryCounts(const WPQ_CategoryCounts&) = delete;
    WPQ_CategoryCounts& operator=(const WPQ_CategoryCounts&) = delete;

    // Counts one file of size bytes in each of its count categories (the
    // texts a classifier built for it) and in the totals.
    void CountFile(const char (*names)[kNameSize], uint32_t count, uint64_t size);
    // Adds every category into table (with its name as file-type key when
    // keyed) and the totals into *files and *space, counts the categories the
    // table made in *created, and empties the object. 0 when the table ran
    // out of memory (reported there in the name of owner); the object is
    // emptied all the same.
    int MergeInto(WPQ_CategoryTable* table, int keyed, const char* owner, uint32_t* created, uint32_t* files,
                  uint64_t* space);
    int IsEmpty() const { return m_files == 0 ? 1 : 0; }
    void Clear();

  private:
    struct Counts {
        uint32_t files = 0;
        uint64_t space = 0;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::unordered_map<std::string, Counts, Hash, std::equal_to<>> m_table;
    // Neighbouring files mostly share their category: the last one found.
    std::string_view m_lastName;
    Counts* m_last = nullptr;
    uint32_t m_files = 0;
    uint64_t m_space = 0;
};
