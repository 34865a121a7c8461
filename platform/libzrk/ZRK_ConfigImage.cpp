#include "ZRK_ConfigImage.h"

#include "ZRK_ConfigIndex.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"

#include <zlib.h>

#include <charconv>
#include <cstring>
#include <new>

namespace
{

constexpr uint32_t kNoText = 0xFFFFFFFFu;

uint32_t Crc(const uint8_t* data, size_t size)
{
    return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), data, size));
}

uint64_t LittleEndian(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

// ---- writing --------------------------------------------------------------

class Writer
{
  public:
    Writer(std::vector<uint8_t>& out, uint64_t limit) : m_out(out), m_limit(limit) {}

    bool Reserve(size_t more)
    {
        size_t need = m_pos + more;
        if (need > m_limit || need < m_pos) return false;
        if (need > m_out.size()) {
            size_t grown = 2 * m_out.size() < m_limit ? 2 * m_out.size() : static_cast<size_t>(m_limit);
            m_out.resize(need > grown ? need : grown);
        }
        return true;
    }
    void U8(uint8_t v) { m_out[m_pos++] = v; }
    void U16(uint16_t v)
    {
        for (int i = 0; i < 2; ++i)
            m_out[m_pos++] = static_cast<uint8_t>(v >> (8 * i));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_out[m_pos++] = static_cast<uint8_t>(v >> (8 * i));
    }
    void U64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            m_out[m_pos++] = static_cast<uint8_t>(v >> (8 * i));
    }
    void Bytes(const void* data, size_t size)
    {
        if (size) memcpy(&m_out[m_pos], data, size);
        m_pos += size;
    }
    size_t Pos() const { return m_pos; }
    void Finish() { m_out.resize(m_pos); }
    uint8_t* At(size_t pos) { return &m_out[pos]; }

  private:
    std::vector<uint8_t>& m_out;
    uint64_t m_limit;
    size_t m_pos = 0;
};

// The kind a field is written with and its number: a numeric field whose text
// no longer reads as its kind is written as text, so nothing is ever lost.
struct Typed {
    ZRK_FieldKind kind;
    uint64_t bits;
};

Typed TypeOf(const ZRK_Field& field)
{
    Typed typed{field.GetKind(), 0};
    switch (field.GetKind()) {
    case ZRK_FIELD_TEXT:
    case ZRK_FIELD_OBJECT: return typed;
    case ZRK_FIELD_INT: {
        int v;
        if (field.GetInt(&v)) return {typed.kind, static_cast<uint32_t>(v)};
        break;
    }
    case ZRK_FIELD_U32: {
        uint32_t v;
        if (field.GetU32(&v)) return {typed.kind, v};
        break;
    }
    case ZRK_FIELD_U64: {
        uint64_t v;
        if (field.GetU64(&v)) return {typed.kind, v};
        break;
    }
    case ZRK_FIELD_DOUBLE: {
        double v;
        if (field.GetDouble(&v)) {
            uint64_t bits;
            memcpy(&bits, &v, sizeof bits);
            return {typed.kind, bits};
        }
        break;
    }
    }
    return {ZRK_FIELD_TEXT, 0};
}

// Writes one text as length + bytes; 0 with err when it passes a limit.
int WriteText(Writer& w, const char* text, uint32_t length, const ZRK_ConfigLimits& limits, uint32_t* err)
{
    if (!text) {
        if (!w.Reserve(4)) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
        w.U32(kNoText);
        return 1;
    }
    if (length > limits.maxTextSize || length == kNoText) return ZRK_SetErr(err, ZRK_ERR_TEXT_TOO_LONG), 0;
    if (!w.Reserve(4 + static_cast<size_t>(length))) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
    w.U32(length);
    w.Bytes(text, length);
    return 1;
}

