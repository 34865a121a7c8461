#pragma once
// The SQL reporter of classification reports: export stores the report in
// the report database (one transaction, every level and file), import loads
// a stored report into the report.
#include "sql/ZRK_SqlReporter.h"

class ZRK_ClsReporterSql : public ZRK_SqlReporter
{
  public:
    using ZRK_SqlReporter::ZRK_SqlReporter;

  protected:
    int DoExportReport() override;
    int DoImportReport() override;
};
