/*
 * Gathers the records of one host, input signature and label and turns them into a title, a footer
 * and a list of numbers to plot. Records come in one at a time through ProcessReport; Init then
 * reads the tail record, so it fails until one has been taken. BuildValueList walks either the
 * record list or the loaded values of one category, depending on the id it is given. Records are
 * borrowed, while categories and loaded reports belong to the chart and are freed in ClearAll.
 */
#include "reports/ZRK_ClsHistoryChart.h"

#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "report/ZRK_ClsReport.h"
#include "sql/WPQ_SqlReportStore.h"
#include "sql/ZRK_SqlManager.h"

#include <cstring>
#include <new>

#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

namespace
{
bool NamesCategory(uint32_t id)
{
    // Any other id is looked up as a category, 0 included.
    return id != ZRK_CHART_NO_CATEGORY && id != ZRK_CHART_ALL_REPORTS;
}
} // namespace

ZRK_ClsHistoryChart::ZRK_ClsHistoryChart(const char* hostName, const char* inputSignature, const char* inputDescription,
                                         const char* reportLabel)
{
    ZRK_SetText(m_hostName, hostName);
    ZRK_SetText(m_inputSignature, inputSignature);
    ZRK_SetText(m_inputDescription, inputDescription);
    ZRK_SetText(m_reportLabel, reportLabel);
}

