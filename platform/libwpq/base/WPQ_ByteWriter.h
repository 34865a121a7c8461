#pragma once
// Little-endian encoder that appends to a growing byte buffer. Used by the
// native report file and its configuration-object form; every number in those
// images is written through here so that the byte order is decided once.
// The writes are inline: a report file is millions of entries of a few
// fields each.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class WPQ_ByteWriter
{
  public:
    void U8(uint8_t value) { m_data.push_back(value); }
    void U32(uint32_t value)
    {
        uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        m_data.insert(m_data.end(), b, b + 4);
    }
    void U64(uint64_t value)
    {
        uint8_t b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = uint8_t(value >> (8 * i));
        m_data.insert(m_data.end(), b, b + 8);
    }
    void Double(double value)
    {
        uint64_t bits;
        memcpy(&bits, &value, sizeof bits);
        U64(bits);
    }
    // Unsigned LEB128: 7 bits a byte, low bits first.
    void Varint(uint64_t value)
    {
        uint8_t b[10];
        size_t n = 0;
        while (value >= 0x80) {
            b[n++] = uint8_t(value | 0x80);
            value >>= 7;
        }
        b[n++] = uint8_t(value);
        m_data.insert(m_data.end(), b, b + n);
    }
    void Bytes(const void* data, size_t length)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_data.insert(m_data.end(), p, p + length);
    }
    // A text as varint length + bytes (no terminator). Null and "" are both
    // written as length 0; use NullableText where the two must stay apart.
    void Text(const char* text)
    {
        size_t length = text ? strlen(text) : 0;
        Varint(length);
        Bytes(text, length);
    }
    // Length + 1 (0 for null), then the bytes.
    void NullableText(const char* text);

    const uint8_t* Data() const { return m_data.data(); }
    size_t Size() const { return m_data.size(); }
    void Clear() { m_data.clear(); }
    void Reserve(size_t size) { m_data.reserve(size); }
    std::vector<uint8_t>& Buffer() { return m_data; }

  private:
    std::vector<uint8_t> m_data;
};
