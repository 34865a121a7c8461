#pragma once
// What the tests of the client's administration dialogs share (batch
// commands and runs, periodic jobs, network shares): answering a modal
// dialog of a given class, a relay that cuts a connection at a chosen
// request, and the test Samba server and mDNS daemon of the machine.
#include "ClnTestKit.h"
#include "WPQ_SmbTestServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace clnadmin
{

// Runs action with the next modal dialog of class T that shows (other
// windows, such as the short "Please Wait" of a slow request, and the one
// on top when it is called, are passed over). Fails the test, and rejects
// the dialog, when none shows or it stays open timeoutMs after the action.
template <class T> void WhenShown(const std::function<void(T*)>& action, int timeoutMs = 10000)
{
    auto* poll = new QTimer(qApp);
    auto* clock = new QElapsedTimer();
    clock->start();
    poll->setInterval(10);
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    QObject::connect(poll, &QTimer::timeout, qApp, [=] {
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog && dialog != before && dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
            delete clock;
            action(dialog);
            QPointer<T> opened(dialog);
            QTimer::singleShot(timeoutMs, qApp, [opened] {
                if (!opened || !opened->isVisible()) return;
                ADD_FAILURE() << "the dialog did not close after the test's action";
                opened->reject();
            });
        } else if (clock->elapsed() > timeoutMs) {
            poll->stop();
            poll->deleteLater();
            delete clock;
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " opened";
        }
    });
    poll->start();
}

// A real server and the window logged in to it, for a test's life.
class WindowTest : public ::testing::Test
{
  protected:
    // The server with the classification commands given (performance mode
    // low for the names that begin with "Slow"; their input is the scratch
    // folder), edited by change, and m_admin, a client of the test's own.
    // No window yet.
    void StartServerWith(const std::vector<std::string>& commands,
                         const std::function<void(ZRK_ClsConfigUser&)>& change = {})
    {
        m_server = clntest::StartServer([&](WPQ_Config&, ZRK_ClsConfigUser& config) {
            for (const std::string& name : commands)
                vandratest::AddCommand(&config, name.c_str(), m_scratch.Path(), name.rfind("Slow", 0) == 0 ? 2 : 0);
            if (change) change(config);
        });
        m_admin = clntest::Admin(*m_server);
        ASSERT_TRUE(m_admin);
    }
    // That server and the window: over the server's local socket, or, with
    // a user, over TCP as that user with password.
    void StartWith(const std::vector<std::string>& commands, const std::function<void(ZRK_ClsConfigUser&)>& change = {},
                   const char* user = nullptr, const char* password = nullptr)
    {
        StartServerWith(commands, change);
        if (HasFatalFailure()) return;
        if (user) {
            OpenWindow(m_server->Port(), user, password);
        } else {
            m_socket = std::make_unique<clntest::EnvScope>("VANDRA_SOCKET", m_server->LocalSocket());
            m_window = clntest::StartWindow({});
            ASSERT_TRUE(m_window);
            ASSERT_TRUE(clntest::WaitConnected(m_window.get()));
        }
    }
    // The window logged in over TCP at port (the server's or a relay's) as
    // user.
    void OpenWindow(uint16_t port, const char* user, const char* password)
    {
        m_window.reset();
        m_password.reset();
        m_password = std::make_unique<clntest::EnvScope>("VANDRA_PASSWORD", password);
        m_window = clntest::StartWindow({"-host", "127.0.0.1", "-port", std::to_string(port), "-user", user});
        ASSERT_TRUE(m_window);
        ASSERT_TRUE(clntest::WaitConnected(m_window.get()));
    }

    clntest::Scratch m_scratch;
    std::unique_ptr<vandratest::VandrasServer> m_server;
    std::unique_ptr<clntest::EnvScope> m_socket, m_password;
    std::unique_ptr<ZRK_VandraCln> m_window;
    std::unique_ptr<ZRK_VandraInterface> m_admin;
};

