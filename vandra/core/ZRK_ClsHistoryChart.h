#pragma once
// One history chart of a report view: the reports of the view that share a
// host name, an input signature and a report label, in view order, so that
// their space or file counts can be drawn over time. The history analysis of
// the view makes the charts (ZRK_ClsReportView::BuildHistoryCharts); the
// selection of hosts, labels and inputs selects them.
//
// The chart borrows its records from the view and must not outlive them. Not
// copyable (its list would be shared). No lock: used on the view's thread.
#include "ZRK_ClsReportInfo.h"
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_SqlManager;

class ZRK_ClsHistoryChart : public ZRK_Object
{
  public:
    ZRK_ClsHistoryChart(const char* hostName, const char* inputSignature, const char* inputDescription,
                        const char* reportLabel);
    ~ZRK_ClsHistoryChart() override { ClearAll(); }
    ZRK_ClsHistoryChart(const ZRK_ClsHistoryChart&) = delete;
    ZRK_ClsHistoryChart& operator=(const ZRK_ClsHistoryChart&) = delete;

    // Empties the record list (the records stay the view's); 1.
    int ClearAll();
    // Takes the record when its host name, input signature and label equal
    // the chart's (byte for byte; empty equals empty). 1 taken, 0 not.
    int ProcessReport(ZRK_ClsReportInfo* info);
    // Title "<title of the last record> - History Chart" and the footer from
    // the last record and the current date and time. 0 without records. The
    // report database is not consulted.
    int Init(ZRK_SqlManager* sql);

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
};
