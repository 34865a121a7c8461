#pragma once
// The console program's message sink: the console sink of the platform
// (warnings and errors on stderr), with every message text shown as
// ZRK_CmdTool::Shown shows it, since messages carry file names, option
// values and report fields that may hold terminal control bytes.
//
// Threads: OnReport from any thread (the console sink locks the stream).
#include "ZRK_Report.h"

class ZRK_ShownReportSink : public ZRK_ReportSink
{
  public:
    ZRK_ShownReportSink() : m_console(ZRK_LEVEL_WARNING) {}
    void OnReport(const ZRK_ReportMessage& message) override;

  private:
    ZRK_ConsoleSink m_console;
};
