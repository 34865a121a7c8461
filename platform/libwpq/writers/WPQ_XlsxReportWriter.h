#pragma once
// XLSX (libxlsxwriter): a "Summary" sheet with header, classes and a pie
// chart, a "Files" sheet (reports only) and a "Users" sheet.
#include "writers/WPQ_ReportWriter.h"

class WPQ_XlsxReportWriter : public WPQ_ReportWriter
{
  public:
    int Write(const WPQ_ReportModel& model, const char* target, uint32_t* err) override;
};
