/*
 * Keeps the network shares, each under its own name, and carries them to and from a ZRK_ConfigObj.
 * AddShare stores a copy and lets the list give out the id; Deserialize instead takes over the
 * stored ids and then moves the counter past them. A list that arrived without its passwords gets
 * them back through KeepSecretsFrom, which needs the previous list to be still there.
 */
#include "volumes/ZRK_NetShareList.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_OwnedValues.h"

#include <cstring>
#include <new>

ZRK_NetShareList::~ZRK_NetShareList()
{
    ClearAll();
}

ZRK_NetShareList::ZRK_NetShareList(const ZRK_NetShareList& source) : ZRK_List<ZRK_NetShareInfo*>(1)
{
    if (!CopyItemsOf(source)) m_valid = 0;
}

ZRK_NetShareList& ZRK_NetShareList::operator=(const ZRK_NetShareList& source)
{
    if (this != &source && !CopyItemsOf(source)) m_valid = 0;
    return *this;
}

int ZRK_NetShareList::CopyItemsOf(const ZRK_NetShareList& source)
{
    ClearAll();
    return ZRK_CopyValues(source, *this);
}

void ZRK_NetShareList::ClearAll()
{
    ZRK_DeleteValues(*this);
}

int ZRK_NetShareList::AddShare(const ZRK_NetShareInfo& share, uint32_t* id)
{
    if (!share.GetShareName()[0] || IsShareExists(share.GetShareName())) return 0;
    ZRK_NetShareInfo* copy = new (std::nothrow) ZRK_NetShareInfo(share);
    uint32_t newId = 0;
    // The id is known only after the add, so the copy gets it afterwards, in place of the one the
    // caller's share carried.
    if (!copy || !AddItemToTail(copy, copy->GetShareName(), &newId)) {
        delete copy;
        return 0;
    }
    copy->SetShareId(newId);
    if (id) *id = newId;
    return 1;
}

void ZRK_NetShareList::SetSharesStatus(uint32_t status)
{
    for (auto* item = GetHead(); item; item = item->GetNext())
        item->GetValue()->SetStatus(status);
}

uint32_t ZRK_NetShareList::GetAutoConnectShareCount() const
{
    uint32_t count = 0;
    for (auto* item = GetHead(); item; item = item->GetNext())
        if (item->GetValue()->GetAutoConnect()) ++count;
    return count;
}

void ZRK_NetShareList::KeepSecretsFrom(const ZRK_NetShareList& old)
{
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        ZRK_NetShareInfo* share = item->GetValue();
        ZRK_NetShareInfo* before = nullptr;
        // Shares are matched by name, not id. One that is new or was renamed finds no match and
        // keeps its flag.
        if (!share->IsPasswordKept() || !old.GetShare(share->GetShareName(), &before)) continue;
        share->SetPassword(before->GetPassword());
        share->SetPasswordKept(0);
    }
}

int ZRK_NetShareList::Serialize(ZRK_ConfigObj* obj, int withSecrets) const
{
    // The counter is saved too, so that after a load the list need not give out the id of a
    // removed share again.
    if (!obj || !obj->AddField("NextShareId", GetNextItemId(), 0)) return 0;
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* child = obj->AddConfigObj("NetShare");
        if (!child || !item->GetValue()->Serialize(child, withSecrets)) return 0;
    }
    return 1;
}

int ZRK_NetShareList::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    ClearAll();
    uint32_t nextId = 1;
    obj->GetField("NextShareId", &nextId);
    for (uint32_t i = 0; i < obj->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        obj->GetFieldByIndex(i, &field);
        ZRK_ConfigObj* child = field->AsConfigObj();
        if (!child || !field->GetName() || strcmp(field->GetName(), "NetShare") != 0) continue;
        ZRK_NetShareInfo* share = new (std::nothrow) ZRK_NetShareInfo();
        // A duplicate name fails the load just as an unreadable share does: the list ends up
        // empty, not partly filled.
        if (!share || !share->Deserialize(child) || IsShareExists(share->GetShareName()) ||
            !AddItemToTail(share, share->GetShareName(), share->GetShareId())) {
            delete share;
            ClearAll();
            return 0;
        }
        // With a stored counter of 3, a share with id 7 raises it to 8. The highest id is left out
        // because adding 1 would wrap to 0.
        if (share->GetShareId() >= nextId && share->GetShareId() != 0xFFFFFFFF) nextId = share->GetShareId() + 1;
    }
    SetNextItemId(nextId);
    return 1;
}
