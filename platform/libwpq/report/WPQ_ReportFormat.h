#pragma once
// The one place that fixes the layout of the native report file (".qzr").
// docs/report-file-format.md describes it for people; the writer and the
// reader share these constants and the frame codec.
//
// File  = header (24 bytes), then sections, the last of which is END.
// Header: magic (8) | u32 version | u32 flags (0) | u32 reserved (0) | u32 crc32 of bytes 0..19
// Frame : u32 type | u32 flags | u64 stored length | u32 raw length |
//         u32 crc32 of the stored bytes | u32 sequence | u32 crc32 of bytes 0..27
// All numbers little-endian. A section's stored bytes are its raw payload,
// compressed with zstd when flag 1 is set.
#include <cstddef>
#include <cstdint>

namespace WPQ_ReportFormat
{

constexpr uint8_t kMagic[8] = {'V', 'Q', 'Z', 'R', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 24;
constexpr size_t kFrameSize = 32;

// Section payloads above this are refused by the reader and never written:
// the writer cuts long data (paths, file entries) into many sections.
constexpr uint32_t kMaxRawSection = 64u << 20;
// Size at which the writer closes a section of file entries or paths.
constexpr uint32_t kChunkSize = 1u << 20;

constexpr uint32_t kFlagCompressed = 1;

constexpr uint32_t Tag(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Section types in the order in which a report file holds them.
enum SectionType : uint32_t {
    kStrings = Tag('S', 'T', 'R', 'S'), // string pool: texts of the report, users, inputs and tree
    kReport = Tag('H', 'E', 'A', 'D'),  // report fields and counts
    kInputs = Tag('I', 'N', 'P', 'T'),  // inputs list
    kUsers = Tag('U', 'S', 'E', 'R'),   // user list
    kResults = Tag('R', 'S', 'L', 'T'), // results configuration object
    kPaths = Tag('P', 'A', 'T', 'H'),   // path table (repeated)
    kTree = Tag('T', 'R', 'E', 'E'),    // results module, groups and classes
    kFiles = Tag('F', 'I', 'L', 'E'),   // file entries of the classes in tree order (repeated)
    kEnd = Tag('E', 'N', 'D', ' '),     // section count and totals; nothing may follow
};

struct Frame {
    uint32_t type = 0;
    uint32_t flags = 0;
    uint64_t storedLength = 0;
    uint32_t rawLength = 0;
    uint32_t storedCrc = 0;
    uint32_t sequence = 0;
};

void EncodeHeader(uint8_t out[kHeaderSize]);
// 1 when the header is ours; otherwise 0 and err is ZRK_ERR_BAD_FORMAT (not a
// report file), ZRK_ERR_BAD_VERSION (a newer format) or ZRK_ERR_CHECKSUM.
int DecodeHeader(const uint8_t in[kHeaderSize], uint32_t* err);

void EncodeFrame(const Frame& frame, uint8_t out[kFrameSize]);
// 1 when the frame's own checksum holds and its lengths are within limits.
int DecodeFrame(const uint8_t in[kFrameSize], Frame* frame, uint32_t* err);

uint32_t Crc32(const void* data, size_t length, uint32_t crc = 0);

// Printable name of a section type ("FILE"), for messages.
const char* SectionName(uint32_t type, char buffer[8]);

} // namespace WPQ_ReportFormat
