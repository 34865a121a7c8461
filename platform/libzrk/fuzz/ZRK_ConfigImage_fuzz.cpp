// libFuzzer target for the configuration image parser. Every input is tried
// twice: as it is, and with its checksum made right, so that the fuzzer gets
// past the checksum into the record parser. An accepted image must save back
// to an image that loads to the same bytes again.
#include "ZRK_ConfigImage.h"
#include "ZRK_ConfigObj.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

ZRK_ConfigLimits Limits()
{
    ZRK_ConfigLimits limits;
    limits.maxImageSize = 1 << 20;
    limits.maxFieldCount = 1 << 16;
    limits.maxTextSize = 1 << 16;
    limits.maxDepth = 64;
    return limits;
}

void Try(const uint8_t* data, size_t size)
{
    static const ZRK_ConfigLimits limits = Limits();
    ZRK_ConfigObj target("T");
    uint32_t err = 0;
    if (!target.LoadFromBuffer(data, size, &err, limits)) {
        if (err == 0 || target.GetFieldCount() != 0) abort();
        return;
    }
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    ZRK_ConfigObj again("T");
    if (!target.SaveToBuffer(first, &err, limits)) abort();
    if (!again.LoadFromBuffer(first.data(), first.size(), &err, limits)) abort();
    if (!again.SaveToBuffer(second, &err, limits) || first != second) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Try(data, size);
    if (size >= ZRK_ConfigImage::kHeaderSize) {
        std::vector<uint8_t> fixed(data, data + size);
        const size_t body = ZRK_ConfigImage::kHeaderSize;
        uint32_t crc = static_cast<uint32_t>(crc32_z(0, fixed.data() + body, fixed.size() - body));
        for (int i = 0; i < 4; ++i)
            fixed[20 + i] = static_cast<uint8_t>(crc >> (8 * i));
        Try(fixed.data(), fixed.size());
    }
    return 0;
}
