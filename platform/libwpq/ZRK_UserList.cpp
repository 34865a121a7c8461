/*
 * Creates, attaches, frees and copies owner records; a record belongs to the list once AttachUser
 * succeeds and to its maker until then.
 */
#include "ZRK_UserList.h"

#include <new>

int ZRK_UserList::AddUser(const char* name, ZRK_UserInfo** user)
{
    ZRK_UserInfo* made = new (std::nothrow) ZRK_UserInfo(name);
    if (!made) return 0;
    uint32_t id = GetNextItemId();
    if (!AttachUser(made, name, id)) {
        delete made;
        return 0;
    }
    // Advanced only after success, so a failed add uses up no id: next id 1 gives record 1 and
    // leaves 2.
    SetNextItemId(id + 1);
    made->SetUserId(id);
    if (user) *user = made;
    return 1;
}

int ZRK_UserList::AttachUser(ZRK_UserInfo* user, const char* itemName, uint32_t itemId)
{
    if (!user) return 0;
    return AddItemToTail(user, itemName, itemId);
}

void ZRK_UserList::ClearAll()
{
    for (auto* item = GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    Clear();
}

ZRK_UserList* ZRK_UserList::Clone() const
{
    ZRK_UserList* copy = new (std::nothrow) ZRK_UserList();
    if (!copy) return nullptr;
    copy->m_reportId = m_reportId;
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        ZRK_UserInfo* user = new (std::nothrow) ZRK_UserInfo(*item->GetValue());
        if (!user || !copy->AttachUser(user, item->GetName(), item->GetId())) {
            // user is not in copy yet and goes separately; copy's destructor deletes the records
            // already attached.
            delete user;
            delete copy;
            return nullptr;
        }
    }
    copy->SetNextItemId(GetNextItemId());
    return copy;
}
