#include "window/WPQ_GuiReportSink.h"

#include "jobs/ZRK_DebugLog.h"

WPQ_GuiReportSink::WPQ_GuiReportSink(ZRK_DebugLog* log, std::function<void(uint32_t level)> notifier)
    : m_log(log), m_notifier(std::move(notifier))
{
}

WPQ_GuiReportSink::~WPQ_GuiReportSink()
{
    Uninstall();
}

void WPQ_GuiReportSink::Install()
{
    if (m_installed) return;
    m_previous = ZRK_SetReportSink(this);
    m_installed = true;
}

void WPQ_GuiReportSink::Uninstall()
{
    if (!m_installed) return;
    // Waits for reports in flight through this sink.
    ZRK_SetReportSink(m_previous);
    m_installed = false;
}

void WPQ_GuiReportSink::OnReport(const ZRK_ReportMessage& message)
{
    // The console keeps what it showed before the window came: no sink was
    // set means the default one, warnings and errors on standard error.
    (m_previous ? *m_previous : static_cast<ZRK_ReportSink&>(m_console)).OnReport(message);
    if (message.level < ZRK_LEVEL_INFO) return;
    if (m_log) m_log->OnReport(message);
    if (m_notifier) m_notifier(message.level);
}
