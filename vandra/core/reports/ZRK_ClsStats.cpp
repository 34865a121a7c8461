/*
 * Groups report records by host and adds up files and space over the hosts. AddReport only files a
 * record; the totals change when UpdateStats collects them from the inputs through the hosts.
 * SortHosts compares these stored totals when ordering by space or files, so UpdateStats has to
 * run before it.
 */
#include "reports/ZRK_ClsStats.h"

#include "ZRK_Report.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

int ZRK_ClsStats::AddReport(ZRK_ClsReportInfo* info)
{
    if (!info) return 0;
    ZRK_ClsStatsHost* host = nullptr;
    for (auto* item = m_hosts.GetHead(); item && !host; item = item->GetNext())
        if (strcmp(item->GetValue()->GetHostName(), info->GetHostName()) == 0) host = item->GetValue();
    if (!host) {
        host = new (std::nothrow) ZRK_ClsStatsHost(info->GetHostName());
        // Whether creation or the list insertion failed, the host is not in the list, so it must
        // be deleted here; deleting null does nothing.
        if (!ZRK_IsCreated(host) || !m_hosts.AddItemToTail(host, info->GetHostName())) {
            delete host;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsStats::AddReport: cannot create host object");
            return 0;
        }
    }
    if (!host->AddReport(info)) return 0;
    ++m_reportCount;
    return 1;
}

int ZRK_ClsStats::AddReportList(ZRK_List<ZRK_ClsReportInfo*>* list)
{
    if (!list) return 0;
    // Records filed before a failure stay: if the third of five fails, two remain filed and
    // counted.
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        if (!AddReport(item->GetValue())) return 0;
    return 1;
}

int ZRK_ClsStats::UpdateStats()
{
    // Reset first, so repeated calls do not add to old sums. After a failing host the totals cover
    // only the hosts before it.
    m_totalFiles = 0;
    m_totalSpace = 0;
    for (auto* item = m_hosts.GetHead(); item; item = item->GetNext()) {
        ZRK_ClsStatsHost* host = item->GetValue();
        if (!host->UpdateStats()) return 0;
        m_totalFiles += host->GetTotalFiles();
        m_totalSpace += host->GetTotalSpace();
    }
    return 1;
}

int ZRK_ClsStats::SortHosts(uint32_t mode)
{
    if (m_hosts.Count() < 2) return 1;
    using Item = ZRK_ListItem<ZRK_ClsStatsHost*>*;
    // Names as unsigned bytes, so upper-case letters come before lower-case.
    auto byName = [](Item a, Item b) { return strcmp(a->GetValue()->GetHostName(), b->GetValue()->GetHostName()) < 0; };
    auto bySpace = [](Item a, Item b) { return a->GetValue()->GetTotalSpace() < b->GetValue()->GetTotalSpace(); };
    auto byFiles = [](Item a, Item b) { return a->GetValue()->GetTotalFiles() < b->GetValue()->GetTotalFiles(); };
    if (mode > ZRK_STATS_FILES_DOWN) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsStats::SortHosts: invalid sorting mode - %lu",
               static_cast<unsigned long>(mode));
        return 0;
    }
    std::vector<Item> items;
    try {
        // The only allocation, made while the list is still untouched; with the room reserved,
        // push_back cannot run out of memory.
        items.reserve(m_hosts.Count());
    } catch (const std::bad_alloc&) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsStats::SortHostss: Cannot alloc %lu bytes of memory",
               static_cast<unsigned long>(m_hosts.Count() * sizeof(Item)));
        return 0;
    }
    for (auto* item = m_hosts.GetHead(); item; item = item->GetNext())
        items.push_back(item);
    switch (mode) {
    case ZRK_STATS_NAME_UP: std::sort(items.begin(), items.end(), byName); break;
    // Sorting through reverse iterators puts the smallest at the back: spaces 5, 20, 10 become 20,
    // 10, 5 with the same comparison.
    case ZRK_STATS_NAME_DOWN: std::sort(items.rbegin(), items.rend(), byName); break;
    case ZRK_STATS_SPACE_UP: std::sort(items.begin(), items.end(), bySpace); break;
    case ZRK_STATS_SPACE_DOWN: std::sort(items.rbegin(), items.rend(), bySpace); break;
    case ZRK_STATS_FILES_UP: std::sort(items.begin(), items.end(), byFiles); break;
    case ZRK_STATS_FILES_DOWN: std::sort(items.rbegin(), items.rend(), byFiles); break;
    }
    // Relink the same items (names and all) in the new order: nothing to allocate.
    for (Item item : items)
        m_hosts.RemoveListItem(item);
    for (Item item : items)
        m_hosts.AppendListItem(item);
    return 1;
}

int ZRK_ClsStats::ClearAll()
{
    // The items still point to the deleted hosts until Clear removes them, so nothing may read the
    // list in between.
    for (auto* item = m_hosts.GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    return m_hosts.Clear();
}
