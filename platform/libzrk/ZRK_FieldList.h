#pragma once
// The ordered children of a configuration object: an intrusive doubly linked
// list over the fields' own next and previous pointers, keyed by field name.
//
// Ownership: the list owns its fields. "Delete" operations unlink a field and
// destroy it; "Remove" operations only unlink it (its links are cleared and the
// caller owns it). Operations that take a field pointer (DeleteListItem,
// RemoveListItem, InsertItemBefore/After's ref) trust that it belongs to this
// list. Positions are 0-based. Name lookups are exact and case-sensitive, walk
// from the head and take the first match; a field without a name never matches.
// int results are 1 on success, 0 otherwise.
//
// The list cannot be copied (it owns its fields); ZRK_ConfigObj copies trees
// deeply. Destroying or clearing a list frees whole subtrees without recursion,
// so any depth is safe. Not thread-safe.
#include "ZRK_Object.h"

#include <cstdint>

class ZRK_Field;

class ZRK_FieldList : public ZRK_Object
{
  public:
    ZRK_FieldList() = default;
    ZRK_FieldList(const ZRK_FieldList&) = delete;
    ZRK_FieldList& operator=(const ZRK_FieldList&) = delete;
    ~ZRK_FieldList() override;

    uint32_t Count() const { return m_count; }
    ZRK_Field* GetHead() const { return m_head; }
    ZRK_Field* GetTail() const { return m_tail; }

    int GetHeadItem(ZRK_Field** field) const;
    int GetItem(const char* name, ZRK_Field** field) const;
    int GetItemByPos(uint32_t pos, ZRK_Field** field) const;
    // The name of the field at pos, or null (also for a field without a name).
    const char* GetNameByPos(uint32_t pos) const;
    // 1 when a field is named name; null or empty name: 0.
    int IsItemValid(const char* name) const;

    int AddItemToHead(ZRK_Field* field);
    int AddItemToTail(ZRK_Field* field);
    int InsertItemBefore(ZRK_Field* field, ZRK_Field* ref);
    int InsertItemAfter(ZRK_Field* field, ZRK_Field* ref);

    int DeleteHeadItem();
    int DeleteTailItem();
    int DeleteItem(const char* name);
    int DeleteItemByPos(uint32_t pos);
    int DeleteListItem(ZRK_Field* field);

    int RemoveItem(const char* name);
    int RemoveListItem(ZRK_Field* field);

    ZRK_Field* GetListItem(const char* name) const;
    ZRK_Field* GetListItemByPos(uint32_t pos) const;

    // Moves keep the count; a field already at the end asked for is left as it is (1).
    int MoveItemToHead(const char* name);
    int MoveItemToTail(const char* name);
    int MoveItemUp(const char* name);
    int MoveItemDown(const char* name);

    // Destroys every field (and every subtree); the list is empty afterwards. 1.
    int Clear();

    // Exchanges the contents of two lists (fields keep their parents).
    void Swap(ZRK_FieldList& other);

  private:
    // Takes the field out of the chain and lowers the count; links are left as they were.
    void Unlink(ZRK_Field* field);
    // Unlinks and clears the field's links.
    void Detach(ZRK_Field* field);
    // Unlinks and destroys the field with its subtree.
    void DeleteField(ZRK_Field* field);

    ZRK_Field* m_head = nullptr;
    ZRK_Field* m_tail = nullptr;
    uint32_t m_count = 0;
};
