/*
 * Decodes the longer varints and the texts that are copied or may be null; a failure in any of
 * them sticks in m_failed.
 */
#include "base/WPQ_ByteReader.h"

uint64_t WPQ_ByteReader::VarintLong()
{
    uint64_t value = 0;
    // Low groups come first: AC 02 gives 0x2C + (2 << 7) = 300.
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

const char* WPQ_ByteReader::NullableTextRef(uint32_t* length, bool* isNull)
{
    // Stored is length + 1: 0 is null, 1 empty, 4 three bytes. A failed read also reports null, so
    // only Failed() tells them apart.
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
    // The terminator needs a byte: size 4 takes at most three characters.
    if (m_failed || length >= size) {
        m_failed = true;
        if (size) buffer[0] = 0;
        return 0;
    }
    memcpy(buffer, text, length);
    buffer[length] = 0;
    return 1;
}
