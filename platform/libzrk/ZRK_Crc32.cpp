#include "ZRK_Crc32.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{

uint32_t ZlibCrc(uint32_t crc, const uint8_t* data, size_t size)
{
    return static_cast<uint32_t>(crc32_z(crc, data, size));
}

#if defined(__x86_64__)

// The build targets every x86-64, so the folding code is compiled for the
// instructions it needs function by function and runs only where
// ZRK_Crc32BestPath() found them.
#define ZRK_CRC_SSE gnu::target("pclmul,sse4.1")
#define ZRK_CRC_AVX512 gnu::target("avx512f,vpclmulqdq,pclmul,sse4.1")

// Folding works on the message as a polynomial over GF(2), 16 bytes (a block)
// at a time: a block X = H·x^64 + L (H its first eight bytes) that stands d
// bits before a later block contributes X·x^d mod P to it, so it can be
// multiplied on and added there without changing the remainder. The
// carry-less product of a half of X with a multiplier held reflected in bits
// 1..32 of its lane comes out aligned with that later block when the
// multiplier is x^(d+32) mod P for H and x^(d-32) mod P for L.
constexpr uint64_t FoldMultiplier(unsigned power)
{
    uint32_t reflected = 0x80000000u; // x^0
    for (unsigned i = 0; i < power; ++i)
        reflected = (reflected & 1) ? (reflected >> 1) ^ 0xEDB88320u : reflected >> 1;
    return uint64_t(reflected) << 1;
}

struct FoldPair {
    uint64_t first, second;
};

constexpr FoldPair FoldBy(unsigned bits)
{
    return {FoldMultiplier(bits + 32), FoldMultiplier(bits - 32)};
}

// Distances in bits: one to three blocks (the lanes of a wide register into
// its last), four blocks (the 64-byte step) and sixteen (the 256-byte step).
constexpr FoldPair kFoldBy128 = FoldBy(128);
constexpr FoldPair kFoldBy256 = FoldBy(256);
constexpr FoldPair kFoldBy384 = FoldBy(384);
constexpr FoldPair kFoldBy512 = FoldBy(512);
constexpr FoldPair kFoldBy2048 = FoldBy(2048);

[[ZRK_CRC_SSE]] __m128i LoadBlock(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

[[ZRK_CRC_SSE]] __m128i Multipliers(FoldPair pair)
{
    return _mm_set_epi64x(static_cast<int64_t>(pair.second), static_cast<int64_t>(pair.first));
}

[[ZRK_CRC_SSE]] __m128i FoldBlock(__m128i x, __m128i multipliers, __m128i onto)
{
    const __m128i first = _mm_clmulepi64_si128(x, multipliers, 0x00);
    const __m128i second = _mm_clmulepi64_si128(x, multipliers, 0x11);
    return _mm_xor_si128(_mm_xor_si128(first, second), onto);
}

// zlib's register starts as ~crc; added to the first four bytes it leaves
// the CRC of the changed message from a zero register, which is what
// folding computes.
[[ZRK_CRC_SSE]] __m128i StartRegister(uint32_t crc)
{
    return _mm_cvtsi32_si128(static_cast<int>(~crc));
}

// x holds the whole message before p, folded; the blocks left are folded
// onto it one by one. What remains is x's own CRC from a zero register
// (zlib's start value ~0) continued over the last bytes.
[[ZRK_CRC_SSE]] uint32_t FinishFolding(__m128i x, const uint8_t* p, size_t size)
{
    const __m128i multipliers = Multipliers(kFoldBy128);
    for (; size >= 16; p += 16, size -= 16)
        x = FoldBlock(x, multipliers, LoadBlock(p));
    alignas(16) uint8_t bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), x);
    return ZlibCrc(ZlibCrc(0xFFFFFFFFu, bytes, sizeof bytes), p, size);
}

// Four independent chains hide the multiplier's latency.
// REQUIRES: size >= 64.
[[ZRK_CRC_SSE]] uint32_t PclmulCrc(uint32_t crc, const uint8_t* p, size_t size)
{
    __m128i x0 = _mm_xor_si128(LoadBlock(p), StartRegister(crc));
    __m128i x1 = LoadBlock(p + 16);
    __m128i x2 = LoadBlock(p + 32);
    __m128i x3 = LoadBlock(p + 48);
    const __m128i step = Multipliers(kFoldBy512);
    for (p += 64, size -= 64; size >= 64; p += 64, size -= 64) {
        x0 = FoldBlock(x0, step, LoadBlock(p));
        x1 = FoldBlock(x1, step, LoadBlock(p + 16));
        x2 = FoldBlock(x2, step, LoadBlock(p + 32));
        x3 = FoldBlock(x3, step, LoadBlock(p + 48));
    }
    const __m128i next = Multipliers(kFoldBy128);
    return FinishFolding(FoldBlock(FoldBlock(FoldBlock(x0, next, x1), next, x2), next, x3), p, size);
}

