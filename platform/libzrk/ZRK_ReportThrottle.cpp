/*
 * Thins out repeated events with one map record per key, which Note creates and fills and TakeDue
 * drains or drops; both read the clock and change the map under m_lock.
 */
#include "ZRK_ReportThrottle.h"

#include "ZRK_Time.h"

namespace
{
// Keys kept at most: a flood of keys makes the quiet ones go at once.
constexpr size_t kMaxKeys = 10000;
} // namespace

ZRK_ReportThrottle::ZRK_ReportThrottle(uint32_t intervalMs) : m_intervalMs(intervalMs) {}

void ZRK_ReportThrottle::SetClock(std::function<uint64_t()> nowMs)
{
    ZRK_StdLock lock(m_lock);
    m_clock = std::move(nowMs);
}

uint64_t ZRK_ReportThrottle::Now()
{
    return m_clock ? m_clock() : ZRK_MonotonicMs();
}

int ZRK_ReportThrottle::Note(const std::string& key, uint32_t* count)
{
    ZRK_StdLock lock(m_lock);
    const uint64_t now = Now();
    auto found = m_records.find(key);
    if (found == m_records.end()) {
        if (m_records.size() >= kMaxKeys) {
            // Only keys with nothing left to tell may go.
            for (auto it = m_records.begin(); it != m_records.end();)
                it = it->second.pending == 0 ? m_records.erase(it) : std::next(it);
        }
        m_records[key] = Record{now, 0};
        *count = 1;
        return 1;
    }
    Record& record = found->second;
    // The event is counted before the interval test, so the line that ends an interval includes
    // it: with 60000 ms, events at 0, 10, 20 and 60000 ms return 1, 0, 0 and 1, the last with
    // *count 3.
    ++record.pending;
    if (now - record.lineMs < m_intervalMs) return 0;
    *count = record.pending;
    record = Record{now, 0};
    return 1;
}

std::vector<std::pair<std::string, uint32_t>> ZRK_ReportThrottle::TakeDue()
{
    std::vector<std::pair<std::string, uint32_t>> due;
    ZRK_StdLock lock(m_lock);
    const uint64_t now = Now();
    for (auto it = m_records.begin(); it != m_records.end();) {
        Record& record = it->second;
        if (now - record.lineMs < m_intervalMs) {
            ++it;
        } else if (record.pending) {
            due.emplace_back(it->first, record.pending);
            // The interval starts again here, so a key just told stays known and is dropped by a
            // later call if it remains quiet.
            record = Record{now, 0};
            ++it;
        } else {
            it = m_records.erase(it); // quiet for a whole interval: forgotten
        }
    }
    return due;
}
