#pragma once
// PDF on libharu: header and totals, a pie chart of the top level, the
// classes table with percentage cells and the listed files per class.
#include "writers/WPQ_ReportWriter.h"

class WPQ_PdfReportWriter : public WPQ_ReportWriter
{
  public:
    int Write(const WPQ_ReportModel& model, const char* target, uint32_t* err) override;
};
