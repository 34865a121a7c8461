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
#include <vector>

class ZRK_ConfigIndex
{
  public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    struct Record {
        const char* name;     // null: the node has no name
        const char* value;    // text and object values: the bytes (null: no value); numbers: null
        uint64_t bits;        // numbers: the value as the image holds it
        uint32_t nameLength;  //
        uint32_t valueLength; // text and object values
        uint32_t next;        // the next sibling's record, kNone for the last child
        uint32_t childCount;  // objects: their direct children, which follow in tree order
        uint8_t kind;         // ZRK_FieldKind
    };

    // Replaces the records with those of an image. 1 on success; 0 with err
    // set and no records otherwise.
    int Parse(const uint8_t* data, size_t size, const ZRK_ConfigLimits& limits, uint32_t* err);

    uint32_t Count() const { return static_cast<uint32_t>(m_records.size()); }
    const Record& At(uint32_t i) const { return m_records[i]; }
    // The root object, or an empty node before a successful Parse.
    ZRK_ConfigNode Root() const { return m_records.empty() ? ZRK_ConfigNode() : ZRK_ConfigNode(this, 0); }

  private:
    std::vector<Record> m_records;
};