// A TCP relay on loopback between a client and a server's control port: it
// passes the bytes (TLS and all) unchanged and counts the client's requests
// (each time the client sends after the server did). CutAfter(n) lets n
// more requests through and closes the connection when the client begins
// the next one, as a server that goes away between two requests would.
// Before(n, hook) lets n more requests through and runs hook (on the
// relay's thread) before the next one goes on: what another client does
// between two requests.
class Relay
{
  public:
    explicit Relay(uint16_t target) : m_target(target)
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(m_listen, 4) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&at), &length) != 0)
            ADD_FAILURE() << "the relay cannot listen";
        m_port = ntohs(at.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~Relay()
    {
        m_stop = true;
        m_thread.join();
        close(m_listen);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    uint16_t Port() const { return m_port; }
    void CutAfter(int requests) { m_left = requests; }
    void Before(int requests, std::function<void()> hook)
    {
        m_hook = std::move(hook);
        m_hookLeft.store(requests, std::memory_order_release);
    }
    // 1 once a cut was made.
    bool HasCut() const { return m_cut; }

  private:
    void Run()
    {
        int client = -1, server = -1;
        bool clientSpoke = false;
        char buffer[65536];
        while (!m_stop) {
            pollfd fds[3] = {{m_listen, POLLIN, 0}, {client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(fds, 3, 50) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                // One connection at a time: a new one replaces the last.
                CloseBoth(&client, &server);
                client = accept(m_listen, nullptr, nullptr);
                server = Connect();
                clientSpoke = false;
                continue;
            }
            if (client >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                ssize_t n = read(client, buffer, sizeof buffer);
                if (n > 0 && !clientSpoke) {
                    clientSpoke = true;
                    if (m_left.load() == 0) {
                        m_cut = true;
                        m_left = -1;
                        CloseBoth(&client, &server);
                        continue;
                    }
                    if (m_left.load() > 0) --m_left;
                    const int hookLeft = m_hookLeft.load(std::memory_order_acquire);
                    if (hookLeft == 0) {
                        m_hookLeft = -1;
                        m_hook();
                    } else if (hookLeft > 0) {
                        m_hookLeft = hookLeft - 1;
                    }
                }
                if (n <= 0 || !WriteAll(server, buffer, size_t(n))) CloseBoth(&client, &server);
            }
            if (server >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
                ssize_t n = read(server, buffer, sizeof buffer);
                clientSpoke = false;
                if (n <= 0 || !WriteAll(client, buffer, size_t(n))) CloseBoth(&client, &server);
            }
        }
        CloseBoth(&client, &server);
    }
    int Connect() const
    {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_target);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            close(s);
            return -1;
        }
        return s;
    }
    static bool WriteAll(int fd, const char* data, size_t size)
    {
        while (size > 0) {
            ssize_t n = write(fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }
    static void CloseBoth(int* a, int* b)
    {
        if (*a >= 0) close(*a);
        if (*b >= 0) close(*b);
        *a = *b = -1;
    }

    uint16_t m_target;
    uint16_t m_port = 0;
    int m_listen = -1;
    std::atomic<int> m_left{-1}; // requests still let through; -1 for all
    std::atomic<bool> m_cut{false};
    std::function<void()> m_hook;    // written before m_hookLeft arms it
    std::atomic<int> m_hookLeft{-1}; // requests before the hook; -1 for none
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Points the D-Bus system bus at the test mDNS daemon (VANDRA_TEST_MDNS) for
// the scope's life; Active() is false without one.
class MdnsScope
{
  public:
    MdnsScope()
    {
        const char* bus = getenv("VANDRA_TEST_MDNS");
        if (!bus || !*bus) return;
        const char* old = getenv("DBUS_SYSTEM_BUS_ADDRESS");
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv("DBUS_SYSTEM_BUS_ADDRESS", bus, 1);
        m_active = true;
    }
    ~MdnsScope()
    {
        if (!m_active) return;
        if (m_had)
            setenv("DBUS_SYSTEM_BUS_ADDRESS", m_old.c_str(), 1);
        else
            unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    bool Active() const { return m_active; }

  private:
    bool m_active = false;
    bool m_had = false;
    std::string m_old;
};

// A fresh folder of this test and process in the Samba test server's share
// for the object's life: its local path and its network path. The
// screenshot tests run again in a second process at the same time, so the
// folder is the process's own (WPQ_SmbTestServer::TestFolder is the
// test's), and it goes at the end (the share is walked whole by others).
class ShareFolder
{
  public:
    explicit ShareFolder(const WPQ_SmbTestServer& smb)
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::string name =
            std::string(info->test_suite_name()) + "." + info->name() + "-" + std::to_string(getpid());
        m_local = smb.dir + "/" + name;
        std::error_code ec;
        std::filesystem::remove_all(m_local, ec);
        std::filesystem::create_directories(m_local);
        std::filesystem::permissions(m_local, std::filesystem::perms(0755));
        m_network = smb.ShareName() + "/" + name;
    }
    ~ShareFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_local, ec);
    }
    ShareFolder(const ShareFolder&) = delete;
    ShareFolder& operator=(const ShareFolder&) = delete;
    const std::string& Local() const { return m_local; }
    const std::string& Network() const { return m_network; }

  private:
    std::string m_local, m_network;
};

// The regular files below dir (a local walk, links not followed).
inline size_t CountFiles(const std::string& dir)
{
    size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->symlink_status(ec).type() == std::filesystem::file_type::regular) ++n;
    return n;
}

} // namespace clnadmin
