/*
 * Keeps the place in the results tree as an innermost group and an open class, both null at the
 * top, along with the filter state and the depth at which it was set. The figures of a level come
 * from the class if one is open, else the group, else the module.
 */
#include "results/WPQ_ResultsLevel.h"

#include "report/ZRK_ClsResultsClass.h"
#include "report/ZRK_ClsResultsGroup.h"
#include "report/ZRK_ClsResultsModule.h"

// A class inside a group that has one parent group gives 1 + 2 = 3; the top gives 0.
uint32_t WPQ_ResultsLevel::Depth() const
{
    uint32_t depth = m_class ? 1 : 0;
    for (const ZRK_ClsResultsGroup* g = m_group; g; g = g->GetParentGroup())
        ++depth;
    return depth;
}

void WPQ_ResultsLevel::EnterGroup(ZRK_ClsResultsGroup* group)
{
    m_group = group;
    m_class = nullptr;
}

// m_group stays, so that Up returns to the group the class was opened from.
void WPQ_ResultsLevel::EnterClass(ZRK_ClsResultsClass* cls)
{
    m_class = cls;
}

// Closes the class before it climbs a group. Arriving at the top still returns 1; only a call made
// there returns 0.
int WPQ_ResultsLevel::Up()
{
    if (m_class) {
        m_class = nullptr;
        return 1;
    }
    if (!m_group) return 0;
    m_group = m_group->GetParentGroup();
    return 1;
}

void WPQ_ResultsLevel::Reset()
{
    *this = WPQ_ResultsLevel();
}

// Records the current depth, so the level must be entered before the filter is set.
void WPQ_ResultsLevel::SetFilter(int active)
{
    m_filterActive = active ? 1 : 0;
    m_filterDepth = active ? Depth() : 0;
}

// Ask before calling Up, since it compares the present depth. A filter set at depth 2 answers 1
// there and 0 at depth 3; one set at the top never answers 1.
int WPQ_ResultsLevel::UpLeavesFilter() const
{
    const uint32_t depth = Depth();
    return m_filterActive && depth != 0 && depth == m_filterDepth ? 1 : 0;
}

uint32_t WPQ_ResultsLevel::FilesOf(const ZRK_ClsResultsGroup* group, int filtered)
{
    return filtered ? group->GetFilterFiles() : group->GetFileCount();
}

uint64_t WPQ_ResultsLevel::SpaceOf(const ZRK_ClsResultsGroup* group, int filtered)
{
    return filtered ? group->GetFilterSpace() : group->GetTotalSize();
}

uint32_t WPQ_ResultsLevel::FilesOf(const ZRK_ClsResultsClass* cls, int filtered)
{
    return filtered ? cls->GetFilterFiles() : cls->GetFileCount();
}

uint64_t WPQ_ResultsLevel::SpaceOf(const ZRK_ClsResultsClass* cls, int filtered)
{
    return filtered ? cls->GetFilterSpace() : cls->GetTotalSize();
}

// The module is read only at the top level, where it must not be null.
uint32_t WPQ_ResultsLevel::LevelFiles(const ZRK_ClsResultsModule* module) const
{
    if (m_class) return FilesOf(m_class);
    if (m_group) return FilesOf(m_group);
    return m_filterActive ? module->GetFilterFiles() : module->GetTotalFiles();
}

uint64_t WPQ_ResultsLevel::LevelSpace(const ZRK_ClsResultsModule* module) const
{
    if (m_class) return SpaceOf(m_class);
    if (m_group) return SpaceOf(m_group);
    return m_filterActive ? module->GetFilterSpace() : module->GetTotalSpace();
}
