/*
 * Compares the fingerprint a server offers with the one on file, and edits that file. Both public
 * calls hold a Session from before the read until after the write, so another caller cannot slip a
 * change in between and have it lost. Pins are in memory only during a call, so each call sees
 * what other processes wrote. Ok must be tested before Read or Write: without it, the path or the
 * lock may be missing.
 */
#include "ZRK_NetKnownHosts.h"
#include "ZRK_StdMutex.h"

#include "ZRK_Error.h"
#include "ZRK_FileLock.h"
#include "ZRK_Home.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

using Pins = std::vector<std::pair<std::string, std::string>>;

// The lock file serialises processes; the mutex serialises the threads of
// this one without each taking a descriptor of its own.
ZRK_StdMutex g_lock;

class Session
{
  public:
    Session(uint32_t* err) : m_guard(g_lock)
    {
        if (!ZRK_GetConfigFile(ZRK_KNOWN_SERVERS_FILE, m_path, sizeof m_path, err)) return;
        m_lock = std::make_unique<ZRK_FileLock>(std::string(m_path) + ".lock", err);
        m_ok = m_lock->IsLocked();
    }
    bool Ok() const { return m_ok; }

    Pins Read() const
    {
        Pins pins;
        std::ifstream in(m_path);
        std::string line;
        // A line with fewer than two words is skipped and words after the second are ignored, so
        // the next Write drops both from the file. A file that cannot be opened yields no pins.
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string server, print;
            if (words >> server >> print) pins.emplace_back(server, print);
        }
        return pins;
    }

    bool Write(const Pins& pins, uint32_t* err) const
    {
        // The temporary file sits beside the target because rename cannot cross file systems.
        std::string temp = std::string(m_path) + ".tmp." + std::to_string(getpid());
        FILE* file = fopen(temp.c_str(), "w");
        if (!file) {
            ZRK_SetErr(err, ZRK_ErrorFromErrno());
            return false;
        }
        bool ok = true;
        // The call stands before "&& ok" here and below, so that fclose still runs after an
        // earlier failure.
        for (const auto& pin : pins)
            ok = fprintf(file, "%s %s\n", pin.first.c_str(), pin.second.c_str()) > 0 && ok;
        ok = fflush(file) == 0 && ok;
        // The data must reach the disk before the rename, or a crash could leave the new name on
        // an empty file.
        ok = fsync(fileno(file)) == 0 && ok;
        ok = fclose(file) == 0 && ok;
        if (!ok || rename(temp.c_str(), m_path) != 0) {
            ZRK_SetErr(err, ZRK_ErrorFromErrno());
            unlink(temp.c_str());
            return false;
        }
        return true;
    }

  private:
    // Declared before m_lock and so destroyed after it: the file lock is released while the mutex
    // is still held.
    ZRK_StdLock m_guard;
    char m_path[ZRK_PATH_SIZE] = "";
    std::unique_ptr<ZRK_FileLock> m_lock;
    bool m_ok = false;
};

// Server names and fingerprints are written as words of a line.
bool IsWord(const char* text)
{
    if (!text || !*text) return false;
    // A space or line break inside a name would shift the words Read gets back.
    for (const char* p = text; *p; ++p)
        if (*p <= ' ' || *p == 0x7F) return false;
    return true;
}

} // namespace

int ZRK_NetKnownHosts::Check(const char* server, const char* fingerprint, uint32_t* err)
{
    if (!IsWord(server) || !IsWord(fingerprint)) {
        ZRK_SetErr(err, ZRK_ERR_INVALID_ARG);
        return 0;
    }
    Session session(err);
    if (!session.Ok()) return 0;
    Pins pins = session.Read();
    for (const auto& pin : pins) {
        // The first line with this server's name decides; later duplicates are not looked at.
        if (pin.first != server) continue;
        if (pin.second == fingerprint) return 1;
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR,
            "The certificate of the server %s has changed: the connection is refused (known %s, offered %s)", server,
            pin.second.c_str(), fingerprint);
        ZRK_SetErr(err, ZRK_ERR_CERT_CHANGED);
        return 0;
    }
    pins.emplace_back(server, fingerprint);
    if (!session.Write(pins, err)) return 0;
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_INFO, "The certificate of the server %s is now known - %s",
                                              server, fingerprint);
    return 1;
}

int ZRK_NetKnownHosts::Forget(const char* server, uint32_t* err)
{
    if (!server) {
        ZRK_SetErr(err, ZRK_ERR_INVALID_ARG);
        return 0;
    }
    Session session(err);
    if (!session.Ok()) return 0;
    Pins pins = session.Read();
    Pins kept;
    for (auto& pin : pins)
        if (pin.first != server) kept.push_back(pin);
    // Equal sizes mean nothing was dropped, so the file is left untouched.
    if (kept.size() == pins.size()) {
        ZRK_SetErr(err, ZRK_ERR_NOT_FOUND);
        return 0;
    }
    return session.Write(kept, err) ? 1 : 0;
}