int WriteRecord(Writer& w, const ZRK_Field& field, const ZRK_ConfigLimits& limits, uint32_t* err)
{
    Typed typed = TypeOf(field);
    if (!w.Reserve(1)) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
    w.U8(static_cast<uint8_t>(typed.kind));
    const char* name = field.GetName();
    if (!WriteText(w, name, name ? field.GetNameSize() - 2 : 0, limits, err)) return 0;
    switch (typed.kind) {
    case ZRK_FIELD_TEXT: return WriteText(w, field.GetValue(), field.GetValueLength(), limits, err);
    case ZRK_FIELD_INT:
    case ZRK_FIELD_U32:
        if (!w.Reserve(4)) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
        w.U32(static_cast<uint32_t>(typed.bits));
        return 1;
    case ZRK_FIELD_U64:
    case ZRK_FIELD_DOUBLE:
        if (!w.Reserve(8)) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
        w.U64(typed.bits);
        return 1;
    case ZRK_FIELD_OBJECT: {
        if (!WriteText(w, field.GetValue(), field.GetValueLength(), limits, err)) return 0;
        if (!w.Reserve(4)) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
        const ZRK_ConfigObj* object = field.AsConfigObj();
        w.U32(object ? object->GetFieldCount() : 0);
        return 1;
    }
    }
    return ZRK_SetErr(err, ZRK_ERR_INTERNAL), 0;
}

} // namespace

bool ZRK_ConfigImage::HasMagic(const uint8_t* data, size_t size)
{
    return data && size >= sizeof kMagic && memcmp(data, kMagic, sizeof kMagic) == 0;
}

int ZRK_ConfigImage::Write(const ZRK_ConfigObj& root, std::vector<uint8_t>& out, const ZRK_ConfigLimits& limits,
                           uint32_t* err)
{
    // Written straight into out, reusing its capacity (a transport that sends
    // many messages keeps one buffer).
    std::vector<uint8_t>& image = out;
    image.clear();
    if (image.capacity() < (64u << 10)) image.reserve(64u << 10);
    image.resize(image.capacity());
    Writer w(image, limits.maxImageSize);
    if (!w.Reserve(kHeaderSize)) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), out.clear(), 0;
    w.Bytes(kMagic, sizeof kMagic);
    w.U16(kVersion);
    w.U16(0);
    w.U64(0); // body length, set below
    w.U32(0); // node count, set below
    w.U32(0); // checksum, set below

    // Pre-order walk without recursion: one "next sibling" per open level.
    uint64_t count = 1;
    if (!WriteRecord(w, root, limits, err)) return out.clear(), 0;
    std::vector<const ZRK_Field*> open;
    if (root.GetFieldList()->GetHead()) open.push_back(root.GetFieldList()->GetHead());
    while (!open.empty()) {
        const ZRK_Field* field = open.back();
        if (!field) {
            open.pop_back();
            continue;
        }
        open.back() = field->GetNext();
        if (open.size() > limits.maxDepth) return ZRK_SetErr(err, ZRK_ERR_TOO_DEEP), out.clear(), 0;
        if (++count > limits.maxFieldCount) return ZRK_SetErr(err, ZRK_ERR_TOO_MANY), out.clear(), 0;
        if (!WriteRecord(w, *field, limits, err)) return out.clear(), 0;
        const ZRK_ConfigObj* object = field->AsConfigObj();
        if (object && object->GetFieldList()->GetHead()) open.push_back(object->GetFieldList()->GetHead());
    }
    if (count > limits.maxFieldCount) return ZRK_SetErr(err, ZRK_ERR_TOO_MANY), out.clear(), 0;

    size_t bodyLength = w.Pos() - kHeaderSize;
    w.Finish();
    Writer header(image, kHeaderSize);
    header.Reserve(kHeaderSize); // already there; positions the header writer at 0
    header.Bytes(kMagic, sizeof kMagic);
    header.U16(kVersion);
    header.U16(0);
    header.U64(bodyLength);
    header.U32(static_cast<uint32_t>(count));
    header.U32(Crc(image.data() + kHeaderSize, bodyLength));
    return 1;
}

int ZRK_ConfigImage::GetImageSize(const uint8_t* data, size_t size, const ZRK_ConfigLimits& limits, uint64_t* total,
                                  uint32_t* err)
{
    if (!data || !total) return ZRK_SetErr(err, ZRK_ERR_INVALID_ARG), 0;
    size_t magicPart = size < sizeof kMagic ? size : sizeof kMagic;
    if (memcmp(data, kMagic, magicPart) != 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    if (size < kHeaderSize) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
    if (LittleEndian(data + 4, 2) != kVersion) return ZRK_SetErr(err, ZRK_ERR_BAD_VERSION), 0;
    if (LittleEndian(data + 6, 2) != 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    uint64_t body = LittleEndian(data + 8, 8);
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
    if (!index.Parse(data, size, limits, err)) return 0;
    if (!index.Root().CopyTo(&target)) return ZRK_SetErr(err, ZRK_ERR_NO_MEMORY), 0;
    return 1;
}
