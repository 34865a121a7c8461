/*
 * Keeps web sessions in a map by random id and decides when they end. Create stores a session,
 * Find checks its age and renews its idle time, and Sweep removes the expired ones, leaving their
 * ids in m_expired so that a later Find can tell an expired session from an unknown one. The maps,
 * the clock and the idle limit are used under m_lock.
 */
#include "http/WPQ_WebSessions.h"

#include "ZRK_Error.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <sys/random.h>

namespace
{
// 128 random bits as 32 lower-case hex digits.
int RandomHex(char* out, uint32_t* err)
{
    // The caller's buffer must hold 33 characters: two digits for each of the 16 bytes and the
    // terminator.
    unsigned char bytes[16];
    size_t done = 0;
    while (done < sizeof bytes) {
        ssize_t n = getrandom(bytes + done, sizeof bytes - done, 0);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 sets no errno, so it is reported as EIO instead of looping without
        // progress.
        if (n <= 0) {
            if (err) *err = ZRK_ErrorFromErrno(n < 0 ? errno : EIO);
            return 0;
        }
        done += size_t(n);
    }
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < sizeof bytes; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    out[32] = '\0';
    return 1;
}

// How long the id of an expired session is remembered, and how many at most.
constexpr uint64_t kTombstoneMs = 3600 * 1000;
constexpr size_t kMaxTombstones = 10000;

// The steady clock does not follow changes of the system time, so setting the clock neither ends
// nor prolongs a session.
uint64_t MonotonicMs()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}
} // namespace

// At least one session is allowed: with a limit of 0 the loop in Create would try to erase from an
// empty map.
WPQ_WebSessions::WPQ_WebSessions(uint32_t idleSeconds, uint32_t maxSeconds, uint32_t maxSessions)
    : m_idleSeconds(idleSeconds), m_maxSeconds(maxSeconds), m_maxSessions(maxSessions ? maxSessions : 1)
{
}

void WPQ_WebSessions::SetIdleSeconds(uint32_t seconds)
{
    ZRK_StdLock lock(m_lock);
    // Expired reads the limit at each check, so a new value also applies to sessions already open.
    m_idleSeconds = seconds ? seconds : 1;
}

uint32_t WPQ_WebSessions::GetIdleSeconds()
{
    ZRK_StdLock lock(m_lock);
    return m_idleSeconds;
}

void WPQ_WebSessions::SetClock(std::function<uint64_t()> nowMs)
{
    ZRK_StdLock lock(m_lock);
    m_clock = std::move(nowMs);
}

uint64_t WPQ_WebSessions::Now()
{
    // Read under the lock, so no session is touched later than "now" by
    // another thread meanwhile.
    return m_clock ? m_clock() : MonotonicMs();
}

// Two limits apply: idle time, which restarts with each successful Find, and total age, which
// nothing extends. With an idle limit of 900, a session last used at 1000 ms expires at 901000 ms.
// The "now >" tests keep the unsigned subtraction from wrapping when the clock reads earlier than
// the stored time.
bool WPQ_WebSessions::Expired(const WPQ_WebSession& session, uint64_t now) const
{
    return (now > session.lastUseMs && now - session.lastUseMs >= uint64_t(m_idleSeconds) * 1000) ||
           (now > session.createdMs && now - session.createdMs >= uint64_t(m_maxSeconds) * 1000);
}

int WPQ_WebSessions::Create(const char* user, uint32_t userId, uint32_t permissions, WPQ_WebSession* out, uint32_t* err)
{
    WPQ_WebSession session;
    // The random values are drawn before the lock is taken, so other threads do not wait for the
    // system call, and a failure leaves the map untouched.
    if (!RandomHex(session.id, err) || !RandomHex(session.token, err)) return 0;
    session.user = user ? user : "";
    session.userId = userId;
    session.permissions = permissions;
    ZRK_StdLock lock(m_lock);
    session.createdMs = session.lastUseMs = Now();
    // A full map gives up its least recently used session. That one leaves no entry in m_expired,
    // so its next Find answers unknown, not expired.
    while (m_sessions.size() >= m_maxSessions) {
        auto oldest = m_sessions.begin();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
            if (it->second.lastUseMs < oldest->second.lastUseMs) oldest = it;
        m_sessions.erase(oldest);
    }
    m_sessions[session.id] = session;
    if (out) *out = session;
    return 1;
}

uint32_t WPQ_WebSessions::Find(const char* id, WPQ_WebSession* out)
{
    if (!IsWellFormed(id)) return WPQ_SESSION_UNKNOWN;
    ZRK_StdLock lock(m_lock);
    uint64_t now = Now();
    auto it = m_sessions.find(id);
    // Erasing the remembered id makes the expired answer a single one; the same id is unknown from
    // then on.
    if (it == m_sessions.end()) return m_expired.erase(id) ? WPQ_SESSION_EXPIRED : WPQ_SESSION_UNKNOWN;
    if (Expired(it->second, now)) {
        m_sessions.erase(it);
        return WPQ_SESSION_EXPIRED;
    }
    // Renewed before the copy, so the caller's session carries the new time of use.
    it->second.lastUseMs = now;
    if (out) *out = it->second;
    return WPQ_SESSION_VALID;
}

int WPQ_WebSessions::Remove(const char* id)
{
    if (!IsWellFormed(id)) return 0;
    ZRK_StdLock lock(m_lock);
    return m_sessions.erase(id) ? 1 : 0;
}

uint32_t WPQ_WebSessions::RemoveUser(const char* user)
{
    ZRK_StdLock lock(m_lock);
    uint32_t removed = 0;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        // A null user matches sessions whose user is empty, just as Create stores a null user.
        if (it->second.user == (user ? user : "")) {
            it = m_sessions.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

uint32_t WPQ_WebSessions::RemoveAll()
{
    ZRK_StdLock lock(m_lock);
    uint32_t removed = uint32_t(m_sessions.size());
    m_sessions.clear();
    m_expired.clear();
    return removed;
}

uint32_t WPQ_WebSessions::Sweep()
{
    ZRK_StdLock lock(m_lock);
    uint64_t now = Now();
    // Old ids go first, which makes room under kMaxTombstones for those added below. Their hour
    // counts from the sweep that recorded them, not from the moment the session expired.
    for (auto it = m_expired.begin(); it != m_expired.end();)
        it = now - it->second >= kTombstoneMs ? m_expired.erase(it) : std::next(it);
    uint32_t removed = 0;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (Expired(it->second, now)) {
            if (m_expired.size() < kMaxTombstones) m_expired[it->first] = now;
            it = m_sessions.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

uint32_t WPQ_WebSessions::Count()
{
    ZRK_StdLock lock(m_lock);
    // Expired sessions still count until Find or Sweep removes them.
    return uint32_t(m_sessions.size());
}

// Accepts just the form RandomHex writes, so upper-case digits are refused.
int WPQ_WebSessions::IsWellFormed(const char* text)
{
    if (!text || strlen(text) != 32) return 0;
    for (const char* p = text; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return 0;
    return 1;
}

int WPQ_WebSessions::SameSecret(const char* a, const char* b)
{
    if (!a || !b) return 0;
    size_t length = strlen(a);
    if (length != strlen(b)) return 0;
    unsigned char differ = 0;
    // Every byte is compared even after a difference, so the time taken does not show how many
    // leading characters match. Only a difference in length returns early.
    for (size_t i = 0; i < length; ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}
