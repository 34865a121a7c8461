#include "ZRK_ConfigImageEncoder.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"

#include <zlib.h>

#include <cstring>

namespace
{
uint32_t HashName(const char* name, uint32_t length)
{
    uint32_t h = 2166136261u; // FNV-1a: names are short
    for (uint32_t i = 0; i < length; ++i)
        h = (h ^ static_cast<uint8_t>(name[i])) * 16777619u;
    return h;
}

size_t VarIntSize(uint64_t v)
{
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

uint32_t ZigZag(int32_t v)
{
    return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
}
} // namespace

ZRK_ConfigImageEncoder::ZRK_ConfigImageEncoder(std::vector<uint8_t>& out, const ZRK_ConfigLimits& limits,
                                               uint16_t version)
    : m_out(out), m_limits(limits), m_version(version)
{
}

uint32_t ZRK_ConfigImageEncoder::Crc(const uint8_t* data, size_t size)
{
    return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), data, size));
}

bool ZRK_ConfigImageEncoder::Reserve(size_t more)
{
    size_t need = m_pos + more;
    if (need > m_limits.maxImageSize || need < m_pos) return false;
    if (need > m_out.size()) {
        size_t grown =
            2 * m_out.size() < m_limits.maxImageSize ? 2 * m_out.size() : static_cast<size_t>(m_limits.maxImageSize);
        m_out.resize(need > grown ? need : grown);
    }
    return true;
}

void ZRK_ConfigImageEncoder::U8(uint8_t v)
{
    m_out[m_pos++] = v;
}

void ZRK_ConfigImageEncoder::U16(uint16_t v)
{
    for (int i = 0; i < 2; ++i)
        m_out[m_pos++] = static_cast<uint8_t>(v >> (8 * i));
}

void ZRK_ConfigImageEncoder::U32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_out[m_pos++] = static_cast<uint8_t>(v >> (8 * i));
}

void ZRK_ConfigImageEncoder::U64(uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        m_out[m_pos++] = static_cast<uint8_t>(v >> (8 * i));
}

void ZRK_ConfigImageEncoder::VarInt(uint64_t v)
{
    while (v >= 0x80) {
        m_out[m_pos++] = static_cast<uint8_t>(v | 0x80);
        v >>= 7;
    }
    m_out[m_pos++] = static_cast<uint8_t>(v);
}

void ZRK_ConfigImageEncoder::Bytes(const void* data, size_t size)
{
    if (size) memcpy(&m_out[m_pos], data, size);
    m_pos += size;
}

void ZRK_ConfigImageEncoder::Header(uint64_t bodyLength, uint32_t count)
{
    size_t end = m_pos;
    m_pos = 0;
    Bytes(ZRK_ConfigImage::kMagic, sizeof ZRK_ConfigImage::kMagic);
    U16(m_version);
    U16(0);
    U64(bodyLength);
    U32(count);
    U32(Crc(m_out.data() + ZRK_ConfigImage::kHeaderSize, bodyLength));
    m_pos = end;
}

void ZRK_ConfigImageEncoder::Fail()
{
    m_out.clear();
    m_pos = 0;
}

int ZRK_ConfigImageEncoder::Begin(uint32_t* err)
{
    m_out.clear();
    if (m_out.capacity() < (64u << 10)) m_out.reserve(64u << 10);
    m_out.resize(m_out.capacity());
    m_pos = 0;
    m_count = 0;
    m_firstFormSize = ZRK_ConfigImage::kHeaderSize;
    m_names.clear();
    m_slots.assign(m_version == ZRK_ConfigImage::kCompactVersion ? 256 : 0, 0);
    if (!Reserve(ZRK_ConfigImage::kHeaderSize)) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), Fail(), 0;
    m_pos = ZRK_ConfigImage::kHeaderSize; // filled in by Finish
    return 1;
}

int ZRK_ConfigImageEncoder::Text(const char* text, uint32_t length, uint32_t* err)
{
    const bool compact = m_version == ZRK_ConfigImage::kCompactVersion;
    if (!text) {
        if (!Reserve(compact ? 1 : 4)) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
        compact ? VarInt(0) : U32(kNoText);
        return 1;
    }
    if (length > m_limits.maxTextSize || length == kNoText) return ZRK_SetErr(err, ZRK_ERR_TEXT_TOO_LONG), 0;
    if (!Reserve((compact ? VarIntSize(uint64_t(length) + 1) : 4) + static_cast<size_t>(length)))
        return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
    compact ? VarInt(uint64_t(length) + 1) : U32(length);
    Bytes(text, length);
    return 1;
}

