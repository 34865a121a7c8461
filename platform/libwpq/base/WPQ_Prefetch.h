#pragma once
#include <cstddef>

constexpr size_t WPQ_CACHE_LINE_SIZE = 64;
// The bytes of a text asked for: the texts a command images are short, but
// one that starts near the end of a cache line goes on in the next.
constexpr size_t WPQ_TEXT_AHEAD_SIZE = 48;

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

// Every cache line of an object. The size is the type's: the compiler has
// been seen to drop a loop of prefetches over a size known only at run time.
template <class T> void WPQ_PrefetchObject(const T& object)
{
    const char* first = reinterpret_cast<const char*>(&object);
    for (size_t at = 0; at < sizeof(T); at += WPQ_CACHE_LINE_SIZE)
        __builtin_prefetch(first + at);
    __builtin_prefetch(first + sizeof(T) - 1);
}

inline void WPQ_PrefetchText(const char* text)
{
    __builtin_prefetch(text);
    __builtin_prefetch(text + WPQ_TEXT_AHEAD_SIZE - 1);
}
