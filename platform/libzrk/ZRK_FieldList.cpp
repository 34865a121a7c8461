/*
 * Maintains a doubly linked chain of fields through the links inside the fields themselves, with
 * the head, tail and count kept in step. Lookups by name or position walk from the head, and the
 * operations that take a name or position build on them. Taking a field out goes through Unlink;
 * Detach adds clearing of the links, which moves and removals need before the field is linked
 * again. Destruction flattens subtrees into a list instead of descending into them. Parent
 * pointers are not touched here, so whoever links a field sets its parent.
 */
#include "ZRK_FieldList.h"

#include "ZRK_Field.h"

#include <cstring>
#include <utility>

ZRK_FieldList::~ZRK_FieldList()
{
    Clear();
}

int ZRK_FieldList::GetHeadItem(ZRK_Field** field) const
{
    if (!m_head || !field) return 0;
    *field = m_head;
    return 1;
}

ZRK_Field* ZRK_FieldList::GetListItem(const char* name) const
{
    if (!name) return nullptr;
    // Adding does not check for duplicate names; of several equal ones only the first from the
    // head is found.
    for (ZRK_Field* f = m_head; f; f = f->m_next) {
        if (f->HasName(name)) return f;
    }
    return nullptr;
}

ZRK_Field* ZRK_FieldList::GetListItemByPos(uint32_t pos) const
{
    // Also covers the empty list, whose count is 0.
    if (pos >= m_count) return nullptr;
    ZRK_Field* f = m_head;
    for (uint32_t i = 0; i < pos && f; ++i)
        f = f->m_next;
    return f;
}

int ZRK_FieldList::GetItem(const char* name, ZRK_Field** field) const
{
    ZRK_Field* found = GetListItem(name);
    // A null output pointer fails the call even when the name exists.
    if (!found || !field) return 0;
    *field = found;
    return 1;
}

int ZRK_FieldList::GetItemByPos(uint32_t pos, ZRK_Field** field) const
{
    ZRK_Field* found = GetListItemByPos(pos);
    if (!found || !field) return 0;
    *field = found;
    return 1;
}

const char* ZRK_FieldList::GetNameByPos(uint32_t pos) const
{
    ZRK_Field* found = GetListItemByPos(pos);
    // The pointer leads into the field's own text, so it holds only until the field is renamed or
    // destroyed.
    return found ? found->GetName() : nullptr;
}

int ZRK_FieldList::IsItemValid(const char* name) const
{
    // An empty name is refused here, although GetListItem would match a field whose name is the
    // empty text.
    if (!name || !*name) return 0;
    return GetListItem(name) != nullptr;
}

int ZRK_FieldList::AddItemToHead(ZRK_Field* field)
{
    if (!field) return 0;
    // The field must not be linked anywhere: its links are overwritten, and old neighbours would
    // go on pointing at it.
    field->m_prev = nullptr;
    field->m_next = m_head;
    if (m_head) {
        m_head->m_prev = field;
    } else {
        // The first field of an empty list is head and tail at once.
        m_tail = field;
    }
    m_head = field;
    ++m_count;
    return 1;
}

int ZRK_FieldList::AddItemToTail(ZRK_Field* field)
{
    if (!field) return 0;
    field->m_next = nullptr;
    field->m_prev = m_tail;
    if (m_tail) {
        m_tail->m_next = field;
    } else {
        m_head = field;
    }
    m_tail = field;
    ++m_count;
    return 1;
}

int ZRK_FieldList::InsertItemBefore(ZRK_Field* field, ZRK_Field* ref)
{
    if (!field || !ref) return 0;
    field->m_next = ref;
    field->m_prev = ref->m_prev;
    // Without a predecessor ref is the head, so the new field takes over that role. ref's own back
    // link changes last, because it is still needed here.
    if (ref->m_prev) {
        ref->m_prev->m_next = field;
    } else {
        m_head = field;
    }
    ref->m_prev = field;
    ++m_count;
    return 1;
}

int ZRK_FieldList::InsertItemAfter(ZRK_Field* field, ZRK_Field* ref)
{
    if (!field || !ref) return 0;
    field->m_prev = ref;
    field->m_next = ref->m_next;
    // Mirror case: without a successor ref is the tail, and the new field becomes it.
    if (ref->m_next) {
        ref->m_next->m_prev = field;
    } else {
        m_tail = field;
    }
    ref->m_next = field;
    ++m_count;
    return 1;
}

void ZRK_FieldList::Unlink(ZRK_Field* field)
{
    // The field must be in this list, as the last branch follows both neighbours unchecked. A sole
    // field is head and tail at once; it takes this branch, which then empties m_tail too.
    if (field == m_head) {
        m_head = field->m_next;
        if (m_head) {
            m_head->m_prev = nullptr;
        } else {
            m_tail = nullptr;
        }
    } else if (field == m_tail) {
        m_tail = field->m_prev;
        if (m_tail) {
            m_tail->m_next = nullptr;
        } else {
            m_head = nullptr;
        }
    } else {
        field->m_prev->m_next = field->m_next;
        field->m_next->m_prev = field->m_prev;
    }
    --m_count;
}

