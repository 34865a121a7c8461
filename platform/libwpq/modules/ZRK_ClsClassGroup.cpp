/*
 * Keeps a tree of groups in two lists. GetClass and GetGroup look at one level, while
 * IsClassInGroup and GetTotalClassCount recurse through m_groups. List items are made with the
 * name and id the object has when it is added, so both must be set first.
 */
#include "modules/ZRK_ClsClassGroup.h"

#include "modules/ZRK_ClsClass.h"

ZRK_ClsClassGroup::ZRK_ClsClassGroup(const char* name, uint32_t id, ZRK_ClsClassGroup* parent)
    : m_groupId(id), m_parent(parent)
{
    SetGroupName(name);
}

ZRK_ClsClassGroup::~ZRK_ClsClassGroup()
{
    // Each delete runs this destructor for the sub-group, so the whole subtree goes; m_classes is
    // left alone because its classes are only linked.
    for (auto* item = m_groups.GetHead(); item; item = item->GetNext())
        delete item->GetValue();
}

int ZRK_ClsClassGroup::GetClass(const char* name, ZRK_ClsClass** cls) const
{
    return name ? m_classes.GetItem(name, cls) : 0;
}

int ZRK_ClsClassGroup::GetGroup(const char* name, ZRK_ClsClassGroup** group) const
{
    return name ? m_groups.GetItem(name, group) : 0;
}

int ZRK_ClsClassGroup::IsClassInGroup(const char* name) const
{
    for (auto* item = m_groups.GetHead(); item; item = item->GetNext())
        if (item->GetValue()->IsClassInGroup(name)) return 1;
    ZRK_ClsClass* found = nullptr;
    return GetClass(name, &found);
}

uint32_t ZRK_ClsClassGroup::GetTotalClassCount() const
{
    uint32_t total = m_classes.Count();
    for (auto* item = m_groups.GetHead(); item; item = item->GetNext())
        total += item->GetValue()->GetTotalClassCount();
    return total;
}

int ZRK_ClsClassGroup::AddClass(ZRK_ClsClass* cls)
{
    return cls ? m_classes.AddItemToTail(cls, cls->GetClassName(), cls->GetClassId()) : 0;
}

int ZRK_ClsClassGroup::AddGroup(ZRK_ClsClassGroup* group)
{
    if (!group) return 0;
    if (m_groups.AddItemToTail(group, group->GetGroupName(), group->GetGroupId())) return 1;
    delete group;
    return 0;
}
