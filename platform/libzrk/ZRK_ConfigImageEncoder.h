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
    // True: name is a C string, measured by the encoder as it looks the name
    // up (nameLength unused). A sink's names come from a few static tables
    // and recur in every object; the encoder knows them by their address.
    bool nameTerminated = false;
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
    // A part of whole's image, written apart (on another thread) into out
    // (records only, no header) and then appended to whole (Append). The
    // part names its records from whole's name table as it stands, which
    // whole must not change while the part is written: a name the table
    // lacks fails the part (ZRK_ERR_INTERNAL), as do the limits a record
    // passes on its own. The counts that add up across records (size, first
    // form, records) are checked when the part is appended.
    ZRK_ConfigImageEncoder(std::vector<uint8_t>& out, const ZRK_ConfigImageEncoder& whole);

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
    // The bytes written so far (a part's records).
    size_t Written() const { return m_pos; }
    // Makes room for more bytes to come, within the size limit.
    void Reserve(size_t more) { Grow(more); }
    // Appends a part's records, as if they had been written here: 1; 0 with
    // the image unchanged when they would pass a limit here (written here
    // one by one, they fail as the limit says).
    int Append(const ZRK_ConfigImageEncoder& part);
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
    static uint64_t FirstFormSize(uint32_t kind, bool named, uint32_t nameLength, uint32_t valueLength)
    {
        // Kind and name's length, name, then the value's own bytes.
        const uint64_t size = 1 + 4 + (named ? nameLength : 0);
        switch (kind) {
        case ZRK_FIELD_INT:
        case ZRK_FIELD_U32: return size + 4;
        case ZRK_FIELD_U64:
        case ZRK_FIELD_DOUBLE: return size + 8;
        case ZRK_FIELD_OBJECT: return size + 4 + valueLength + 4;
        default: return size + 4 + valueLength;
        }
    }

  private:
    // A record's name as looked up before anything is written: its length
    // and, in the compact form, its entry in the name table, or kNewName and
    // the empty slot of the table where it goes. Small enough to be passed
    // in registers.
    struct NameRef {
        static constexpr uint32_t kNewName = 0xFFFFFFFFu;
        uint32_t length = 0;
        uint32_t entry = kNewName;
        uint32_t hash = 0;
        uint32_t slot = 0;
        bool Found() const { return entry != kNewName; }
    };
    struct NameEntry {
        size_t offset; // of the bytes in the image
        uint32_t length;
        uint32_t hash;
    };
    // A name's address and the entry it held when last seen (entry + 1, 0
    // for none), with the entry's length and place, read with the address;
    // fixed: the address lies where texts never change (ZRK_StaticTexts).
    struct KnownAddress {
        const char* name = nullptr;
        uint32_t entry = 0;
        uint32_t length = 0;
        bool fixed = false;
        size_t offset = 0;
    };

    // Makes room for at least more bytes after m_pos (never past the size
    // limit, which the caller has checked).
    void Grow(size_t more);
    // Writes the header with the values given at position 0.
    void Header(uint64_t bodyLength, uint32_t count);
    // The limit a record passes, as a reader meets them: ZRK_ERR_* or 0.
    uint32_t Breach(const ZRK_ConfigRecord& record, const NameRef& name) const;
    // The bytes of a record's name and value, the kind aside.
    size_t NameSize(const ZRK_ConfigRecord& record, const NameRef& name) const;
    size_t ValueSize(const ZRK_ConfigRecord& record) const;
    // Writes a record that passes no limit, into room made for it.
    void Emit(const ZRK_ConfigRecord& record, const NameRef& name, size_t* countAt);
    uint8_t* EmitName(uint8_t* at, const ZRK_ConfigRecord& record, const NameRef& name);
    uint8_t* EmitText(uint8_t* at, const char* text, uint32_t length) const;
    uint8_t* EmitNumber(uint8_t* at, ZRK_FieldKind kind, uint64_t bits) const;
    NameRef LookUp(const ZRK_ConfigRecord& record);
    NameRef LookUpBytes(const ZRK_ConfigRecord& record);
    // The compact form's name table: a C string by the address it was last
    // seen at (its bytes compared, as an address may hold another text by
    // now, unless it lies where texts never change), else any name by its
    // bytes: the slot that holds it, or the empty slot where it goes; AddName
    // puts it there (its bytes are at offset in the image).
    bool FindKnownAddress(const char* name, NameRef* ref) const;
    void RememberAddress(const char* name, uint32_t entry);
    size_t FindName(const char* name, uint32_t length, uint32_t hash) const;
    void AddName(size_t slot, size_t offset, uint32_t length, uint32_t hash);
    // The encoder whose name table names the records: a part's whole, or
    // this one.
    const ZRK_ConfigImageEncoder& Table() const { return m_whole ? *m_whole : *this; }

    std::vector<uint8_t>& m_out;
    const ZRK_ConfigImageEncoder* m_whole = nullptr; // a part's
    ZRK_ConfigLimits m_limits;
    uint32_t m_textLimit; // the longest text in bytes (kNoText is never one)
    uint16_t m_version;
    bool m_compact;
    size_t m_pos = 0;
    uint64_t m_count = 0;
    uint64_t m_firstFormSize = 0; // of the records so far
    std::vector<NameEntry> m_names;
    std::vector<uint32_t> m_slots;         // open addressing: entry + 1, 0 for empty
    std::vector<KnownAddress> m_addresses; // by a hash of the address
};
