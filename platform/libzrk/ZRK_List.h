#pragma once
// ZRK_List<T>: the general container of the system, a doubly linked list of
// ZRK_ListItem<T> that serves at once as a sequence, a table keyed by name and
// a table keyed by id.
//
// Contracts:
// - The list owns its items and their names, never the values. A holder whose
//   values point to objects it owns deletes them before it clears the list.
// - Lookups walk from the head and take the first match: names exact and
//   case-sensitive (items without a name never match), ids as 32-bit values.
//   Neither names nor ids are tested for uniqueness.
// - Results are 1 on success and 0 on failure; an out-parameter is written
//   only on success (GetItemName alone empties its buffer first).
// - An add makes one item. It returns 0 and links nothing when the item or its
//   name copy cannot be allocated; an id-assigning add then hands out no id.
// - Item and anchor arguments must be items of this list, and an item to be
//   linked must not be linked anywhere; nothing checks this.
// - A copy is deep: it gets items of its own with the same names, ids and
//   values (the objects the values point to stay shared). A copy that could
//   not copy every item has its valid flag at 0.
// - No lock: one thread at a time, or the holder guards the list.
#include "ZRK_Heap.h"
#include "ZRK_ListItem.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

template <class T> class ZRK_List : public ZRK_Object
{
  public:
    using Item = ZRK_ListItem<T>;

    // One entry of the array that SortItems hands to its comparison: the item,
    // then its name (null for an item without a name).
    struct SortEntry {
        Item* item;
        const char* name;
    };
    using CompareFunc = int (*)(const void*, const void*);

    explicit ZRK_List(uint32_t baseId = 0) : m_nextId(baseId), m_baseId(baseId) {}
    ~ZRK_List() override { DeleteAll(); }

    ZRK_List(const ZRK_List& source) : ZRK_Object(source), m_nextId(source.m_nextId), m_baseId(source.m_baseId)
    {
        CopyItemsFrom(source);
    }
    ZRK_List& operator=(const ZRK_List& source)
    {
        if (this == &source) return *this;
        DeleteAll();
        ZRK_Object::operator=(source);
        m_nextId = source.m_nextId;
        m_baseId = source.m_baseId;
        CopyItemsFrom(source);
        return *this;
    }
    // A move hands the items over; the source is left empty at its base id.
    ZRK_List(ZRK_List&& source) noexcept : ZRK_Object(source) { TakeItemsFrom(source); }
    ZRK_List& operator=(ZRK_List&& source) noexcept
    {
        if (this == &source) return *this;
        DeleteAll();
        ZRK_Object::operator=(source);
        TakeItemsFrom(source);
        return *this;
    }

    // Deletes every item and sets the id counter back to the base id.
    int Clear()
    {
        DeleteAll();
        return 1;
    }

    // ---- adding ----------------------------------------------------------
    int AddItemToHead(T value) { return LinkHead(NewItem(value, nullptr, ZRK_NO_ID)); }
    int AddItemToHead(T value, const char* name) { return LinkHead(NewItem(value, name, ZRK_NO_ID)); }
    int AddItemToHead(T value, uint32_t* newId)
    {
        return HandOutId(LinkHead(NewItem(value, nullptr, m_nextId)), newId);
    }
    int AddItemToHead(T value, uint32_t id) { return LinkHead(NewItem(value, nullptr, id)); }

    int AddItemToTail(T value) { return LinkTail(NewItem(value, nullptr, ZRK_NO_ID)); }
    int AddItemToTail(T value, const char* name) { return LinkTail(NewItem(value, name, ZRK_NO_ID)); }
    int AddItemToTail(T value, uint32_t* newId)
    {
        return HandOutId(LinkTail(NewItem(value, nullptr, m_nextId)), newId);
    }
    int AddItemToTail(T value, uint32_t id) { return LinkTail(NewItem(value, nullptr, id)); }
    int AddItemToTail(T value, const char* name, uint32_t* newId)
    {
        return HandOutId(LinkTail(NewItem(value, name, m_nextId)), newId);
    }
    int AddItemToTail(T value, const char* name, uint32_t id) { return LinkTail(NewItem(value, name, id)); }
    // newItem (when not null) receives the linked item.
    int AddItemToTail(T value, const char* name, Item** newItem)
    {
        Item* item = NewItem(value, name, ZRK_NO_ID);
        if (!LinkTail(item)) return 0;
        if (newItem) *newItem = item;
        return 1;
    }

    // A null anchor adds nothing and returns 0.
    int AddItemBefore(T value, Item* anchor)
    {
        if (!anchor) return 0;
        return LinkBefore(NewItem(value, nullptr, ZRK_NO_ID), anchor);
    }
    int AddItemAfter(T value, Item* anchor)
    {
        if (!anchor) return 0;
        return LinkAfter(NewItem(value, nullptr, ZRK_NO_ID), anchor);
    }

    // Position p: 0 is the head, Count() the tail, in between the new item
    // takes position p; above Count() returns 0 and adds nothing.
    int AddItemByPos(T value, uint32_t pos) { return AddAtPos(value, pos, nullptr, ZRK_NO_ID); }
    int AddItemByPos(T value, uint32_t pos, const char* name) { return AddAtPos(value, pos, name, ZRK_NO_ID); }
    int AddItemByPos(T value, uint32_t pos, uint32_t* newId)
    {
        return HandOutId(AddAtPos(value, pos, nullptr, m_nextId), newId);
    }
    int AddItemByPos(T value, uint32_t pos, uint32_t id) { return AddAtPos(value, pos, nullptr, id); }

    // ---- reading ---------------------------------------------------------
    uint32_t Count() const { return m_count; }
    Item* GetHead() const { return m_head; }
    Item* GetTail() const { return m_tail; }

    int GetHeadItem(T* value) const { return ReadValue(m_head, value); }
    int GetTailItem(T* value) const { return ReadValue(m_tail, value); }
    int GetItem(const char* name, T* value) const { return ReadValue(FindByName(name), value); }
    int GetItem(uint32_t id, T* value) const { return ReadValue(FindById(id), value); }
    int GetItemByPos(uint32_t pos, T* value) const { return ReadValue(FindByPos(pos), value); }

    Item* GetListItem(const char* name) const { return FindByName(name); }
    Item* GetListItem(uint32_t id) const { return FindById(id); }
    Item* GetListItemByPos(uint32_t pos) const { return FindByPos(pos); }
    int GetListItemByPos(uint32_t pos, Item** item) const
    {
        Item* found = FindByPos(pos);
        if (!found || !item) return 0;
        *item = found;
        return 1;
    }

    // Writes the name of the first item with the id into buffer (length bytes).
    // The buffer is emptied first; an item without a name gives 1 and an empty
    // text. A name that does not fit whole is refused (0, buffer empty): a cut
    // name could name another item or file.
    int GetItemName(uint32_t id, char* buffer, uint32_t length) const
    {
        if (!buffer || length == 0) return 0;
        buffer[0] = '\0';
        Item* item = FindById(id);
        if (!item) return 0;
        if (!item->m_name) return 1;
        size_t size = strlen(item->m_name) + 1;
        if (size > length) return 0;
        memcpy(buffer, item->m_name, size);
        return 1;
    }
    // The item's name, "" for an item without one, null when there is no item.
    const char* GetItemNameById(uint32_t id) const { return NameOrEmpty(FindById(id)); }
    const char* GetItemNameByPos(uint32_t pos) const { return NameOrEmpty(FindByPos(pos)); }

    // Position of the first item with the id; ZRK_NO_ID when there is none.
    uint32_t GetItemPos(uint32_t id) const
    {
        uint32_t pos = 0;
        for (Item* item = m_head; item; item = item->m_next, ++pos) {
            if (item->m_id == id) return pos;
        }
        return ZRK_NO_ID;
    }

    // The id counter: what the next id-assigning add hands out.
    uint32_t GetNextItemId() const { return m_nextId; }
    // Id of the neighbour of the first item with the id; ZRK_NO_ID when there
    // is no such item or no such neighbour.
    uint32_t GetNextItemId(uint32_t id) const
    {
        Item* item = FindById(id);
        return item && item->m_next ? item->m_next->m_id : ZRK_NO_ID;
    }
    uint32_t GetPrevItemId(uint32_t id) const
    {
        Item* item = FindById(id);
        return item && item->m_prev ? item->m_prev->m_id : ZRK_NO_ID;
    }

    // 1 when an item carries exactly this name; 0 for a null or empty name.
    int IsItemValid(const char* name) const { return name && name[0] && FindByName(name) ? 1 : 0; }

    // ---- ids and names ---------------------------------------------------
    void SetNextItemId(uint32_t id) { m_nextId = id; }
    int SetItemId(const char* name, uint32_t id)
    {
        Item* item = FindByName(name);
        if (!item) return 0;
        item->m_id = id;
        return 1;
    }
    int SetItemName(uint32_t id, const char* name)
    {
        Item* item = name ? FindById(id) : nullptr;
        return item ? item->SetName(name) : 0;
    }
    int ChangeItemName(const char* oldName, const char* newName)
    {
        Item* item = newName ? FindByName(oldName) : nullptr;
        return item ? item->SetName(newName) : 0;
    }
    int RenameItem(const char* oldName, const char* newName) { return ChangeItemName(oldName, newName); }

    // ---- removing --------------------------------------------------------
    int DeleteItem(const char* name) { return DeleteListItem(FindByName(name)); }
    int DeleteItem(uint32_t id) { return DeleteListItem(FindById(id)); }
    int DeleteItem(uint32_t id, T* value)
    {
        Item* item = FindById(id);
        if (!item) return 0;
        if (value) *value = item->m_value;
        return DeleteListItem(item);
    }
    int DeleteItemByPos(uint32_t pos) { return DeleteListItem(FindByPos(pos)); }
    int DeleteHeadItem() { return DeleteListItem(m_head); }
    int DeleteTailItem() { return DeleteListItem(m_tail); }
    int DeleteListItem(Item* item)
    {
        if (!item) return 0;
        Unlink(item);
        delete item;
        return 1;
    }
    // Unlinks item without deleting it: the caller now owns it and either links
    // it again (InsertItemBefore/After, AppendListItem) or deletes it.
    int RemoveListItem(Item* item)
    {
        if (!item) return 0;
        Unlink(item);
        item->m_next = item->m_prev = nullptr;
        return 1;
    }

    // ---- linking held items ----------------------------------------------
    int InsertItemBefore(Item* item, Item* anchor) { return anchor ? LinkBefore(item, anchor) : 0; }
    int InsertItemAfter(Item* item, Item* anchor) { return anchor ? LinkAfter(item, anchor) : 0; }
    // Links a held, unlinked item at the tail (also into an empty list).
    int AppendListItem(Item* item) { return LinkTail(item); }

    // ---- moving (ids, names, values and count stay) ----------------------
    int MoveItemToHead(uint32_t id) { return MoveToHead(FindById(id)); }
    int MoveItemToHead(const char* name) { return MoveToHead(FindByName(name)); }
    int MoveItemToTail(uint32_t id) { return MoveToTail(FindById(id)); }
    int MoveItemToTail(const char* name) { return MoveToTail(FindByName(name)); }
    int MoveItemUp(uint32_t id) { return MoveItemUp(FindById(id)); }
    int MoveItemUp(const char* name) { return MoveItemUp(FindByName(name)); }
    int MoveItemUp(Item* item)
    {
        if (!item) return 0;
        Item* prev = item->m_prev;
        if (!prev) return 1;
        Unlink(item);
        return LinkBefore(item, prev);
    }
    int MoveItemDown(uint32_t id) { return MoveDown(FindById(id)); }
    int MoveItemDown(const char* name) { return MoveDown(FindByName(name)); }

    // ---- sorting ---------------------------------------------------------
    // Reorders the items by compare, which receives two SortEntry pointers as
    // qsort does. Not stable. 0 (order unchanged) when the sort array cannot be
    // allocated; 1 otherwise, also for an empty list.
    int SortItems(CompareFunc compare)
    {
        if (!m_head) return 1;
        if (!compare) return 0;
        auto* entries = static_cast<SortEntry*>(ZRK_HeapAlloc(sizeof(SortEntry) * m_count));
        if (!entries) return 0;
        uint32_t n = 0;
        for (Item* item = m_head; item; item = item->m_next)
            entries[n++] = SortEntry{item, item->m_name};
        qsort(entries, n, sizeof(SortEntry), compare);
        m_head = m_tail = nullptr;
        m_count = 0;
        for (uint32_t i = 0; i < n; ++i) {
            entries[i].item->m_next = entries[i].item->m_prev = nullptr;
            LinkTail(entries[i].item);
        }
        ZRK_HeapFree(entries);
        return 1;
    }
    // Sorts by name with the system's name order (zrk_compare_items).
    int SortItemsByName() { return SortItems(zrk_compare_items); }

  private:
    Item* NewItem(T value, const char* name, uint32_t id)
    {
        Item* item = name ? new (std::nothrow) Item(value, name, id) : new (std::nothrow) Item(value, id);
        if (item && name && item->m_valid != 1) {
            delete item;
            return nullptr;
        }
        return item;
    }

    // Completes an id-assigning add: the counter moves only when an item was linked.
    int HandOutId(int linked, uint32_t* newId)
    {
        if (!linked) return 0;
        if (newId) *newId = m_nextId;
        ++m_nextId;
        return 1;
    }

    int AddAtPos(T value, uint32_t pos, const char* name, uint32_t id)
    {
        if (pos > m_count) return 0;
        Item* item = NewItem(value, name, id);
        if (pos == 0) return LinkHead(item);
        if (pos == m_count) return LinkTail(item);
        return LinkBefore(item, FindByPos(pos));
    }

    int LinkHead(Item* item)
    {
        if (!item) return 0;
        item->m_prev = nullptr;
        item->m_next = m_head;
        if (m_head)
            m_head->m_prev = item;
        else
            m_tail = item;
        m_head = item;
        ++m_count;
        return 1;
    }
    int LinkTail(Item* item)
    {
        if (!item) return 0;
        item->m_next = nullptr;
        item->m_prev = m_tail;
        if (m_tail)
            m_tail->m_next = item;
        else
            m_head = item;
        m_tail = item;
        ++m_count;
        return 1;
    }
    int LinkBefore(Item* item, Item* anchor)
    {
        if (!item) return 0;
        item->m_next = anchor;
        item->m_prev = anchor->m_prev;
        if (anchor->m_prev)
            anchor->m_prev->m_next = item;
        else
            m_head = item;
        anchor->m_prev = item;
        ++m_count;
        return 1;
    }
    int LinkAfter(Item* item, Item* anchor)
    {
        if (!item) return 0;
        item->m_prev = anchor;
        item->m_next = anchor->m_next;
        if (anchor->m_next)
            anchor->m_next->m_prev = item;
        else
            m_tail = item;
        anchor->m_next = item;
        ++m_count;
        return 1;
    }
    void Unlink(Item* item)
    {
        if (item->m_prev)
            item->m_prev->m_next = item->m_next;
        else
            m_head = item->m_next;
        if (item->m_next)
            item->m_next->m_prev = item->m_prev;
        else
            m_tail = item->m_prev;
        --m_count;
    }

    int MoveToHead(Item* item)
    {
        if (!item) return 0;
        if (item == m_head) return 1;
        Unlink(item);
        return LinkHead(item);
    }
    int MoveToTail(Item* item)
    {
        if (!item) return 0;
        if (item == m_tail) return 1;
        Unlink(item);
        return LinkTail(item);
    }
    int MoveDown(Item* item)
    {
        if (!item) return 0;
        Item* next = item->m_next;
        if (!next) return 1;
        Unlink(item);
        return LinkAfter(item, next);
    }

    Item* FindByName(const char* name) const
    {
        if (!name) return nullptr;
        for (Item* item = m_head; item; item = item->m_next) {
            if (item->HasName(name)) return item;
        }
        return nullptr;
    }
    Item* FindById(uint32_t id) const
    {
        for (Item* item = m_head; item; item = item->m_next) {
            if (item->m_id == id) return item;
        }
        return nullptr;
    }
    Item* FindByPos(uint32_t pos) const
    {
        if (pos >= m_count) return nullptr;
        Item* item = m_head;
        while (pos--)
            item = item->m_next;
        return item;
    }

    static int ReadValue(const Item* item, T* value)
    {
        if (!item || !value) return 0;
        *value = item->m_value;
        return 1;
    }
    static const char* NameOrEmpty(const Item* item)
    {
        if (!item) return nullptr;
        return item->m_name ? item->m_name : "";
    }

    void DeleteAll()
    {
        Item* item = m_head;
        while (item) {
            Item* next = item->m_next;
            delete item;
            item = next;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
        m_nextId = m_baseId;
    }

    void CopyItemsFrom(const ZRK_List& source)
    {
        for (Item* from = source.m_head; from; from = from->m_next) {
            if (!LinkTail(NewItem(from->m_value, from->m_name, from->m_id))) {
                m_valid = 0;
                return;
            }
        }
    }

    void TakeItemsFrom(ZRK_List& source)
    {
        m_head = source.m_head;
        m_tail = source.m_tail;
        m_count = source.m_count;
        m_nextId = source.m_nextId;
        m_baseId = source.m_baseId;
        source.m_head = source.m_tail = nullptr;
        source.m_count = 0;
        source.m_nextId = source.m_baseId;
    }

    Item* m_head = nullptr;
    Item* m_tail = nullptr;
    uint32_t m_nextId;
    uint32_t m_baseId;
    uint32_t m_count = 0;
};
