#pragma once
// What the hostile clients of the control port share: frames sent by hand
// on a transport, so that a test can do what no well-behaved client does,
// a crowd of logins of another local account, and a crowd of plain
// connections from many loopback addresses that never log in.
#include "ZRK_NetLink.h"
#include "ZRK_NetTransport.h"
#include "ZRK_Time.h"
#include "ZrkTestSupport.h"
#include "protocol/ZRK_VandraInterface.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vandratest
{

// The server's answer to an upload that announces size bytes (the status
// code: 0 ready), sent by hand so that no data need follow; 0xFFFFFFFF when
// no answer came.
inline uint32_t AnnounceUpload(ZRK_NetTransport* t, const std::string& path, uint64_t size)
{
    std::vector<uint8_t> put;
    for (int i = 0; i < 8; ++i)
        put.push_back(uint8_t(size >> (8 * i)));
    put.insert(put.end(), 4, 0);
    put.insert(put.end(), path.begin(), path.end());
    uint32_t err = 0;
    ZRK_NetFrame status;
    if (!t->GetLink()->SendFrame(ZRK_FRAME_FILE_PUT, 4242, put.data(), put.size(), &err) ||
        !t->GetLink()->ReadFrame(5000, &status, &err) || status.type != ZRK_FRAME_FILE_STATUS ||
        status.payload.size() < 4)
        return 0xFFFFFFFF;
    return uint32_t(status.payload[0]) | uint32_t(status.payload[1]) << 8 | uint32_t(status.payload[2]) << 16 |
           uint32_t(status.payload[3]) << 24;
}

// Logs in over the local socket, in a child process of the account nobody,
// up to tries times, and keeps every session that was accepted until the
// parent says so; the count of accepted sessions.
class LocalCrowd
{
  public:
    LocalCrowd(const std::string& socket, int tries)
    {
        int counts[2], hold[2];
        if (pipe(counts) != 0 || pipe(hold) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(counts[0]);
            close(hold[1]);
            // A configuration folder of its own for the certificate pin.
            char home[] = "/tmp/vandras-nobody-XXXXXX";
            if (!mkdtemp(home) || chown(home, 65534, 65534) != 0) _exit(2);
            setenv("VANDRA_HOME", home, 1);
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            std::vector<std::unique_ptr<ZRK_VandraInterface>> held;
            for (int i = 0; i < tries; ++i) {
                auto client = std::make_unique<ZRK_VandraInterface>();
                uint32_t err = 0, status = 0, id = 0, permissions = 0;
                if (client->ConnectLocal(socket.c_str(), 10000, &err) &&
                    client->LoginAsProcessAccount(&status, &id, &permissions) && status == 1)
                    held.push_back(std::move(client));
            }
            int count = int(held.size());
            if (write(counts[1], &count, sizeof count) != sizeof count) _exit(4);
            char byte;
            while (read(hold[0], &byte, 1) > 0) {
            }
            held.clear();
            std::error_code ignored;
            std::filesystem::remove_all(home, ignored); // its pins file with it
            _exit(0);
        }
        close(counts[1]);
        close(hold[0]);
        m_release = hold[1];
        if (m_pid < 0 || read(counts[0], &m_count, sizeof m_count) != sizeof m_count) m_count = -1;
        close(counts[0]);
    }
    ~LocalCrowd()
    {
        if (m_release >= 0) close(m_release);
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    }
    int Count() const { return m_count; }

  private:
    pid_t m_pid = -1;
    int m_release = -1;
    int m_count = -1;
};

using zrktest::ConnectFrom;

// perAddress plain TCP connections from each of the loopback addresses
// sources that never speak TLS and never log in: each one is made again
// reconnectMs after the server closed it (or refused it), at most perSecond
// connections a second (0: as fast as it can), on a thread of the crowd's
// own, until the crowd ends. A crowd that connects no faster than the server
// accepts never fills the kernel's listen queue, whose overflow would hold
// its connections back by seconds.
class PlainCrowd
{
  public:
    PlainCrowd(uint16_t port, std::vector<std::string> sources, int perAddress, uint32_t reconnectMs,
               uint32_t perSecond = 0)
        : m_port(port), m_reconnectMs(reconnectMs), m_perSecond(perSecond)
    {
        for (const std::string& source : sources)
            for (int i = 0; i < perAddress; ++i)
                m_slots.push_back(Slot{source, -1, false, 0});
        m_thread = std::thread([this] { Run(); });
    }
    ~PlainCrowd()
    {
        m_stop = true;
        m_thread.join();
        for (Slot& slot : m_slots)
            if (slot.fd >= 0) close(slot.fd);
    }
    PlainCrowd(const PlainCrowd&) = delete;
    PlainCrowd& operator=(const PlainCrowd&) = delete;

    // Connections made and connections the server closed, since the start.
    uint64_t Made() const { return m_made.load(); }
    uint64_t Closed() const { return m_closed.load(); }

  private:
    struct Slot {
        std::string source;
        int fd;
        bool connected;
        uint64_t closedAtMs;
    };

    void Run()
    {
        std::vector<pollfd> polls;
        std::vector<Slot*> polled;
        double allowance = 0;
        uint64_t last = ZRK_MonotonicMs();
        while (!m_stop) {
            const uint64_t now = ZRK_MonotonicMs();
            // Tokens of the rate, at most a tenth of a second's.
            allowance = m_perSecond ? std::min(allowance + double(now - last) * m_perSecond / 1000.0,
                                               std::max(1.0, m_perSecond / 10.0))
                                    : 1e18;
            last = now;
            polls.clear();
            polled.clear();
            for (Slot& slot : m_slots) {
                if (slot.fd < 0 && now - slot.closedAtMs >= m_reconnectMs && allowance >= 1) {
                    allowance -= 1;
                    slot.fd = ConnectFrom(slot.source.c_str(), m_port, true);
                    slot.connected = false;
                    slot.closedAtMs = now;
                    if (slot.fd >= 0) ++m_made;
                }
                if (slot.fd < 0) continue;
                polls.push_back({slot.fd, short(slot.connected ? POLLIN : POLLOUT), 0});
                polled.push_back(&slot);
            }
            if (poll(polls.data(), polls.size(), 10) <= 0) continue;
            for (size_t i = 0; i < polls.size(); ++i) {
                if (!polls[i].revents) continue;
                Slot& slot = *polled[i];
                int err = 0;
                socklen_t length = sizeof err;
                char byte;
                if (!slot.connected && !(polls[i].revents & (POLLERR | POLLHUP)) &&
                    getsockopt(slot.fd, SOL_SOCKET, SO_ERROR, &err, &length) == 0 && err == 0) {
                    slot.connected = true;
                    continue;
                }
                if (slot.connected && recv(slot.fd, &byte, 1, MSG_DONTWAIT) > 0) continue;
                close(slot.fd);
                slot.fd = -1;
                slot.closedAtMs = ZRK_MonotonicMs();
                ++m_closed;
            }
        }
    }

    const uint16_t m_port;
    const uint32_t m_reconnectMs;
    const uint32_t m_perSecond;
    std::vector<Slot> m_slots;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_made{0}, m_closed{0};
    std::thread m_thread;
};

} // namespace vandratest
