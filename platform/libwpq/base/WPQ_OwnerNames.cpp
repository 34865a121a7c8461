/*
 * Answers from two caches in turn: the calling thread's last result, read without a lock, then a
 * process-wide map under g_lock. A miss in both runs Lookup, whose result fills the map and then
 * the thread's own copy.
 */
#include "base/WPQ_OwnerNames.h"

#include "ZRK_StdMutex.h"
#include "ZRK_String.h"

#include <pwd.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
ZRK_StdMutex g_lock;
// Lives to exit.
std::unordered_map<uid_t, std::string>* g_names ZRK_PT_GUARDED_BY(g_lock) = new std::unordered_map<uid_t, std::string>;

// The last answer of each thread: scans meet the same owner file after file.
struct LastOwner {
    // Needed because uid 0 is a real uid: without the flag, a fresh thread asked for root would
    // answer with the empty name.
    bool known = false;
    uid_t uid = 0;
    char name[ZRK_NAME_SIZE] = {};
};
thread_local LastOwner t_last;

std::string Lookup(uid_t uid)
{
    if (uid == WPQ_UNKNOWN_UID) return "Unknown";
    std::vector<char> scratch(16384);
    struct passwd entry;
    struct passwd* result = nullptr;
    if (getpwuid_r(uid, &entry, scratch.data(), scratch.size(), &result) == 0 && result && result->pw_name)
        return result->pw_name;
    return std::to_string(static_cast<unsigned long>(uid));
}
} // namespace

int WPQ_GetOwnerName(uid_t uid, char* buffer, size_t size)
{
    if (!t_last.known || t_last.uid != uid) {
        std::string name;
        {
            ZRK_StdLock guard(g_lock);
            auto it = g_names->find(uid);
            if (it != g_names->end()) name = it->second;
        }
        if (name.empty()) {
            // Runs with the lock released, so a slow user database does not hold up other threads.
            // Two threads may look up the same uid at once; emplace then keeps the entry that came
            // first.
            name = Lookup(uid);
            ZRK_StdLock guard(g_lock);
            g_names->emplace(uid, name);
        }
        t_last.known = true;
        t_last.uid = uid;
        ZRK_SetText(t_last.name, name.c_str());
    }
    return ZRK_StrnCpy(buffer, t_last.name, size);
}
