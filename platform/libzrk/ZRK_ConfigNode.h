#pragma once
// A read-only handle on one node of a configuration tree, held either as
// objects (a ZRK_Field of a ZRK_ConfigObj tree) or as an image read in place
// (a record of a ZRK_ConfigIndex). Data classes read themselves from a node,
// so one reading function serves a configuration file loaded into objects
// and a large message read straight from its bytes.
//
// Lookups and typed reads behave exactly as ZRK_ConfigObj's: the first
// direct child of the name (exact, case-sensitive), numbers read from their
// decimal text (so a field written as one kind reads as another wherever its
// text does), outputs written only on success. A handle is a small value; it
// stays valid while the tree or the index and its image live.
#include <cstddef>
#include <cstdint>

class ZRK_ConfigIndex;
class ZRK_ConfigObj;
class ZRK_Field;

class ZRK_ConfigNode
{
  public:
    // A text of a node: its bytes (not terminated) and length; data is null
    // for no text.
    struct Text {
        const char* data;
        uint32_t length;
    };
    // Room for the decimal text of any number.
    struct NumberText {
        char digits[40];
    };

    ZRK_ConfigNode() = default;
    explicit ZRK_ConfigNode(const ZRK_Field* field) : m_field(field) {}
    ZRK_ConfigNode(const ZRK_ConfigIndex* index, uint32_t record) : m_index(index), m_record(record) {}

    explicit operator bool() const { return m_field || m_index; }
    // The same node of the same objects or index.
    bool operator==(const ZRK_ConfigNode& other) const = default;
    bool IsObject() const;
    // The node as objects, or null when it is read from an image.
    const ZRK_Field* GetField() const { return m_field; }

    // ---- the node itself ----------------------------------------------------
    Text GetName() const;
    // Exact match of the whole name; false when the node has no name.
    bool HasName(const char* name) const;
    // The same for a name of length bytes (no NUL inside): a walk that tries
    // many names measures them once.
    bool HasName(const char* name, uint32_t length) const;
    // The value as text: a number's decimal text goes into scratch (so the
    // text lives as long as scratch); a missing value gives {"", 0}.
    Text GetValue(NumberText* scratch) const;
    // True with the number when the node is read from an image and holds a
    // number of exactly that kind: its text would read back as these bits,
    // so a reader of that kind may take them without the text.
    bool GetBits(uint32_t kind, uint64_t* bits) const;

    // ---- children -----------------------------------------------------------
    // The direct children of an object node; 0 for any other node.
    uint32_t ChildCount() const;
    ZRK_ConfigNode FirstChild() const;
    ZRK_ConfigNode Next() const;
    // The first direct child of that name, or an empty node.
    ZRK_ConfigNode Find(const char* name) const;
    // The first child of that name when it is an object, else an empty node.
    ZRK_ConfigNode GetConfigObj(const char* name) const;
    // The first direct child of each of count names into found (an empty
    // node where there is none), as Find gives them, in one walk over the
    // children that ends once every name is found: a reader of many fields
    // pays one walk, not one per field. Writers put the fields in the
    // reader's order, so each child is tried first against the name after
    // the last one matched; a child of no name asked for costs one pass over
    // the names. The names differ from each other.
    void FindEach(const char* const* names, size_t count, ZRK_ConfigNode* found) const;
    // This node when it is an object, else an empty node (GetConfigObj of a
    // node found by FindEach).
    ZRK_ConfigNode AsObject() const { return IsObject() ? *this : ZRK_ConfigNode(); }
    // Starts loading this node's records into the cache (a node read from an
    // image; nothing for objects), for a reader of many like objects in a
    // row: it asks for the next one's records while it reads this one.
    void PrefetchSubtree() const;

    // Typed reads of the first child of that name, as ZRK_ConfigObj::GetField.
    int GetField(const char* name, int* value) const;
    int GetField(const char* name, uint32_t* value) const;
    int GetField(const char* name, uint64_t* value) const;
    // The same of this node's own value (a child found by FindEach): 0 with
    // value unchanged for an empty node or a value that is not such a number.
    int GetNumber(int* value) const;
    int GetNumber(uint32_t* value) const;
    int GetNumber(uint64_t* value) const;
    // As ZRK_ConfigObj::GetTextField: only a text that fits whole, without a
    // NUL inside, is copied; otherwise 0 and an empty buffer.
    int GetTextField(const char* name, char* buffer, uint32_t size) const;
    // The value bytes of that child (a number as its text in scratch).
    int GetFieldData(const char* name, const char** data, uint32_t* length, NumberText* scratch) const;

    // Deep copy of this object node's value and children into target (its
    // name stays), as ZRK_ConfigObj::CopyFrom. 0 with target unchanged when
    // memory runs out or this is not an object.
    int CopyTo(ZRK_ConfigObj* target) const;

  private:
    template <class T> int ReadNumber(T* value) const;

    const ZRK_Field* m_field = nullptr;
    const ZRK_ConfigIndex* m_index = nullptr;
    uint32_t m_record = 0;
};
