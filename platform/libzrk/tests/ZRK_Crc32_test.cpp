// ZRK_Crc32 against zlib's crc32_z, by every path this CPU runs: lengths on
// both sides of each path's steps, every alignment of the start, start values
// and chaining.
#include "ZRK_Crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>
#include <zlib.h>

namespace
{

uint32_t Crc32Reference(uint32_t crc, const uint8_t* data, size_t size)
{
    return static_cast<uint32_t>(crc32_z(crc, data, size));
}

const std::vector<uint8_t>& Crc32RandomBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out((1u << 20) + 13 + 16);
        std::mt19937 random(20240611);
        for (uint8_t& byte : out)
            byte = static_cast<uint8_t>(random());
        return out;
    }();
    return bytes;
}

// Past the folding steps (16, 64 and 256 bytes) with every remainder, and
// long runs of the loops.
std::vector<size_t> Crc32Lengths()
{
    std::vector<size_t> lengths;
    for (size_t length = 0; length <= 300; ++length)
        lengths.push_back(length);
    for (size_t length : {511, 767, 4095, 4096, 65537, (1 << 20) + 13})
        lengths.push_back(length);
    return lengths;
}

class Crc32Path : public testing::TestWithParam<ZRK_Crc32Path>
{
  protected:
    void SetUp() override
    {
        if (GetParam() > ZRK_Crc32BestPath()) GTEST_SKIP() << "this CPU lacks the path";
    }
    uint32_t Crc(uint32_t crc, const uint8_t* data, size_t size) { return ZRK_Crc32By(GetParam(), crc, data, size); }
};

TEST_P(Crc32Path, MatchesZlibAtEveryLengthAndAlignment)
{
    const uint8_t* bytes = Crc32RandomBytes().data();
    // 0xFFFFFFFF starts the register at zero, which the fast paths add to
    // the first bytes.
    for (uint32_t start : {0u, 0xFFFFFFFFu, 0x9E3779B9u})
        for (size_t length : Crc32Lengths())
            for (size_t offset = 0; offset < 16; ++offset)
                ASSERT_EQ(Crc(start, bytes + offset, length), Crc32Reference(start, bytes + offset, length))
                    << "start " << start << ", length " << length << ", offset " << offset;
}

TEST_P(Crc32Path, ChainsOverParts)
{
    const uint8_t* bytes = Crc32RandomBytes().data() + 3;
    const size_t length = 4096 + 7;
    const uint32_t whole = Crc32Reference(0, bytes, length);
    for (size_t split :
         {size_t(0), size_t(1), size_t(15), size_t(64), size_t(255), size_t(256), size_t(1000), length - 63, length})
        EXPECT_EQ(Crc(Crc(0, bytes, split), bytes + split, length - split), whole) << "split at " << split;
}

INSTANTIATE_TEST_SUITE_P(Paths, Crc32Path,
                         testing::Values(ZRK_Crc32Path::Zlib, ZRK_Crc32Path::Pclmul, ZRK_Crc32Path::Vpclmul));

TEST(Crc32, DefaultPathKnownValuesAndZlibConventions)
{
    const char* check = "123456789";
    EXPECT_EQ(ZRK_Crc32(0, check, 9), 0xCBF43926u);
    EXPECT_EQ(ZRK_Crc32(0x1234u, check, 0), 0x1234u);
    EXPECT_EQ(ZRK_Crc32(0x1234u, nullptr, 1000), 0u);
    const std::vector<uint8_t>& bytes = Crc32RandomBytes();
    EXPECT_EQ(ZRK_Crc32(7, bytes.data(), bytes.size()), Crc32Reference(7, bytes.data(), bytes.size()));
}

} // namespace
