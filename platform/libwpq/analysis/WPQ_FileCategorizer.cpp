/*
 * Sorts files one at a time into categories and keeps running totals. For a module mode,
 * EnsureModule fills an empty module, Begin then maps its classes to their top-level groups, and
 * AddFile uses both to set the file's class and group before it asks the namer for the texts.
 * Begin also fixes the reference time of the ages, so it has to precede the first AddFile of a
 * run.
 */
#include "analysis/WPQ_FileCategorizer.h"

#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "modules/ZRK_ClsClass.h"
#include "modules/ZRK_ClsClassGroup.h"
#include "modules/ZRK_ClsModuleList.h"

namespace
{

// Classes below a group, each mapped to the top-level group's name.
void MapGroup(const ZRK_ClsClassGroup* group, const char* top,
              std::unordered_map<const ZRK_ClsClass*, const char*>* out)
{
    for (auto* it = group->GetClassList()->GetHead(); it; it = it->GetNext())
        out->emplace(it->GetValue(), top);
    // top is handed down unchanged, so a class three levels deep still maps to the name of the
    // outermost group.
    for (auto* it = group->GetGroupList()->GetHead(); it; it = it->GetNext())
        MapGroup(it->GetValue(), top, out);
}

} // namespace

WPQ_FileCategorizer::WPQ_FileCategorizer(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                                         ZRK_SearchRuleSet* customRules, const char* owner)
    : m_owner(owner), m_namer(config, userConfig, params, customRules)
{
}

void WPQ_FileCategorizer::EnsureModule(uint32_t mode, const char* pluginName)
{
    if (!WPQ_CategoryNamer::IsModuleMode(mode) || m_module.GetGroupList()->Count() != 0) return;
    uint32_t err = 0;
    if (!ZRK_ClsModuleList::LoadPlugin(pluginName, &m_module, &err))
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING, "%s: cannot load classification plugin (ERR:%lu)",
                                                  m_owner, (unsigned long)err);
}

void WPQ_FileCategorizer::Begin(uint32_t mode)
{
    m_now = ZRK_GetAbsTime();
    if (!WPQ_CategoryNamer::IsModuleMode(mode)) return;
    m_topGroups.clear();
    for (auto* it = m_module.GetGroupList()->GetHead(); it; it = it->GetNext())
        MapGroup(it->GetValue(), it->GetValue()->GetGroupName(), &m_topGroups);
}

int WPQ_FileCategorizer::AddFile(uint32_t mode, WPQ_CategoryFile& file)
{
    if (WPQ_CategoryNamer::IsModuleMode(mode)) {
        ZRK_ClsClass* cls = nullptr;
        if (m_module.FindClass(file.name, &cls)) {
            file.className = cls->GetClassName();
            auto top = m_topGroups.find(cls);
            // A class directly in the module, outside any group, is not in the map and gets no
            // group name.
            file.groupName = top == m_topGroups.end() ? nullptr : top->second;
        }
    }
    char names[WPQ_CategoryNamer::kMaxCategoriesPerFile][WPQ_CategoryNamer::kNameSize];
    uint32_t count = m_namer.BuildCategories(mode, file, m_now, names);
    for (uint32_t i = 0; i < count; ++i) {
        bool created = false;
        if (!m_categories.Add(names[i], mode == 0 ? names[i] : nullptr, file.size, m_owner, &created)) return 0;
        if (created) ++m_totalCategories;
    }
    // Counted once per file, while the loop may put it into several categories: a 5-byte file with
    // two attribute categories adds 5 to both but 5 to the total.
    ++m_totalFiles;
    m_totalSpace += file.size;
    return 1;
}

void WPQ_FileCategorizer::Clear()
{
    m_categories.Clear();
    m_totalCategories = 0;
    m_totalFiles = 0;
    m_totalSpace = 0;
}
