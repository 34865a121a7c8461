#pragma once
// The display state of one report for the web report pages: the chart mode
// the page last showed. Kept by the report store per report id.
#include "ZRK_Object.h"

#include <cstdint>

class ZRK_ClsReportDisplay : public ZRK_Object
{
  public:
    explicit ZRK_ClsReportDisplay(uint32_t reportId = 0) : m_reportId(reportId) {}

    uint32_t GetReportId() const { return m_reportId; }
    uint32_t GetChartMode() const { return m_chartMode; }
    void SetChartMode(uint32_t mode) { m_chartMode = mode; }

  private:
    uint32_t m_reportId;
    uint32_t m_chartMode = 0;
};
