#include "ZRK_ConfigImageEncoder.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"

#include <zlib.h>

#include <cstring>

ZRK_ConfigImageEncoder::ZRK_ConfigImageEncoder(std::vector<uint8_t>& out, const ZRK_ConfigLimits& limits)
    : m_out(out), m_limits(limits)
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
    U16(ZRK_ConfigImage::kVersion);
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
    if (!Reserve(ZRK_ConfigImage::kHeaderSize)) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), Fail(), 0;
    m_pos = ZRK_ConfigImage::kHeaderSize; // filled in by Finish
    return 1;
}

int ZRK_ConfigImageEncoder::Text(const char* text, uint32_t length, uint32_t* err)
{
    if (!text) {
        if (!Reserve(4)) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
        U32(kNoText);
        return 1;
    }
    if (length > m_limits.maxTextSize || length == kNoText) return ZRK_SetErr(err, ZRK_ERR_TEXT_TOO_LONG), 0;
    if (!Reserve(4 + static_cast<size_t>(length))) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
    U32(length);
    Bytes(text, length);
    return 1;
}

int ZRK_ConfigImageEncoder::Number(size_t size, uint64_t bits, uint32_t* err)
{
    if (!Reserve(size)) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
    if (size == 4) {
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
    U8(static_cast<uint8_t>(record.kind));
    int ok = Text(record.name, record.nameLength, err);
    switch (record.kind) {
    case ZRK_FIELD_TEXT: ok = ok && Text(record.value, record.valueLength, err); break;
    case ZRK_FIELD_INT:
    case ZRK_FIELD_U32: ok = ok && Number(4, record.bits, err); break;
    case ZRK_FIELD_U64:
    case ZRK_FIELD_DOUBLE: ok = ok && Number(8, record.bits, err); break;
    case ZRK_FIELD_OBJECT:
        ok = ok && Text(record.value, record.valueLength, err);
        if (ok && countAt) *countAt = m_pos;
        ok = ok && Number(4, record.childCount, err);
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
