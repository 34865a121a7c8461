/*
 * Keeps one heap record per owner in a named list and copies, saves or loads the whole set.
 * Copying goes through SetContent, which clears the list first and leaves it empty on failure; the
 * copy constructor and assignment then set m_valid to 0, which Clone checks.
 */
#include "report/ZRK_UserList.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_OwnedValues.h"

#include <cstring>
#include <new>

ZRK_UserList::ZRK_UserList(const ZRK_UserList& other) : ZRK_List()
{
    if (!SetContent(&other)) m_valid = 0;
}

ZRK_UserList& ZRK_UserList::operator=(const ZRK_UserList& other)
{
    if (this != &other && !SetContent(&other)) m_valid = 0;
    return *this;
}

ZRK_UserList::~ZRK_UserList()
{
    ClearAll();
}

int ZRK_UserList::ClearAll()
{
    ZRK_DeleteValues(*this);
    return 1;
}

ZRK_UserInfo* ZRK_UserList::FindOrAdd(const char* name)
{
    ZRK_UserInfo* info = nullptr;
    // A null name is looked up as "", the owner of files without a name.
    if (GetItem(name ? name : "", &info)) return info;
    info = new (std::nothrow) ZRK_UserInfo(name);
    uint32_t id = 0;
    if (!info || !AddItemToTail(info, info->GetUserName(), &id)) {
        ZRK_Object::DestroyObject(info);
        return nullptr;
    }
    // The list picks the id while adding, so the record can learn it only afterwards.
    info->SetUserId(id);
    return info;
}

int ZRK_UserList::SetContent(const ZRK_UserList* other)
{
    if (!other) return 0;
    if (other == this) return 1;
    ClearAll();
    m_reportId = other->m_reportId;
    auto adopt = [this](ZRK_UserInfo* copy, const Item& source) {
        // Copies keep the ids of the source. A copy that the list did not take still belongs to
        // this lambda, which must delete it.
        if (AddItemToTail(copy, copy->GetUserName(), source.GetId())) return 1;
        delete copy;
        return 0;
    };
    if (ZRK_CopyValues(*other, *this, adopt)) return 1;
    ClearAll();
    return 0;
}

ZRK_UserList* ZRK_UserList::Clone() const
{
    auto* copy = new (std::nothrow) ZRK_UserList(*this);
    if (copy && !copy->IsValid()) {
        copy->Destroy();
        return nullptr;
    }
    return copy;
}

int ZRK_UserList::Serialize(ZRK_ConfigObj* object) const
{
    if (!object || !object->AddField("ReportId", m_reportId, 0)) return 0;
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* child = object->AddConfigObj("User");
        if (!child || !item->GetValue() || !item->GetValue()->Serialize(child)) return 0;
    }
    return 1;
}

int ZRK_UserList::Deserialize(ZRK_ConfigObj* object)
{
    ClearAll();
    if (!object) return 0;
    object->GetField("ReportId", &m_reportId);
    for (ZRK_Field* field = object->GetFieldList()->GetHead(); field; field = field->GetNext()) {
        ZRK_ConfigObj* child = field->AsConfigObj();
        if (!child || !field->GetName() || strcmp(field->GetName(), "User") != 0) continue;
        auto* info = new (std::nothrow) ZRK_UserInfo();
        uint32_t id = ZRK_NO_ID;
        child->GetField("UserId", &id);
        if (!info || !info->Deserialize(child) || !AddItemToTail(info, info->GetUserName(), id)) {
            ZRK_Object::DestroyObject(info);
            ClearAll();
            return 0;
        }
        // Keeps new ids above the loaded ones: after records 4 and 9 the next id is 10, so
        // FindOrAdd cannot hand out a used one.
        if (id != ZRK_NO_ID && id >= GetNextItemId()) SetNextItemId(id + 1);
    }
    return 1;
}
