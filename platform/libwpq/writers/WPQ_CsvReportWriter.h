#pragma once
// RFC 4180 CSV, one kind of record per row (first field): "Info", "Group",
// "Class", "File", "User"; every record has the same fields.
#include "writers/WPQ_ReportWriter.h"

class WPQ_CsvReportWriter : public WPQ_ReportWriter
{
  public:
    int Write(const WPQ_ReportModel& model, const char* target, uint32_t* err) override;
};
