#pragma once
// A small HTTP server on loopback for tests of the programs' own HTTP
// clients: it answers every request with the reply the test sets (or keeps
// the connection open without answering) and records the paths asked for.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zrktest
{

// A one-thread HTTP server: answers every request with the current reply,
// or holds the connection open without answering (silent) until it ends.
// It records the paths asked for.
class HttpServer
{
  public:
    HttpServer()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_socket, 8);
        socklen_t length = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~HttpServer()
    {
        m_stop = true;
        m_thread.join();
        close(m_socket);
    }
    void Reply(int code, const std::string& body, bool silent = false)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_code = code;
        m_body = body;
        m_silent = silent;
    }
    std::vector<std::string> Paths()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_paths;
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

  private:
    bool Readable(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 20) > 0;
    }
    void Serve()
    {
        while (!m_stop) {
            if (!Readable(m_socket)) continue;
            int client = accept(m_socket, nullptr, nullptr);
            if (client < 0) continue;
            std::string request;
            char buffer[4096];
            while (!m_stop && request.find("\r\n\r\n") == std::string::npos) {
                if (!Readable(client)) continue;
                ssize_t n = read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, size_t(n));
            }
            std::string reply;
            bool silent;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                size_t space = request.find(' ');
                m_paths.push_back(request.substr(space + 1, request.find(' ', space + 1) - space - 1));
                silent = m_silent;
                reply = "HTTP/1.1 " + std::to_string(m_code) +
                        " X\r\nContent-Length: " + std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" +
                        m_body;
            }
            while (silent && !m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The client may hang up first (a refused large file): no SIGPIPE.
            if (!silent) (void)!send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    int m_socket;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    int m_code = 200;
    std::string m_body;
    bool m_silent = false;
    std::vector<std::string> m_paths;
};

} // namespace zrktest
