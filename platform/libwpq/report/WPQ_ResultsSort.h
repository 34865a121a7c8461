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

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace WPQ_ResultsSort
{

constexpr uint32_t kModeCount = 4;

// Lowers a counter by an amount, stopping at 0: inconsistent counts must not
// wrap around to huge values.
template <class T> inline T SubClamp(T value, T amount)
{
    return amount > value ? T(0) : T(value - amount);
}

// Whether an entry of xSpace bytes, xFiles files and name xName comes before
// one of ySpace, yFiles and yName in sorting mode (any mode but 1, 2 and 3 is
// taken as 0), ties by name: the one order of results rows.
inline bool RankBefore(uint64_t xSpace, uint64_t xFiles, const char* xName, uint64_t ySpace, uint64_t yFiles,
                       const char* yName, uint32_t mode)
{
    const bool bySpace = mode != 1 && mode != 3;
    const bool descending = mode != 2 && mode != 3;
    const uint64_t kx = bySpace ? xSpace : xFiles, ky = bySpace ? ySpace : yFiles;
    if (kx != ky) return descending ? kx > ky : kx < ky;
    return strcmp(xName ? xName : "", yName ? yName : "") < 0;
}

// The same for two groups or two classes, by their plain or (filtered)
// filter counters.
template <class T> bool Before(const T* x, const T* y, uint32_t mode, bool filtered)
{
    return RankBefore(filtered ? x->GetFilterSpace() : x->GetTotalSize(),
                      filtered ? x->GetFilterFiles() : x->GetFileCount(), x->GetSortName(),
                      filtered ? y->GetFilterSpace() : y->GetTotalSize(),
                      filtered ? y->GetFilterFiles() : y->GetFileCount(), y->GetSortName(), mode);
}

template <class T, uint32_t Mode, bool Filtered> int Compare(const void* a, const void* b)
{
    const T* x = static_cast<const typename ZRK_List<T*>::SortEntry*>(a)->item->GetValue();
    const T* y = static_cast<const typename ZRK_List<T*>::SortEntry*>(b)->item->GetValue();
    return Before(x, y, Mode, Filtered) ? -1 : Before(y, x, Mode, Filtered) ? 1 : 0;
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

// The values of a list of group or class pointers in the order of sorting
// mode, the list itself unchanged (others may be reading the report).
template <class T> std::vector<T*> Ordered(ZRK_List<T*>* list, uint32_t mode, int filtered)
{
    std::vector<T*> out;
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        out.push_back(item->GetValue());
    std::stable_sort(out.begin(), out.end(), [&](const T* x, const T* y) { return Before(x, y, mode, filtered != 0); });
    return out;
}

} // namespace WPQ_ResultsSort
