#pragma once
// Where the server's messages go: every message into the controller's debug
// log, and each one also to the console or the system's log:
//   console mode  standard output, "tag date time text" (every level);
//   journal       standard error with the journal's priority prefix ("<3>"),
//                 when standard error is the journal stream that systemd
//                 names in JOURNAL_STREAM;
//   otherwise     standard error, "tag date time text" (a daemon run by hand
//                 or by another supervisor).
// Texts come from outside (paths, names, client input): control bytes and
// invalid UTF-8 are shown as "\xHH" (WPQ_Escape), so a line is one line.
//
// Threads: OnReport from any thread; one write per line.
#include "ZRK_Report.h"

class ZRK_DebugLog;

class ZRK_VandraSink : public ZRK_ReportSink
{
  public:
    enum Mode { kConsole, kDaemon };
    // log may be null (no debug log yet).
    ZRK_VandraSink(ZRK_DebugLog* log, Mode mode);
    void OnReport(const ZRK_ReportMessage& message) override;

    // 1 when standard error is the journal stream of JOURNAL_STREAM.
    static int IsJournalStream();

  private:
    ZRK_DebugLog* m_log;
    Mode m_mode;
    int m_journal;
};
