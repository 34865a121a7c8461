#pragma once
// The one binary image of a configuration tree, used for files and for
// message bodies alike. All numbers are little-endian.
//
//   header (24 bytes)
//     0  magic "VCFG"
//     4  u16 version (1 or 2, below)
//     6  u16 flags (0; any other value is refused)
//     8  u64 body length: the image is exactly header + body
//    16  u32 node count: the records in the body, the root included
//    20  u32 CRC-32 (zlib) of the body
//   body: the root record, then every record in tree order (pre-order)
//   record, version 1
//     u8  kind (ZRK_FieldKind)
//     u32 name length, 0xFFFFFFFF for no name; then the name bytes (no NUL
//         inside a name)
//     text:   u32 value length (0xFFFFFFFF: no value), then the bytes (any byte)
//     int:    i32;  u32: u32;  u64: u64;  double: the 8 bytes of the IEEE value
//     object: the value as for text, then u32 child count, then the children
//   record, version 2 ("compact"; v: an unsigned LEB128 number, at most as
//   many bytes as its type needs, 5 for 32 bits and 10 for 64)
//     u8  kind
//     v   name: 0 no name; 1 a new name follows as v length + bytes, which
//         becomes the next entry of the image's name table (numbered from 0
//         in order of first use); n >= 2 the table's entry n - 2
//     text:   v value: 0 no value, else length + 1; then the bytes
//     int:    v of the zigzag form of the i32;  u32, u64: v;  double: 8 bytes
//     object: the value as for text, then u32 child count, then the children
//
// A tree's field names repeat from record to record (a command list of a
// thousand commands carries the same hundred names a thousand times), so the
// compact form carries each once: files and every peer read both versions;
// files are written as version 1, and a message as version 2 only to a peer
// that announced it reads it.
//
// The root is always an object. Duplicate names and the order of children are
// kept. Reading never trusts a length or a count: every breach of the image or
// of the limits is an error code, never an over-read, and the target object is
// left unchanged on any error.
#include <cstddef>
#include <cstdint>
#include <vector>

class ZRK_ConfigObj;

// Limits applied when an image is written or read. The defaults suit files and
// ordinary messages; the message transport passes larger ones for big objects.
// A breach gives: maxImageSize ZRK_ERR_TOO_LARGE, maxDepth ZRK_ERR_TOO_DEEP
// (the root is depth 0, its children depth 1), maxFieldCount ZRK_ERR_TOO_MANY
// (all records, the root included), maxTextSize ZRK_ERR_TEXT_TOO_LONG (one
// name or value, in bytes).
//
// maxImageSize holds for the first form of the tree as well: a compact image
// whose tree would image larger in the first form is refused like a first
// form that large. A name is written once but read into every node that
// bears it, so without this a small compact image could stand for a tree
// many times the size any first-form image within the limits can make.
struct ZRK_ConfigLimits {
    uint64_t maxImageSize = 256ull << 20;
    uint32_t maxDepth = 256;
    uint32_t maxFieldCount = 4u << 20;
    uint32_t maxTextSize = 64u << 20;
    // false: a compact image is refused (ZRK_ERR_BAD_VERSION). A server reads
    // requests in the first form only, whose memory its message budget
    // charges from the bytes; no client sends another.
    bool readsCompact = true;
};

class ZRK_ConfigImage
{
  public:
    static constexpr uint32_t kHeaderSize = 24;
    // The version files are written in, and the compact one.
    static constexpr uint16_t kVersion = 1;
    static constexpr uint16_t kCompactVersion = 2;
    static constexpr char kMagic[4] = {'V', 'C', 'F', 'G'};

    // Replaces out with the image of root (its name, value and subtree) in
    // that version, reusing out's capacity. 1 on success; 0 with err set and
    // out empty when a limit is passed (the same limits a reader would apply).
    static int Write(const ZRK_ConfigObj& root, std::vector<uint8_t>& out, const ZRK_ConfigLimits& limits,
                     uint32_t* err, uint16_t version = kVersion);

    // Parses an image into a new tree and, on success, gives target the root's
    // value and children (target keeps its own name and place; the stored root
    // name is only checked). 1 on success; 0 with err set otherwise, target unchanged.
    static int Read(const uint8_t* data, size_t size, ZRK_ConfigObj& target, const ZRK_ConfigLimits& limits,
                    uint32_t* err);

    // The whole image's size from its first kHeaderSize bytes, for readers
    // that take an image from a stream: 1 and *total when the header is one of
    // ours and the image fits limits.maxImageSize; 0 with err otherwise
    // (ZRK_ERR_TRUNCATED when fewer than kHeaderSize bytes are given).
    static int GetImageSize(const uint8_t* header, size_t size, const ZRK_ConfigLimits& limits, uint64_t* total,
                            uint32_t* err);

    // True for a version this build reads.
    static bool IsKnownVersion(uint16_t version);
    // True when data begins with the image magic.
    static bool HasMagic(const uint8_t* data, size_t size);
};
