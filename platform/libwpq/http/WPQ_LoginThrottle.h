#pragma once
// Slows repeated failed logins: after a few failures of one key (a client
// address, a user name) each further try must wait, twice as long after each
// failure, up to a limit. A success clears the key; a key that has not failed
// for a while is forgotten. A try that must wait is refused without checking
// the password, so guessing costs time whatever the guesser does.
//
// Threads: any; every call takes the object's lock for a short time.
#include "ZRK_StdMutex.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

class WPQ_LoginThrottle
{
  public:
    // freeFailures: failures that cost nothing; firstWaitSeconds: the wait
    // after the first failure beyond them; maxWaitSeconds: the longest wait;
    // forgetSeconds: a key without failures that long is forgotten.
    explicit WPQ_LoginThrottle(uint32_t freeFailures = 3, uint32_t firstWaitSeconds = 2, uint32_t maxWaitSeconds = 300,
                               uint32_t forgetSeconds = 900);
    WPQ_LoginThrottle(const WPQ_LoginThrottle&) = delete;
    WPQ_LoginThrottle& operator=(const WPQ_LoginThrottle&) = delete;

    // Seconds (rounded up) until the key may try again; 0: now.
    uint32_t GetWait(const std::string& key);
    void Failed(const std::string& key);
    void Succeeded(const std::string& key);

    // Test hook: the clock in milliseconds (default: the monotonic clock).
    void SetClock(std::function<uint64_t()> nowMs);

  private:
    struct Record {
        uint32_t failures = 0;
        uint64_t lastFailureMs = 0;
    };
    uint64_t Now() ZRK_REQUIRES(m_lock);
    void Forget(uint64_t now) ZRK_REQUIRES(m_lock);
    uint64_t WaitMs(const Record& record) const;

    ZRK_StdMutex m_lock;
    const uint32_t m_freeFailures;
    const uint32_t m_firstWaitSeconds;
    const uint32_t m_maxWaitSeconds;
    const uint32_t m_forgetSeconds;
    std::function<uint64_t()> m_clock ZRK_GUARDED_BY(m_lock);
    std::unordered_map<std::string, Record> m_records ZRK_GUARDED_BY(m_lock);
};