int ZRK_ConfigImageEncoder::Name(const char* name, uint32_t length, uint32_t* err)
{
    if (m_version != ZRK_ConfigImage::kCompactVersion || !name) return Text(name, length, err);
    if (length > m_limits.maxTextSize || length == kNoText) return ZRK_SetErr(err, ZRK_ERR_TEXT_TOO_LONG), 0;
    const uint32_t hash = HashName(name, length);
    size_t slot = FindName(name, length, hash);
    if (m_slots[slot]) {
        uint64_t ref = uint64_t(m_slots[slot] - 1) + 2;
        if (!Reserve(VarIntSize(ref))) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
        VarInt(ref);
        return 1;
    }
    if (!Reserve(1 + VarIntSize(length) + static_cast<size_t>(length))) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
    U8(1);
    VarInt(length);
    AddName(slot, m_pos, length, hash);
    Bytes(name, length);
    return 1;
}

size_t ZRK_ConfigImageEncoder::FindName(const char* name, uint32_t length, uint32_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        uint32_t slot = m_slots[i];
        if (slot == 0) return i;
        const NameEntry& e = m_names[slot - 1];
        if (e.hash == hash && e.length == length && memcmp(&m_out[e.offset], name, length) == 0) return i;
    }
}

void ZRK_ConfigImageEncoder::AddName(size_t slot, size_t offset, uint32_t length, uint32_t hash)
{
    m_names.push_back({offset, length, hash});
    m_slots[slot] = static_cast<uint32_t>(m_names.size());
    if (2 * m_names.size() <= m_slots.size()) return;
    // Half full: double and place every entry again.
    m_slots.assign(2 * m_slots.size(), 0);
    const size_t mask = m_slots.size() - 1;
    for (uint32_t n = 0; n < m_names.size(); ++n) {
        size_t i = m_names[n].hash & mask;
        while (m_slots[i])
            i = (i + 1) & mask;
        m_slots[i] = n + 1;
    }
}

int ZRK_ConfigImageEncoder::Number(ZRK_FieldKind kind, uint64_t bits, uint32_t* err)
{
    bool compact = m_version == ZRK_ConfigImage::kCompactVersion;
    uint64_t v = bits;
    size_t size = 8;
    switch (kind) {
    case ZRK_FIELD_INT:
        v = ZigZag(static_cast<int32_t>(static_cast<uint32_t>(bits)));
        size = compact ? VarIntSize(v) : 4;
        break;
    case ZRK_FIELD_U32:
        v = static_cast<uint32_t>(bits);
        size = compact ? VarIntSize(v) : 4;
        break;
    case ZRK_FIELD_U64: size = compact ? VarIntSize(v) : 8; break;
    default: compact = false; break; // a double: its 8 bytes in both forms
    }
    if (!Reserve(size)) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
    if (compact) {
        VarInt(v);
    } else if (size == 4) {
        U32(static_cast<uint32_t>(bits));
    } else {
        U64(bits);
    }
    return 1;
}

int ZRK_ConfigImageEncoder::Write(const ZRK_ConfigRecord& record, uint32_t depth, uint32_t* err, size_t* countAt)
{
    if (depth == 0) {
        m_count = 1;
    } else {
        if (depth > m_limits.maxDepth) return ZRK_SetErr(err, ZRK_ERR_TOO_DEEP), Fail(), 0;
        if (++m_count > m_limits.maxFieldCount) return ZRK_SetErr(err, ZRK_ERR_TOO_MANY), Fail(), 0;
    }
    if (!Reserve(1)) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), Fail(), 0;
    if (m_version == ZRK_ConfigImage::kCompactVersion) {
        // A compact image is held to the size of its first form, as a reader
        // holds it (ZRK_ConfigLimits).
        m_firstFormSize += FirstFormSize(record.kind, record.name != nullptr, record.name ? record.nameLength : 0,
                                         record.value ? record.valueLength : 0);
        if (m_firstFormSize > m_limits.maxImageSize) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), Fail(), 0;
    }
    U8(static_cast<uint8_t>(record.kind));
    int ok = Name(record.name, record.nameLength, err);
    switch (record.kind) {
    case ZRK_FIELD_TEXT: ok = ok && Text(record.value, record.valueLength, err); break;
    case ZRK_FIELD_INT:
    case ZRK_FIELD_U32:
    case ZRK_FIELD_U64:
    case ZRK_FIELD_DOUBLE: ok = ok && Number(record.kind, record.bits, err); break;
    case ZRK_FIELD_OBJECT:
        ok = ok && Text(record.value, record.valueLength, err);
        if (ok && !Reserve(4)) ok = (ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0);
        if (ok && countAt) *countAt = m_pos;
        if (ok) U32(record.childCount); // fixed size in both forms: a sink patches it
        break;
    default: ok = ok && (ZRK_SetErr(err, ZRK_ERR_INTERNAL), 0);
    }
    if (!ok) Fail();
    return ok;
}