int ZRK_ClsHistoryChart::ClearAll()
{
    m_reports.Clear();
    // The list items are the only way to reach the objects, so each object is deleted before Clear
    // drops the items. The record list above gets no such loop because its records are borrowed.
    for (auto* item = m_clsReports.GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    m_clsReports.Clear();
    for (auto* item = m_categories.GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    m_categories.Clear();
    return 1;
}

int ZRK_ClsHistoryChart::ProcessReport(ZRK_ClsReportInfo* info)
{
    // The null test must come first, since the comparisons after it read through info.
    if (!info || strcmp(info->GetHostName(), m_hostName) != 0 ||
        strcmp(info->GetInputSignature(), m_inputSignature) != 0 || strcmp(info->GetLabel(), m_reportLabel) != 0)
        return 0;
    // The item id is the report id. A failed add also returns 0, so the caller cannot tell it from
    // a record that did not match.
    return m_reports.AddItemToTail(info, info->GetReportId());
}

int ZRK_ClsHistoryChart::Init(ZRK_SqlManager*)
{
    ZRK_ClsReportInfo* last = nullptr;
    // The tail is the record taken last, so the order of the ProcessReport calls decides which
    // report gives the title and footer.
    if (!m_reports.GetTailItem(&last)) return 0;
    InitTitle(ZRK_CHART_NO_CATEGORY);
    char date[ZRK_DATE_SIZE] = "", time[ZRK_DATE_SIZE] = "";
    ZRK_GetDateString(date, sizeof date);
    ZRK_GetTimeString(time, sizeof time);
    ZRK_Format(m_footer, sizeof m_footer, "Date: %s | Time: %s | Host: %s | Dirs: %s | Label: %s", date, time,
               last->GetHostName(), last->GetInputDescription(), last->GetLabel());
    return 1;
}

int ZRK_ClsHistoryChart::InitTitle(uint32_t categoryId)
{
    ZRK_ClsChartCategory* category = nullptr;
    // An id without a category is no error here: control falls through to the title of the last
    // record.
    if (NamesCategory(categoryId) && GetCategory(categoryId, &category)) {
        ZRK_Format(m_title, sizeof m_title, "%s - History Chart", category->GetKey(0));
        return 1;
    }
    ZRK_ClsReportInfo* last = nullptr;
    ZRK_Format(m_title, sizeof m_title, "%s - History Chart",
               m_reports.GetTailItem(&last) ? last->GetReportTitle() : "");
    return 1;
}

int ZRK_ClsHistoryChart::AddCategory(const char* key1, const char* key2, const char* key3, const char* key4,
                                     ZRK_ClsChartCategory** category)
{
    // Looking first keeps one category per set of four keys; a second call with the same keys
    // returns the first object.
    if (GetCategory(key1, key2, key3, key4, category)) return 1;
    auto* made = new (std::nothrow) ZRK_ClsChartCategory(key1, key2, key3, key4);
    uint32_t id = 0;
    // The list picks the id and hands it back through the second argument. On failure the object
    // is not listed yet, so it is still this method's to delete.
    if (!ZRK_IsCreated(made) || !m_categories.AddItemToTail(made, &id)) {
        delete made;
        REPORT(ZRK_LEVEL_ERROR, "Cannot create a chart category (out of memory)");
        return 0;
    }
    // Copies the list's id into the category, so that its own id agrees with the one GetCategory
    // looks up.
    made->SetCategoryId(id);
    if (category) *category = made;
    return 1;
}

int ZRK_ClsHistoryChart::GetCategory(const char* key1, const char* key2, const char* key3, const char* key4,
                                     ZRK_ClsChartCategory** category) const
{
    for (auto* item = m_categories.GetHead(); item; item = item->GetNext()) {
        if (!item->GetValue()->HasKeys(key1, key2, key3, key4)) continue;
        if (category) *category = item->GetValue();
        return 1;
    }
    return 0;
}

int ZRK_ClsHistoryChart::GetCategory(uint32_t id, ZRK_ClsChartCategory** category) const
{
    return m_categories.GetItem(id, category);
}

int ZRK_ClsHistoryChart::BuildValueList(uint32_t files, uint32_t categoryId, ZRK_List<uint64_t>* values)
{
    if (!values) return 0;
    // Emptied before the checks, so a failed call leaves no values of an earlier one behind.
    values->Clear();
    if (NamesCategory(categoryId)) {
        ZRK_ClsChartCategory* category = nullptr;
        if (!GetCategory(categoryId, &category)) {
            REPORT(ZRK_LEVEL_ERROR, "Invalid category id - %ld", static_cast<long>(categoryId));
            return 0;
        }
        // Both lists must hold values although only one is read: a category with file counts but
        // no sizes is refused even when files is set.
        if (!category->GetSpaceValues()->Count() || !category->GetFileValues()->Count()) {
            REPORT(ZRK_LEVEL_ERROR, "The selected category is not loaded");
            return 0;
        }
        ZRK_List<uint64_t>* source = files ? category->GetFileValues() : category->GetSpaceValues();
        for (auto* item = source->GetHead(); item; item = item->GetNext())
            if (!values->AddItemToTail(item->GetValue())) return 0;
        return 1;
    }
    // One value per record in list order, so the third value belongs to the third record of
    // m_reports.
    for (auto* item = m_reports.GetHead(); item; item = item->GetNext()) {
        const ZRK_ClsReportInfo* info = item->GetValue();
        if (!values->AddItemToTail(files ? uint64_t(info->GetTotalFiles()) : info->GetTotalSpace())) return 0;
    }
    return 1;
}

int ZRK_ClsHistoryChart::LoadClsReport(ZRK_SqlManager* sql, ZRK_ClsReportInfo* info)
{
    if (!sql || !info) return 0;
    auto* report = new (std::nothrow) ZRK_ClsReport(sql->GetConfig(), sql->GetUserConfig());
    if (!ZRK_IsCreated(report)) {
        delete report;
        REPORT(ZRK_LEVEL_ERROR, "Cannot create CLS report object");
        return 0;
    }
    // The report is filled before it is listed, so a failed load leaves m_clsReports as it was.
    if (!WPQ_SqlReportStore(sql).LoadReport(info->GetReportId(), report)) {
        delete report;
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsHistoryChart::LoadClsReport: cannot load SQL report - %lu (%s)",
               static_cast<unsigned long>(info->GetReportId()), sql->GetLastError());
        return 0;
    }
    // An empty plug-in name is passed as null instead of an empty text. Ownership moves to the
    // list only when the add succeeds.
    if (!m_clsReports.AddItemToTail(report, report->GetPluginName()[0] ? report->GetPluginName() : nullptr)) {
        delete report;
        REPORT(ZRK_LEVEL_ERROR, "Cannot add master CLS report");
        return 0;
    }
    return 1;
}
