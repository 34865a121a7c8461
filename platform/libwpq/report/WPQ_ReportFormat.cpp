/*
 * Encodes and decodes the fixed header and frame records, each closed by a checksum over the bytes
 * before it. Fields pass through Put32 and Get32 one byte at a time, so the layout does not depend
 * on the host's byte order or alignment.
 */
#include "report/WPQ_ReportFormat.h"

#include "ZRK_Crc32.h"
#include "ZRK_Error.h"

#include <cstring>
#include <zstd.h>

namespace WPQ_ReportFormat
{

namespace
{

void Put32(uint8_t* p, uint32_t v)
{
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

uint32_t Crc32(const void* data, size_t length, uint32_t crc)
{
    return ZRK_Crc32(crc, data, length);
}

void EncodeHeader(uint8_t out[kHeaderSize])
{
    memcpy(out, kMagic, sizeof kMagic);
    Put32(out + 8, kVersion);
    Put32(out + 12, 0);
    Put32(out + 16, 0);
    // Comes last because it covers the 20 bytes written above.
    Put32(out + 20, Crc32(out, 20));
}

int DecodeHeader(const uint8_t in[kHeaderSize], uint32_t* err)
{
    if (memcmp(in, kMagic, sizeof kMagic) != 0) {
        *err = ZRK_ERR_BAD_FORMAT;
        return 0;
    }
    // Checked after the magic, so a foreign file is reported as such, and before the version, so a
    // damaged version field is not taken for another format.
    if (Get32(in + 20) != Crc32(in, 20)) {
        *err = ZRK_ERR_CHECKSUM;
        return 0;
    }
    if (Get32(in + 8) != kVersion || Get32(in + 12) != 0) {
        *err = ZRK_ERR_BAD_VERSION;
        return 0;
    }
    return 1;
}

void EncodeFrame(const Frame& frame, uint8_t out[kFrameSize])
{
    Put32(out, frame.type);
    Put32(out + 4, frame.flags);
    Put32(out + 8, uint32_t(frame.storedLength));
    Put32(out + 12, uint32_t(frame.storedLength >> 32));
    Put32(out + 16, frame.rawLength);
    Put32(out + 20, frame.storedCrc);
    Put32(out + 24, frame.sequence);
    Put32(out + 28, Crc32(out, 28));
}

int DecodeFrame(const uint8_t in[kFrameSize], Frame* frame, uint32_t* err)
{
    // No field is used until the checksum holds; on this failure *frame is left untouched.
    if (Get32(in + 28) != Crc32(in, 28)) {
        *err = ZRK_ERR_CHECKSUM;
        return 0;
    }
    frame->type = Get32(in);
    frame->flags = Get32(in + 4);
    frame->storedLength = uint64_t(Get32(in + 8)) | uint64_t(Get32(in + 12)) << 32;
    frame->rawLength = Get32(in + 16);
    frame->storedCrc = Get32(in + 20);
    frame->sequence = Get32(in + 24);
    if (frame->flags & ~kFlagCompressed) {
        *err = ZRK_ERR_BAD_VERSION;
        return 0;
    }
    // A raw payload of 100 bytes must be stored as exactly 100; a compressed one may take up to
    // zstd's worst case for 100.
    uint64_t maxStored = (frame->flags & kFlagCompressed) ? ZSTD_compressBound(frame->rawLength) : frame->rawLength;
    if (frame->rawLength > kMaxRawSection || frame->storedLength > maxStored ||
        (!(frame->flags & kFlagCompressed) && frame->storedLength != frame->rawLength)) {
        *err = ZRK_ERR_TOO_LARGE;
        return 0;
    }
    return 1;
}

const char* SectionName(uint32_t type, char buffer[8])
{
    for (int i = 0; i < 4; ++i) {
        char c = char(type >> (8 * i));
        buffer[i] = (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    buffer[4] = 0;
    // Strips the padding of short tags, so kEnd reads "END"; the first character is kept even when
    // it is a space.
    for (int i = 3; i > 0 && buffer[i] == ' '; --i)
        buffer[i] = 0;
    return buffer;
}

} // namespace WPQ_ReportFormat
