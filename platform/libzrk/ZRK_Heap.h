#pragma once
// The process heap of the system: item names, field texts, sort arrays, pool
// pages and rings come from here. A block allocated here is freed here, by
// whichever library happens to delete its holder.
//
// Allocation failures are rare on Linux, so the code paths that handle them
// would otherwise go untested: ZRK_SetHeapAllocFaults makes the next
// allocations fail on purpose.
#include <cstddef>
#include <cstdint>

// Returns size bytes, or null when the allocation fails (or a fault is armed).
// A size of 0 still returns a unique block.
void* ZRK_HeapAlloc(size_t size);

// Frees a block of ZRK_HeapAlloc or ZRK_HeapStrDup; null is ignored.
void ZRK_HeapFree(void* block);

// A heap copy of text with its NUL, or null when text is null or the
// allocation fails. The caller frees it with ZRK_HeapFree.
char* ZRK_HeapStrDup(const char* text);

// Test hook: the next count heap allocations of any thread fail; 0 disarms.
// Returns the number that was still armed.
uint32_t ZRK_SetHeapAllocFaults(uint32_t count);
