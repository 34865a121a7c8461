#include "base/WPQ_ByteWriter.h"

#include <cstring>

void WPQ_ByteWriter::U32(uint32_t value)
{
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    m_data.insert(m_data.end(), b, b + 4);
}

void WPQ_ByteWriter::U64(uint64_t value)
{
    U32(uint32_t(value));
    U32(uint32_t(value >> 32));
}

void WPQ_ByteWriter::Double(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    U64(bits);
}

void WPQ_ByteWriter::Varint(uint64_t value)
{
    while (value >= 0x80) {
        m_data.push_back(uint8_t(value | 0x80));
        value >>= 7;
    }
    m_data.push_back(uint8_t(value));
}

void WPQ_ByteWriter::Bytes(const void* data, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_data.insert(m_data.end(), p, p + length);
}

void WPQ_ByteWriter::Text(const char* text)
{
    size_t length = text ? strlen(text) : 0;
    Varint(length);
    Bytes(text, length);
}

void WPQ_ByteWriter::NullableText(const char* text)
{
    if (!text) {
        Varint(0);
        return;
    }
    size_t length = strlen(text);
    Varint(length + 1);
    Bytes(text, length);
}
