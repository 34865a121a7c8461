#pragma once
// Well-formed XML 1.0: <ClassificationReport> with <Info>, the <Group> and
// <Class> tree (files as <File>) and <Users>.
#include "writers/WPQ_ReportWriter.h"

class WPQ_XmlReportWriter : public WPQ_ReportWriter
{
  public:
    int Write(const WPQ_ReportModel& model, const char* target, uint32_t* err) override;
};
