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

char* CopyText(const char* data, uint32_t length)
{
    if (length > std::numeric_limits<uint32_t>::max() - kTextSlack) return nullptr;
    char* buffer = static_cast<char*>(malloc(static_cast<size_t>(length) + kTextSlack));
    if (!buffer) return nullptr;
    if (length) memcpy(buffer, data, length);
    buffer[length] = '\0';
    buffer[length + 1] = '\0';
    return buffer;
}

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
    return begin < end;
}

template <class T> bool ParseWhole(const char* text, uint32_t length, T* out)
{
    const char* first;
    const char* last;
    if (!Trim(text, length, &first, &last)) return false;
    T value{};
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
    m_valid = 1;
    *this = other;
}

ZRK_Field& ZRK_Field::operator=(const ZRK_Field& other)
{
    if (this == &other) return *this;
    int ok = SetName(other.m_name);
    if (other.m_value) {
        ok &= StoreValue(other.m_value, other.GetValueLength(), other.GetKind());
    } else {
        ClearValue();
    }
    if (m_kind != ZRK_FIELD_OBJECT && other.m_kind != ZRK_FIELD_OBJECT) m_kind = other.m_kind;
    if (!ok) m_valid = 0;
    return *this;
}

ZRK_Field::~ZRK_Field()
{
    free(m_name);
    free(m_value);
}

uint32_t ZRK_Field::GetDataSize() const
{
    return m_nameSize + 11 + m_valueSize;
}

uint32_t ZRK_Field::GetTotalFieldCount() const
{
    return 1;
}

ZRK_Field* ZRK_Field::Clone() const
{
    ZRK_Field* copy = new (std::nothrow) ZRK_Field(*this);
    if (copy && !copy->IsValidObject()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

int ZRK_Field::SetName(const char* name)
{
    if (!name) {
        free(m_name);
        m_name = nullptr;
        m_nameSize = 0;
        return 1;
    }
    size_t length = strlen(name);
    if (length > std::numeric_limits<uint32_t>::max() - kTextSlack) length = std::numeric_limits<uint32_t>::max();
    return StoreName(name, static_cast<uint32_t>(length));
}

int ZRK_Field::StoreName(const char* data, uint32_t length)
{
    // Copied before the old text is freed: data may point into it.
    char* copy = CopyText(data, length);
    free(m_name);
    m_name = copy;
    m_nameSize = copy ? length + kTextSlack : 0;
    return copy != nullptr;
}

bool ZRK_Field::HasName(const char* name) const
{
    return name && m_name && strcmp(m_name, name) == 0;
}

int ZRK_Field::StoreValue(const char* data, uint32_t length, ZRK_FieldKind kind)
{
    // Copied before the old text is freed: data may point into it.
    char* copy = CopyText(data, length);
    free(m_value);
    m_value = copy;
    if (m_kind != ZRK_FIELD_OBJECT) m_kind = kind == ZRK_FIELD_OBJECT ? ZRK_FIELD_TEXT : kind;
    // A failed copy leaves no value but keeps the size, as callers of old expect.
    m_valueSize = length <= std::numeric_limits<uint32_t>::max() - kTextSlack ? length + kTextSlack : 0;
    return copy != nullptr;
}

void ZRK_Field::ClearValue()
{
    free(m_value);
    m_value = nullptr;
    m_valueSize = 0;
    if (m_kind != ZRK_FIELD_OBJECT) m_kind = ZRK_FIELD_TEXT;
}

int ZRK_Field::SetValue(int value)
{
    char text[16];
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
    return value && ParseWhole(m_value, GetValueLength(), value);
}

int ZRK_Field::GetU32(uint32_t* value) const
{
    return value && ParseWhole(m_value, GetValueLength(), value);
}

int ZRK_Field::GetU64(uint64_t* value) const
{
    return value && ParseWhole(m_value, GetValueLength(), value);
}

int ZRK_Field::GetDouble(double* value) const
{
    return value && ParseWhole(m_value, GetValueLength(), value);
}
