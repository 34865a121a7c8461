#include "http/WPQ_LoginThrottle.h"

#include <chrono>

namespace
{
// Keys kept at most; beyond it the forgetting runs at once.
constexpr size_t kMaxKeys = 10000;

std::string NameKey(const std::string& address, const std::string& name)
{
    return "name\n" + address + "\n" + name;
}

std::string AddressKey(const std::string& address)
{
    return "address\n" + address;
}
} // namespace

WPQ_LoginThrottle::WPQ_LoginThrottle(uint32_t freeFailures, uint32_t firstWaitSeconds, uint32_t maxWaitSeconds,
                                     uint32_t forgetSeconds, uint32_t freeNames)
    : m_freeFailures(freeFailures), m_firstWaitSeconds(firstWaitSeconds ? firstWaitSeconds : 1),
      m_maxWaitSeconds(maxWaitSeconds), m_forgetSeconds(forgetSeconds), m_freeNames(freeNames)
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

uint64_t WPQ_LoginThrottle::WaitMs(const std::string& key, uint32_t free, uint64_t now)
{
    auto it = m_records.find(key);
    if (it == m_records.end() || it->second.failures <= free) return 0;
    uint32_t doublings = it->second.failures - free - 1;
    uint64_t seconds = doublings >= 20 ? m_maxWaitSeconds : uint64_t(m_firstWaitSeconds) << doublings;
    if (seconds > m_maxWaitSeconds) seconds = m_maxWaitSeconds;
    const uint64_t until = it->second.lastFailureMs + seconds * 1000;
    return now >= until ? 0 : until - now;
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

uint32_t WPQ_LoginThrottle::GetWait(const std::string& address, const std::string& name)
{
    ZRK_StdLock lock(m_lock);
    const uint64_t now = Now();
    const uint64_t ofName = WaitMs(NameKey(address, name), m_freeFailures, now);
    const uint64_t ofAddress = WaitMs(AddressKey(address), m_freeNames, now);
    const uint64_t wait = ofName > ofAddress ? ofName : ofAddress;
    return uint32_t((wait + 999) / 1000);
}

int WPQ_LoginThrottle::Count(const std::string& key, uint64_t now)
{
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
    const int first = record.failures == 0;
    ++record.failures;
    record.lastFailureMs = now;
    return first;
}

void WPQ_LoginThrottle::Failed(const std::string& address, const std::string& name)
{
    ZRK_StdLock lock(m_lock);
    const uint64_t now = Now();
    // The address counts the names that failed from it, each once.
    if (Count(NameKey(address, name), now)) Count(AddressKey(address), now);
}

void WPQ_LoginThrottle::Succeeded(const std::string& address, const std::string& name)
{
    // The address's count of names stays: a sprayer that knows one account
    // must not wash its guesses away by logging in with it.
    ZRK_StdLock lock(m_lock);
    m_records.erase(NameKey(address, name));
}
