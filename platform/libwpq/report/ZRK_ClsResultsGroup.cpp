/*
 * Answers questions about a group's subtree and writes its path as text. The class lookups recurse
 * down through the sub-groups, while BuildPath climbs the parent links and serves the three public
 * path forms, which differ only in what they write for each group. The links and item ids must
 * have been set through SetPlace for the id path to be right.
 */
#include "report/ZRK_ClsResultsGroup.h"

#include "ZRK_Report.h"
#include "ZRK_String.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

ZRK_ClsResultsGroup::ZRK_ClsResultsGroup(const char* name, ZRK_ClsResultsGroup* parent)
    : WPQ_ResultsBranch(this), m_parentGroup(parent)
{
    SetGroupName(name);
}

void ZRK_ClsResultsGroup::SetGroupName(const char* name)
{
    ZRK_SetText(m_groupName, name);
}

void ZRK_ClsResultsGroup::ClearAll()
{
    ClearLists();
}

int ZRK_ClsResultsGroup::IsClassInGroup(const char* name) const
{
    if (!name) return 0;
    // Sub-groups are searched to their full depth before the group's own classes.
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
    // Collected from this group up to the top level, then walked in reverse to write the top level
    // first.
    for (const ZRK_ClsResultsGroup* g = this; g; g = g->m_parentGroup)
        chain.push_back(g);
    uint32_t used = 0;
    // Appends text; false when it would not fit with the terminator.
    auto append = [&](const char* text, size_t n) {
        // Since used stays below size, the subtraction cannot wrap, and one byte is left for the
        // terminator. "/A/B" fits a buffer of 5: at the last letter 1 is less than 5 - 3. With 4
        // it is refused, as 1 equals 4 - 3.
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
            // A 32-bit id has at most 10 digits, so it cannot be cut here.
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
            // Only the name just added is scanned, so the separators written earlier survive:
            // "x/y" below "A" gives "/A/x_y".
            for (uint32_t i = start; fits && i < used; ++i)
                if (buffer[i] == '/') buffer[i] = '_';
            break;
        }
        }
    }
    if (!fits) {
        // A partly written path could pass for that of a parent group, so the text is emptied.
        buffer[0] = 0;
        return 0;
    }
    buffer[used] = 0;
    if (length) *length = used;
    return 1;
}
