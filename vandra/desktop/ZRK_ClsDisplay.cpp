#include "ZRK_ClsDisplay.h"

#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "base/WPQ_Style.h"
#include "engine/ZRK_ClsManager.h"
#include "report/ZRK_ClsResultsClass.h"
#include "report/ZRK_ClsResultsGroup.h"
#include "report/ZRK_ClsResultsModule.h"
#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsView.h"

#include "reports/ZRK_ClsReportSummary.h"

#include <QItemSelectionModel>

#include <cstddef>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <type_traits>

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
    m_listSize = 0;
}

int ZRK_ClsDisplay::Reset()
{
    FreeList();
    m_table = ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>(); // the table has no removal: assigning empties it
    m_count = 0;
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

int ZRK_ClsDisplay::AddCategory(const char* name, uint32_t type, uint32_t files, uint64_t space)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    void* block = m_pool.AllocBuffer(uint32_t(sizeof(Row)));
    if (!block) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsDisplay::AddCategory: cannot alloc category buffer");
        return 0;
    }
    const size_t length = strlen(name);
    auto* text = reinterpret_cast<char*>(m_pool.AllocBuffer(uint32_t(length + 1)));
    if (!text) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsDisplay::AddCategory: cannot alloc category name buffer");
        return 0;
    }
    memcpy(text, name, length + 1);
    Row* row = new (block) Row{tagZRK_CLS_CATEGORY{text, nullptr, files, space, 0}, type};
    if (!m_table.AddItem(&row->category, text)) return 0;
    ++m_count;
    return 1;
}

int ZRK_ClsDisplay::Collect(const void* node, const char* name, uint32_t type, uint32_t files, uint64_t space)
{
    if (m_live) {
        files = 0;
        space = 0;
        m_live->GetLiveCount(node, &files, &space);
    }
    if (!name) name = "";
    tagZRK_CLS_CATEGORY* known = nullptr;
    if (m_table.GetItem(name, &known)) {
        known->files = files;
        known->space = space;
    } else if (!AddCategory(name, type, files, space)) {
        return 0;
    }
    m_total += space;
    return 1;
}

int ZRK_ClsDisplay::CollectLevel(ZRK_List<ZRK_ClsResultsGroup*>* groups, ZRK_List<ZRK_ClsResultsClass*>* classes)
{
    for (auto* it = groups->GetHead(); it; it = it->GetNext()) {
        ZRK_ClsResultsGroup* g = it->GetValue();
        if (!Collect(g, g->GetGroupName(), kGroupItem, g->GetFileCount(), g->GetTotalSize())) return 0;
    }
    for (auto* it = classes->GetHead(); it; it = it->GetNext()) {
        ZRK_ClsResultsClass* c = it->GetValue();
        if (!Collect(c, c->GetClassName(), kClassItem, c->GetFileCount(), c->GetTotalSize())) return 0;
    }
    return 1;
}

int ZRK_ClsDisplay::CollectData(ZRK_ClsResultsModule* module, ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls)
{
    m_total = 0;
    if (cls) return 1;
    if (group) return CollectLevel(group->GetGroupList(), group->GetClassList());
    // Plug-ins that sort by extension or owner without a master group put
    // their classes at the top: they are categories of this level too.
    return CollectLevel(module->GetGroupList(), module->GetClassList());
}

int ZRK_ClsDisplay::BuildList()
{
    if (m_listSize == m_count) return 1;
    FreeList();
    if (m_count == 0) return 1;
    m_list = new (std::nothrow) tagZRK_CLS_CATEGORY*[m_count];
    if (!m_list) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_ClsDisplay::UpdateView: cannot alloc categories display list");
        return 0;
    }
    if (!ZRK_CollectCategories(&m_table, m_list, m_count)) return 0;
    m_listSize = m_count;
    return 1;
}

int ZRK_ClsDisplay::UpdateView(ZRK_ClsView* tree, ZRK_ClsResultsModule* module, ZRK_ClsResultsGroup* group,
                               ZRK_ClsResultsClass* cls)
{
    if (!tree || !module) return 0;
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
    const uint32_t shown = m_listSize < kRowLimit ? m_listSize : kRowLimit;
    std::vector<WPQ_ClsLevelModel::Row> rows;
    rows.reserve(shown);
    for (uint32_t i = 0; i < shown; ++i) {
        const Row* row = RowOf(m_list[i]);
        rows.push_back({int(row->type), nullptr, row->category.name ? row->category.name : "", row->category.files,
                        row->category.space});
    }
    // Rows that move take their selection along: marked by name, put back
    // once every row is in place.
    std::set<std::string> selected;
    for (int row : tree->SelectedRows())
        selected.insert(tree->RowName(row));
    const QModelIndex current = tree->currentIndex();
    const std::string currentName = current.isValid() ? tree->RowName(current.row()) : std::string();
    if (tree->GetModel()->UpdateRows(std::move(rows), m_total)) return;
    int currentRow = -1;
    for (int row = 0; row < tree->RowCount(); ++row) {
        const std::string name = tree->RowName(row);
        if (selected.count(name)) tree->SelectRow(row, true);
        if (current.isValid() && name == currentName) currentRow = row;
    }
    if (currentRow >= 0)
        tree->selectionModel()->setCurrentIndex(tree->GetModel()->index(currentRow, 0), QItemSelectionModel::NoUpdate);
}
