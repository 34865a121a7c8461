#include "ZRK_ConfigImageEncoder.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Crc32.h"
#include "ZRK_Error.h"
#include "ZRK_StaticTexts.h"

#include <cstring>

namespace
{
// A record's bytes beyond its name's and value's, at most: the kind (1), a
// new name's mark and length (1 + 5) and a number (10; a value's length and
// an object's child count take 5 + 4).
constexpr size_t kRecordOverhead = 17;
// The addresses the compact form remembers names by. A command's image names
// its fields by about a hundred static texts; among this many places two of
// them rarely share one, and only the places used come into the cache.
constexpr size_t kKnownAddresses = 4096;

uint32_t HashName(const char* name, uint32_t length)
{
    uint32_t h = 2166136261u; // FNV-1a: names are short
    for (uint32_t i = 0; i < length; ++i)
        h = (h ^ static_cast<uint8_t>(name[i])) * 16777619u;
    return h;
}

size_t AddressSlot(const char* name)
{
    // Fibonacci hashing: the high bits of the product mix every bit of the
    // address, which static texts share most of.
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(name) * 0x9E3779B97F4A7C15ull) >> 52) &
           (kKnownAddresses - 1);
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

// The writers of the image's numbers return the place after what they wrote.
// They write through a local pointer: a byte store may alias anything, so a
// write through the output vector would reload it and the position each time.
uint8_t* PutLittleEndian(uint8_t* at, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        *at++ = static_cast<uint8_t>(v >> (8 * i));
    return at;
}

uint8_t* PutVarInt(uint8_t* at, uint64_t v)
{
    while (v >= 0x80) {
        *at++ = static_cast<uint8_t>(v | 0x80);
        v >>= 7;
    }
    *at++ = static_cast<uint8_t>(v);
    return at;
}

uint8_t* PutBytes(uint8_t* at, const void* data, size_t size)
{
    if (size) memcpy(at, data, size);
    return at + size;
}
} // namespace

ZRK_ConfigImageEncoder::ZRK_ConfigImageEncoder(std::vector<uint8_t>& out, const ZRK_ConfigLimits& limits,
                                               uint16_t version)
    : m_out(out), m_limits(limits), m_textLimit(limits.maxTextSize < kNoText ? limits.maxTextSize : kNoText - 1),
      m_version(version), m_compact(version == ZRK_ConfigImage::kCompactVersion)
{
}

ZRK_ConfigImageEncoder::ZRK_ConfigImageEncoder(std::vector<uint8_t>& out, const ZRK_ConfigImageEncoder& whole)
    : m_out(out), m_whole(&whole), m_limits(whole.m_limits), m_textLimit(whole.m_textLimit), m_version(whole.m_version),
      m_compact(whole.m_compact)
{
    m_out.clear();
    if (m_out.capacity() < (16u << 10)) m_out.reserve(16u << 10);
    m_out.resize(m_out.capacity());
    m_firstFormSize = 0;
}

uint32_t ZRK_ConfigImageEncoder::Crc(const uint8_t* data, size_t size)
{
    return ZRK_Crc32(0, data, size);
}

void ZRK_ConfigImageEncoder::Grow(size_t more)
{
    uint64_t need = m_pos + more;
    if (need > m_limits.maxImageSize) need = m_limits.maxImageSize;
    if (need <= m_out.size()) return;
    size_t grown =
        2 * m_out.size() < m_limits.maxImageSize ? 2 * m_out.size() : static_cast<size_t>(m_limits.maxImageSize);
    m_out.resize(need > grown ? static_cast<size_t>(need) : grown);
}

