#pragma once
// What the hostile clients of the control port share: frames sent by hand
// on a transport, so that a test can do what no well-behaved client does,
// and a crowd of logins of another local account.
#include "ZRK_NetLink.h"
#include "ZRK_NetTransport.h"
#include "protocol/ZRK_VandraInterface.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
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

} // namespace vandratest
