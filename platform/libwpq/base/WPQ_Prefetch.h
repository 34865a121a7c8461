#pragma once
#include <cstddef>

// Starts loading the memory at address into the cache, for a writer that
// images many objects in a row: it asks for the next object's fields while
// it images this one. A command keeps its fields among 41 KB of path
// buffers, so imaging a list whose commands had left the cache waited on one
// miss after another, longer than the imaging itself took. Each class that
// asks names what its Serialize reads in a PrefetchImage beside it; one it
// leaves out costs a miss, nothing else.
inline void WPQ_Prefetch(const void* address)
{
    __builtin_prefetch(address);
}

// The size bytes from address, a cache line at a time.
inline void WPQ_Prefetch(const void* address, size_t size)
{
    constexpr size_t kLine = 64;
    const char* first = static_cast<const char*>(address);
    for (size_t at = 0; at < size; at += kLine)
        __builtin_prefetch(first + at);
    if (size) __builtin_prefetch(first + size - 1);
}

// A text's first bytes: the texts a command images are short, but one that
// starts near the end of a cache line goes on in the next.
inline void WPQ_PrefetchText(const char* text)
{
    WPQ_Prefetch(text, 48);
}
