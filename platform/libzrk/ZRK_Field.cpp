/*
 * Keeps the name and value of a configuration node as texts that the node owns. A copying write
 * ends in Store, which gets the inline or a heap buffer from Room, copies the bytes and only then
 * lets go of the old text through Release. Number setters print into a local buffer and pass
 * through StoreValue, which also settles kind and size; the typed getters parse the text afresh on
 * each call. Assignment copies both texts, while TakeValue and TakeName pass a heap buffer on
 * without copying it.
 */
#include "ZRK_Field.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace
{

// Buffers hold the text, its NUL and one spare NUL: the size callers have
// always seen is the length plus 2.
constexpr uint32_t kTextSlack = 2;

// The digits of a number without surrounding blanks; from_chars then has to
// consume all of them, so "12x" or "1 2" are not numbers.
bool Trim(const char* text, uint32_t length, const char** first, const char** last)
{
    if (!text) return false;
    const char* begin = text;
    const char* end = text + length;
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    *first = begin;
    *last = end;
    // An empty or all-blank text leaves nothing to parse and so counts as no number.
    return begin < end;
}

template <class T> bool ParseWhole(const char* text, uint32_t length, T* out)
{
    const char* first;
    const char* last;
    if (!Trim(text, length, &first, &last)) return false;
    T value{};
    // from_chars accepts no leading plus sign and, for unsigned types, no minus. 4294967296 read
    // as uint32_t gives result_out_of_range, so it is refused rather than wrapped to 0.
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return false;
    *out = value;
    return true;
}

} // namespace

ZRK_Field::ZRK_Field(const char* name)
{
    if (!SetName(name)) m_valid = 0;
}

ZRK_Field::ZRK_Field(const ZRK_Field& other) : ZRK_Object(other)
{
    // Start from valid whatever the source's flag was: the assignment below lowers it when one of
    // this copy's own allocations fails, and Clone tests it.
    m_valid = 1;
    *this = other;
}

ZRK_Field& ZRK_Field::operator=(const ZRK_Field& other)
{
    if (this == &other) return *this;
    int ok = SetName(other.m_name);
    if (other.m_value) {
        // The &= keeps a failed name copy on record while the value is still copied.
        ok &= StoreValue(other.m_value, other.GetValueLength(), other.GetKind());
    } else {
        ClearValue();
    }
    // Matters when other has a kind but no text, as after a failed SetValue(int): ClearValue has
    // just made this field a text. An object neither gives its kind away nor loses it by
    // assignment.
    if (m_kind != ZRK_FIELD_OBJECT && other.m_kind != ZRK_FIELD_OBJECT) m_kind = other.m_kind;
    if (!ok) m_valid = 0;
    return *this;
}

ZRK_Field::~ZRK_Field()
{
    Release(m_name, m_nameInline);
    Release(m_value, m_valueInline);
}

char* ZRK_Field::Room(char* inlineBuffer, uint32_t inlineSize, uint32_t length)
{
    // Without this bound the sum below could wrap: 4294967295 + 2 is 1 in 32 bits, which would
    // seem to fit the inline buffer.
    if (length > std::numeric_limits<uint32_t>::max() - kTextSlack) return nullptr;
    // Names of up to 30 bytes and values of up to 22 stay inline, which covers the text of every
    // int, uint32_t and uint64_t.
    if (length + kTextSlack <= inlineSize) return inlineBuffer;
    return static_cast<char*>(malloc(static_cast<size_t>(length) + kTextSlack));
}

void ZRK_Field::Release(char* text, const char* inlineBuffer)
{
    if (text != inlineBuffer) free(text);
}

bool ZRK_Field::Store(char** text, char* inlineBuffer, uint32_t inlineSize, const char* data, uint32_t length)
{
    char* room = Room(inlineBuffer, inlineSize, length);
    // On failure the old text goes too, so the field ends up with no text rather than a stale one.
    if (!room) {
        Release(*text, inlineBuffer);
        *text = nullptr;
        return false;
    }
    // memmove: data may lie in the old text, which may be this very buffer;
    // the old text is freed only after the copy.
    if (length) memmove(room, data, length);
    room[length] = '\0';
    room[length + 1] = '\0';
    // The two are equal only when old and new text both use the inline buffer. An old heap text is
    // freed here, also when the new text has shrunk into the inline buffer.
    if (*text != room) Release(*text, inlineBuffer);
    *text = room;
    return true;
}

void ZRK_Field::Hand(char** to, uint32_t* toSize, char* toInline, uint32_t inlineSize, char** from, uint32_t* fromSize,
                     const char* fromInline)
{
    // An inline text is part of the other field and dies with it, so its pointer cannot be passed
    // on. A heap pointer can, and so can null, which leaves this side without a text.
    if (*from && *from == fromInline) {
        // An inline text is copied; it fits the other field's buffer of the same size.
        Store(to, toInline, inlineSize, *from, *fromSize - kTextSlack);
    } else {
        Release(*to, toInline);
        *to = *from;
    }
    *toSize = *fromSize;
    *from = nullptr;
    *fromSize = 0;
}

// Moves the text and its size only; m_kind stays as it was on both fields.
void ZRK_Field::TakeValue(ZRK_Field& other)
{
    Hand(&m_value, &m_valueSize, m_valueInline, kInlineValue, &other.m_value, &other.m_valueSize, other.m_valueInline);
}

void ZRK_Field::TakeName(ZRK_Field& other)
{
    Hand(&m_name, &m_nameSize, m_nameInline, kInlineName, &other.m_name, &other.m_nameSize, other.m_nameInline);
}

