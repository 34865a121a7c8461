#include "http/WPQ_LoginThrottle.h"

#include <chrono>

namespace
{
// Keys kept at most; beyond it the forgetting runs at once.
constexpr size_t kMaxKeys = 10000;
} // namespace

WPQ_LoginThrottle::WPQ_LoginThrottle(uint32_t freeFailures, uint32_t firstWaitSeconds, uint32_t maxWaitSeconds,
                                     uint32_t forgetSeconds)
    : m_freeFailures(freeFailures), m_firstWaitSeconds(firstWaitSeconds ? firstWaitSeconds : 1),
      m_maxWaitSeconds(maxWaitSeconds), m_forgetSeconds(forgetSeconds)
{
}

void WPQ_LoginThrottle::SetClock(std::function<uint64_t()> nowMs)
{
    ZRK_StdLock lock(m_lock);
    m_clock = std::move(nowMs);
}

uint64_t WPQ_LoginThrottle::Now()
{
    if (m_clock) return m_clock();
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

uint64_t WPQ_LoginThrottle::WaitMs(const Record& record) const
{
    if (record.failures <= m_freeFailures) return 0;
    uint32_t doublings = record.failures - m_freeFailures - 1;
    uint64_t seconds = doublings >= 20 ? m_maxWaitSeconds : uint64_t(m_firstWaitSeconds) << doublings;
    if (seconds > m_maxWaitSeconds) seconds = m_maxWaitSeconds;
    return seconds * 1000;
}

void WPQ_LoginThrottle::Forget(uint64_t now)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (now - it->second.lastFailureMs >= uint64_t(m_forgetSeconds) * 1000)
            it = m_records.erase(it);
        else
            ++it;
    }
}

uint32_t WPQ_LoginThrottle::GetWait(const std::string& key)
{
    ZRK_StdLock lock(m_lock);
    uint64_t now = Now();
    auto it = m_records.find(key);
    if (it == m_records.end()) return 0;
    uint64_t until = it->second.lastFailureMs + WaitMs(it->second);
    return now >= until ? 0 : uint32_t((until - now + 999) / 1000);
}

void WPQ_LoginThrottle::Failed(const std::string& key)
{
    ZRK_StdLock lock(m_lock);
    uint64_t now = Now();
    if (m_records.size() >= kMaxKeys) Forget(now);
    if (m_records.size() >= kMaxKeys && !m_records.count(key)) {
        // A flood of keys: the one that failed longest ago makes room, so a
        // flood cannot wash out the records of who is guessing now.
        auto oldest = m_records.begin();
        for (auto it = m_records.begin(); it != m_records.end(); ++it)
            if (it->second.lastFailureMs < oldest->second.lastFailureMs) oldest = it;
        m_records.erase(oldest);
    }
    Record& record = m_records[key];
    if (record.failures && now - record.lastFailureMs >= uint64_t(m_forgetSeconds) * 1000) record.failures = 0;
    ++record.failures;
    record.lastFailureMs = now;
}

void WPQ_LoginThrottle::Succeeded(const std::string& key)
{
    ZRK_StdLock lock(m_lock);
    m_records.erase(key);
}