[[ZRK_CRC_AVX512]] __m512i FoldWide(__m512i x, __m512i multipliers, __m512i onto)
{
    const __m512i first = _mm512_clmulepi64_epi128(x, multipliers, 0x00);
    const __m512i second = _mm512_clmulepi64_epi128(x, multipliers, 0x11);
    return _mm512_ternarylogic_epi64(first, second, onto, 0x96); // first ^ second ^ onto
}

[[ZRK_CRC_AVX512]] __m512i WideMultipliers(FoldPair pair)
{
    const auto first = static_cast<int64_t>(pair.first), second = static_cast<int64_t>(pair.second);
    return _mm512_set_epi64(second, first, second, first, second, first, second, first);
}

// The same folding as PclmulCrc, four blocks to a register.
// REQUIRES: size >= 256.
[[ZRK_CRC_AVX512]] uint32_t VpclmulCrc(uint32_t crc, const uint8_t* p, size_t size)
{
    __m512i x0 = _mm512_xor_si512(_mm512_loadu_si512(p), _mm512_zextsi128_si512(StartRegister(crc)));
    __m512i x1 = _mm512_loadu_si512(p + 64);
    __m512i x2 = _mm512_loadu_si512(p + 128);
    __m512i x3 = _mm512_loadu_si512(p + 192);
    const __m512i step = WideMultipliers(kFoldBy2048);
    for (p += 256, size -= 256; size >= 256; p += 256, size -= 256) {
        x0 = FoldWide(x0, step, _mm512_loadu_si512(p));
        x1 = FoldWide(x1, step, _mm512_loadu_si512(p + 64));
        x2 = FoldWide(x2, step, _mm512_loadu_si512(p + 128));
        x3 = FoldWide(x3, step, _mm512_loadu_si512(p + 192));
    }
    const __m512i next = WideMultipliers(kFoldBy512);
    const __m512i wide = FoldWide(FoldWide(FoldWide(x0, next, x1), next, x2), next, x3);
    // Its four blocks into the last, through memory: GCC 12's lane
    // extraction intrinsics trip -Wuninitialized on their own headers.
    alignas(64) uint8_t blocks[64];
    _mm512_store_si512(blocks, wide);
    __m128i x = LoadBlock(blocks + 48);
    x = FoldBlock(LoadBlock(blocks), Multipliers(kFoldBy384), x);
    x = FoldBlock(LoadBlock(blocks + 16), Multipliers(kFoldBy256), x);
    x = FoldBlock(LoadBlock(blocks + 32), Multipliers(kFoldBy128), x);
    return FinishFolding(x, p, size);
}

#undef ZRK_CRC_SSE
#undef ZRK_CRC_AVX512

ZRK_Crc32Path DetectCrcPath()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq")) return ZRK_Crc32Path::Vpclmul;
    if (__builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1")) return ZRK_Crc32Path::Pclmul;
    return ZRK_Crc32Path::Zlib;
}

#else

// Other processors have zlib's code only: DetectCrcPath() never selects these.
uint32_t PclmulCrc(uint32_t crc, const uint8_t* p, size_t size)
{
    return ZlibCrc(crc, p, size);
}

uint32_t VpclmulCrc(uint32_t crc, const uint8_t* p, size_t size)
{
    return ZlibCrc(crc, p, size);
}

ZRK_Crc32Path DetectCrcPath()
{
    return ZRK_Crc32Path::Zlib;
}

#endif

} // namespace

ZRK_Crc32Path ZRK_Crc32BestPath()
{
    static const ZRK_Crc32Path best = DetectCrcPath();
    return best;
}

uint32_t ZRK_Crc32By(ZRK_Crc32Path path, uint32_t crc, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (path > ZRK_Crc32BestPath()) path = ZRK_Crc32BestPath();
    // A null data is zlib's to answer. A buffer shorter than a path's first
    // step goes to the next slower one: the registers need that much to
    // start, and below it zlib's tables are as fast.
    if (p == nullptr) path = ZRK_Crc32Path::Zlib;
    switch (path) {
    case ZRK_Crc32Path::Vpclmul:
        if (size >= 256) return VpclmulCrc(crc, p, size);
        [[fallthrough]];
    case ZRK_Crc32Path::Pclmul:
        if (size >= 64) return PclmulCrc(crc, p, size);
        [[fallthrough]];
    case ZRK_Crc32Path::Zlib: return ZlibCrc(crc, p, size);
    }
    return ZlibCrc(crc, p, size);
}

uint32_t ZRK_Crc32(uint32_t crc, const void* data, size_t size)
{
    return ZRK_Crc32By(ZRK_Crc32BestPath(), crc, data, size);
}