void ZRK_ConfigImageEncoder::Header(uint64_t bodyLength, uint32_t count)
{
    uint8_t* at = PutBytes(m_out.data(), ZRK_ConfigImage::kMagic, sizeof ZRK_ConfigImage::kMagic);
    at = PutLittleEndian(at, m_version, 2);
    at = PutLittleEndian(at, 0, 2);
    at = PutLittleEndian(at, bodyLength, 8);
    at = PutLittleEndian(at, count, 4);
    PutLittleEndian(at, Crc(m_out.data() + ZRK_ConfigImage::kHeaderSize, bodyLength), 4);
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
    m_slots.assign(m_compact ? 256 : 0, 0);
    m_addresses.clear(); // made with the first name remembered (RememberAddress)
    if (ZRK_ConfigImage::kHeaderSize > m_limits.maxImageSize) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), Fail(), 0;
    Grow(ZRK_ConfigImage::kHeaderSize);
    m_pos = ZRK_ConfigImage::kHeaderSize; // filled in by Finish
    return 1;
}

inline bool ZRK_ConfigImageEncoder::FindKnownAddress(const char* name, NameRef* ref) const
{
    const ZRK_ConfigImageEncoder& table = Table();
    if (table.m_addresses.empty()) return false;
    const KnownAddress& known = table.m_addresses[AddressSlot(name)];
    if (known.name != name || !known.entry) return false;
    // The entry's bytes hold no NUL (it was measured as a C string), so
    // strncmp stops at a shorter text's end, and a text that matches them
    // all is at least as long: its byte after them is its own. (strncmp, in
    // whole vectors, took a tenth less of the image's time than a loop of
    // bytes.)
    const char* bytes = reinterpret_cast<const char*>(table.m_out.data() + known.offset);
    if (!known.fixed && (strncmp(name, bytes, known.length) != 0 || name[known.length] != '\0')) return false;
    ref->length = known.length;
    ref->entry = known.entry - 1;
    return true;
}

void ZRK_ConfigImageEncoder::RememberAddress(const char* name, uint32_t entry)
{
    // Made at the first C-string name: the image of a tree, whose names are
    // its nodes' own and never seen twice at one address, does without it.
    if (m_addresses.empty()) m_addresses.resize(kKnownAddresses);
    m_addresses[AddressSlot(name)] = {name, entry + 1, m_names[entry].length, ZRK_StaticTexts::Holds(name),
                                      m_names[entry].offset};
}

inline ZRK_ConfigImageEncoder::NameRef ZRK_ConfigImageEncoder::LookUp(const ZRK_ConfigRecord& record)
{
    NameRef ref;
    if (m_compact && record.nameTerminated && record.name && FindKnownAddress(record.name, &ref)) return ref;
    return LookUpBytes(record);
}

ZRK_ConfigImageEncoder::NameRef ZRK_ConfigImageEncoder::LookUpBytes(const ZRK_ConfigRecord& record)
{
    NameRef ref;
    if (!record.name) return ref;
    const bool terminated = record.nameTerminated;
    ref.length = terminated ? static_cast<uint32_t>(strlen(record.name)) : record.nameLength;
    // A name too long for the limits is refused before it is written: it is
    // neither hashed nor put in the table.
    if (!m_compact || ref.length > m_textLimit) return ref;
    ref.hash = HashName(record.name, ref.length);
    ref.slot = static_cast<uint32_t>(FindName(record.name, ref.length, ref.hash));
    if (const uint32_t slot = Table().m_slots[ref.slot]) {
        ref.entry = slot - 1;
        // A part leaves whole's cache as it is: other parts read it.
        if (terminated && !m_whole) RememberAddress(record.name, ref.entry);
    }
    return ref;
}

size_t ZRK_ConfigImageEncoder::NameSize(const ZRK_ConfigRecord& record, const NameRef& name) const
{
    if (!m_compact) return 4 + (record.name ? size_t(name.length) : 0);
    if (!record.name) return 1;
    if (name.Found()) return VarIntSize(uint64_t(name.entry) + 2);
    return 1 + VarIntSize(name.length) + name.length;
}

