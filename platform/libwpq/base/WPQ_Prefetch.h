#pragma once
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
