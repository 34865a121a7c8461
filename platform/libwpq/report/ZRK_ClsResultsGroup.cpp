#include "report/ZRK_ClsResultsGroup.h"

#include "ZRK_OwnedValues.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "report/WPQ_ResultsSort.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

ZRK_ClsResultsGroup::ZRK_ClsResultsGroup(const char* name, ZRK_ClsResultsGroup* parent) : m_parentGroup(parent)
{
    SetGroupName(name);
}

ZRK_ClsResultsGroup::~ZRK_ClsResultsGroup()
{
    ClearAll();
}

void ZRK_ClsResultsGroup::SetGroupName(const char* name)
{
    ZRK_SetText(m_groupName, name);
}

void ZRK_ClsResultsGroup::ClearAll()
{
    ZRK_DeleteValues(m_groupList);
    ZRK_DeleteValues(m_classList);
}

int ZRK_ClsResultsGroup::GetClass(const char* name, ZRK_ClsResultsClass** cls) const
{
    return name ? m_classList.GetItem(name, cls) : 0;
}

int ZRK_ClsResultsGroup::GetGroup(const char* name, ZRK_ClsResultsGroup** group) const
{
    return name ? m_groupList.GetItem(name, group) : 0;
}

int ZRK_ClsResultsGroup::GetGroup(uint32_t id, ZRK_ClsResultsGroup** group) const
{
    return m_groupList.GetItem(id, group);
}

int ZRK_ClsResultsGroup::IsClassInGroup(const char* name) const
{
    if (!name) return 0;
    for (auto* item = m_groupList.GetHead(); item; item = item->GetNext())
        if (item->GetValue()->IsClassInGroup(name)) return 1;
    return m_classList.GetListItem(name) ? 1 : 0;
}

uint32_t ZRK_ClsResultsGroup::GetTotalClassCount() const
{
    uint32_t count = m_classList.Count();
    for (auto* item = m_groupList.GetHead(); item; item = item->GetNext())
        count += item->GetValue()->GetTotalClassCount();
    return count;
}

int ZRK_ClsResultsGroup::AddGroup(const char* name, ZRK_ClsResultsGroup** group)
{
    ZRK_ClsResultsGroup* made = new (std::nothrow) ZRK_ClsResultsGroup(name, this);
    if (!made) return 0;
    uint32_t id = m_groupList.GetNextItemId();
    if (!AttachGroup(made, name, id)) {
        delete made;
        return 0;
    }
    m_groupList.SetNextItemId(id + 1);
    made->SetGroupId(id);
    if (group) *group = made;
    return 1;
}

int ZRK_ClsResultsGroup::AddClass(const char* name, ZRK_ClsResultsClass** cls)
{
    ZRK_ClsResultsClass* made = new (std::nothrow) ZRK_ClsResultsClass();
    if (!made) return 0;
    uint32_t id = m_classList.GetNextItemId();
    if (!made->SetClassName(name) || !AttachClass(made, name, id)) {
        delete made;
        return 0;
    }
    m_classList.SetNextItemId(id + 1);
    made->SetClassId(id);
    if (cls) *cls = made;
    return 1;
}

int ZRK_ClsResultsGroup::AttachGroup(ZRK_ClsResultsGroup* group, const char* itemName, uint32_t itemId)
{
    if (!group) return 0;
    if (!m_groupList.AddItemToTail(group, itemName, itemId)) return 0;
    group->SetPlace(this, itemId);
    return 1;
}

int ZRK_ClsResultsGroup::AttachClass(ZRK_ClsResultsClass* cls, const char* itemName, uint32_t itemId)
{
    if (!cls) return 0;
    return m_classList.AddItemToTail(cls, itemName, itemId);
}

int ZRK_ClsResultsGroup::SortGroupList(uint32_t mode, int filtered)
{
    return WPQ_ResultsSort::SortList(&m_groupList, mode, filtered);
}

int ZRK_ClsResultsGroup::SortClassList(uint32_t mode, int filtered)
{
    return WPQ_ResultsSort::SortList(&m_classList, mode, filtered);
}

int ZRK_ClsResultsGroup::BuildFullPath(char* buffer, uint32_t size, uint32_t* length) const
{
    return BuildPath(PathKind::Names, buffer, size, length);
}

int ZRK_ClsResultsGroup::BuildFullGroupId(char* buffer, uint32_t size, uint32_t* length) const
{
    return BuildPath(PathKind::Ids, buffer, size, length);
}

int ZRK_ClsResultsGroup::BuildFullFilePath(char* buffer, uint32_t size, uint32_t* length) const
{
    return BuildPath(PathKind::Folders, buffer, size, length);
}

int ZRK_ClsResultsGroup::BuildPath(PathKind kind, char* buffer, uint32_t size, uint32_t* length) const
{
    if (!buffer || size == 0) return 0;
    std::vector<const ZRK_ClsResultsGroup*> chain;
    for (const ZRK_ClsResultsGroup* g = this; g; g = g->m_parentGroup)
        chain.push_back(g);
    uint32_t used = 0;
    // Appends text; false when it would not fit with the terminator.
    auto append = [&](const char* text, size_t n) {
        if (n >= size - used) return false;
        memcpy(buffer + used, text, n);
        used += uint32_t(n);
        return true;
    };
    bool fits = true;
    for (auto it = chain.rbegin(); fits && it != chain.rend(); ++it) {
        const ZRK_ClsResultsGroup* g = *it;
        fits = append("/", 1);
        if (!fits) break;
        switch (kind) {
        case PathKind::Names: fits = append(g->m_groupName, strlen(g->m_groupName)); break;
        case PathKind::Ids: {
            char id[16];
            int n = snprintf(id, sizeof id, "%" PRIu32, g->m_itemId);
            fits = append(id, size_t(n));
            break;
        }
        case PathKind::Folders: {
            const char* name = g->m_groupName;
            if (!name[0] || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
                fits = append("_", 1);
                break;
            }
            uint32_t start = used;
            fits = append(name, strlen(name));
            for (uint32_t i = start; fits && i < used; ++i)
                if (buffer[i] == '/') buffer[i] = '_';
            break;
        }
        }
    }
    if (!fits) {
        buffer[0] = 0;
        return 0;
    }
    buffer[used] = 0;
    if (length) *length = used;
    return 1;
}