int ZRK_ConfigImageEncoder::WriteChildren(const ZRK_ConfigObj& object, uint32_t depth, uint32_t* err)
{
    // Pre-order without recursion: one "next sibling" per open level.
    std::vector<const ZRK_Field*> open;
    if (object.GetFieldList()->GetHead()) open.push_back(object.GetFieldList()->GetHead());
    while (!open.empty()) {
        const ZRK_Field* field = open.back();
        if (!field) {
            open.pop_back();
            continue;
        }
        open.back() = field->GetNext();
        if (!Write(RecordOf(*field), depth + static_cast<uint32_t>(open.size()), err)) return 0;
        const ZRK_ConfigObj* child = field->AsConfigObj();
        if (child && child->GetFieldList()->GetHead()) open.push_back(child->GetFieldList()->GetHead());
    }
    return 1;
}

void ZRK_ConfigImageEncoder::PatchChildCount(size_t countAt, uint32_t count)
{
    size_t end = m_pos;
    m_pos = countAt;
    U32(count);
    m_pos = end;
}

int ZRK_ConfigImageEncoder::Finish(uint32_t* err)
{
    if (m_count > m_limits.maxFieldCount) return ZRK_SetErr(err, ZRK_ERR_TOO_MANY), Fail(), 0;
    m_out.resize(m_pos);
    Header(m_pos - ZRK_ConfigImage::kHeaderSize, static_cast<uint32_t>(m_count));
    return 1;
}

uint64_t ZRK_ConfigImageEncoder::FirstFormSize(uint32_t kind, bool named, uint32_t nameLength, uint32_t valueLength)
{
    uint64_t size = 1 + 4 + (named ? nameLength : 0);
    switch (kind) {
    case ZRK_FIELD_INT:
    case ZRK_FIELD_U32: return size + 4;
    case ZRK_FIELD_U64:
    case ZRK_FIELD_DOUBLE: return size + 8;
    case ZRK_FIELD_OBJECT: return size + 4 + valueLength + 4;
    default: return size + 4 + valueLength;
    }
}

ZRK_ConfigRecord ZRK_ConfigImageEncoder::RecordOf(const ZRK_Field& field)
{
    ZRK_ConfigRecord record;
    record.kind = field.GetKind();
    record.name = field.GetName();
    record.nameLength = record.name ? field.GetNameSize() - 2 : 0;
    record.value = field.GetValue();
    record.valueLength = field.GetValueLength();
    bool number = true;
    switch (field.GetKind()) {
    case ZRK_FIELD_TEXT: break;
    case ZRK_FIELD_OBJECT: {
        const ZRK_ConfigObj* object = field.AsConfigObj();
        record.childCount = object ? object->GetFieldCount() : 0;
        break;
    }
    case ZRK_FIELD_INT: {
        int v;
        if ((number = field.GetInt(&v))) record.bits = static_cast<uint32_t>(v);
        break;
    }
    case ZRK_FIELD_U32: {
        uint32_t v;
        if ((number = field.GetU32(&v))) record.bits = v;
        break;
    }
    case ZRK_FIELD_U64: {
        uint64_t v;
        if ((number = field.GetU64(&v))) record.bits = v;
        break;
    }
    case ZRK_FIELD_DOUBLE: {
        double v;
        if ((number = field.GetDouble(&v))) memcpy(&record.bits, &v, sizeof v);
        break;
    }
    }
    if (!number) record.kind = ZRK_FIELD_TEXT;
    return record;
}
