#pragma once
// Plain text in aligned columns with "#" bars; odd bytes of names shown as "\xHH".
#include "writers/WPQ_ReportWriter.h"

class WPQ_TextReportWriter : public WPQ_ReportWriter
{
  public:
    int Write(const WPQ_ReportModel& model, const char* target, uint32_t* err) override;
};
