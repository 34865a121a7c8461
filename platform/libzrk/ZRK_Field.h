#pragma once
// One node of a configuration tree: a name and a value text, linked to its
// siblings and its parent. ZRK_ConfigObj derives from it and adds children.
//
// Texts: the name and the value are heap buffers owned by the field. A buffer
// is always the text's length plus 2 bytes (the text, a NUL and one spare NUL),
// so GetNameSize()/GetValueSize() are length + 2, or 0 when the text is null.
// The value is binary-safe: it may hold any byte including NUL; its length is
// GetValueLength(). Names are NUL-terminated texts and are compared byte for
// byte, case-sensitively; a field without a name never matches a name.
//
// Kind: numbers are stored as their decimal text and remembered with their
// kind, so that the binary image carries them typed. Every setter keeps kind
// and text consistent (a text setter makes the field a text).
//
// Copies are deep: a copy owns its own name and value and is not linked into
// any list. A field linked into an object belongs to it and is destroyed
// through it (a delete operation, or RemoveField first); Destroy() on a linked
// field would leave its object pointing at freed memory.
// Not thread-safe: a tree is used by one thread at a time.
#include "ZRK_Object.h"

#include <cstdint>

class ZRK_ConfigObj;
class ZRK_FieldList;

enum ZRK_FieldKind : uint32_t {
    ZRK_FIELD_TEXT = 0,
    ZRK_FIELD_INT = 1,    // signed 32-bit
    ZRK_FIELD_U32 = 2,    // unsigned 32-bit
    ZRK_FIELD_U64 = 3,    // unsigned 64-bit
    ZRK_FIELD_DOUBLE = 4, // IEEE double, text in shortest round-trip form
    ZRK_FIELD_OBJECT = 5, // a ZRK_ConfigObj; its value text, if any, is a plain text
};

class ZRK_Field : public ZRK_Object
{
  public:
    ZRK_Field() = default;
    // A field named name (null: no name). Valid flag 0 when the copy fails.
    explicit ZRK_Field(const char* name);
    // Deep copy of name, value and kind; the copy has no parent and no siblings.
    ZRK_Field(const ZRK_Field& other);
    // Replaces name, value and kind with deep copies; links and parent stay.
    ZRK_Field& operator=(const ZRK_Field& other);
    ~ZRK_Field() override;

    // Name size + 11 + value size: the room the field takes in a tree's size estimate.
    virtual uint32_t GetDataSize() const;
    // 1 for the field itself plus every node below it.
    virtual uint32_t GetTotalFieldCount() const;
    // A deep copy of the field (and, for an object, of its whole subtree), or
    // null when memory runs out. The caller owns it.
    virtual ZRK_Field* Clone() const;
    // The object itself when this node is a ZRK_ConfigObj, else null.
    virtual ZRK_ConfigObj* AsConfigObj() { return nullptr; }
    virtual const ZRK_ConfigObj* AsConfigObj() const { return nullptr; }
    // The list of children of an object node, null for a plain field.
    virtual ZRK_FieldList* GetChildList() { return nullptr; }

    ZRK_ConfigObj* GetParent() const { return m_parent; }
    void SetParent(ZRK_ConfigObj* parent) { m_parent = parent; }
    ZRK_Field* GetNext() const { return m_next; }
    ZRK_Field* GetPrev() const { return m_prev; }
    ZRK_FieldKind GetKind() const { return static_cast<ZRK_FieldKind>(m_kind); }

    const char* GetName() const { return m_name; }
    uint32_t GetNameSize() const { return m_nameSize; }
    // Replaces the name with a copy of name (null clears it). 0 when the copy
    // cannot be allocated; the field then has no name.
    int SetName(const char* name);
    // Exact, case-sensitive match of the whole name; false for a null name on either side.
    bool HasName(const char* name) const;

    // The value text (NUL-terminated, but it may also hold NULs), or null.
    const char* GetValue() const { return m_value; }
    uint32_t GetValueSize() const { return m_valueSize; }
    uint32_t GetValueLength() const { return m_value ? m_valueSize - 2 : 0; }

    // Decimal text of value; kind int. 0 when the text cannot be allocated: the
    // field then has no value (the size stays set, as callers of old expect).
    int SetValue(int value);
    // A copy of the NUL-terminated text (null clears the value); kind text.
    int SetValue(const char* text);
    int SetValueU32(uint32_t value);
    int SetValueU64(uint64_t value);
    int SetValueDouble(double value);
    // length bytes of data, any byte allowed; kind text. data may be null only
    // when length is 0 and then sets the empty text. 0 on allocation failure
    // or when length + 2 does not fit 32 bits.
    int SetValueData(const char* data, uint32_t length);
    // Clears the value to null; kind text.
    void ClearValue();

    // Typed reads of the value text: 1 and the number when the whole text
    // (blanks around it allowed) is a decimal number within the type's range;
    // 0 otherwise, with the output untouched.
    int GetInt(int* value) const;
    int GetU32(uint32_t* value) const;
    int GetU64(uint64_t* value) const;
    int GetDouble(double* value) const;
    // The same reads of any text of length bytes, for readers that hold a
    // value outside a field (an image read in place).
    static int ParseInt(const char* text, uint32_t length, int* value);
    static int ParseU32(const char* text, uint32_t length, uint32_t* value);
    static int ParseU64(const char* text, uint32_t length, uint64_t* value);

  protected:
    friend class ZRK_FieldList;
    friend class ZRK_ConfigObj;
    friend class ZRK_ConfigImage;
    friend class ZRK_ConfigNode;

    // Replaces the name with length bytes of data (the caller ensures no NUL inside).
    int StoreName(const char* data, uint32_t length);
    // Stores length bytes as the value and sets the kind (objects stay objects).
    int StoreValue(const char* data, uint32_t length, ZRK_FieldKind kind);

    // Hands other's value over to this field (other is left without one).
    void TakeValue(ZRK_Field& other);
    // Hands other's name over to this field (other is left without one).
    void TakeName(ZRK_Field& other);

    uint32_t m_kind = ZRK_FIELD_TEXT;
    ZRK_ConfigObj* m_parent = nullptr;
    ZRK_Field* m_next = nullptr;
    ZRK_Field* m_prev = nullptr;
    char* m_name = nullptr;
    uint32_t m_nameSize = 0;
    uint32_t m_valueSize = 0;
    char* m_value = nullptr;

  private:
    // Short texts (most names and numbers) live inside the field: a tree of a
    // thousand records is then a thousand allocations, not three thousand.
    // m_name and m_value point either here or to a heap buffer of their own.
    static constexpr uint32_t kInlineName = 32;
    static constexpr uint32_t kInlineValue = 24;
    // The buffer for a text of length bytes (plus the two NULs): the inline
    // one when it fits, else a new heap buffer; null when that fails.
    static char* Room(char* inlineBuffer, uint32_t inlineSize, uint32_t length);
    // Frees text unless it is the inline buffer.
    static void Release(char* text, const char* inlineBuffer);
    // Replaces *text with length bytes of data; data may point into *text.
    static bool Store(char** text, char* inlineBuffer, uint32_t inlineSize, const char* data, uint32_t length);
    // Moves the text *from (and its size) to *to, copying it when it lies in
    // its field's inline buffer; *from is left without a text.
    static void Hand(char** to, uint32_t* toSize, char* toInline, uint32_t inlineSize, char** from, uint32_t* fromSize,
                     const char* fromInline);

    char m_nameInline[kInlineName];
    char m_valueInline[kInlineValue];
};
