#include "base/WPQ_ByteReader.h"

#include <cstring>

const uint8_t* WPQ_ByteReader::Bytes(size_t length)
{
    if (m_failed || length > Remaining()) {
        m_failed = true;
        return nullptr;
    }
    const uint8_t* p = m_pos;
    m_pos += length;
    return p;
}

uint8_t WPQ_ByteReader::U8()
{
    const uint8_t* p = Bytes(1);
    return p ? p[0] : 0;
}

uint32_t WPQ_ByteReader::U32()
{
    const uint8_t* p = Bytes(4);
    if (!p) return 0;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t WPQ_ByteReader::U64()
{
    uint64_t low = U32();
    uint64_t high = U32();
    return m_failed ? 0 : (low | high << 32);
}

double WPQ_ByteReader::Double()
{
    uint64_t bits = U64();
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

uint64_t WPQ_ByteReader::Varint()
{
    uint64_t value = 0;
    for (unsigned shift = 0; shift < 64; shift += 7) {
        uint8_t byte = U8();
        if (m_failed) return 0;
        // The tenth byte may only carry the top bit of a 64-bit value.
        if (shift == 63 && byte > 1) break;
        value |= uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return value;
    }
    m_failed = true;
    return 0;
}

uint32_t WPQ_ByteReader::Varint32()
{
    uint64_t value = Varint();
    if (value > 0xFFFFFFFFull) {
        m_failed = true;
        return 0;
    }
    return uint32_t(value);
}

const char* WPQ_ByteReader::TextRef(uint32_t* length)
{
    *length = Varint32();
    const uint8_t* p = Bytes(*length);
    if (!p) {
        *length = 0;
        return "";
    }
    if (memchr(p, 0, *length)) {
        m_failed = true;
        *length = 0;
        return "";
    }
    return reinterpret_cast<const char*>(p);
}

const char* WPQ_ByteReader::NullableTextRef(uint32_t* length, bool* isNull)
{
    uint32_t stored = Varint32();
    *isNull = stored == 0;
    *length = 0;
    if (m_failed || stored == 0) return nullptr;
    const uint8_t* p = Bytes(stored - 1);
    if (!p || memchr(p, 0, stored - 1)) {
        m_failed = true;
        *isNull = true;
        return nullptr;
    }
    *length = stored - 1;
    return reinterpret_cast<const char*>(p);
}

int WPQ_ByteReader::Text(char* buffer, size_t size)
{
    uint32_t length = 0;
    const char* text = TextRef(&length);
    if (m_failed || length >= size) {
        m_failed = true;
        if (size) buffer[0] = 0;
        return 0;
    }
    memcpy(buffer, text, length);
    buffer[length] = 0;
    return 1;
}
