#pragma once
// The writing half of the configuration image (ZRK_ConfigImage.h has the
// layout): the header, one record at a time in tree order, and the limits a
// reader applies. Both a tree's image (ZRK_ConfigImage::Write) and an image
// made without a tree (ZRK_ConfigImageSink) go through it, so the bytes of a
// record are decided here only.
#include "ZRK_ConfigImage.h"
#include "ZRK_Field.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One record as it goes into the image.
struct ZRK_ConfigRecord {
    ZRK_FieldKind kind = ZRK_FIELD_TEXT;
    const char* name = nullptr; // null: no name
    uint32_t nameLength = 0;
    const char* value = nullptr; // text and object; null: no value
    uint32_t valueLength = 0;
    uint64_t bits = 0;       // int, u32 (low 32 bits), u64, double
    uint32_t childCount = 0; // object
};

class ZRK_ConfigImageEncoder
{
  public:
    // The length written for "no text".
    static constexpr uint32_t kNoText = 0xFFFFFFFFu;

    // Writes into out, reusing its capacity (a transport that sends many
    // messages keeps one buffer), in that version of the image.
    ZRK_ConfigImageEncoder(std::vector<uint8_t>& out, const ZRK_ConfigLimits& limits,
                           uint16_t version = ZRK_ConfigImage::kVersion);

    // Empties out and writes the header's place. 0 with err when even the
    // header passes the size limit.
    int Begin(uint32_t* err);
    // Appends one record at depth (0: the root, which must come first). The
    // depth and the count of records are checked before the record, in that
    // order, as a reader meets them. countAt, when given, gets the place of
    // an object's child count, for PatchChildCount. 0 with err on a breach;
    // the image is then unusable (Fail it).
    int Write(const ZRK_ConfigRecord& record, uint32_t depth, uint32_t* err, size_t* countAt = nullptr);
    // Appends the subtree below object (not object itself), whose record is at
    // depth, in pre-order.
    int WriteChildren(const ZRK_ConfigObj& object, uint32_t depth, uint32_t* err);
    void PatchChildCount(size_t countAt, uint32_t count);
    // Completes the header (body length, record count, checksum) and trims
    // out to the image. 0 with err when the records passed the count limit.
    int Finish(uint32_t* err);
    // Leaves out empty after an error.
    void Fail();

    // The record a field of a tree is written as: a numeric field by its
    // number, or as a text when its text no longer reads as its kind, so that
    // nothing is ever lost.
    static ZRK_ConfigRecord RecordOf(const ZRK_Field& field);
    // CRC-32 (zlib) of the body, as the header carries it.
    static uint32_t Crc(const uint8_t* data, size_t size);
    // The bytes a record takes in the first form of the image, whatever form
    // it is written in (lengths of "no text" as 0 with a null text).
    static uint64_t FirstFormSize(uint32_t kind, bool named, uint32_t nameLength, uint32_t valueLength);

  private:
    bool Reserve(size_t more);
    void U8(uint8_t v);
    void U16(uint16_t v);
    void U32(uint32_t v);
    void U64(uint64_t v);
    void Bytes(const void* data, size_t size);
    // Writes the header with the values given at position 0.
    void Header(uint64_t bodyLength, uint32_t count);
    void VarInt(uint64_t v);
    // One text as length + bytes; 0 with err when it passes a limit.
    int Text(const char* text, uint32_t length, uint32_t* err);
    // A record's name: as a text, or in the compact form as its entry in the
    // name table, written out the first time.
    int Name(const char* name, uint32_t length, uint32_t* err);
    int Number(ZRK_FieldKind kind, uint64_t bits, uint32_t* err);
    // The compact form's name table: the slot that holds the name, or the
    // empty slot where it goes; AddName puts it there (its bytes are at
    // offset in the image).
    size_t FindName(const char* name, uint32_t length, uint32_t hash) const;
    void AddName(size_t slot, size_t offset, uint32_t length, uint32_t hash);

    struct NameEntry {
        size_t offset; // of the bytes in the image
        uint32_t length;
        uint32_t hash;
    };

    std::vector<uint8_t>& m_out;
    ZRK_ConfigLimits m_limits;
    uint16_t m_version;
    size_t m_pos = 0;
    uint64_t m_count = 0;
    uint64_t m_firstFormSize = 0; // of the records so far
    std::vector<NameEntry> m_names;
    std::vector<uint32_t> m_slots; // open addressing: entry + 1, 0 for empty
};
