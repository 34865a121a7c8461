#pragma once
// Orders the files of a listing by their sizes in time linear in their
// number: a radix sort of the 64-bit sizes, a byte at a time from the
// lowest, which skips the bytes in which all sizes agree (the high ones, for
// most listings). A large class is sorted in a few passes over its files
// where a comparison sort takes some twenty.
//
// The sort is stable: files of one size keep the order they came in.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class WPQ_SizeSort
{
  public:
    // Sorts items by their member size, the smallest first when ascending,
    // else the largest first; scratch is room the sort may use (kept by the
    // caller from one sort to the next, it is allocated once).
    template <class T> static void Sort(std::vector<T>* items, std::vector<T>* scratch, bool ascending)
    {
        const size_t n = items->size();
        if (n < 2) return;
        // The key sorts ascending: the largest first is the complement's order.
        const uint64_t flip = ascending ? 0 : ~uint64_t(0);
        std::array<std::array<size_t, 256>, 8> counts{};
        for (const T& item : *items) {
            const uint64_t key = uint64_t(item.size) ^ flip;
            for (int b = 0; b < 8; ++b)
                ++counts[b][(key >> (8 * b)) & 0xff];
        }
        scratch->resize(n);
        std::vector<T>* from = items;
        std::vector<T>* to = scratch;
        for (int b = 0; b < 8; ++b) {
            if (Uniform(counts[b], n)) continue;
            size_t at = 0;
            for (size_t& count : counts[b]) {
                const size_t c = count;
                count = at;
                at += c;
            }
            for (const T& item : *from)
                (*to)[counts[b][((uint64_t(item.size) ^ flip) >> (8 * b)) & 0xff]++] = item;
            std::swap(from, to);
        }
        if (from != items) items->swap(*from);
    }

  private:
    // Whether every key has the same byte there: that pass would change nothing.
    static bool Uniform(const std::array<size_t, 256>& counts, size_t n)
    {
        for (size_t count : counts)
            if (count) return count == n;
        return true;
    }
};
