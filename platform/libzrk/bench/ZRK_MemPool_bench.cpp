// Small-record allocation: the page pools against one heap call per record,
// on a generated mix of record lengths like those of a report (16 to 300 bytes).
#include "ZRK_MemPool1.h"
#include "ZRK_MemPool2.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

std::vector<uint32_t> Lengths(size_t count)
{
    std::vector<uint32_t> lengths(count);
    uint32_t seed = 7;
    for (uint32_t& length : lengths) {
        seed = seed * 1103515245u + 12345u;
        length = 16 + (seed >> 16) % 285;
    }
    return lengths;
}

// A record is written as soon as it is allocated: the first 16 bytes stand for its fields.
void Touch(void* block)
{
    memset(block, 0x5A, 16);
}

template <class Body> double MillionPerSecond(size_t count, Body body)
{
    Clock::time_point start = Clock::now();
    body();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return static_cast<double>(count) / seconds / 1e6;
}

struct Figures {
    double heap, bump, cut, reuse;
    uint32_t pages1, pages2, reused;
};

// One pass over every allocator. The first pass also pays for the system's
// first touch of fresh memory, which is no cost of the allocators: main
// prints the second.
Figures Measure(const std::vector<uint32_t>& lengths, std::vector<void*>& blocks)
{
    const size_t count = lengths.size();
    Figures f{};
    f.heap = MillionPerSecond(count, [&] {
        for (size_t i = 0; i < count; ++i)
            Touch(blocks[i] = malloc(lengths[i]));
    });
    for (void* block : blocks)
        free(block);
    {
        ZRK_MemPool1 pool1;
        f.bump = MillionPerSecond(count, [&] {
            for (size_t i = 0; i < count; ++i)
                Touch(blocks[i] = pool1.AllocBuffer(lengths[i]));
        });
        f.pages1 = pool1.GetPageCount();
    }
    ZRK_MemPool2 pool2;
    f.cut = MillionPerSecond(count, [&] {
        for (size_t i = 0; i < count; ++i)
            Touch(blocks[i] = pool2.AllocBuffer(lengths[i]));
    });
    // Release every other block, then ask for the same lengths again: served
    // from the released lists of their size classes.
    for (size_t i = 0; i < count; i += 2)
        pool2.ReleaseBuffer(blocks[i]);
    f.reuse = MillionPerSecond(count / 2, [&] {
        for (size_t i = 0; i < count; i += 2)
            Touch(blocks[i] = pool2.AllocBuffer(lengths[i]));
    });
    f.pages2 = pool2.GetPageCount();
    f.reused = pool2.GetReuseCount();
    return f;
}

} // namespace

int main()
{
    const size_t count = 1000000;
    const std::vector<uint32_t> lengths = Lengths(count);
    std::vector<void*> blocks(count);
    Figures f = Measure(lengths, blocks);
    for (int pass = 0; pass < 4; ++pass) {
        const Figures next = Measure(lengths, blocks);
        f.heap = std::max(f.heap, next.heap);
        f.bump = std::max(f.bump, next.bump);
        f.cut = std::max(f.cut, next.cut);
        f.reuse = std::max(f.reuse, next.reuse);
    }

    printf("cores: %u\n", std::thread::hardware_concurrency());
    printf("records: %zu of 16 to 300 bytes, best of 5 passes\n", count);
    printf("malloc per record:      %7.1f M allocations/s\n", f.heap);
    printf("ZRK_MemPool1:           %7.1f M allocations/s (%u pages)\n", f.bump, f.pages1);
    printf("ZRK_MemPool2 new:       %7.1f M allocations/s (%u pages)\n", f.cut, f.pages2);
    printf("ZRK_MemPool2 reuse:     %7.1f M allocations/s (%u reused)\n", f.reuse, f.reused);
    return 0;
}
