/*
 * Flattens a hash table of categories into sorted report rows and prepares the labelled values
 * that head the report. The constructor does all the work, and its order matters: collect and
 * sort, settle the totals, build the rows, then write the info values, which count the rows and
 * print the totals.
 */
#include "writers/WPQ_CategoryReportModel.h"

#include "ZRK_System.h"
#include "ZRK_Time.h"
#include "analysis/WPQ_CategoryTable.h"
#include "analysis/ZRK_ClsClassifier.h"

#include <cinttypes>
#include <cstdio>
#include <new>
#include <vector>

const WPQ_ReportTexts WPQ_CategoryReportModel::kTexts = {
    "File Categories", "File Categories", "Categories", "Group", "Category", "CategoryReport", "Space by Category",
};

WPQ_CategoryReportModel::WPQ_CategoryReportModel(ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* categories, const char* title,
                                                 const char* modeDescription, uint32_t totalFiles, uint64_t totalSpace,
                                                 uint32_t sortMode)
    : WPQ_ReportModel(&kTexts, 1, 0)
{
    std::vector<tagZRK_CLS_CATEGORY*> all;
    try {
        // A null table or bucket adds nothing, which gives a report without rows.
        if (categories)
            for (uint32_t b = 0; b < 256; ++b)
                if (const ZRK_List<tagZRK_CLS_CATEGORY*>* bucket = categories->GetBucket(b))
                    for (auto* item = bucket->GetHead(); item; item = item->GetNext())
                        all.push_back(item->GetValue());
        ZRK_SortCategories(all.data(), uint32_t(all.size()), sortMode);
        uint32_t files = 0;
        uint64_t space = 0;
        for (const tagZRK_CLS_CATEGORY* c : all) {
            files += c->files;
            space += c->space;
        }
        // The totals come before the rows because the shares are taken of them. Categories of 30
        // and 70 bytes give 100 when totalSpace is 0, but a given 200 stays 200.
        m_totalFiles = totalFiles ? totalFiles : files;
        m_totalSpace = totalSpace ? totalSpace : space;
        // Rows keep c_str() pointers into m_names. Without the reserve, growth could move the
        // strings and leave earlier rows with dangling names.
        m_names.reserve(all.size());
        for (const tagZRK_CLS_CATEGORY* c : all) {
            m_names.emplace_back(c->name ? c->name : "");
            WPQ_ReportRow row{1,        0,        m_names.back().c_str(), "/" + m_names.back(),
                              c->files, c->space, ShareOf(c->space),      nullptr};
            m_rows.push_back(row);
        }
    } catch (const std::bad_alloc&) {
        m_valid = 0;
        // Rows built before memory ran out are dropped, so no partial list is shown.
        m_rows.clear();
    }
    char text[260];
    if (ZRK_GetHostName(text, sizeof text)) m_hostName = text;
    uint64_t now = ZRK_GetAbsTime();
    char date[64], time[64];
    ZRK_FormatLocalDate(now, date, sizeof date);
    ZRK_FormatLocalTime(now, time, sizeof time);
    m_dateTime = std::string(date) + " " + time;
    auto add = [&](const char* label, const std::string& value) { m_info.emplace_back(label, value); };
    // Title must stay first: the HTML and PDF writers take the front info value as their title.
    add("Title", title ? title : "");
    if (modeDescription && *modeDescription) add("Categorized By", modeDescription);
    add("Host", m_hostName);
    add("Date", m_dateTime);
    snprintf(text, sizeof text, "%zu", m_rows.size());
    add("Categories", text);
    snprintf(text, sizeof text, "%u", m_totalFiles);
    add("Total Files", text);
    snprintf(text, sizeof text, "%" PRIu64 " bytes (%s)", m_totalSpace, FormatSize(m_totalSpace).c_str());
    add("Total Space", text);
}
