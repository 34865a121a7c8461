/*
 * Turns one level of a results tree into a ranked list of categories and hands it to a tree view's
 * model. A redraw passes through UpdateView: it starts afresh when the level changed, collects
 * figures into pool rows, lists those rows, sorts the list and draws it. Rows outlive a redraw, so
 * a later one of the same level refreshes figures in place and adds rows for newcomers. The table,
 * the row vector and the sort list all point into the pool, so they have to be emptied together
 * with it.
 */
#include "ZRK_ClsDisplay.h"

#include "ZRK_Report.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "engine/ZRK_ClsManager.h"
#include "report/ZRK_ClsResultsClass.h"
#include "report/ZRK_ClsResultsGroup.h"
#include "report/ZRK_ClsResultsModule.h"
#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsView.h"

#include <QItemSelectionModel>

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

// RowOf casts a record's address back to its Row. That works only while the record is the first
// member and shares the Row's address, which needs standard layout.
static_assert(std::is_standard_layout_v<tagZRK_CLS_CATEGORY>, "a row begins with its record");

ZRK_ClsDisplay::ZRK_ClsDisplay(WPQ_Config* config, WPQ_ConfigUser* userConfig, uint32_t sortMode)
    : m_config(config), m_userConfig(userConfig), m_sortMode(sortMode)
{
    m_valid = m_pool.IsValidObject() ? 1 : 0;
}

ZRK_ClsDisplay::~ZRK_ClsDisplay()
{
    ClearAll();
}

void ZRK_ClsDisplay::FreeList()
{
    delete[] m_list;
    m_list = nullptr;
    // A size of 0 agrees with an empty m_rows, so BuildList then has nothing to do.
    m_listSize = 0;
}

int ZRK_ClsDisplay::Reset()
{
    // The list, the table and the vector go before the pool is reset, as their pointers lead into
    // its memory.
    FreeList();
    m_table.clear();
    m_rows.clear();
    m_total = 0;
    m_pool.Reset();
    return 1;
}

int ZRK_ClsDisplay::ClearAll()
{
    Reset();
    m_pool.ClearAll();
    return 1;
}

// Leaves m_total alone; Collect adds the space for new and known rows alike.
int ZRK_ClsDisplay::AddCategory(ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls, uint32_t files, uint64_t space)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    void* block = m_pool.AllocBuffer(uint32_t(sizeof(Row)));
    if (!block) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsDisplay::AddCategory: cannot alloc category buffer");
        return 0;
    }
    const char* name = group ? group->GetGroupName() : (cls ? cls->GetClassName() : nullptr);
    if (!name) name = "";
    const size_t length = strlen(name);
    // The name is copied with its terminator, so "Video" takes 6 bytes; a missing name becomes an
    // empty one.
    auto* text = reinterpret_cast<char*>(m_pool.AllocBuffer(uint32_t(length + 1)));
    if (!text) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsDisplay::AddCategory: cannot alloc category name buffer");
        return 0;
    }
    memcpy(text, name, length + 1);
    Row* row = new (block) Row{tagZRK_CLS_CATEGORY{text, nullptr, files, space, 0}, group, cls};
    const void* key = group ? static_cast<const void*>(group) : static_cast<const void*>(cls);
    m_table.emplace(key, row);
    m_rows.push_back(row);
    return 1;
}

int ZRK_ClsDisplay::Collect(ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls, uint32_t files, uint64_t space)
{
    const void* node = group ? static_cast<const void*>(group) : static_cast<const void*>(cls);
    if (m_live) {
        // The results tree's figures are dropped first, so a node for which the run fills in
        // nothing shows 0.
        files = 0;
        space = 0;
        m_live->GetLiveCount(node, &files, &space);
    }
    const auto known = m_table.find(node);
    if (known != m_table.end()) {
        // The row stays where it is, so pointers to it in m_list remain good and show the new
        // figures.
        known->second->category.files = files;
        known->second->category.space = space;
    } else if (!AddCategory(group, cls, files, space)) {
        return 0;
    }
    m_total += space;
    return 1;
}

int ZRK_ClsDisplay::CollectLevel(ZRK_List<ZRK_ClsResultsGroup*>* groups, ZRK_List<ZRK_ClsResultsClass*>* classes)
{
    for (auto* it = groups->GetHead(); it; it = it->GetNext()) {
        ZRK_ClsResultsGroup* g = it->GetValue();
        if (!Collect(g, nullptr, g->GetFileCount(), g->GetTotalSize())) return 0;
    }
    for (auto* it = classes->GetHead(); it; it = it->GetNext()) {
        ZRK_ClsResultsClass* c = it->GetValue();
        if (!Collect(nullptr, c, c->GetFileCount(), c->GetTotalSize())) return 0;
    }
    return 1;
}

