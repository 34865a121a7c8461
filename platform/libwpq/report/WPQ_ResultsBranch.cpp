/*
 * Keeps the two owning lists below a node of the results tree. AddGroup and AddClass create an
 * object and link it through AttachGroup or AttachClass, the same step a loader uses for objects
 * it has restored, while lookups and sorting work directly on the lists.
 */
#include "report/WPQ_ResultsBranch.h"

#include "ZRK_OwnedValues.h"
#include "report/WPQ_ResultsSort.h"
#include "report/ZRK_ClsResultsGroup.h"

#include <new>

WPQ_ResultsBranch::~WPQ_ResultsBranch()
{
    ClearLists();
}

void WPQ_ResultsBranch::ClearLists()
{
    ZRK_DeleteValues(m_groupList);
    ZRK_DeleteValues(m_classList);
}

int WPQ_ResultsBranch::GetClass(const char* name, ZRK_ClsResultsClass** cls) const
{
    // A null name finds nothing and leaves *cls as it was.
    return name ? m_classList.GetItem(name, cls) : 0;
}

int WPQ_ResultsBranch::GetClass(uint32_t id, ZRK_ClsResultsClass** cls) const
{
    return m_classList.GetItem(id, cls);
}

int WPQ_ResultsBranch::GetGroup(const char* name, ZRK_ClsResultsGroup** group) const
{
    return name ? m_groupList.GetItem(name, group) : 0;
}

int WPQ_ResultsBranch::GetGroup(uint32_t id, ZRK_ClsResultsGroup** group) const
{
    return m_groupList.GetItem(id, group);
}

int WPQ_ResultsBranch::AddGroup(const char* name, ZRK_ClsResultsGroup** group)
{
    ZRK_ClsResultsGroup* made = new (std::nothrow) ZRK_ClsResultsGroup(name, m_parent);
    if (!made) return 0;
    uint32_t id = m_groupList.GetNextItemId();
    if (!AttachGroup(made, name, id)) {
        // A failed attach has not taken ownership, so the object is still ours to delete.
        delete made;
        return 0;
    }
    // The counter moves only after the group is linked, so a failed call uses up no id.
    m_groupList.SetNextItemId(id + 1);
    made->SetGroupId(id);
    if (group) *group = made;
    return 1;
}

int WPQ_ResultsBranch::AddClass(const char* name, ZRK_ClsResultsClass** cls)
{
    ZRK_ClsResultsClass* made = new (std::nothrow) ZRK_ClsResultsClass();
    if (!made) return 0;
    uint32_t id = m_classList.GetNextItemId();
    // The name is set before linking, so a class without its name never enters the list.
    if (!made->SetClassName(name) || !AttachClass(made, name, id)) {
        delete made;
        return 0;
    }
    m_classList.SetNextItemId(id + 1);
    made->SetClassId(id);
    if (cls) *cls = made;
    return 1;
}

int WPQ_ResultsBranch::AttachGroup(ZRK_ClsResultsGroup* group, const char* itemName, uint32_t itemId)
{
    if (!group) return 0;
    if (!m_groupList.AddItemToTail(group, itemName, itemId)) return 0;
    // Done only after linking, so a group that was refused keeps its old place.
    group->SetPlace(m_parent, itemId);
    return 1;
}

int WPQ_ResultsBranch::AttachClass(ZRK_ClsResultsClass* cls, const char* itemName, uint32_t itemId)
{
    if (!cls) return 0;
    // Unlike a group, a class is given no parent or id here.
    return m_classList.AddItemToTail(cls, itemName, itemId);
}

int WPQ_ResultsBranch::SortGroupList(uint32_t mode, int filtered)
{
    // Reorders the list itself; WPQ_ResultsSort::Ordered gives a sorted copy instead.
    return WPQ_ResultsSort::SortList(&m_groupList, mode, filtered);
}

int WPQ_ResultsBranch::SortClassList(uint32_t mode, int filtered)
{
    return WPQ_ResultsSort::SortList(&m_classList, mode, filtered);
}
