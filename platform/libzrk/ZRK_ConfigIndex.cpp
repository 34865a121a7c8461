#include "ZRK_ConfigIndex.h"

#include "ZRK_ConfigImageEncoder.h"
#include "ZRK_Error.h"
#include "ZRK_Field.h"

#include <cstring>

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

// A text as it lies in the image; data is null for "no text".
int ReadText(IndexReader& r, const ZRK_ConfigLimits& limits, const char** data, uint32_t* length, uint32_t* err)
{
    if (!r.Has(4)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
    uint32_t n = r.U32();
    if (n == kIndexNoText) {
        *data = nullptr;
        *length = 0;
        return 1;
    }
    if (n > limits.maxTextSize) return ZRK_SetErr(err, ZRK_ERR_TEXT_TOO_LONG), 0;
    if (!r.Has(n)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
    *data = r.Take(n);
    *length = n;
    return 1;
}

// One record of the body: kind, name, then the value as its kind lays it out.
int ReadRecord(IndexReader& r, const ZRK_ConfigLimits& limits, ZRK_ConfigIndex::Record* rec, uint32_t* err)
{
    if (!r.Has(1)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
    *rec = {};
    rec->next = ZRK_ConfigIndex::kNone;
    rec->kind = r.U8();
    if (rec->kind > ZRK_FIELD_OBJECT) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    if (!ReadText(r, limits, &rec->name, &rec->nameLength, err)) return 0;
    if (rec->name && memchr(rec->name, 0, rec->nameLength)) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    switch (static_cast<ZRK_FieldKind>(rec->kind)) {
    case ZRK_FIELD_TEXT: return ReadText(r, limits, &rec->value, &rec->valueLength, err);
    case ZRK_FIELD_INT:
    case ZRK_FIELD_U32:
        if (!r.Has(4)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
        rec->bits = r.U32();
        return 1;
    case ZRK_FIELD_U64:
    case ZRK_FIELD_DOUBLE:
        if (!r.Has(8)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
        rec->bits = r.U64();
        return 1;
    case ZRK_FIELD_OBJECT:
        if (!ReadText(r, limits, &rec->value, &rec->valueLength, err)) return 0;
        if (!r.Has(4)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
        rec->childCount = r.U32();
        return 1;
    }
    return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
}

// The header's checks, in the order a reader has always made them; 1 with
// the body's place, its length and the node count it promises.
int ReadHeader(const uint8_t* data, size_t size, const ZRK_ConfigLimits& limits, uint64_t* bodyLength,
               uint32_t* nodeCount, uint32_t* err)
{
    if (!data && size) return ZRK_SetErr(err, ZRK_ERR_INVALID_ARG), 0;
    if (size > limits.maxImageSize) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
    size_t magicPart = size < sizeof ZRK_ConfigImage::kMagic ? size : sizeof ZRK_ConfigImage::kMagic;
    if (magicPart && memcmp(data, ZRK_ConfigImage::kMagic, magicPart) != 0)
        return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    if (size < ZRK_ConfigImage::kHeaderSize) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;

    IndexReader header(data, ZRK_ConfigImage::kHeaderSize);
    header.Take(sizeof ZRK_ConfigImage::kMagic);
    if (header.U16() != ZRK_ConfigImage::kVersion) return ZRK_SetErr(err, ZRK_ERR_BAD_VERSION), 0;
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

int ZRK_ConfigIndex::Parse(const uint8_t* data, size_t size, const ZRK_ConfigLimits& limits, uint32_t* err)
{
    m_records.clear();
    uint64_t bodyLength = 0;
    uint32_t nodeCount = 0;
    if (!ReadHeader(data, size, limits, &bodyLength, &nodeCount, err)) return 0;
    // Room for the promised records, but never more than the body can hold
    // (a record takes at least 9 bytes): a forged count costs no memory.
    std::vector<Record> records;
    records.reserve(nodeCount < bodyLength / 9 + 1 ? nodeCount : bodyLength / 9 + 1);
    IndexReader r(data + ZRK_ConfigImage::kHeaderSize, bodyLength);
    Record rec;
    if (!ReadRecord(r, limits, &rec, err)) return 0;
    if (rec.kind != ZRK_FIELD_OBJECT) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    records.push_back(rec);

    struct Level {
        uint32_t remaining;
        uint32_t last; // the level's last child read so far
    };
    std::vector<Level> open;
    // Children promised so far, all levels together. They must fit the
    // header's count, so a forged count is refused before any work is done.
    uint32_t promised = 0;
    auto openLevel = [&](uint32_t children) {
        if (children > nodeCount - 1 - promised) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
        promised += children;
        if (children) open.push_back({children, kNone});
        return 1;
    };
    if (!openLevel(rec.childCount)) return 0;
    while (!open.empty()) {
        if (open.back().remaining == 0) {
            open.pop_back();
            continue;
        }
        if (open.size() > limits.maxDepth) return ZRK_SetErr(err, ZRK_ERR_TOO_DEEP), 0;
        if (!ReadRecord(r, limits, &rec, err)) return 0;
        uint32_t at = static_cast<uint32_t>(records.size());
        records.push_back(rec);
        Level& level = open.back();
        --level.remaining;
        if (level.last != kNone) records[level.last].next = at;
        level.last = at;
        if (!openLevel(rec.kind == ZRK_FIELD_OBJECT ? rec.childCount : 0)) return 0;
    }
    if (records.size() != nodeCount || r.Left() != 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    m_records = std::move(records);
    return 1;
}