int ZRK_ClsDisplay::CollectData(ZRK_ClsResultsModule* module, ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls)
{
    // Collect adds every node again at each redraw. Without this, a level of 100 and 50 bytes
    // would total 150, then 300.
    m_total = 0;
    if (cls) return 1;
    if (group) return CollectLevel(group->GetGroupList(), group->GetClassList());
    // Plug-ins that sort by extension or owner without a master group put
    // their classes at the top: they are categories of this level too.
    return CollectLevel(module->GetGroupList(), module->GetClassList());
}

int ZRK_ClsDisplay::BuildList()
{
    // Comparing sizes is enough, because rows are only appended or all dropped by Reset, which
    // frees the list too. With 5 listed and 2 new rows, 5 differs from 7 and the list is rebuilt.
    if (m_listSize == m_rows.size()) return 1;
    FreeList();
    if (m_rows.empty()) return 1;
    // The nothrow form gives null on failure, which the check below turns into a 0.
    m_list = new (std::nothrow) tagZRK_CLS_CATEGORY*[m_rows.size()];
    if (!m_list) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_ClsDisplay::UpdateView: cannot alloc categories display list");
        return 0;
    }
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_list[i] = &m_rows[i]->category;
    m_listSize = uint32_t(m_rows.size());
    return 1;
}

int ZRK_ClsDisplay::UpdateView(ZRK_ClsView* tree, ZRK_ClsResultsModule* module, ZRK_ClsResultsGroup* group,
                               ZRK_ClsResultsClass* cls)
{
    if (!tree || !module) return 0;
    // This comes before the lock is tried: after a change of level the tree is empty even if the
    // run is busy, and stays so until a redraw gets the lock.
    if (module != m_lastModule || group != m_lastGroup || cls != m_lastClass) {
        tree->GetModel()->Clear();
        Reset();
        m_lastModule = module;
        m_lastGroup = group;
        m_lastClass = cls;
    }
    int collected;
    if (m_live) {
        // The run adds groups and classes as its files meet them, and links
        // its entries at the end: while it holds its results the rows stay
        // as they are until the next redraw.
        if (!m_live->TryLockResults()) return 1;
        collected = CollectData(module, group, cls);
        // Released before the result is looked at, so a failed collection gives the lock back as
        // well.
        m_live->UnlockResults();
    } else {
        collected = CollectData(module, group, cls);
    }
    if (!collected || !BuildList()) return 0;
    ZRK_SortCategories(m_list, m_listSize, m_sortMode);
    Draw(tree);
    return 1;
}

void ZRK_ClsDisplay::Draw(ZRK_ClsView* tree)
{
    WPQ_ClsLevelModel* model = tree->GetModel();
    // Of 100 sorted categories the first 40 are drawn, while m_total still covers all 100.
    const uint32_t shown = m_listSize < kRowLimit ? m_listSize : kRowLimit;
    std::vector<WPQ_ClsLevelModel::Row> rows;
    rows.reserve(shown);
    for (uint32_t i = 0; i < shown; ++i) {
        const Row* row = RowOf(m_list[i]);
        rows.push_back(row->group ? WPQ_ClsLevelModel::Row::Of(row->group, row->category.files, row->category.space)
                                  : WPQ_ClsLevelModel::Row::Of(row->cls, row->category.files, row->category.space));
    }
    // Rows that move take their selection along: marked by their group or
    // class, put back once every row is in place.
    struct Mark {
        ZRK_ClsResultsGroup* group;
        ZRK_ClsResultsClass* cls;
        int Find(const WPQ_ClsLevelModel* m) const { return group ? m->RowOf(group) : m->RowOf(cls); }
    };
    // Row numbers mean something only until UpdateRows, so the marks are taken before it.
    std::vector<Mark> selected;
    for (int row : tree->SelectedRows())
        selected.push_back({model->GroupAt(row), model->ClassAt(row)});
    const QModelIndex index = tree->currentIndex();
    const Mark current = {index.isValid() ? model->GroupAt(index.row()) : nullptr,
                          index.isValid() ? model->ClassAt(index.row()) : nullptr};
    if (model->UpdateRows(std::move(rows), m_total)) return;
    // A negative row means that the marked group or class is no longer shown, and its mark is
    // dropped.
    for (const Mark& mark : selected)
        if (const int row = mark.Find(model); row >= 0) tree->SelectRow(row, true);
    if (const int row = current.Find(model); row >= 0)
        tree->selectionModel()->setCurrentIndex(model->index(row, 0), QItemSelectionModel::NoUpdate);
}
