#pragma once
// The process-wide report sink of a GUI program: every message is passed on
// to the sink that was installed before (the console), and each one of
// information level and above also goes into the program's message log (a
// ZRK_DebugLog, which locks itself). After each such message the notifier
// runs with its level, so that the window can count it and hand the news
// over to its GUI thread.
//
// Install and Uninstall belong to one thread (the GUI thread); Uninstall
// puts the previous sink back and returns only when no report is still on
// its way through this sink. OnReport and the notifier run on whichever
// thread reported, several at once.
#include "ZRK_Report.h"

#include <cstdint>
#include <functional>

class ZRK_DebugLog;

class WPQ_GuiReportSink : public ZRK_ReportSink
{
  public:
    // log is borrowed and must outlive the installed sink.
    WPQ_GuiReportSink(ZRK_DebugLog* log, std::function<void(uint32_t level)> notifier);
    ~WPQ_GuiReportSink() override;

    void Install();
    void Uninstall();
    int IsInstalled() const { return m_installed ? 1 : 0; }

    void OnReport(const ZRK_ReportMessage& message) override;

  private:
    ZRK_DebugLog* m_log;
    std::function<void(uint32_t level)> m_notifier;
    ZRK_ReportSink* m_previous = nullptr;
    ZRK_ConsoleSink m_console{ZRK_LEVEL_WARNING};
    bool m_installed = false;
};