size_t ZRK_ConfigImageEncoder::ValueSize(const ZRK_ConfigRecord& record) const
{
    switch (record.kind) {
    case ZRK_FIELD_TEXT:
    case ZRK_FIELD_OBJECT: {
        size_t length = record.value ? record.valueLength : 0;
        size_t size = m_compact ? VarIntSize(record.value ? uint64_t(length) + 1 : 0) + length : 4 + length;
        return record.kind == ZRK_FIELD_OBJECT ? size + 4 : size;
    }
    case ZRK_FIELD_INT:
        return m_compact ? VarIntSize(ZigZag(static_cast<int32_t>(static_cast<uint32_t>(record.bits)))) : 4;
    case ZRK_FIELD_U32: return m_compact ? VarIntSize(static_cast<uint32_t>(record.bits)) : 4;
    case ZRK_FIELD_U64: return m_compact ? VarIntSize(record.bits) : 8;
    default: return 8; // a double; no other kind is written
    }
}

uint32_t ZRK_ConfigImageEncoder::Breach(const ZRK_ConfigRecord& record, const NameRef& name) const
{
    // In the order of the record's parts: the kind, the size of the first
    // form so far, the name, the value.
    const uint64_t limit = m_limits.maxImageSize;
    uint64_t end = m_pos + 1;
    if (end > limit) return ZRK_ERR_TOO_LARGE;
    if (m_compact && m_firstFormSize > limit) return ZRK_ERR_TOO_LARGE;
    if (record.name && name.length > m_textLimit) return ZRK_ERR_TEXT_TOO_LONG;
    end += NameSize(record, name);
    if (end > limit) return ZRK_ERR_TOO_LARGE;
    if (static_cast<uint32_t>(record.kind) > ZRK_FIELD_OBJECT) return ZRK_ERR_INTERNAL;
    const bool text = record.kind == ZRK_FIELD_TEXT || record.kind == ZRK_FIELD_OBJECT;
    if (text && record.value && record.valueLength > m_textLimit) return ZRK_ERR_TEXT_TOO_LONG;
    // An object's child count is written after its value: the value first.
    if (record.kind == ZRK_FIELD_OBJECT && end + ValueSize(record) - 4 > limit) return ZRK_ERR_TOO_LARGE;
    if (end + ValueSize(record) > limit) return ZRK_ERR_TOO_LARGE;
    return 0;
}

inline uint8_t* ZRK_ConfigImageEncoder::EmitText(uint8_t* at, const char* text, uint32_t length) const
{
    if (!text) return m_compact ? PutVarInt(at, 0) : PutLittleEndian(at, kNoText, 4);
    at = m_compact ? PutVarInt(at, uint64_t(length) + 1) : PutLittleEndian(at, length, 4);
    return PutBytes(at, text, length);
}

inline uint8_t* ZRK_ConfigImageEncoder::EmitName(uint8_t* at, const ZRK_ConfigRecord& record, const NameRef& name)
{
    // The first form writes a name as a text; the compact one as its entry
    // in the name table, written out the first time.
    if (!m_compact || !record.name) return EmitText(at, record.name, name.length);
    if (name.Found()) return PutVarInt(at, uint64_t(name.entry) + 2);
    *at++ = 1;
    at = PutVarInt(at, name.length);
    AddName(name.slot, static_cast<size_t>(at - m_out.data()), name.length, name.hash);
    if (record.nameTerminated) RememberAddress(record.name, static_cast<uint32_t>(m_names.size() - 1));
    return PutBytes(at, record.name, name.length);
}

inline uint8_t* ZRK_ConfigImageEncoder::EmitNumber(uint8_t* at, ZRK_FieldKind kind, uint64_t bits) const
{
    switch (kind) {
    case ZRK_FIELD_INT:
        return m_compact ? PutVarInt(at, ZigZag(static_cast<int32_t>(static_cast<uint32_t>(bits))))
                         : PutLittleEndian(at, bits, 4);
    case ZRK_FIELD_U32: return m_compact ? PutVarInt(at, static_cast<uint32_t>(bits)) : PutLittleEndian(at, bits, 4);
    case ZRK_FIELD_U64: return m_compact ? PutVarInt(at, bits) : PutLittleEndian(at, bits, 8);
    default: return PutLittleEndian(at, bits, 8); // a double: its 8 bytes in both forms
    }
}

