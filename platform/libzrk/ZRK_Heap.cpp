/*
 * Puts malloc and free behind one door, with a process-wide count of armed faults that each
 * allocation consults first.
 */
#include "ZRK_Heap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
std::atomic<uint32_t> g_faults{0};

// Consumes one armed fault, if any; true when this allocation must fail.
bool TakeFault()
{
    uint32_t left = g_faults.load(std::memory_order_relaxed);
    while (left != 0) {
        // A failed exchange reloads left, so threads racing for the last fault cannot both take
        // it.
        if (g_faults.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return true;
    }
    return false;
}
} // namespace

void* ZRK_HeapAlloc(size_t size)
{
    if (TakeFault()) return nullptr;
    // malloc(0) may return null, which callers would take for a failure.
    return malloc(size ? size : 1);
}

void ZRK_HeapFree(void* block)
{
    free(block);
}

char* ZRK_HeapStrDup(const char* text)
{
    if (!text) return nullptr;
    size_t length = strlen(text) + 1;
    char* copy = static_cast<char*>(ZRK_HeapAlloc(length));
    if (copy) memcpy(copy, text, length);
    return copy;
}

uint32_t ZRK_SetHeapAllocFaults(uint32_t count)
{
    return g_faults.exchange(count, std::memory_order_relaxed);
}
