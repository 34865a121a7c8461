#pragma once
// Slows repeated failed logins, counted per client address and user name
// together: after a few failures of one name from one address each further
// try of that name from that address must wait, twice as long after each
// failure, up to a limit. A guesser of one name therefore never holds back
// another name from its address (a colleague behind the same router, the
// administrator on the same machine), nor that name from another address.
// Across names, an address that has failed with more than a few different
// names (password spraying: one guess for each of many names) waits for
// every name in the same way. A success clears its name's failures (not its
// address's names); failures not repeated for a while are forgotten. A try
// that must wait is refused without checking the password, so guessing
// costs time whatever the guesser does.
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
    // freeFailures: failures of one name from one address that cost nothing;
    // firstWaitSeconds: the wait after the first failure beyond them;
    // maxWaitSeconds: the longest wait; forgetSeconds: failures not repeated
    // that long are forgotten; freeNames: names that may fail from one
    // address before the address waits for every name.
    explicit WPQ_LoginThrottle(uint32_t freeFailures = 3, uint32_t firstWaitSeconds = 2, uint32_t maxWaitSeconds = 300,
                               uint32_t forgetSeconds = 900, uint32_t freeNames = 10);
    WPQ_LoginThrottle(const WPQ_LoginThrottle&) = delete;
    WPQ_LoginThrottle& operator=(const WPQ_LoginThrottle&) = delete;

    // Seconds (rounded up) until name may try again from address; 0: now.
    uint32_t GetWait(const std::string& address, const std::string& name);
    void Failed(const std::string& address, const std::string& name);
    void Succeeded(const std::string& address, const std::string& name);

    // Test hook: the clock in milliseconds (default: the monotonic clock).
    void SetClock(std::function<uint64_t()> nowMs);

  private:
    struct Record {
        uint32_t failures = 0; // of a name from an address; of names from an address
        uint64_t lastFailureMs = 0;
    };
    uint64_t Now() ZRK_REQUIRES(m_lock);
    void Forget(uint64_t now) ZRK_REQUIRES(m_lock);
    // Counts a failure of key; 1 when the key had none to remember.
    int Count(const std::string& key, uint64_t now) ZRK_REQUIRES(m_lock);
    // Milliseconds from now until key may try again (free: failures that cost nothing).
    uint64_t WaitMs(const std::string& key, uint32_t free, uint64_t now) ZRK_REQUIRES(m_lock);

    ZRK_StdMutex m_lock;
    const uint32_t m_freeFailures;
    const uint32_t m_firstWaitSeconds;
    const uint32_t m_maxWaitSeconds;
    const uint32_t m_forgetSeconds;
    const uint32_t m_freeNames;
    std::function<uint64_t()> m_clock ZRK_GUARDED_BY(m_lock);
    // By "name\n<address>\n<name>" and by "address\n<address>".
    std::unordered_map<std::string, Record> m_records ZRK_GUARDED_BY(m_lock);
};
