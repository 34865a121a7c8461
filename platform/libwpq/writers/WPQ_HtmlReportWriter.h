#pragma once
// HTML 4.01 Strict with inline CSS: header, totals, groups and classes with
// percentage bars, the listed files of each class, owners.
#include "writers/WPQ_ReportWriter.h"

class WPQ_HtmlReportWriter : public WPQ_ReportWriter
{
  public:
    int Write(const WPQ_ReportModel& model, const char* target, uint32_t* err) override;
};