void ZRK_FieldList::Detach(ZRK_Field* field)
{
    Unlink(field);
    field->m_next = nullptr;
    field->m_prev = nullptr;
}

void ZRK_FieldList::DeleteField(ZRK_Field* field)
{
    Detach(field);
    // The subtree is moved into a local list first, whose Clear frees it
    // without recursing once per level.
    ZRK_FieldList subtree;
    if (ZRK_FieldList* children = field->GetChildList()) subtree.Swap(*children);
    // The children outlive their object briefly: the local list frees them when it goes out of
    // scope after this line.
    delete field;
}

int ZRK_FieldList::DeleteHeadItem()
{
    if (!m_head) return 0;
    // The pointer is passed by value, so it still names the field once Unlink has moved m_head on.
    DeleteField(m_head);
    return 1;
}

int ZRK_FieldList::DeleteTailItem()
{
    if (!m_tail) return 0;
    DeleteField(m_tail);
    return 1;
}

int ZRK_FieldList::DeleteItem(const char* name)
{
    ZRK_Field* found = GetListItem(name);
    if (!found) return 0;
    DeleteField(found);
    return 1;
}

int ZRK_FieldList::DeleteItemByPos(uint32_t pos)
{
    ZRK_Field* found = GetListItemByPos(pos);
    if (!found) return 0;
    DeleteField(found);
    return 1;
}

int ZRK_FieldList::DeleteListItem(ZRK_Field* field)
{
    if (!field) return 0;
    DeleteField(field);
    return 1;
}

int ZRK_FieldList::RemoveItem(const char* name)
{
    ZRK_Field* found = GetListItem(name);
    if (!found) return 0;
    Detach(found);
    return 1;
}

int ZRK_FieldList::RemoveListItem(ZRK_Field* field)
{
    if (!field) return 0;
    Detach(field);
    return 1;
}

int ZRK_FieldList::MoveItemToHead(const char* name)
{
    ZRK_Field* found = GetListItem(name);
    if (!found) return 0;
    if (found == m_head) return 1;
    Detach(found);
    return AddItemToHead(found);
}

int ZRK_FieldList::MoveItemToTail(const char* name)
{
    ZRK_Field* found = GetListItem(name);
    if (!found) return 0;
    if (found == m_tail) return 1;
    Detach(found);
    return AddItemToTail(found);
}

int ZRK_FieldList::MoveItemUp(const char* name)
{
    ZRK_Field* found = GetListItem(name);
    if (!found) return 0;
    // The neighbour is read before Detach clears the links. In a, b, c, moving c up leaves a, b
    // and then inserts c before b: a, c, b.
    ZRK_Field* before = found->m_prev;
    if (!before) return 1;
    Detach(found);
    return InsertItemBefore(found, before);
}

int ZRK_FieldList::MoveItemDown(const char* name)
{
    ZRK_Field* found = GetListItem(name);
    if (!found) return 0;
    // Likewise, in a, b, c, moving a down leaves b, c and then inserts a after b: b, a, c.
    ZRK_Field* after = found->m_next;
    if (!after) return 1;
    Detach(found);
    return InsertItemAfter(found, after);
}

int ZRK_FieldList::Clear()
{
    // Each object's children are spliced in front of the remaining fields
    // before the object is freed, so a tree of any depth is freed in one loop.
    while (m_head) {
        ZRK_Field* field = m_head;
        // Unlink is enough here: the field is freed below, so its stale links are not followed
        // again.
        Unlink(field);
        ZRK_FieldList* children = field->GetChildList();
        if (children && children->m_head) {
            // Take an object A with children x and y, followed by B. Unlinking A leaves B with
            // count 1; the splice gives x, y, B with count 3, and the loop goes on with x.
            children->m_tail->m_next = m_head;
            if (m_head) {
                m_head->m_prev = children->m_tail;
            } else {
                m_tail = children->m_tail;
            }
            m_head = children->m_head;
            m_head->m_prev = nullptr;
            m_count += children->m_count;
            // The object's list must be empty before the delete: these children now belong to this
            // list, and clearing both would free them twice.
            children->m_head = children->m_tail = nullptr;
            children->m_count = 0;
        }
        delete field;
    }
    m_tail = nullptr;
    m_count = 0;
    return 1;
}

void ZRK_FieldList::Swap(ZRK_FieldList& other)
{
    // Fields link to one another and not to the list, so exchanging ends and counts moves whole
    // chains without visiting a field.
    std::swap(m_head, other.m_head);
    std::swap(m_tail, other.m_tail);
    std::swap(m_count, other.m_count);
}
