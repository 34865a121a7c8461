#pragma once
// Where the results tree of a results pane stands, kept in one place: the
// group whose sub-groups and classes are shown (null at the top, where the
// module's groups are), the class whose files are shown, and the file filter
// of the categories pane with the depth it was set at. The design's view
// mode (1 while a class is open) and depth (the levels opened below the top)
// follow from the group and the class, so they cannot fall out of step with
// them; and Up always ends at the top.
//
// It also gives the figures in effect: a group's, a class's or the level's
// files and space are the filter's counts while a filter is on, the plain
// ones otherwise. The level's space is the 100 % of every share the pane
// shows and exports (WPQ_Share).
//
// The groups and classes are the report's, borrowed: Reset before the
// report changes. Plain data (the desktop window keeps a copy of its pane's
// level); GUI thread only.
#include <cstdint>

class ZRK_ClsResultsClass;
class ZRK_ClsResultsGroup;
class ZRK_ClsResultsModule;

class WPQ_ResultsLevel
{
  public:
    ZRK_ClsResultsGroup* Group() const { return m_group; }
    ZRK_ClsResultsClass* Class() const { return m_class; }
    // 0: the sub-groups and classes of the group (the module's groups at the
    // top); 1: the files of the class.
    uint32_t ViewMode() const { return m_class ? 1 : 0; }
    // The groups from the top to the group shown, and the class.
    uint32_t Depth() const;
    bool AtTop() const { return !m_group && !m_class; }

    // One level down: into group, a group of the level shown (a sub-group of
    // the current group, or a group of the module at the top); the class
    // shown, if any, is left.
    void EnterGroup(ZRK_ClsResultsGroup* group);
    // Into cls, a class of the group shown.
    void EnterClass(ZRK_ClsResultsClass* cls);
    // One level up: from a class to its group, from a group to its parent
    // (the top above a top group). 1; 0 at the top, where nothing changes.
    int Up();
    // The top, without a filter.
    void Reset();

    int IsFilterActive() const { return m_filterActive; }
    uint32_t GetFilterDepth() const { return m_filterDepth; }
    // Turns the filter on at the level shown, or off.
    void SetFilter(int active);
    // 1 when a filter is on and Up would leave the level it was set at (the
    // user is asked to clear it first).
    int UpLeavesFilter() const;

    // The figures of a group or class in effect at this level, or with the
    // filter flag given.
    uint32_t FilesOf(const ZRK_ClsResultsGroup* group) const { return FilesOf(group, m_filterActive); }
    uint64_t SpaceOf(const ZRK_ClsResultsGroup* group) const { return SpaceOf(group, m_filterActive); }
    uint32_t FilesOf(const ZRK_ClsResultsClass* cls) const { return FilesOf(cls, m_filterActive); }
    uint64_t SpaceOf(const ZRK_ClsResultsClass* cls) const { return SpaceOf(cls, m_filterActive); }
    static uint32_t FilesOf(const ZRK_ClsResultsGroup* group, int filtered);
    static uint64_t SpaceOf(const ZRK_ClsResultsGroup* group, int filtered);
    static uint32_t FilesOf(const ZRK_ClsResultsClass* cls, int filtered);
    static uint64_t SpaceOf(const ZRK_ClsResultsClass* cls, int filtered);
    // The level shown: the class's, else the group's, else the module's.
    uint32_t LevelFiles(const ZRK_ClsResultsModule* module) const;
    uint64_t LevelSpace(const ZRK_ClsResultsModule* module) const;

  private:
    ZRK_ClsResultsGroup* m_group = nullptr;
    ZRK_ClsResultsClass* m_class = nullptr;
    int m_filterActive = 0;
    uint32_t m_filterDepth = 0;
};
