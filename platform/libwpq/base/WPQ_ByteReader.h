#pragma once
// Bounds-checked little-endian decoder over a byte range it does not own.
//
// Contract: every read past the end, and every malformed varint or text, puts
// the reader into its failed state; from then on every read returns 0 (or an
// empty text) and Failed() is true. Callers read a whole record and test
// Failed() once, so a damaged image can never make them read out of bounds.
#include <cstddef>
#include <cstdint>

class WPQ_ByteReader
{
  public:
    WPQ_ByteReader(const uint8_t* data, size_t length) : m_end(data + length), m_pos(data) {}

    uint8_t U8();
    uint32_t U32();
    uint64_t U64();
    double Double();
    uint64_t Varint();
    // A varint that must fit 32 bits.
    uint32_t Varint32();
    // A text written by WPQ_ByteWriter::Text into buffer (size bytes with its
    // terminator). A text that does not fit whole, or holds a NUL byte, fails
    // the reader: a cut path or name could name something else.
    int Text(char* buffer, size_t size);
    // A text of WPQ_ByteWriter::Text as a pointer into the image and its
    // length (not terminated); fails on a NUL byte inside.
    const char* TextRef(uint32_t* length);
    // A text of WPQ_ByteWriter::NullableText: isNull is set for a null text.
    const char* NullableTextRef(uint32_t* length, bool* isNull);
    const uint8_t* Bytes(size_t length);

    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    bool AtEnd() const { return m_pos == m_end; }
    size_t Remaining() const { return size_t(m_end - m_pos); }
    size_t Offset(const uint8_t* base) const { return size_t(m_pos - base); }

  private:
    const uint8_t* m_end;
    const uint8_t* m_pos;
    bool m_failed = false;
};
