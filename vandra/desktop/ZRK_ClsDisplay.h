#pragma once
// The categories of the running report in the results tree of the desktop
// window: one row per group of the level shown (or, inside a group, per
// sub-group and class) with its files, its size and a share bar, the
// largest (by the sort mode) first and at most 40 of them. A redraw of the
// same level keeps the selected and the current rows (by their group or
// class) while the figures change and the rows move.
//
// Figures: while a live run is set (SetLiveRun), those the run has placed
// so far (ZRK_ClsManager::GetLiveCount, read with the run's results lock
// held while the level is collected; a redraw that finds that lock taken
// leaves the rows as they are); otherwise the results tree's own.
//
// Records: tagZRK_CLS_CATEGORY rows cut with their names from a page pool
// that a reset empties at once, one per group or class of the level. The
// design keys them by name, so that a group and a class of one name at one
// level would be one row (the class's figures over the group's, the total
// counting both): here the key is the group or class itself. The tree's
// model holds copies of the rows it shows.
//
// GUI thread only. Not copyable.
#include "ZRK_List.h"
#include "ZRK_MemPool1.h"
#include "ZRK_Object.h"
#include "ZRK_ThreadSafety.h"
#include "analysis/WPQ_CategoryTable.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ClsManager;
class ZRK_ClsResultsClass;
class ZRK_ClsResultsGroup;
class ZRK_ClsResultsModule;
class ZRK_ClsView;

class ZRK_ClsDisplay : public ZRK_Object
{
  public:
    enum : uint32_t { kRowLimit = 40 };

    // The configurations are borrowed.
    ZRK_ClsDisplay(WPQ_Config* config, WPQ_ConfigUser* userConfig, uint32_t sortMode);
    ~ZRK_ClsDisplay() override;
    ZRK_ClsDisplay(const ZRK_ClsDisplay&) = delete;
    ZRK_ClsDisplay& operator=(const ZRK_ClsDisplay&) = delete;

    // Forgets every category (the tree keeps the rows it holds). 1.
    int Reset();
    // The same, and the pool's pages go back. 1.
    int ClearAll();
    // Draws the level (module; a group; a class, which draws nothing) into
    // tree. A level other than the last one drawn empties the tree and starts
    // afresh. 1, or 0 when collecting or allocating failed (this redraw
    // stops; the tree keeps its rows).
    int UpdateView(ZRK_ClsView* tree, ZRK_ClsResultsModule* module, ZRK_ClsResultsGroup* group,
                   ZRK_ClsResultsClass* cls);
    // One more category of the level: a group or a class (the other null).
    // 0 when the pool has no room.
    int AddCategory(ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls, uint32_t files, uint64_t space);

    // While run is set (not owned; null ends it), the figures are the run's.
    void SetLiveRun(ZRK_ClsManager* run) { m_live = run; }
    uint32_t GetSortMode() const { return m_sortMode; }
    void SetSortMode(uint32_t mode) { m_sortMode = mode; }
    uint32_t GetCategoryCount() const { return uint32_t(m_rows.size()); }
    uint64_t GetTotalSpace() const { return m_total; }

  private:
    // A category record with what the display adds to it; the record comes
    // first, so the sort may hold it alone.
    struct Row {
        tagZRK_CLS_CATEGORY category;
        ZRK_ClsResultsGroup* group;
        ZRK_ClsResultsClass* cls;
    };
    static Row* RowOf(tagZRK_CLS_CATEGORY* category) { return reinterpret_cast<Row*>(category); }

    int CollectData(ZRK_ClsResultsModule* module, ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls);
    // The groups, then the classes, of one level.
    int CollectLevel(ZRK_List<ZRK_ClsResultsGroup*>* groups, ZRK_List<ZRK_ClsResultsClass*>* classes);
    // One group or class of the level: its figures refreshed or a new row.
    // With a live run set, UpdateView holds the run's results lock around the
    // collection (the live figures need it); without one no lock is taken,
    // a condition the analysis cannot follow.
    int Collect(ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls, uint32_t files,
                uint64_t space) ZRK_NO_THREAD_SAFETY_ANALYSIS;
    void FreeList();
    int BuildList();
    void Draw(ZRK_ClsView* tree);

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    // The rows by their group or class, and in the order they came.
    std::unordered_map<const void*, Row*> m_table;
    std::vector<Row*> m_rows;
    ZRK_MemPool1 m_pool;
    uint32_t m_sortMode;
    uint64_t m_total = 0;
    tagZRK_CLS_CATEGORY** m_list = nullptr;
    uint32_t m_listSize = 0;
    ZRK_ClsResultsModule* m_lastModule = nullptr;
    ZRK_ClsResultsGroup* m_lastGroup = nullptr;
    ZRK_ClsResultsClass* m_lastClass = nullptr;
    ZRK_ClsManager* m_live = nullptr;
};