inline void ZRK_ConfigImageEncoder::Emit(const ZRK_ConfigRecord& record, const NameRef& name, size_t* countAt)
{
    uint8_t* at = m_out.data() + m_pos;
    *at++ = static_cast<uint8_t>(record.kind);
    at = EmitName(at, record, name);
    switch (record.kind) {
    case ZRK_FIELD_TEXT: at = EmitText(at, record.value, record.valueLength); break;
    case ZRK_FIELD_OBJECT:
        at = EmitText(at, record.value, record.valueLength);
        if (countAt) *countAt = static_cast<size_t>(at - m_out.data());
        // Fixed size in both forms: a sink patches it.
        at = PutLittleEndian(at, record.childCount, 4);
        break;
    default: at = EmitNumber(at, record.kind, record.bits); break;
    }
    m_pos = static_cast<size_t>(at - m_out.data());
}

size_t ZRK_ConfigImageEncoder::FindName(const char* name, uint32_t length, uint32_t hash) const
{
    const ZRK_ConfigImageEncoder& table = Table();
    const size_t mask = table.m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        uint32_t slot = table.m_slots[i];
        if (slot == 0) return i;
        const NameEntry& e = table.m_names[slot - 1];
        if (e.hash == hash && e.length == length && memcmp(&table.m_out[e.offset], name, length) == 0) return i;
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

int ZRK_ConfigImageEncoder::Write(const ZRK_ConfigRecord& record, uint32_t depth, uint32_t* err, size_t* countAt)
{
    if (depth == 0) {
        m_count = 1;
    } else {
        if (depth > m_limits.maxDepth) return ZRK_SetErr(err, ZRK_ERR_TOO_DEEP), Fail(), 0;
        if (++m_count > m_limits.maxFieldCount) return ZRK_SetErr(err, ZRK_ERR_TOO_MANY), Fail(), 0;
    }
    const NameRef name = LookUp(record);
    // A part adds no name to its whole's table: written there, it will.
    if (m_whole && m_compact && record.name && !name.Found()) return ZRK_SetErr(err, ZRK_ERR_INTERNAL), Fail(), 0;
    const uint32_t valueLength = record.value ? record.valueLength : 0;
    if (m_compact) {
        // A compact image is held to the size of its first form, as a reader
        // holds it (ZRK_ConfigLimits).
        m_firstFormSize += FirstFormSize(record.kind, record.name != nullptr, name.length, valueLength);
    }
    // One test for the common record, far from every limit; the parts one by
    // one only near one.
    const size_t most = kRecordOverhead + size_t(name.length) + valueLength;
    const bool clear = m_pos + most <= m_limits.maxImageSize && m_firstFormSize <= m_limits.maxImageSize &&
                       name.length <= m_textLimit && valueLength <= m_textLimit &&
                       static_cast<uint32_t>(record.kind) <= ZRK_FIELD_OBJECT;
    if (!clear) {
        if (uint32_t code = Breach(record, name)) return ZRK_SetErr(err, code), Fail(), 0;
    }
    if (m_pos + most > m_out.size()) Grow(most);
    Emit(record, name, countAt);
    return 1;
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
    PutLittleEndian(m_out.data() + countAt, count, 4);
}

int ZRK_ConfigImageEncoder::Append(const ZRK_ConfigImageEncoder& part)
{
    // Every count only grows from record to record, so a part within the
    // limits here at its end was within them at each of its records.
    const uint64_t limit = m_limits.maxImageSize;
    if (m_pos + part.m_pos > limit || m_count + part.m_count > m_limits.maxFieldCount ||
        (m_compact && m_firstFormSize + part.m_firstFormSize > limit))
        return 0;
    Grow(part.m_pos);
    memcpy(m_out.data() + m_pos, part.m_out.data(), part.m_pos);
    m_pos += part.m_pos;
    m_count += part.m_count;
    m_firstFormSize += part.m_firstFormSize;
    return 1;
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