uint32_t ZRK_Field::GetDataSize() const
{
    // A field named "port" with the value "8080" counts 6 + 11 + 6 = 23.
    return m_nameSize + 11 + m_valueSize;
}

uint32_t ZRK_Field::GetTotalFieldCount() const
{
    return 1;
}

ZRK_Field* ZRK_Field::Clone() const
{
    ZRK_Field* copy = new (std::nothrow) ZRK_Field(*this);
    // The node itself may be allocated while one of its texts was not; such a half copy is
    // dropped.
    if (copy && !copy->IsValidObject()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

int ZRK_Field::SetName(const char* name)
{
    if (!name) {
        Release(m_name, m_nameInline);
        m_name = nullptr;
        m_nameSize = 0;
        return 1;
    }
    size_t length = strlen(name);
    // A length that does not fit becomes the largest uint32_t, which Room refuses. The name is
    // then cleared and 0 returned, instead of a truncated length being stored.
    if (length > std::numeric_limits<uint32_t>::max() - kTextSlack) length = std::numeric_limits<uint32_t>::max();
    return StoreName(name, static_cast<uint32_t>(length));
}

int ZRK_Field::StoreName(const char* data, uint32_t length)
{
    bool ok = Store(&m_name, m_nameInline, kInlineName, data, length);
    m_nameSize = ok ? length + kTextSlack : 0;
    return ok;
}

bool ZRK_Field::HasName(const char* name) const
{
    return name && m_name && strcmp(m_name, name) == 0;
}

int ZRK_Field::StoreValue(const char* data, uint32_t length, ZRK_FieldKind kind)
{
    bool ok = Store(&m_value, m_valueInline, kInlineValue, data, length);
    // Assigning an object to a plain field arrives here with the object kind; the field takes the
    // value as text.
    if (m_kind != ZRK_FIELD_OBJECT) m_kind = kind == ZRK_FIELD_OBJECT ? ZRK_FIELD_TEXT : kind;
    // A failed copy leaves no value but keeps the size, as callers of old expect.
    m_valueSize = length <= std::numeric_limits<uint32_t>::max() - kTextSlack ? length + kTextSlack : 0;
    return ok;
}

void ZRK_Field::ClearValue()
{
    Release(m_value, m_valueInline);
    m_value = nullptr;
    m_valueSize = 0;
    if (m_kind != ZRK_FIELD_OBJECT) m_kind = ZRK_FIELD_TEXT;
}

int ZRK_Field::SetValue(int value)
{
    char text[16];
    // to_chars writes no NUL, so the length comes from result.ptr and Store adds the terminators.
    // The longest int, -2147483648, needs 11 characters.
    auto result = std::to_chars(text, text + sizeof text, value);
    return StoreValue(text, static_cast<uint32_t>(result.ptr - text), ZRK_FIELD_INT);
}

int ZRK_Field::SetValue(const char* text)
{
    if (!text) {
        ClearValue();
        return 1;
    }
    size_t length = strlen(text);
    // Refused before Store is reached, so here, unlike in SetName, the old text survives.
    if (length > std::numeric_limits<uint32_t>::max() - kTextSlack) return 0;
    return StoreValue(text, static_cast<uint32_t>(length), ZRK_FIELD_TEXT);
}

int ZRK_Field::SetValueU32(uint32_t value)
{
    char text[16];
    auto result = std::to_chars(text, text + sizeof text, value);
    return StoreValue(text, static_cast<uint32_t>(result.ptr - text), ZRK_FIELD_U32);
}

int ZRK_Field::SetValueU64(uint64_t value)
{
    char text[24];
    auto result = std::to_chars(text, text + sizeof text, value);
    return StoreValue(text, static_cast<uint32_t>(result.ptr - text), ZRK_FIELD_U64);
}

int ZRK_Field::SetValueDouble(double value)
{
    // to_chars gives the shortest text that reads back to the same double and
    // ignores the locale (a GUI may set a decimal comma).
    char text[40];
    // The longest results, such as -2.2250738585072014e-308, have 24 characters. With the two NULs
    // they exceed the inline buffer and go to the heap.
    auto result = std::to_chars(text, text + sizeof text, value);
    return StoreValue(text, static_cast<uint32_t>(result.ptr - text), ZRK_FIELD_DOUBLE);
}

int ZRK_Field::SetValueData(const char* data, uint32_t length)
{
    if (!data && length) return 0;
    return StoreValue(data, length, ZRK_FIELD_TEXT);
}

int ZRK_Field::GetInt(int* value) const
{
    return ParseInt(m_value, GetValueLength(), value);
}

int ZRK_Field::GetU32(uint32_t* value) const
{
    return ParseU32(m_value, GetValueLength(), value);
}

int ZRK_Field::GetU64(uint64_t* value) const
{
    return ParseU64(m_value, GetValueLength(), value);
}

int ZRK_Field::ParseInt(const char* text, uint32_t length, int* value)
{
    // A null output is turned away before ParseWhole, which writes through the pointer without a
    // check.
    return value && ParseWhole(text, length, value);
}

int ZRK_Field::ParseU32(const char* text, uint32_t length, uint32_t* value)
{
    return value && ParseWhole(text, length, value);
}

int ZRK_Field::ParseU64(const char* text, uint32_t length, uint64_t* value)
{
    return value && ParseWhole(text, length, value);
}

int ZRK_Field::GetDouble(double* value) const
{
    return value && ParseWhole(m_value, GetValueLength(), value);
}
