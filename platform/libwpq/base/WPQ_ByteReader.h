#pragma once
// Bounds-checked little-endian decoder over a byte range it does not own.
//
// Contract: every read past the end, and every malformed varint or text, puts
// the reader into its failed state; from then on every read returns 0 (or an
// empty text) and Failed() is true. Callers read a whole record and test
// Failed() once, so a damaged image can never make them read out of bounds.
//
// The reads are inline: a report file holds millions of entries of a few
// fields each, and a call per field would cost as much as the decoding.
#include <cstddef>
#include <cstdint>
#include <cstring>

class WPQ_ByteReader
{
  public:
    WPQ_ByteReader(const uint8_t* data, size_t length) : m_end(data + length), m_pos(data) {}

    uint8_t U8()
    {
        const uint8_t* p = Bytes(1);
        return p ? p[0] : 0;
    }
    uint32_t U32()
    {
        const uint8_t* p = Bytes(4);
        return p ? Get32(p) : 0;
    }
    uint64_t U64()
    {
        const uint8_t* p = Bytes(8);
        return p ? uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32 : 0;
    }
    double Double()
    {
        uint64_t bits = U64();
        double value;
        memcpy(&value, &bits, sizeof value);
        return value;
    }
    uint64_t Varint()
    {
        // One byte is the common case (counts, ids, flags).
        if (!m_failed && m_pos < m_end && *m_pos < 0x80) return *m_pos++;
        return VarintLong();
    }
    // A varint that must fit 32 bits.
    uint32_t Varint32()
    {
        uint64_t value = Varint();
        if (value > 0xFFFFFFFFull) {
            m_failed = true;
            return 0;
        }
        return uint32_t(value);
    }
    // A text written by WPQ_ByteWriter::Text into buffer (size bytes with its
    // terminator). A text that does not fit whole, or holds a NUL byte, fails
    // the reader: a cut path or name could name something else.
    int Text(char* buffer, size_t size);
    // A text of WPQ_ByteWriter::Text as a pointer into the image and its
    // length (not terminated); fails on a NUL byte inside.
    const char* TextRef(uint32_t* length)
    {
        *length = Varint32();
        const uint8_t* p = Bytes(*length);
        if (p && !memchr(p, 0, *length)) return reinterpret_cast<const char*>(p);
        m_failed = true;
        *length = 0;
        return "";
    }
    // A text of WPQ_ByteWriter::NullableText: isNull is set for a null text.
    const char* NullableTextRef(uint32_t* length, bool* isNull);
    const uint8_t* Bytes(size_t length)
    {
        if (m_failed || length > Remaining()) {
            m_failed = true;
            return nullptr;
        }
        const uint8_t* p = m_pos;
        m_pos += length;
        return p;
    }

    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    bool AtEnd() const { return m_pos == m_end; }
    size_t Remaining() const { return size_t(m_end - m_pos); }
    size_t Offset(const uint8_t* base) const { return size_t(m_pos - base); }

  private:
    static uint32_t Get32(const uint8_t* p)
    {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    uint64_t VarintLong();

    const uint8_t* m_end;
    const uint8_t* m_pos;
    bool m_failed = false;
};
