#pragma once
// The sessions of the web interface, held by the server: each has a random
// 128-bit id (the browser's cookie), a random anti-forgery token of its own
// that every form posts back, the user it belongs to, and an idle and an
// absolute expiry. Logout removes a session; a change of the login settings
// removes every session of a user or all of them.
//
// Ids and tokens come from the system's random source (getrandom); without
// it no session is made. Ids are 32 lower-case hex digits; anything else is
// no id. The id is a secret: never log it or put it into a URL.
//
// Threads: any; every call takes the object's lock for a short time.
#include "ZRK_StdMutex.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

enum : uint32_t {
    WPQ_SESSION_UNKNOWN = 0, // no such session (never made, logged out, or forgotten)
    WPQ_SESSION_VALID = 1,
    WPQ_SESSION_EXPIRED = 2,  // it existed and expired; it is gone now
    WPQ_SESSION_ID_SIZE = 33, // 32 hex digits and the terminator
};

struct WPQ_WebSession {
    char id[WPQ_SESSION_ID_SIZE] = "";
    char token[WPQ_SESSION_ID_SIZE] = "";
    std::string user;             // the login name
    uint32_t userId = 0xFFFFFFFF; // the server user's id; 0xFFFFFFFF: not a listed user
    uint32_t permissions = 0;     // fixed at login for an account that is not a listed user
    uint64_t createdMs = 0;       // on the object's clock
    uint64_t lastUseMs = 0;
};

class WPQ_WebSessions
{
  public:
    // idleSeconds: a session unused that long expires; maxSeconds: every
    // session expires that long after the login; maxSessions: beyond it the
    // least recently used session makes room.
    explicit WPQ_WebSessions(uint32_t idleSeconds = 1800, uint32_t maxSeconds = 12 * 3600, uint32_t maxSessions = 1000);
    WPQ_WebSessions(const WPQ_WebSessions&) = delete;
    WPQ_WebSessions& operator=(const WPQ_WebSessions&) = delete;

    void SetIdleSeconds(uint32_t seconds);
    uint32_t GetIdleSeconds();

    // A new session for the user; 1 with the session in out, 0 with err when
    // the random source fails.
    int Create(const char* user, uint32_t userId, uint32_t permissions, WPQ_WebSession* out, uint32_t* err);
    // WPQ_SESSION_VALID with a copy in out (when not null) and the session's
    // idle time restarted; WPQ_SESSION_EXPIRED (the session is removed) or
    // WPQ_SESSION_UNKNOWN otherwise.
    uint32_t Find(const char* id, WPQ_WebSession* out);
    // 1 when the session existed.
    int Remove(const char* id);
    // Removes every session of the user (or all); the number removed.
    uint32_t RemoveUser(const char* user);
    uint32_t RemoveAll();
    // Removes expired sessions (their ids are remembered for an hour, so a
    // browser that comes back learns that its session expired); the number
    // removed.
    uint32_t Sweep();
    uint32_t Count();

    // Test hook: the clock in milliseconds (default: the monotonic clock).
    void SetClock(std::function<uint64_t()> nowMs);

    // 1 when text is 32 lower-case hex digits.
    static int IsWellFormed(const char* text);
    // 1 when both texts are equal, in a time that does not depend on where
    // they differ (tokens).
    static int SameSecret(const char* a, const char* b);

  private:
    bool Expired(const WPQ_WebSession& session, uint64_t now) const ZRK_REQUIRES(m_lock);
    uint64_t Now() ZRK_REQUIRES(m_lock);

    ZRK_StdMutex m_lock;
    uint32_t m_idleSeconds ZRK_GUARDED_BY(m_lock);
    const uint32_t m_maxSeconds;
    const uint32_t m_maxSessions;
    std::function<uint64_t()> m_clock ZRK_GUARDED_BY(m_lock);
    std::unordered_map<std::string, WPQ_WebSession> m_sessions ZRK_GUARDED_BY(m_lock);
    std::unordered_map<std::string, uint64_t> m_expired ZRK_GUARDED_BY(m_lock); // id -> when it was removed
};
