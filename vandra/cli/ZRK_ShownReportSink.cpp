/*
 * Escapes the text of a copied message, then passes it to m_console.
 */
#include "ZRK_ShownReportSink.h"

#include "ZRK_CmdTool.h"

void ZRK_ShownReportSink::OnReport(const ZRK_ReportMessage& message)
{
    ZRK_ReportMessage shown = message;
    shown.text = ZRK_CmdTool::Shown(message.text.c_str());
    m_console.OnReport(shown);
}
