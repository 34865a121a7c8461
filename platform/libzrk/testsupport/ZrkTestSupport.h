#pragma once
// Helpers every test program may use: a report sink that keeps what is
// reported while it is installed, and a scratch folder of a test's own.
#include "ZRK_Report.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zrktest
{

// Waits until done() holds, looking every 10 ms, for at most ms; the last
// answer of done(). A test waits for what it needs to see this way, with a
// generous limit that only a broken program reaches, never for a fixed time.
template <class Done> bool WaitFor(Done done, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Milliseconds from start to now on the steady clock: what the tests of waits
// and time-outs compare with their limits.
inline long ElapsedMs(std::chrono::steady_clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

#ifdef VANDRA_TEST_PAM_DIR
// The password of an account of the PAM tests (pam_wrapper's accounts, the
// lines "user:password:vandra" of test-pam/passdb in the build tree); empty
// for an unknown account. (Test programs know the folder; their support
// libraries do not.)
inline std::string PamPassword(const std::string& user)
{
    std::ifstream in(std::string(VANDRA_TEST_PAM_DIR) + "/passdb");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, user.size() + 1, user + ":") == 0)
            return line.substr(user.size() + 1, line.rfind(':') - user.size() - 1);
    return "";
}
#endif

// The system's Python (a version manager's shim costs a second per start).
inline const char* Python()
{
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// Installs itself as the report sink for its lifetime and keeps every message;
// reports may come from any thread.
class CaptureSink : public ZRK_ReportSink
{
  public:
    CaptureSink() { m_previous = ZRK_SetReportSink(this); }
    ~CaptureSink() override { ZRK_SetReportSink(m_previous); }
    CaptureSink(const CaptureSink&) = delete;
    CaptureSink& operator=(const CaptureSink&) = delete;

    void OnReport(const ZRK_ReportMessage& message) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_messages.push_back(message);
    }
    std::vector<ZRK_ReportMessage> Messages()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_messages;
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<std::string> texts;
        for (const auto& m : m_messages)
            texts.push_back(m.text);
        return texts;
    }
    // True when a message of that level with exactly that text was reported.
    bool Has(uint32_t level, const std::string& text)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& m : m_messages)
            if (m.level == level && m.text == text) return true;
        return false;
    }
    // True when a message of that level contains part.
    bool Contains(uint32_t level, const std::string& part)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& m : m_messages)
            if (m.level == level && m.text.find(part) != std::string::npos) return true;
        return false;
    }

  private:
    ZRK_ReportSink* m_previous;
    std::mutex m_lock;
    std::vector<ZRK_ReportMessage> m_messages;
};

// A folder of its own under VANDRA_HOME (or /tmp), removed with everything in
// it at the end. Path() is empty when the folder could not be made.
class ScratchDir
{
  public:
    ScratchDir()
    {
        const char* home = getenv("VANDRA_HOME");
        std::string base = home && *home ? home : "/tmp";
        std::string pattern = base + "/scratch-XXXXXX";
        system(("mkdir -p '" + base + "'").c_str());
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        m_path = mkdtemp(buf.data()) ? buf.data() : "";
    }
    ~ScratchDir()
    {
        if (!m_path.empty()) system(("rm -rf '" + m_path + "'").c_str());
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

// Points VANDRA_HOME at a folder for its lifetime (the configuration
// classes find their files through it).
class HomeScope
{
  public:
    explicit HomeScope(const std::string& home)
    {
        const char* old = getenv("VANDRA_HOME");
        m_old = old ? old : "";
        setenv("VANDRA_HOME", home.c_str(), 1);
    }
    ~HomeScope() { setenv("VANDRA_HOME", m_old.c_str(), 1); }
    HomeScope(const HomeScope&) = delete;
    HomeScope& operator=(const HomeScope&) = delete;

  private:
    std::string m_old;
};

// A tmpfs mounted on a folder (made when missing) for the object's
// lifetime: a file system whose every inode a test makes. Mounted() is
// false where the machine does not let the test mount (not root): the test
// skips then.
class TmpfsMount
{
  public:
    explicit TmpfsMount(const std::string& at) : m_at(at)
    {
        m_mounted =
            system(
                ("mkdir -p '" + at + "' && mount -t tmpfs -o size=64m vandra-test '" + at + "' 2>/dev/null").c_str()) ==
            0;
    }
    ~TmpfsMount()
    {
        if (m_mounted) system(("umount '" + m_at + "'").c_str());
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Path() const { return m_at; }

  private:
    std::string m_at;
    bool m_mounted = false;
};

// A socket connected (or connecting, nonblocking: 0 from connect's
// EINPROGRESS on) to 127.0.0.1:port from the loopback address source; -1
// when it cannot be made.
inline int ConnectFrom(const char* source, uint16_t port, bool nonblocking = false)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (nonblocking ? SOCK_NONBLOCK : 0), 0);
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (fd < 0 || inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

} // namespace zrktest
