#pragma once
// One history chart of a report view: the reports of the view that share a
// host name, an input signature and a report label, in view order, so that
// their space or file counts can be drawn over time. The history analysis of
// the view makes the charts (ZRK_ClsReportView::BuildHistoryCharts); the
// selection of hosts, labels and inputs selects them.
//
// A chart may also hold categories (values per report under four keys) and
// full reports loaded from the SQL report database; nothing in the system
// fills them today, the operations are kept for callers that draw a category
// over time.
//
// Ownership: the chart borrows its records from the view and must not outlive
// them; it owns its categories and loaded reports. Not copyable (the lists
// would be freed twice). No lock: used on the view's thread.
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"
#include "reports/ZRK_ClsChartCategory.h"
#include "reports/ZRK_ClsReportInfo.h"

#include <cstdint>

class ZRK_ClsReport;
class ZRK_SqlManager;

// Category ids that name no category: the chart's own records are meant.
constexpr uint32_t ZRK_CHART_NO_CATEGORY = 0xFFFFFFFF;
constexpr uint32_t ZRK_CHART_ALL_REPORTS = 0xFFFFFFFE;

class ZRK_ClsHistoryChart : public ZRK_Object
{
  public:
    ZRK_ClsHistoryChart(const char* hostName, const char* inputSignature, const char* inputDescription,
                        const char* reportLabel);
    ~ZRK_ClsHistoryChart() override { ClearAll(); }
    ZRK_ClsHistoryChart(const ZRK_ClsHistoryChart&) = delete;
    ZRK_ClsHistoryChart& operator=(const ZRK_ClsHistoryChart&) = delete;

    // Empties the record list (the records stay the view's; its ids start
    // again at 0) and deletes the loaded reports and the categories; 1.
    int ClearAll();
    // Takes the record when its host name, input signature and label equal
    // the chart's (byte for byte; empty equals empty). 1 taken, 0 not.
    int ProcessReport(ZRK_ClsReportInfo* info);
    // Title from the last record (InitTitle with no category) and the footer
    // from the last record and the current date and time. 0 without records.
    // The report database is not consulted.
    int Init(ZRK_SqlManager* sql);
    // Title "<name> - History Chart": the first key of the category of that
    // id when there is one, else the title of the last record (empty without
    // records); 1.
    int InitTitle(uint32_t categoryId);

    // The category with these four keys, made (with the next id) when there
    // is none; 0 with a level 5 message when it cannot be made.
    int AddCategory(const char* key1, const char* key2, const char* key3, const char* key4,
                    ZRK_ClsChartCategory** category);
    // The first category whose four keys equal the texts; 1/0.
    int GetCategory(const char* key1, const char* key2, const char* key3, const char* key4,
                    ZRK_ClsChartCategory** category) const;
    // The first category with that id; 1/0.
    int GetCategory(uint32_t id, ZRK_ClsChartCategory** category) const;
    // values gets one value per point: for a category id (neither
    // ZRK_CHART_NO_CATEGORY nor ZRK_CHART_ALL_REPORTS) the category's file
    // counts (files not 0) or bytes (0), else each record's files or bytes.
    // 0 with a level 5 message for an unknown category or one whose values
    // are not loaded.
    int BuildValueList(uint32_t files, uint32_t categoryId, ZRK_List<uint64_t>* values);

    uint32_t GetChartId() const { return m_chartId; }
    void SetChartId(uint32_t id) { m_chartId = id; }
    uint32_t IsSelected() const { return m_selected; }
    void SetSelected(uint32_t selected) { m_selected = selected; }
    const char* GetName() const { return m_name; }
    void SetName(const char* text) { ZRK_SetText(m_name, text); }
    const char* GetTitle() const { return m_title; }
    void SetTitle(const char* text) { ZRK_SetText(m_title, text); }
    const char* GetFooter() const { return m_footer; }
    void SetFooter(const char* text) { ZRK_SetText(m_footer, text); }
    const char* GetHostName() const { return m_hostName; }
    const char* GetInputSignature() const { return m_inputSignature; }
    const char* GetInputDescription() const { return m_inputDescription; }
    uint32_t GetInputId() const { return m_inputId; }
    void SetInputId(uint32_t id) { m_inputId = id; }
    const char* GetReportLabel() const { return m_reportLabel; }
    uint32_t GetReportLabelId() const { return m_reportLabelId; }
    void SetReportLabelId(uint32_t id) { m_reportLabelId = id; }
    ZRK_List<ZRK_ClsReportInfo*>* GetReports() { return &m_reports; }
    // Item names are the reports' plug-in names.
    ZRK_List<ZRK_ClsReport*>* GetClsReports() { return &m_clsReports; }
    // Item ids are the category ids.
    ZRK_List<ZRK_ClsChartCategory*>* GetCategories() { return &m_categories; }

  protected:
    // Loads the record's report from the SQL report database (with the
    // manager's configurations) and keeps it, named by its plug-in; 0 with a
    // level 5 message when it cannot be made, loaded or kept.
    int LoadClsReport(ZRK_SqlManager* sql, ZRK_ClsReportInfo* info);

  private:
    uint32_t m_chartId = 0xFFFFFFFF;
    uint32_t m_selected = 1;
    char m_name[ZRK_NAME_SIZE] = "";
    char m_title[ZRK_NAME_SIZE] = "";
    char m_footer[ZRK_PATH_SIZE] = "";
    char m_hostName[ZRK_NAME_SIZE] = "";
    char m_inputSignature[ZRK_NAME_SIZE] = "";
    char m_inputDescription[ZRK_NAME_SIZE] = "";
    uint32_t m_inputId = 0xFFFFFFFF;
    char m_reportLabel[ZRK_NAME_SIZE] = "";
    uint32_t m_reportLabelId = 0xFFFFFFFF;
    ZRK_List<ZRK_ClsReportInfo*> m_reports;
    ZRK_List<ZRK_ClsReport*> m_clsReports;
    ZRK_List<ZRK_ClsChartCategory*> m_categories;
};
