#pragma once
// CRC-32 of zlib (reflected polynomial 0xEDB88320), the checksum of
// configuration images and report files. Both checksum hundreds of
// kilobytes at a time (every command list a server sends, every report
// section), where zlib runs at about 5 GB/s: this folds 64 bytes
// per step with carry-less multiplication (PCLMULQDQ, or 256 bytes with
// AVX-512 VPCLMULQDQ) when the CPU has it, chosen once per process, and
// leaves short buffers and tails to zlib.
#include <cstddef>
#include <cstdint>

// The same value as zlib's crc32(crc, data, size): start with crc 0, and
// ZRK_Crc32(ZRK_Crc32(0, a, n), b, m) is the CRC of a followed by b. A null
// data gives 0, as zlib's does. Thread-safe; data needs no alignment.
uint32_t ZRK_Crc32(uint32_t crc, const void* data, size_t size);

// The ways ZRK_Crc32 can compute, slowest first.
enum class ZRK_Crc32Path { Zlib, Pclmul, Vpclmul };

// The fastest path this CPU (and this build) runs: the one ZRK_Crc32 takes.
ZRK_Crc32Path ZRK_Crc32BestPath();

// ZRK_Crc32 by the given path, or by ZRK_Crc32BestPath() when the CPU lacks
// it; for the tests and the benchmark, which compare the paths.
uint32_t ZRK_Crc32By(ZRK_Crc32Path path, uint32_t crc, const void* data, size_t size);
