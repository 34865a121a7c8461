#include "ZRK_ConfigIndex.h"

#include "ZRK_ConfigImageEncoder.h"
#include "ZRK_ConfigIndexListener.h"
#include "ZRK_Error.h"
#include "ZRK_Field.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr uint32_t kIndexNoText = ZRK_ConfigImageEncoder::kNoText;

class IndexReader
{
  public:
    IndexReader(const uint8_t* data, size_t size) : m_p(data), m_end(data + size) {}

    bool Has(size_t n) const { return static_cast<size_t>(m_end - m_p) >= n; }
    size_t Left() const { return static_cast<size_t>(m_end - m_p); }
    uint8_t U8() { return *m_p++; }
    uint8_t Peek() const { return *m_p; }
    const uint8_t* At() const { return m_p; }
    void Skip(size_t n) { m_p += n; }
    uint16_t U16()
    {
        uint16_t v = static_cast<uint16_t>(m_p[0] | (m_p[1] << 8));
        m_p += 2;
        return v;
    }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(m_p[i]) << (8 * i);
        m_p += 4;
        return v;
    }
    uint64_t U64()
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(m_p[i]) << (8 * i);
        m_p += 8;
        return v;
    }
    const char* Take(size_t n)
    {
        const char* at = reinterpret_cast<const char*>(m_p);
        m_p += n;
        return at;
    }

  private:
    const uint8_t* m_p;
    const uint8_t* m_end;
};

// The reading of records, in the version the header gives; the compact
// form's name table grows as its names first appear.
class RecordReader
{
  public:
    // The body's bytes; offsets are taken from image, its first byte.
    RecordReader(const uint8_t* image, const uint8_t* data, size_t size, const ZRK_ConfigLimits& limits,
                 uint16_t version)
        : m_image(reinterpret_cast<const char*>(image)), m_r(data, size), m_limits(limits),
          m_compact(version == ZRK_ConfigImage::kCompactVersion)
    {
    }

    size_t Left() const { return m_r.Left(); }
    // One record: kind, name, then the value as its kind lays it out; a
    // compact image is held to the size of its first form (ZRK_ConfigLimits).
    // Forced into the parse's loop with the common way: a call for each
    // record cost a sixth of the parse.
    __attribute__((always_inline)) int Read(ZRK_ConfigIndex::Record* rec, uint32_t* err)
    {
        if (m_compact && ReadCommon(rec)) return 1;
        return ReadAny(rec, err);
    }

  private:
    // Nine records in ten of a command list's compact image name themselves
    // from the table and hold a value of one byte (a small number, a short
    // text's length) or of a fixed width. Such a record is read here, in one
    // pass over its bytes without a call: the parse spent most of its time
    // on the checks and calls of the general way, one field at a time. False,
    // with the reader where it was, for any other record and for one that
    // breaks a limit: ReadAny reads it whole again, and finds the fault, as
    // it always has.
    bool ReadCommon(ZRK_ConfigIndex::Record* rec);
    int ReadAny(ZRK_ConfigIndex::Record* rec, uint32_t* err);
    int ReadFields(ZRK_ConfigIndex::Record* rec, uint32_t* err);
    // An unsigned LEB128 number of at most bits bits. Most numbers of an
    // image (name references, lengths, small values) take one byte, which
    // any type holds: those are read here, the others by LongVarInt.
    int VarInt(unsigned bits, uint64_t* v, uint32_t* err)
    {
        if (m_r.Has(1) && bits >= 7 && m_r.Peek() < 0x80) {
            *v = m_r.U8();
            return 1;
        }
        return LongVarInt(bits, v, err);
    }
    int LongVarInt(unsigned bits, uint64_t* v, uint32_t* err);
    // Texts and names as their offset in the image (kNone: none) and length.
    int Text(uint32_t* offset, uint32_t* length, uint32_t* err);
    int TextOfLength(uint64_t n, uint32_t* offset, uint32_t* length, uint32_t* err);
    int Name(uint32_t* offset, uint32_t* length, uint32_t* err);
    int Number(ZRK_FieldKind kind, uint64_t* bits, uint32_t* err);

    struct TableName {
        uint32_t offset;
        uint32_t length;
    };
    const char* m_image;
    IndexReader m_r;
    const ZRK_ConfigLimits& m_limits;
    bool m_compact;
    uint64_t m_firstFormSize = ZRK_ConfigImage::kHeaderSize; // of the records so far
    std::vector<TableName> m_names;
};

