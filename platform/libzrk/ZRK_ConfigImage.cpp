/*
 * Turns a configuration tree into its binary image and back, leaving the record work to two
 * helpers. Write runs one encoder over the root and its descendants; Read parses into an index and
 * copies that index's root to the target. GetImageSize decodes the header alone and does not look
 * at the node count or CRC.
 */
#include "ZRK_ConfigImage.h"

#include "ZRK_ConfigImageEncoder.h"
#include "ZRK_ConfigIndex.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"

#include <cstring>

namespace
{

uint64_t LittleEndian(const uint8_t* p, int bytes)
{
    // Widened before the shift, since an int cannot be shifted by 56. Bytes 01 02 give 0x0201,
    // 513.
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

} // namespace

bool ZRK_ConfigImage::IsKnownVersion(uint16_t version)
{
    return version == kVersion || version == kCompactVersion;
}

bool ZRK_ConfigImage::HasMagic(const uint8_t* data, size_t size)
{
    return data && size >= sizeof kMagic && memcmp(data, kMagic, sizeof kMagic) == 0;
}

int ZRK_ConfigImage::Write(const ZRK_ConfigObj& root, std::vector<uint8_t>& out, const ZRK_ConfigLimits& limits,
                           uint32_t* err, uint16_t version)
{
    ZRK_ConfigImageEncoder encoder(out, limits, version);
    // Begin reserves the header that Finish fills in, once the body's length and CRC are known.
    return encoder.Begin(err) && encoder.Write(ZRK_ConfigImageEncoder::RecordOf(root), 0, err) &&
           encoder.WriteChildren(root, 0, err) && encoder.Finish(err);
}

int ZRK_ConfigImage::GetImageSize(const uint8_t* data, size_t size, const ZRK_ConfigLimits& limits, uint64_t* total,
                                  uint32_t* err)
{
    if (!data || !total) return ZRK_SetErr(err, ZRK_ERR_INVALID_ARG), 0;
    // A short prefix is compared as far as it goes: "VC" is truncated, "VX" a bad format.
    size_t magicPart = size < sizeof kMagic ? size : sizeof kMagic;
    if (memcmp(data, kMagic, magicPart) != 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    if (size < kHeaderSize) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
    if (!IsKnownVersion(static_cast<uint16_t>(LittleEndian(data + 4, 2))))
        return ZRK_SetErr(err, ZRK_ERR_BAD_VERSION), 0;
    if (LittleEndian(data + 6, 2) != 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    uint64_t body = LittleEndian(data + 8, 8);
    // Subtracting from the limit avoids the wrap that adding 24 to a huge body could cause.
    if (limits.maxImageSize < kHeaderSize || body > limits.maxImageSize - kHeaderSize) {
        return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
    }
    *total = kHeaderSize + body;
    return 1;
}

int ZRK_ConfigImage::Read(const uint8_t* data, size_t size, ZRK_ConfigObj& target, const ZRK_ConfigLimits& limits,
                          uint32_t* err)
{
    ZRK_ConfigIndex index;
    // A refused image returns here, before target is touched.
    if (!index.Parse(data, size, limits, err)) return 0;
    if (!index.Root().CopyTo(&target)) return ZRK_SetErr(err, ZRK_ERR_NO_MEMORY), 0;
    return 1;
}
