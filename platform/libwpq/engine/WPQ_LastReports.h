#pragma once
// The figures of the last reports a program made or loaded, by host and
// input signature: what the progress of its next run of the same inputs is
// measured against (ZRK_ClsManager::SetLastReportFinder) where the program
// keeps no store of its own reports (the desktop holds a report only until
// the next run, unless its user saves it). Holds the newest report of each
// inputs, up to kMaxInputs inputs (the oldest forgotten first).
//
// Threads: any; one lock guards the table, held only inside each call.
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadSafety.h"
#include "base/WPQ_ReportTotals.h"

#include <cstdint>
#include <string>
#include <vector>

class WPQ_ReportHeader;

class WPQ_LastReports
{
  public:
    enum : uint32_t { kMaxInputs = 64 };

    // Takes the report's figures in place of an older report of the same
    // host and inputs; a report older than the one held changes nothing.
    void Remember(const WPQ_ReportHeader& header, const WPQ_ReportTotals& totals);
    // The figures of a report held already (the same host, inputs and time),
    // after files left it (a file action); any other report changes nothing.
    void Update(const WPQ_ReportHeader& header, const WPQ_ReportTotals& totals);
    // 1 with the figures of the report held for the host and inputs of run,
    // 0 when none is held.
    int Find(const WPQ_ReportHeader& run, WPQ_ReportTotals* totals) const;

  private:
    struct Entry {
        std::string host;
        std::string signature;
        uint64_t absTime = 0;
        WPQ_ReportTotals totals;
    };

    mutable ZRK_StdMutex m_lock;
    std::vector<Entry> m_entries ZRK_GUARDED_BY(m_lock); // the least recently remembered first
};
