#pragma once
// Runs the real vandras program for a test: a scratch folder of its own as
// VANDRA_HOME, a free control port (the server takes port 0 and says which
// one it took), its own NOTIFY_SOCKET on which the test hears READY,
// RELOADING and STOPPING as systemd would, and its output in a file.
//
//   vandratest::VandrasServer server;
//   ASSERT_TRUE(server.StartReady());            // -control_port 0 unless args name a port
//   ... connect to 127.0.0.1:server.Port() or server.LocalSocket() ...
//   EXPECT_EQ(server.Stop(), 0);                 // SIGTERM, the exit code
//
// Every server presents the same certificate, copied into each home: the one
// kept beside the clients' pins (known_servers in the test's VANDRA_HOME), made
// by the first process that needs it. The pins then stay valid whatever port
// a server gets, also a port that a server of another test process (run in
// parallel or earlier) had. Nothing else of the test's VANDRA_HOME is touched.
//
// Used by the server's tests and by the tests of the programs that talk to
// it (command line, web). One object per server; not thread-safe.
#include "ZRK_Home.h"
#include "ZRK_NetKnownHosts.h"
#include "ZRK_NetTlsContext.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vandratest
{

struct VandrasLaunch {
    std::vector<std::string> args;   // after the program name
    std::vector<std::string> env;    // NAME=VALUE added to the environment
    std::vector<std::string> prefix; // words run before the program (setpriv ...)
    bool console = false;            // "-console" first
    bool autoPort = true;            // "-control_port 0" when args name no port
    // Sets JOURNAL_STREAM to the output file, as systemd does for the journal.
    bool journal = false;
};

class VandrasServer
{
  public:
    using Launch = VandrasLaunch;

    // home: the folder to use as VANDRA_HOME (made and kept by the caller);
    // empty: a scratch folder of the server's own, removed with it.
    explicit VandrasServer(const std::string& home = "")
    {
        std::string base = ScratchBase() + "/vandras-XXXXXX";
        std::vector<char> buffer(base.begin(), base.end());
        buffer.push_back(0);
        m_base = mkdtemp(buffer.data()) ? buffer.data() : "";
        chmod(m_base.c_str(), 0755);
        m_home = home.empty() ? m_base + "/home" : home;
        if (home.empty()) mkdir(m_home.c_str(), 0755);
        m_output = m_base + "/output.log";
        CopyCertificate();
    }
    ~VandrasServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_notify >= 0) close(m_notify);
        if (!m_base.empty()) Shell("rm -rf '" + m_base + "'");
    }
    VandrasServer(const VandrasServer&) = delete;
    VandrasServer& operator=(const VandrasServer&) = delete;

    const std::string& Home() const { return m_home; }
    const std::string& Base() const { return m_base; }
    pid_t Pid() const { return m_pid; }
    uint16_t Port() const { return m_port; }
    // The web port of the last READY (0 while the web server is off).
    uint16_t WebPort() const { return m_webPort; }
    std::string LocalSocket() const { return m_home + "/vandras.sock"; }

    static std::string Program()
    {
        const char* dir = getenv("VANDRA_BINARY_DIR");
#ifdef VANDRAS_PROGRAM
        if (!dir) return VANDRAS_PROGRAM;
#endif
        return std::string(dir ? dir : ".") + "/bin/vandras";
    }

    // A port free on loopback now (for tests that must name one).
    static uint16_t FreePort()
    {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        uint16_t port = 0;
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        if (fd >= 0) close(fd);
        return port;
    }

    // Starts the program; true when it runs (not yet ready).
    bool Start(const Launch& launch = Launch())
    {
        if (m_pid > 0 || m_base.empty()) return false;
        m_notices.clear();
        m_seen = 0;
        m_exitCode = -1;
        if (!OpenNotifySocket()) return false;
        std::vector<std::string> words = launch.prefix;
        words.push_back(Program());
        if (launch.console) words.push_back("-console");
        bool named = false;
        for (const std::string& arg : launch.args)
            named = named || arg == "-control_port";
        words.insert(words.end(), launch.args.begin(), launch.args.end());
        if (launch.autoPort && !named) {
            words.push_back("-control_port");
            words.push_back("0");
        }
        int out = open(m_output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (out < 0) return false;
        std::string journal;
        struct stat st;
        if (launch.journal && fstat(out, &st) == 0)
            journal = "JOURNAL_STREAM=" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
        m_pid = fork();
        if (m_pid == 0) {
            setenv("VANDRA_HOME", m_home.c_str(), 1);
            setenv("NOTIFY_SOCKET", m_notifyName.c_str(), 1);
            unsetenv("JOURNAL_STREAM");
            if (!journal.empty()) putenv(strdup(journal.c_str()));
            for (const std::string& e : launch.env)
                putenv(strdup(e.c_str()));
            int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
            dup2(null, 0);
            dup2(out, 1);
            dup2(out, 2);
            std::vector<char*> argv;
            for (std::string& w : words)
                argv.push_back(w.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            dprintf(2, "cannot run %s: %s\n", argv[0], strerror(errno));
            _exit(127);
        }
        close(out);
        return m_pid > 0;
    }

    // Waits for READY and learns the control port from the status text.
    bool WaitReady(int ms = 30000)
    {
        std::string notice;
        if (!WaitNotice("READY=1", ms, &notice)) return false;
        size_t at = notice.find("control port ");
        m_port = at == std::string::npos ? 0 : uint16_t(atoi(notice.c_str() + at + 13));
        at = notice.find("web port ");
        m_webPort = at == std::string::npos ? 0 : uint16_t(atoi(notice.c_str() + at + 9));
        return m_port != 0;
    }
    bool StartReady(const Launch& launch = Launch())
    {
        return Start(launch) && WaitReady();
    }

    // Waits for a notification holding part (those already heard count, so
    // call it with parts that are new since the last wait).
    bool WaitNotice(const std::string& part, int ms, std::string* notice = nullptr)
    {
        auto scan = [&]() {
            for (size_t i = m_seen; i < m_notices.size(); ++i)
                if (m_notices[i].find(part) != std::string::npos) {
                    m_seen = i + 1;
                    if (notice) *notice = m_notices[i];
                    return true;
                }
            return false;
        };
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (scan()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            if (Receive(100)) continue;
            // A program that has ended says nothing more.
            if (m_pid <= 0 || Exited(0) >= 0) {
                Receive(0);
                return scan();
            }
        }
    }
    // Every notification heard so far.
    const std::vector<std::string>& Notices()
    {
        Receive(0);
        return m_notices;
    }

    // Sends the signal and waits for the end: the exit code, 128 + signal for
    // a program killed by one, -1 when it still runs after ms.
    int Stop(int signal = SIGTERM, int ms = 60000)
    {
        if (m_pid <= 0) return m_exitCode;
        kill(m_pid, signal);
        return WaitExit(ms);
    }
    int Kill()
    {
        return Stop(SIGKILL, 10000);
    }
    int WaitExit(int ms)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (m_pid > 0) {
            if (Exited(0) >= 0) break;
            if (std::chrono::steady_clock::now() >= end) return -1;
            Receive(20);
        }
        return m_exitCode;
    }

    std::string Output() const
    {
        std::ifstream in(m_output);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool OutputHas(const std::string& part) const
    {
        return Output().find(part) != std::string::npos;
    }
    // Waits until the output holds part.
    bool WaitOutput(const std::string& part, int ms)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!OutputHas(part)) {
            if (std::chrono::steady_clock::now() >= end || (m_pid > 0 && Exited(0) >= 0 && !OutputHas(part)))
                return OutputHas(part);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    static int Shell(const std::string& command)
    {
        return system(command.c_str());
    }

  private:
    static std::string ScratchBase()
    {
        // Not under the test's VANDRA_HOME: the server must not find the
        // test's own configuration, and the path of its local socket must
        // stay short.
        const char* tmp = getenv("TMPDIR");
        return tmp && *tmp == '/' ? tmp : "/tmp";
    }

    // The certificate every server presents (see above).
    void CopyCertificate()
    {
        static const std::string dir = SharedCertificate();
        if (dir.empty() || m_base.empty()) return;
        Shell("cp '" + dir + "/" ZRK_SERVER_CERT_FILE "' '" + dir + "/" ZRK_SERVER_KEY_FILE "' '" + m_home +
              "/'; chmod 600 '" + m_home + "/" ZRK_SERVER_KEY_FILE "'");
    }

    // The folder of the shared certificate beside the pins file, made when
    // missing. It is written aside and renamed into place whole, so that
    // processes that race all end up with the winner's. "" on failure.
    static std::string SharedCertificate()
    {
        char pins[4096];
        uint32_t err = 0;
        if (!ZRK_GetConfigFile(ZRK_KNOWN_SERVERS_FILE, pins, sizeof pins, &err)) return "";
        std::string path = pins;
        const std::string dir = path.substr(0, path.rfind('/')) + "/vandras-test-certificate";
        const std::string key = dir + "/" ZRK_SERVER_KEY_FILE;
        struct stat st;
        if (stat(key.c_str(), &st) == 0) return dir;
        std::string temp = dir + ".XXXXXX";
        std::vector<char> buffer(temp.begin(), temp.end());
        buffer.push_back(0);
        if (!mkdtemp(buffer.data())) return "";
        temp = buffer.data();
        int made = ZRK_NetTlsContext::MakeSelfSigned((temp + "/" ZRK_SERVER_CERT_FILE).c_str(),
                                                     (temp + "/" ZRK_SERVER_KEY_FILE).c_str(), "vandras-test", &err);
        if (made && rename(temp.c_str(), dir.c_str()) == 0) {
            // Pins of other certificates (of older runs) would refuse it:
            // dropped under the pins file's own lock.
            int fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0 && flock(fd, LOCK_EX) == 0) unlink(path.c_str());
            if (fd >= 0) close(fd);
        } else {
            Shell("rm -rf '" + temp + "'");
        }
        return stat(key.c_str(), &st) == 0 ? dir : "";
    }

    bool OpenNotifySocket()
    {
        if (m_notify >= 0) return true;
        static int counter = 0;
        m_notifyName = "@vandras-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        m_notify = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Abstract name: a NUL first, then the name without the "@".
        memcpy(address.sun_path + 1, m_notifyName.c_str() + 1, m_notifyName.size() - 1);
        socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + m_notifyName.size());
        if (m_notify < 0 || bind(m_notify, reinterpret_cast<sockaddr*>(&address), length) != 0) {
            if (m_notify >= 0) close(m_notify);
            m_notify = -1;
            return false;
        }
        return true;
    }

    // Reads what arrived within ms; true when something came.
    bool Receive(int ms)
    {
        if (m_notify < 0) return false;
        pollfd in = {m_notify, POLLIN, 0};
        bool got = false;
        while (poll(&in, 1, got ? 0 : ms) == 1) {
            char buffer[4096];
            ssize_t n = recv(m_notify, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            m_notices.emplace_back(buffer, size_t(n));
            got = true;
        }
        return got;
    }

    // The exit code once the program has ended (collected once), else -1.
    int Exited(int options)
    {
        if (m_pid <= 0) return m_exitCode;
        int status = 0;
        pid_t done = waitpid(m_pid, &status, WNOHANG | options);
        if (done != m_pid) return -1;
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_pid = -1;
        return m_exitCode;
    }

    std::string m_base, m_home, m_output, m_notifyName;
    int m_notify = -1;
    pid_t m_pid = -1;
    int m_exitCode = -1;
    uint16_t m_port = 0;
    uint16_t m_webPort = 0;
    std::vector<std::string> m_notices;
    size_t m_seen = 0;
};

} // namespace vandratest
