#pragma once
// Little-endian encoder that appends to a growing byte buffer. Used by the
// native report file and its configuration-object form; every number in those
// images is written through here so that the byte order is decided once.
#include <cstddef>
#include <cstdint>
#include <vector>

class WPQ_ByteWriter
{
  public:
    void U8(uint8_t value) { m_data.push_back(value); }
    void U32(uint32_t value);
    void U64(uint64_t value);
    void Double(double value);
    // Unsigned LEB128: 7 bits a byte, low bits first.
    void Varint(uint64_t value);
    void Bytes(const void* data, size_t length);
    // A text as varint length + bytes (no terminator). Null and "" are both
    // written as length 0; use NullableText where the two must stay apart.
    void Text(const char* text);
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
