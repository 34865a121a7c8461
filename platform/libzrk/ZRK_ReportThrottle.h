#pragma once
// Keeps a flood of one kind of event out of the log: per key (a client
// address) one line per interval, carrying the count of the events since the
// key's last line. The first event of a key is told at once; the ones that
// follow within the interval are only counted, and told with their count by
// the first event after the interval, or by TakeDue once the interval has
// ended (so a burst that stops is still told).
//
//   uint32_t count = 0;
//   if (throttle.Note(address, &count)) REPORT(4, "... from %s (%u times)", address, count);
//
// Threads: any; every call takes the object's lock for a short time.
#include "ZRK_StdMutex.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class ZRK_ReportThrottle
{
  public:
    explicit ZRK_ReportThrottle(uint32_t intervalMs = 60000);
    ZRK_ReportThrottle(const ZRK_ReportThrottle&) = delete;
    ZRK_ReportThrottle& operator=(const ZRK_ReportThrottle&) = delete;

    // Counts one event of key. 1 when its line is due now, with *count the
    // events it tells (this one included); 0 when it is only counted.
    int Note(const std::string& key, uint32_t* count);
    // The keys whose interval has ended with events not yet told, and their
    // counts; they start afresh.
    std::vector<std::pair<std::string, uint32_t>> TakeDue();

    // Test hook: the clock in milliseconds (default: the monotonic clock).
    void SetClock(std::function<uint64_t()> nowMs);

  private:
    struct Record {
        uint64_t lineMs = 0;  // when the key's last line was told
        uint32_t pending = 0; // events since that line
    };
    uint64_t Now() ZRK_REQUIRES(m_lock);

    const uint32_t m_intervalMs;
    ZRK_StdMutex m_lock;
    std::function<uint64_t()> m_clock ZRK_GUARDED_BY(m_lock);
    std::unordered_map<std::string, Record> m_records ZRK_GUARDED_BY(m_lock);
};