int RecordReader::LongVarInt(unsigned bits, uint64_t* v, uint32_t* err)
{
    uint64_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
        // A number longer than its type, or with bits above it, is not one.
        if (shift >= bits) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
        if (!m_r.Has(1)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
        const uint8_t byte = m_r.U8();
        const uint64_t part = byte & 0x7F;
        if (bits - shift < 7 && (part >> (bits - shift)) != 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
        value |= part << shift;
        if (!(byte & 0x80)) break;
    }
    *v = value;
    return 1;
}

int RecordReader::TextOfLength(uint64_t n, uint32_t* offset, uint32_t* length, uint32_t* err)
{
    if (n > m_limits.maxTextSize || n >= kIndexNoText) return ZRK_SetErr(err, ZRK_ERR_TEXT_TOO_LONG), 0;
    if (!m_r.Has(n)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
    *offset = static_cast<uint32_t>(m_r.Take(n) - m_image);
    *length = static_cast<uint32_t>(n);
    return 1;
}

// A text as it lies in the image; its offset is kNone for "no text".
int RecordReader::Text(uint32_t* offset, uint32_t* length, uint32_t* err)
{
    uint64_t n = 0;
    if (m_compact) {
        if (!VarInt(64, &n, err)) return 0;
        if (n-- == 0) n = kIndexNoText;
    } else {
        if (!m_r.Has(4)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
        n = m_r.U32();
    }
    if (n == kIndexNoText) {
        *offset = ZRK_ConfigIndex::kNone;
        *length = 0;
        return 1;
    }
    return TextOfLength(n, offset, length, err);
}

int RecordReader::Name(uint32_t* offset, uint32_t* length, uint32_t* err)
{
    if (!m_compact) {
        if (!Text(offset, length, err)) return 0;
    } else {
        uint64_t ref = 0;
        if (!VarInt(64, &ref, err)) return 0;
        if (ref == 0) {
            *offset = ZRK_ConfigIndex::kNone;
            *length = 0;
            return 1;
        }
        if (ref >= 2) {
            if (ref - 2 >= m_names.size()) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
            *offset = m_names[ref - 2].offset;
            *length = m_names[ref - 2].length;
            return 1;
        }
        uint64_t n = 0;
        if (!VarInt(32, &n, err) || !TextOfLength(n, offset, length, err)) return 0;
        m_names.push_back({*offset, *length});
    }
    if (*offset != ZRK_ConfigIndex::kNone && memchr(m_image + *offset, 0, *length))
        return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    return 1;
}

int RecordReader::Number(ZRK_FieldKind kind, uint64_t* bits, uint32_t* err)
{
    const bool wide = kind == ZRK_FIELD_U64 || kind == ZRK_FIELD_DOUBLE;
    if (m_compact && kind != ZRK_FIELD_DOUBLE) {
        if (!VarInt(wide ? 64 : 32, bits, err)) return 0;
        // The zigzag form of an int back to the bits of the i32.
        if (kind == ZRK_FIELD_INT) *bits = static_cast<uint32_t>((*bits >> 1) ^ (0u - (*bits & 1)));
        return 1;
    }
    if (!m_r.Has(wide ? 8 : 4)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
    *bits = wide ? m_r.U64() : m_r.U32();
    return 1;
}

__attribute__((always_inline)) inline bool RecordReader::ReadCommon(ZRK_ConfigIndex::Record* rec)
{
    // The longest common record but a text's bytes: kind, name, and a
    // double's eight bytes or a text's length and an object's child count.
    const size_t left = m_r.Left();
    if (left < 10) return false;
    const uint8_t* p = m_r.At();
    const uint8_t kind = p[0], ref = p[1], first = p[2];
    if (kind > ZRK_FIELD_OBJECT || ref < 2 || ref >= 0x80 || size_t(ref - 2) >= m_names.size()) return false;
    const TableName name = m_names[ref - 2];
    size_t used = 3;
    uint32_t valueLength = 0;
    rec->childCount = 0;
    switch (static_cast<ZRK_FieldKind>(kind)) {
    case ZRK_FIELD_INT:
        if (first >= 0x80) return false;
        rec->bits = static_cast<uint32_t>((first >> 1) ^ (0u - (first & 1)));
        break;
    case ZRK_FIELD_U32:
    case ZRK_FIELD_U64:
        if (first >= 0x80) return false;
        rec->bits = first;
        break;
    case ZRK_FIELD_DOUBLE: {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<uint64_t>(p[2 + i]) << (8 * i);
        rec->bits = bits;
        used = 10;
        break;
    }
    case ZRK_FIELD_TEXT:
    case ZRK_FIELD_OBJECT: {
        if (first >= 0x80) return false;
        const size_t objectCount = kind == ZRK_FIELD_OBJECT ? 4 : 0;
        if (first == 0) {
            rec->value.offset = ZRK_ConfigIndex::kNone;
            rec->value.length = 0;
        } else {
            valueLength = first - 1u;
            if (valueLength > m_limits.maxTextSize || left < used + valueLength + objectCount) return false;
            rec->value.offset = static_cast<uint32_t>(reinterpret_cast<const char*>(p + used) - m_image);
            rec->value.length = valueLength;
            used += valueLength;
        }
        if (objectCount) {
            rec->childCount = static_cast<uint32_t>(p[used] | (p[used + 1] << 8) | (p[used + 2] << 16)) |
                              (static_cast<uint32_t>(p[used + 3]) << 24);
            used += objectCount;
        }
        break;
    }
    }
    const uint64_t firstForm =
        m_firstFormSize + ZRK_ConfigImageEncoder::FirstFormSize(kind, true, name.length, valueLength);
    if (firstForm > m_limits.maxImageSize) return false;
    m_firstFormSize = firstForm;
    rec->name = name.offset;
    rec->nameLength = name.length;
    rec->next = ZRK_ConfigIndex::kNone;
    rec->kind = kind;
    m_r.Skip(used);
    return true;
}

int RecordReader::ReadAny(ZRK_ConfigIndex::Record* rec, uint32_t* err)
{
    if (!ReadFields(rec, err)) return 0;
    if (!m_compact) return 1; // the image's own size was checked
    const bool hasValue = rec->kind == ZRK_FIELD_TEXT || rec->kind == ZRK_FIELD_OBJECT;
    m_firstFormSize += ZRK_ConfigImageEncoder::FirstFormSize(
        rec->kind, rec->name != ZRK_ConfigIndex::kNone, rec->nameLength,
        hasValue && rec->value.offset != ZRK_ConfigIndex::kNone ? rec->value.length : 0);
    if (m_firstFormSize > m_limits.maxImageSize) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
    return 1;
}

int RecordReader::ReadFields(ZRK_ConfigIndex::Record* rec, uint32_t* err)
{
    if (!m_r.Has(1)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
    *rec = {};
    rec->next = ZRK_ConfigIndex::kNone;
    rec->kind = m_r.U8();
    if (rec->kind > ZRK_FIELD_OBJECT) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    if (!Name(&rec->name, &rec->nameLength, err)) return 0;
    switch (static_cast<ZRK_FieldKind>(rec->kind)) {
    case ZRK_FIELD_TEXT:
    case ZRK_FIELD_OBJECT:
        if (!Text(&rec->value.offset, &rec->value.length, err)) return 0;
        if (rec->kind == ZRK_FIELD_TEXT) return 1;
        if (!m_r.Has(4)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
        rec->childCount = m_r.U32();
        return 1;
    case ZRK_FIELD_INT:
    case ZRK_FIELD_U32:
    case ZRK_FIELD_U64:
    case ZRK_FIELD_DOUBLE: return Number(static_cast<ZRK_FieldKind>(rec->kind), &rec->bits, err);
    }
    return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
}

// The header's checks, in the order a reader has always made them; 1 with
// the body's place, its length and the node count it promises.
int ReadHeader(const uint8_t* data, size_t size, const ZRK_ConfigLimits& limits, uint16_t* version,
               uint64_t* bodyLength, uint32_t* nodeCount, uint32_t* err)
{
    if (!data && size) return ZRK_SetErr(err, ZRK_ERR_INVALID_ARG), 0;
    if (size > limits.maxImageSize) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
    size_t magicPart = size < sizeof ZRK_ConfigImage::kMagic ? size : sizeof ZRK_ConfigImage::kMagic;
    if (magicPart && memcmp(data, ZRK_ConfigImage::kMagic, magicPart) != 0)
        return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    if (size < ZRK_ConfigImage::kHeaderSize) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;

    IndexReader header(data, ZRK_ConfigImage::kHeaderSize);
    header.Take(sizeof ZRK_ConfigImage::kMagic);
    *version = header.U16();
    if (!ZRK_ConfigImage::IsKnownVersion(*version) ||
        (*version == ZRK_ConfigImage::kCompactVersion && !limits.readsCompact))
        return ZRK_SetErr(err, ZRK_ERR_BAD_VERSION), 0;
    if (header.U16() != 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    *bodyLength = header.U64();
    *nodeCount = header.U32();
    uint32_t checksum = header.U32();
    size_t body = size - ZRK_ConfigImage::kHeaderSize;
    if (*bodyLength > body) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
    if (*bodyLength < body) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    if (*nodeCount == 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    if (*nodeCount > limits.maxFieldCount) return ZRK_SetErr(err, ZRK_ERR_TOO_MANY), 0;
    const uint8_t* bytes = data + ZRK_ConfigImage::kHeaderSize;
    if (ZRK_ConfigImageEncoder::Crc(bytes, body) != checksum) return ZRK_SetErr(err, ZRK_ERR_CHECKSUM), 0;
    return 1;
}

} // namespace

int ZRK_ConfigIndex::Parse(const uint8_t* data, size_t size, const ZRK_ConfigLimits& limits, uint32_t* err,
                           ZRK_ConfigIndexListener* listener)
{
    Clear();
    int ok = 0;
    // A listener's readers may still be at the records: they stop before
    // Ended returns, and only then do the records go.
    try {
        ok = ParseRecords(data, size, limits, err, listener);
    } catch (...) {
        if (listener) listener->Ended(false);
        Clear();
        throw;
    }
    if (listener) listener->Ended(ok != 0);
    if (!ok) Clear();
    return ok;
}

void ZRK_ConfigIndex::Clear()
{
    m_records.reset();
    m_count = 0;
    m_image = nullptr;
}

int ZRK_ConfigIndex::ParseRecords(const uint8_t* data, size_t size, const ZRK_ConfigLimits& limits, uint32_t* err,
                                  ZRK_ConfigIndexListener* listener)
{
    uint16_t version = 0;
    uint64_t bodyLength = 0;
    uint32_t nodeCount = 0;
    if (!ReadHeader(data, size, limits, &version, &bodyLength, &nodeCount, err)) return 0;
    if (size >= kNone) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
    // Room for the promised records, but never more than the body can hold
    // (a record takes at least 9 bytes, 3 in the compact form): a forged
    // count costs no memory. The room is not cleared: each record is
    // written whole as it is read. The records are the index's from the
    // start, for a listener's readers.
    const uint64_t fit = bodyLength / (version == ZRK_ConfigImage::kCompactVersion ? 3 : 9) + 1;
    const uint32_t room = static_cast<uint32_t>(nodeCount < fit ? nodeCount : fit);
    m_records = std::make_unique_for_overwrite<Record[]>(room);
    m_image = reinterpret_cast<const char*>(data);
    Record* const records = m_records.get();
    uint32_t count = 0;
    RecordReader r(data, data + ZRK_ConfigImage::kHeaderSize, bodyLength, limits, version);
    // Each record is read where it stays: a command list's 130,000 are 4 MB.
    if (!r.Read(&records[count++], err)) return 0;
    if (records[0].kind != ZRK_FIELD_OBJECT) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;

    // Objects down to the listener's depth are told to it.
    const uint32_t told = listener ? listener->Depth() : 0;
    auto tells = [&](uint32_t depth) { return listener && depth <= told; };
    struct Level {
        uint32_t remaining;
        uint32_t last;   // the level's last child read so far
        uint32_t object; // whose children these are
    };
    std::vector<Level> open;
    // Children promised so far, all levels together. They must fit the
    // header's count, so a forged count is refused before any work is done.
    uint32_t promised = 0;
    // An object just read: its children open a level, or it is whole.
    auto openObject = [&](uint32_t object, uint32_t depth) {
        const uint32_t children = records[object].childCount;
        if (children > nodeCount - 1 - promised) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
        promised += children;
        if (tells(depth)) listener->Opened(*this, object, depth);
        if (children)
            open.push_back({children, kNone, object});
        else if (tells(depth))
            listener->Closed(*this, object, depth);
        return 1;
    };
    if (!openObject(0, 0)) return 0;
    while (!open.empty()) {
        if (open.back().remaining == 0) {
            const uint32_t object = open.back().object;
            open.pop_back();
            const uint32_t depth = static_cast<uint32_t>(open.size());
            if (tells(depth)) listener->Closed(*this, object, depth);
            continue;
        }
        if (open.size() > limits.maxDepth) return ZRK_SetErr(err, ZRK_ERR_TOO_DEEP), 0;
        // More records than the room: more than the header promised.
        if (count == room) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
        const uint32_t at = count++;
        Record& rec = records[at];
        if (!r.Read(&rec, err)) return 0;
        Level& level = open.back();
        --level.remaining;
        if (level.last != kNone) records[level.last].next = at;
        level.last = at;
        if (rec.kind == ZRK_FIELD_OBJECT && !openObject(at, static_cast<uint32_t>(open.size()))) return 0;
    }
    if (count != nodeCount || r.Left() != 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    m_count = count;
    return 1;
}
