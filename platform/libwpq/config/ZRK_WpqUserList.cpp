/*
 * Owns the accounts and keeps each one reachable by name and by id. Append is the common way in
 * for new, copied and loaded accounts: it gives item and account the same id and raises the stamp.
 * It does not check names itself; AddUser and Deserialize refuse empty and duplicate ones before
 * calling it. Copying and loading clear the list first, and a failure part way leaves it empty.
 */
#include "config/ZRK_WpqUserList.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_OwnedValues.h"
#include "ZRK_Report.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

ZRK_WpqUserList::ZRK_WpqUserList(const ZRK_WpqUserList& other) : ZRK_List(1)
{
    if (!SetContent(&other)) m_valid = 0;
}

ZRK_WpqUserList& ZRK_WpqUserList::operator=(const ZRK_WpqUserList& other)
{
    if (this != &other && !SetContent(&other)) m_valid = 0;
    return *this;
}

ZRK_WpqUserList::~ZRK_WpqUserList()
{
    ClearAll();
}

int ZRK_WpqUserList::ClearAll()
{
    ZRK_DeleteValues(*this);
    ++m_stamp;
    return 1;
}

int ZRK_WpqUserList::Append(ZRK_WpqUser* user, uint32_t id)
{
    // ZRK_NO_ID lets the list choose the id and write it back to id; another value is kept as
    // given. The user must not be null, and on 0 it still belongs to the caller.
    int ok =
        id == ZRK_NO_ID ? AddItemToTail(user, user->GetUserName(), &id) : AddItemToTail(user, user->GetUserName(), id);
    if (!ok) return 0;
    // Moves the next id past one that was given: id 7 with a next id of 3 makes the next id 8.
    if (id >= GetNextItemId()) SetNextItemId(id + 1);
    user->SetUserId(id);
    ++m_stamp;
    return 1;
}

int ZRK_WpqUserList::AddUser(const char* name, const char* password, uint32_t permissions, ZRK_WpqUser** user)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (!name || !name[0]) {
        report(ZRK_LEVEL_WARNING, "ZRK_WpqUserList::AddUser: empty user name");
        return 0;
    }
    if (IsUserExists(name)) {
        report(ZRK_LEVEL_WARNING, "ZRK_WpqUserList::AddUser: user already exists - %s", name);
        return 0;
    }
    auto* account = new (std::nothrow) ZRK_WpqUser(name, password, permissions);
    // The constructor marks the account invalid when the name or the password is too long, so both
    // cases end here.
    if (!ZRK_IsCreated(account)) {
        report(ZRK_LEVEL_WARNING, "ZRK_WpqUserList::AddUser: cannot create user - %s", name);
        ZRK_Object::DestroyObject(account);
        return 0;
    }
    if (!Append(account, ZRK_NO_ID)) {
        account->Destroy();
        return 0;
    }
    // The caller only borrows this pointer; the list still owns the account.
    if (user) *user = account;
    return 1;
}

int ZRK_WpqUserList::DeleteUser(const char* name)
{
    auto* item = GetListItem(name);
    if (!item) return 0;
    // The account is reached through its item, so it goes first. The name is not read after the
    // lookup and may be the account's own.
    ZRK_Object::DestroyObject(item->GetValue());
    ++m_stamp;
    return DeleteListItem(item);
}

int ZRK_WpqUserList::SetContent(const ZRK_WpqUserList* other)
{
    if (!other) return 0;
    if (other == this) return 1;
    ClearAll();
    // Passing the source's id keeps user ids equal in both lists. The stamp is not copied; it goes
    // on counting this list's own changes.
    auto adopt = [this](ZRK_WpqUser* copy, const Item& source) {
        if (Append(copy, source.GetId())) return 1;
        delete copy;
        return 0;
    };
    if (ZRK_CopyValues(*other, *this, adopt)) return 1;
    ClearAll();
    return 0;
}

int ZRK_WpqUserList::Serialize(ZRK_ConfigObj* object) const
{
    if (!object) return 0;
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* child = object->AddConfigObj("User");
        if (!child || !item->GetValue() || !item->GetValue()->Serialize(child)) return 0;
    }
    return 1;
}

int ZRK_WpqUserList::SerializePublic(ZRK_ConfigObj* object) const
{
    if (!object) return 0;
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* child = object->AddConfigObj("User");
        if (!child || !item->GetValue() || !item->GetValue()->SerializePublic(child)) return 0;
    }
    return 1;
}

int ZRK_WpqUserList::Deserialize(ZRK_ConfigObj* object)
{
    ClearAll();
    if (!object) return 0;
    for (ZRK_Field* field = object->GetFieldList()->GetHead(); field; field = field->GetNext()) {
        ZRK_ConfigObj* child = field->AsConfigObj();
        if (!child || !field->GetName() || strcmp(field->GetName(), "User") != 0) continue;
        auto* user = new (std::nothrow) ZRK_WpqUser();
        // One account with an empty or repeated name makes the whole load fail. The stored user id
        // is reused below, so ids survive saving and loading.
        int ok = user && user->Deserialize(child) && user->GetUserName()[0] && !IsUserExists(user->GetUserName());
        if (!ok || !Append(user, user->GetUserId())) {
            ZRK_Object::DestroyObject(user);
            ClearAll();
            return 0;
        }
    }
    return 1;
}

void ZRK_WpqUserList::Show() const
{
    printf("%-6s %-32s %s\n", "Id", "User Name", "Permissions");
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        const ZRK_WpqUser* user = item->GetValue();
        if (!user) continue;
        // Permissions print in hexadecimal: ZRK_PERMISSION_ALL, 16375, shows as 0x3FF7.
        printf("%-6" PRIu32 " %-32s 0x%04" PRIX32 "\n", user->GetUserId(), user->GetUserName(), user->GetPermissions());
    }
}
