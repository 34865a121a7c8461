/*
 * Turns sink calls into image records: an add call fills a ZRK_ConfigRecord and passes it to Put,
 * which writes it through the encoder and counts it in the innermost open object. An object's
 * child count is not known when its record is written, so m_open holds the count's place until
 * EndObject or Finish patches it. The first error stays in m_err, and from then on nothing more is
 * written.
 */
#include "ZRK_ConfigImageSink.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"

#include <charconv>
#include <cstring>

namespace
{

ZRK_ConfigRecord Named(ZRK_FieldKind kind, const char* name)
{
    ZRK_ConfigRecord record;
    record.kind = kind;
    record.name = name;
    record.nameTerminated = true;
    return record;
}

} // namespace

ZRK_ConfigImageSink::ZRK_ConfigImageSink(std::vector<uint8_t>& out, const char* rootName,
                                         const ZRK_ConfigLimits& limits, uint16_t version)
    : m_encoder(out, limits, version)
{
    size_t countAt = 0;
    // On failure m_open stays empty, so the other methods must test m_err before they touch
    // m_open.back().
    if (!m_encoder.Begin(&m_err) || !m_encoder.Write(Named(ZRK_FIELD_OBJECT, rootName), 0, &m_err, &countAt)) return;
    m_open.push_back({countAt, 0});
}

// The base is one less than whole's depth because the part's own first entry adds one back: with
// the root and one object open, whole is at depth 2, the base is 1 and the part also writes at 2.
// An error in whole carries over.
ZRK_ConfigImageSink::ZRK_ConfigImageSink(const ZRK_ConfigImageSink& whole)
    : m_encoder(m_partBytes, whole.m_encoder), m_depthBase(whole.Depth() - 1), m_part(true), m_err(whole.m_err)
{
    m_open.push_back({0, 0}); // whole's open object: never patched here
}

std::unique_ptr<ZRK_ConfigSink> ZRK_ConfigImageSink::NewPart() const
{
    return std::make_unique<ZRK_ConfigImageSink>(*this);
}

int ZRK_ConfigImageSink::JoinPart(ZRK_ConfigSink& sink)
{
    auto* part = dynamic_cast<ZRK_ConfigImageSink*>(&sink);
    // A part with an object still open is refused, since that child count is not patched yet.
    // Refusal leaves m_err unset, so this sink can still take the records one by one.
    if (m_err || !part || part->m_err || part->m_open.size() != 1 || !m_encoder.Append(part->m_encoder)) return 0;
    m_open.back().children += part->m_open.back().children;
    return 1;
}

void ZRK_ConfigImageSink::ExpectParts(const ZRK_ConfigSink* const* parts, size_t count)
{
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i)
        if (auto* part = dynamic_cast<const ZRK_ConfigImageSink*>(parts[i])) bytes += part->m_encoder.Written();
    if (!m_err) m_encoder.Reserve(bytes);
}

int ZRK_ConfigImageSink::Fail(uint32_t err)
{
    // A zero code becomes ZRK_ERR_INTERNAL, because m_err marks failure only by being non-zero.
    if (!m_err) m_err = err ? err : ZRK_ERR_INTERNAL;
    m_encoder.Fail();
    return 0;
}

int ZRK_ConfigImageSink::Put(const ZRK_ConfigRecord& record)
{
    if (m_err) return 0;
    size_t countAt = 0;
    uint32_t err = 0;
    if (!m_encoder.Write(record, Depth(), &err, &countAt)) return Fail(err);
    // Counted before the push, so that a new object adds to its parent's count and not to its own.
    ++m_open.back().children;
    if (record.kind == ZRK_FIELD_OBJECT) m_open.push_back({countAt, 0});
    return 1;
}

int ZRK_ConfigImageSink::BeginObject(const char* name)
{
    return Put(Named(ZRK_FIELD_OBJECT, name));
}

int ZRK_ConfigImageSink::EndObject()
{
    if (m_err || m_open.size() < 2) return 0;
    m_encoder.PatchChildCount(m_open.back().countAt, m_open.back().children);
    m_open.pop_back();
    return 1;
}

int ZRK_ConfigImageSink::AddField(const char* name, const char* text)
{
    if (!name) return 0;
    ZRK_ConfigRecord record = Named(ZRK_FIELD_TEXT, name);
    record.value = text;
    record.valueLength = text ? static_cast<uint32_t>(strlen(text)) : 0;
    return Put(record);
}

int ZRK_ConfigImageSink::AddFieldData(const char* name, const char* data, uint32_t length)
{
    if (!name || (!data && length)) return 0;
    ZRK_ConfigRecord record = Named(ZRK_FIELD_TEXT, name);
    // A null value would mean no value; null data of length 0 is written as an empty text instead.
    record.value = data ? data : "";
    record.valueLength = length;
    return Put(record);
}

int ZRK_ConfigImageSink::Number(const char* name, ZRK_FieldKind kind, uint64_t bits)
{
    if (!name) return 0;
    ZRK_ConfigRecord record = Named(kind, name);
    record.bits = bits;
    return Put(record);
}

int ZRK_ConfigImageSink::AddField(const char* name, int value)
{
    // The cast keeps -1 as 0xFFFFFFFF in the low 32 bits, without sign extension into the upper
    // half.
    return Number(name, ZRK_FIELD_INT, static_cast<uint32_t>(value));
}

int ZRK_ConfigImageSink::AddField(const char* name, uint32_t value)
{
    return Number(name, ZRK_FIELD_U32, value);
}

int ZRK_ConfigImageSink::AddField(const char* name, uint64_t value)
{
    return Number(name, ZRK_FIELD_U64, value);
}

int ZRK_ConfigImageSink::AddField(const char* name, double value)
{
    // A tree keeps a double as its shortest text and its image carries the
    // number read back from that text; going through the same text gives the
    // same bits for the values a text cannot carry exactly (a NaN's payload).
    char text[40];
    auto written = std::to_chars(text, text + sizeof text, value);
    double read = value;
    std::from_chars(text, written.ptr, read);
    uint64_t bits;
    memcpy(&bits, &read, sizeof bits);
    return Number(name, ZRK_FIELD_DOUBLE, bits);
}

int ZRK_ConfigImageSink::AddObjectCopy(const char* name, const ZRK_ConfigObj& source)
{
    ZRK_ConfigRecord record = ZRK_ConfigImageEncoder::RecordOf(source);
    ZRK_ConfigRecord named = Named(ZRK_FIELD_OBJECT, name);
    record.name = named.name;
    record.nameLength = named.nameLength;
    record.nameTerminated = named.nameTerminated;
    // Taken before Put, which opens the object and raises Depth() by one; WriteChildren needs the
    // object's own depth.
    uint32_t depth = Depth();
    if (!Put(record)) return 0;
    // The copy's children are whole already: the object is closed at once.
    m_open.pop_back();
    uint32_t err = 0;
    if (!m_encoder.WriteChildren(source, depth, &err)) return Fail(err);
    return 1;
}

int ZRK_ConfigImageSink::Finish(uint32_t* err)
{
    if (!m_err && (m_open.size() != 1 || m_part)) Fail(ZRK_ERR_INTERNAL);
    if (m_err) return ZRK_SetErr(err, m_err), 0;
    m_encoder.PatchChildCount(m_open.back().countAt, m_open.back().children);
    // Finish works once: with no object open, a second call fails the size check and empties the
    // image.
    m_open.clear();
    uint32_t code = 0;
    if (!m_encoder.Finish(&code)) return Fail(code), ZRK_SetErr(err, code), 0;
    return 1;
}
