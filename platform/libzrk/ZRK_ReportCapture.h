#pragma once
// Keeps the last message of at least a given level that the current thread
// reports while the capture lives, so that a caller can hand the reason of a
// failure on to whoever asked (a client's error reply, a waiting caller of
// another thread, a box): as the user reads it (ZRK_UserText). The message
// still reaches the process's sink as always.
// Captures nest: the innermost one of the thread keeps the message.
//
// Threads: a capture belongs to the thread that made it.
#include "ZRK_Report.h"

#include <cstdint>
#include <string>

class ZRK_ReportCapture
{
  public:
    explicit ZRK_ReportCapture(uint32_t minLevel = ZRK_LEVEL_ERROR);
    ~ZRK_ReportCapture();
    ZRK_ReportCapture(const ZRK_ReportCapture&) = delete;
    ZRK_ReportCapture& operator=(const ZRK_ReportCapture&) = delete;

    // The last captured text; empty when none came.
    const std::string& GetText() const { return m_text; }

    // Offers a reported message to the thread's innermost capture (called by
    // the reporter for every message).
    static void Offer(uint32_t level, const std::string& text);

  private:
    uint32_t m_minLevel;
    std::string m_text;
    ZRK_ReportCapture* m_outer;
};
