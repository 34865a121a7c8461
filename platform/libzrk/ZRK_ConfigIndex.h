#pragma once
// A configuration image read in place: one record per node in tree order,
// whose names and texts point into the image and whose numbers are kept as
// their bits. Reading a large message this way makes no object per node, so
// a reader that only copies the values into its own data (a command list of
// a thousand commands is 130,000 records) pays for a walk of the bytes and
// nothing else. The image must outlive the index and the nodes taken from it.
//
// Parse applies every check of ZRK_ConfigImage::Read, with the same error
// codes; ZRK_ConfigImage::Read builds its tree from an index.
#include "ZRK_ConfigImage.h"
#include "ZRK_ConfigNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class ZRK_ConfigIndexListener;

class ZRK_ConfigIndex
{
  public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // 32 bytes, two to a cache line: a command list's index is 4 MB, which
    // the parse writes and the readers walk again. Names and texts are kept
    // as their place in the image.
    struct Record {
        uint32_t name;       // offset in the image; kNone: the node has no name
        uint32_t nameLength; //
        uint32_t next;       // the next sibling's record, kNone for the last child
        uint32_t childCount; // objects: their direct children, which follow in tree order
        union {
            uint64_t bits; // numbers: the value as the image holds it
            struct {
                uint32_t offset; // kNone: no value
                uint32_t length;
            } value; // text and object values: their bytes in the image
        };
        uint8_t kind; // ZRK_FieldKind
    };
    static_assert(sizeof(Record) == 32, "two records to a cache line");
    // The bytes of a name or a value (null for none).
    const char* Name(const Record& rec) const { return Bytes(rec.name); }
    const char* Value(const Record& rec) const { return Bytes(rec.value.offset); }

    // Replaces the records with those of an image. 1 on success; 0 with err
    // set and no records otherwise. An image of 4 GB or more is refused
    // (ZRK_ERR_TOO_LARGE) whatever the limits: the records hold offsets.
    // A listener is told of the objects as the parse reaches them.
    int Parse(const uint8_t* data, size_t size, const ZRK_ConfigLimits& limits, uint32_t* err,
              ZRK_ConfigIndexListener* listener = nullptr);

    uint32_t Count() const { return m_count; }
    const Record& At(uint32_t i) const { return m_records[i]; }
    // The root object, or an empty node before a successful Parse.
    ZRK_ConfigNode Root() const { return m_count == 0 ? ZRK_ConfigNode() : ZRK_ConfigNode(this, 0); }

  private:
    void Clear();
    int ParseRecords(const uint8_t* data, size_t size, const ZRK_ConfigLimits& limits, uint32_t* err,
                     ZRK_ConfigIndexListener* listener);
    const char* Bytes(uint32_t offset) const { return offset == kNone ? nullptr : m_image + offset; }

    const char* m_image = nullptr;
    std::unique_ptr<Record[]> m_records;
    uint32_t m_count = 0;
};
