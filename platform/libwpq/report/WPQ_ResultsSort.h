#pragma once
// The one place that decides how results groups and classes are ordered and
// how their counters are lowered.
//
// Sorting modes (the command's): 0 disk space descending, 1 file count
// descending, 2 disk space ascending, 3 file count ascending. With the filter
// flag the filter counters decide instead of the plain ones. Ties are broken
// by name so that the order is the same on every run. The files of a class
// follow the same modes by their size: 0 and 1 the largest first, 2 and 3 the
// smallest first.
#include "ZRK_List.h"
#include "report/WPQ_FileRecords.h"

#include <cstdint>
#include <cstring>

namespace WPQ_ResultsSort
{

constexpr uint32_t kModeCount = 4;

// Lowers a counter by an amount, stopping at 0: inconsistent counts must not
// wrap around to huge values.
template <class T> inline T SubClamp(T value, T amount)
{
    return amount > value ? T(0) : T(value - amount);
}

template <class T, uint32_t Mode, bool Filtered> int Compare(const void* a, const void* b)
{
    const T* x = static_cast<const typename ZRK_List<T*>::SortEntry*>(a)->item->GetValue();
    const T* y = static_cast<const typename ZRK_List<T*>::SortEntry*>(b)->item->GetValue();
    const bool bySpace = Mode == 0 || Mode == 2;
    const bool descending = Mode < 2;
    uint64_t kx = bySpace ? (Filtered ? x->GetFilterSpace() : x->GetTotalSize())
                          : (Filtered ? x->GetFilterFiles() : x->GetFileCount());
    uint64_t ky = bySpace ? (Filtered ? y->GetFilterSpace() : y->GetTotalSize())
                          : (Filtered ? y->GetFilterFiles() : y->GetFileCount());
    if (kx != ky) return (kx < ky) == descending ? 1 : -1;
    const char* nx = x->GetSortName();
    const char* ny = y->GetSortName();
    return strcmp(nx ? nx : "", ny ? ny : "");
}

// Whether sorting mode lists a class's files the smallest first (any mode
// but 2 and 3 lists the largest first).
inline bool FilesAscending(uint32_t mode)
{
    return mode == 2 || mode == 3;
}

// Whether a file of size aSize named aName comes before one of bSize and
// bName in sorting mode (0..3; any other mode is taken as 0), ties by name.
inline bool FileBefore(uint64_t aSize, const char* aName, uint64_t bSize, const char* bName, uint32_t mode)
{
    if (aSize != bSize) return FilesAscending(mode) ? aSize < bSize : aSize > bSize;
    return strcmp(aName, bName) < 0;
}

// The same for two file entries.
inline bool FileBefore(const tagWPQ_FILE_EX* a, const tagWPQ_FILE_EX* b, uint32_t mode)
{
    return FileBefore(a->size, a->fileName, b->size, b->fileName, mode);
}

// Sorts a list of group or class pointers; 0 for a mode outside 0..3 (the
// list is left as it was) or when the sort array cannot be allocated.
template <class T> int SortList(ZRK_List<T*>* list, uint32_t mode, int filtered)
{
    using Func = int (*)(const void*, const void*);
    static const Func table[2][kModeCount] = {
        {Compare<T, 0, false>, Compare<T, 1, false>, Compare<T, 2, false>, Compare<T, 3, false>},
        {Compare<T, 0, true>, Compare<T, 1, true>, Compare<T, 2, true>, Compare<T, 3, true>},
    };
    if (mode >= kModeCount) return 0;
    return list->SortItems(table[filtered ? 1 : 0][mode]);
}

} // namespace WPQ_ResultsSort
