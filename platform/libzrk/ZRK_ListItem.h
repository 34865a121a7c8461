#pragma once
// One item of a ZRK_List<T>: links, a 32-bit id, one value and an optional
// name.
//
// Ownership: the item owns its name (a process-heap copy), never the value; for
// pointer values the holder of the list creates and deletes the objects.
// Deleting an item frees its name only.
//
// Holders walk a list from GetHead() along GetNext() (or from GetTail() along
// GetPrev()) and read GetId(), GetValue() and GetName(). The links belong to
// the list: only ZRK_List changes them.
#include "ZRK_Heap.h"
#include "ZRK_Object.h"

#include <cstdint>
#include <cstring>

enum : uint32_t {
    ZRK_NO_ID = 0xFFFFFFFF, // an item id that marks "no id"; also "not found" for positions and ids
};

template <class T> class ZRK_List;

template <class T> class ZRK_ListItem : public ZRK_Object
{
  public:
    // An item without a name; its valid flag stays 0, as no list reads it.
    explicit ZRK_ListItem(T value, uint32_t id = ZRK_NO_ID) : m_id(id), m_value(value) { m_valid = 0; }

    // An item with a copy of name (null: no name). When the copy cannot be
    // made the item has neither name nor value and its valid flag stays 0;
    // the lists refuse such an item.
    ZRK_ListItem(T value, const char* name, uint32_t id = ZRK_NO_ID) : m_id(id), m_value()
    {
        m_valid = 0;
        if (name) {
            m_name = ZRK_HeapStrDup(name);
            if (!m_name) return;
        }
        m_value = value;
        m_valid = 1;
    }

    ~ZRK_ListItem() override { ZRK_HeapFree(m_name); }

    // An item is linked into one list at a time: it is never copied.
    ZRK_ListItem(const ZRK_ListItem&) = delete;
    ZRK_ListItem& operator=(const ZRK_ListItem&) = delete;

    ZRK_ListItem* GetNext() const { return m_next; }
    ZRK_ListItem* GetPrev() const { return m_prev; }
    uint32_t GetId() const { return m_id; }
    void SetId(uint32_t id) { m_id = id; }
    T GetValue() const { return m_value; }
    T* GetValuePtr() { return &m_value; }
    void SetValue(T value) { m_value = value; }
    // The item's own text, or null when it has no name.
    const char* GetName() const { return m_name; }

    // Replaces the name with a copy of name. Returns 0 for a null or empty
    // name (the old name stays) and 0 when the copy cannot be made (the item
    // is then left without a name); 1 otherwise.
    int SetName(const char* name)
    {
        if (!name || !name[0]) return 0;
        ZRK_HeapFree(m_name);
        m_name = ZRK_HeapStrDup(name);
        return m_name ? 1 : 0;
    }

    // True when the item has a name equal to text, byte for byte.
    bool HasName(const char* text) const
    {
        // The first byte rejects most other names before the full compare.
        return m_name && text && m_name[0] == text[0] && strcmp(m_name, text) == 0;
    }

  private:
    friend class ZRK_List<T>;

    // The id first: it fills the room after the valid flag, so an item of a
    // pointer list takes 48 bytes, not 56; file lists hold millions of them.
    uint32_t m_id;
    ZRK_ListItem* m_next = nullptr;
    ZRK_ListItem* m_prev = nullptr;
    T m_value;
    char* m_name = nullptr;
};
