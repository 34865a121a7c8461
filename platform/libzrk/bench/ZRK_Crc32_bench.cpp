// CRC-32 of a 512 KB buffer (about a command list's configuration image):
// zlib's crc32_z against ZRK_Crc32 by each path this CPU runs, in MB/s, best
// of five passes of about 0.2 s each.
#include "ZRK_Crc32.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>
#include <zlib.h>

namespace
{

using Clock = std::chrono::steady_clock;

// Calls crc(previous, data, size) 400 times per pass and keeps the fastest pass, which is the one
// least disturbed by other work. One pass covers 400 x 524,288 = 209,715,200 bytes, so a pass of
// 0.1 s counts as about 2097 MB/s (1 MB = 1,000,000 bytes).
template <class Crc> double MegabytesPerSecond(const std::vector<uint8_t>& buffer, Crc crc)
{
    double best = 0;
    uint32_t sink = 0; // keeps the calls from being optimised away
    for (int pass = 0; pass < 5; ++pass) {
        const int rounds = 400;
        const Clock::time_point start = Clock::now();
        // Each call starts from the result of the one before, so the calls form a chain and cannot
        // be folded into one or run side by side.
        for (int i = 0; i < rounds; ++i)
            sink ^= crc(sink, buffer.data(), buffer.size());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::max(best, static_cast<double>(buffer.size()) * rounds / seconds / 1e6);
    }
    // Reading sink here makes the results count as used; at most one space is printed.
    if (sink == 0x5EED) printf(" ");
    return best;
}

const char* PathName(ZRK_Crc32Path path)
{
    switch (path) {
    case ZRK_Crc32Path::Zlib: return "zlib";
    case ZRK_Crc32Path::Pclmul: return "PCLMULQDQ";
    case ZRK_Crc32Path::Vpclmul: return "VPCLMULQDQ";
    }
    // Reached for a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new path lacks a name.
    return "?";
}

} // namespace

int main()
{
    std::vector<uint8_t> buffer(512 * 1024);
    // A fixed seed gives the same bytes on every run. Bits 16 to 23 are taken because the low bits
    // of such a generator repeat after short cycles; the first byte is 108.
    uint32_t seed = 7;
    for (uint8_t& byte : buffer) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    // Stays zero where getloadavg supplies no value.
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("cores: %u   load: %.2f %.2f %.2f\n", std::thread::hardware_concurrency(), load[0], load[1], load[2]);
    printf("CRC-32 of %zu KB, best of 5 passes; ZRK_Crc32 takes %s\n", buffer.size() / 1024,
           PathName(ZRK_Crc32BestPath()));
    printf("zlib crc32_z:              %8.0f MB/s\n",
           MegabytesPerSecond(buffer, [](uint32_t crc, const void* p, size_t n) {
               return static_cast<uint32_t>(crc32_z(crc, static_cast<const Bytef*>(p), n));
           }));
    for (ZRK_Crc32Path path : {ZRK_Crc32Path::Pclmul, ZRK_Crc32Path::Vpclmul}) {
        // Relies on the enumerators and this list both rising from the least to the most demanding
        // path: once one is above the best, the rest are too.
        if (path > ZRK_Crc32BestPath()) break;
        printf("ZRK_Crc32 by %-12s %8.0f MB/s\n", PathName(path),
               MegabytesPerSecond(
                   buffer, [path](uint32_t crc, const void* p, size_t n) { return ZRK_Crc32By(path, crc, p, n); }));
    }
    return 0;
}
