/*
 * Runs a small mail server for the lifetime of one object. The constructor prepares TLS if asked,
 * binds a loopback port and starts the thread, which accepts a client, makes the TLS handshake
 * where needed and answers commands until the connection ends. Commands and messages are appended
 * under m_lock, and the test reads copies of them or waits on m_changed. The options are not
 * changed after construction, so the thread reads them without the lock. The destructor ends the
 * thread before it frees what the thread uses.
 */
#pragma once
// A mail server of the tests' own on loopback: it speaks enough SMTP for a
// real client (EHLO, STARTTLS, TLS from the first byte, AUTH PLAIN and LOGIN,
// MAIL, RCPT, DATA, NOOP, RSET, QUIT) and keeps every message it accepts, so
// a test can check what a program sent, its attachment included.
//
// TLS uses a certificate for "localhost" and 127.0.0.1 made by the openssl
// program (package openssl); CaFile() names it for the client's trust
// (VANDRA_SMTP_CA_FILE). One connection at a time, on a thread of its own.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vandratest
{

class SmtpSink
{
  public:
    struct Options {
        bool startTls = false;    // offers STARTTLS
        bool implicitTls = false; // TLS from the first byte (SMTPS)
        std::string user;         // non-empty: offers AUTH and checks these
        std::string password;
        bool requireAuth = false; // MAIL before a login is refused
        std::string folder;       // where the certificate is made (TLS only)
    };
    // authUser and tls are the state of the connection when the data came; data has its doubled
    // leading dots undone and each line ending in CRLF.
    struct Message {
        std::string from;
        std::vector<std::string> to;
        std::string data;
        std::string authUser;
        bool tls = false;
    };

    // Any failure returns early with m_port still 0 and no thread, a state the destructor can take
    // apart.
    explicit SmtpSink(const Options& options) : m_options(options)
    {
        if ((options.startTls || options.implicitTls) && !MakeTls()) return;
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // sin_port stays 0, so the system picks a free port and getsockname reads it back; several
        // sinks can run side by side.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listen, 8) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // The join comes before the frees because the thread uses the socket and the TLS context. It
    // may have to wait up to 100 ms for poll, or up to ten seconds for a read from a silent
    // client.
    ~SmtpSink()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_listen >= 0) close(m_listen);
        if (m_ctx) SSL_CTX_free(m_ctx);
    }
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    // 0 when the sink could not start.
    uint16_t Port() const { return m_port; }
    const std::string& CaFile() const { return m_certFile; }

    std::vector<Message> Messages()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_messages;
    }
    // Every command line received, AUTH arguments left out.
    std::vector<std::string> Commands()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_commands;
    }
    // The count covers all messages since the start, not new ones: with one kept already, waiting
    // for 1 returns true at once and waiting for 2 waits for another. False when ms runs out
    // first.
    bool WaitMessages(size_t count, int ms)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_messages.size() >= count; });
    }

    // The text of base64 (blanks and line ends skipped); empty when invalid.
    static std::string Base64Decode(const std::string& text)
    {
        std::string clean;
        for (char c : text)
            if (c != '\r' && c != '\n' && c != ' ') clean += c;
        if (clean.size() % 4) return "";
        std::string out(clean.size() / 4 * 3 + 1, '\0');
        int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(clean.data()), int(clean.size()));
        if (n < 0) return "";
        // EVP_DecodeBlock counts the bytes that padding stands for: "YWI=" gives 3 with pad 1, so
        // "ab" is left, and "YQ==" gives 3 with pad 2, leaving "a".
        size_t pad = clean.size() >= 2 && clean[clean.size() - 1] == '=' ? (clean[clean.size() - 2] == '=' ? 2 : 1) : 0;
        out.resize(size_t(n) - pad);
        return out;
    }

  private:
    // Made anew for each client, so no login or unread text passes from one connection to the
    // next.
    struct Connection {
        int fd = -1;
        SSL* ssl = nullptr;
        std::string pending;
        bool tls = false;
        bool authed = false;
        std::string authUser;
    };

    bool MakeTls()
    {
        std::string folder = m_options.folder.empty() ? "/tmp" : m_options.folder;
        // Shared by all sinks of the process; together with the process id it keeps their file
        // names apart, also between test programs running at once.
        static std::atomic<int> counter{0};
        std::string tag = std::to_string(getpid()) + "-" + std::to_string(++counter);
        m_certFile = folder + "/smtp-sink-cert-" + tag + ".pem";
        std::string key = folder + "/smtp-sink-key-" + tag + ".pem";
        std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                              "-subj /CN=localhost -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
                              key + "' -out '" + m_certFile + "' >/dev/null 2>&1";
        if (system(command.c_str()) != 0) return false;
        m_ctx = SSL_CTX_new(TLS_server_method());
        return m_ctx && SSL_CTX_use_certificate_file(m_ctx, m_certFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
               SSL_CTX_use_PrivateKey_file(m_ctx, key.c_str(), SSL_FILETYPE_PEM) == 1;
    }

    void Serve()
    {
        while (!m_stop) {
            pollfd in = {m_listen, POLLIN, 0};
            // The short wait lets the loop see m_stop while no client comes.
            if (poll(&in, 1, 100) != 1) continue;
            Connection c;
            c.fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (c.fd < 0) continue;
            // A client silent for ten seconds makes the read fail, which ends its connection and
            // frees the server for the next.
            timeval limit = {10, 0};
            setsockopt(c.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            if (!m_options.implicitTls || StartTls(c)) Talk(c);
            // SSL_free does not close a socket set with SSL_set_fd, so the socket is closed on its
            // own.
            if (c.ssl) SSL_free(c.ssl);
            close(c.fd);
        }
    }

    bool StartTls(Connection& c)
    {
        c.ssl = SSL_new(m_ctx);
        SSL_set_fd(c.ssl, c.fd);
        if (SSL_accept(c.ssl) != 1) return false;
        c.tls = true;
        // Text that came in the clear behind STARTTLS is dropped, so that it cannot pass for
        // commands sent over TLS.
        c.pending.clear();
        return true;
    }

    bool Send(Connection& c, const std::string& text)
    {
        int n = c.ssl ? SSL_write(c.ssl, text.data(), int(text.size())) : int(write(c.fd, text.data(), text.size()));
        return n == int(text.size());
    }

    // Takes one line without its CRLF and leaves the rest in pending, so two commands arriving in
    // one read come out as two lines, and a line split over several reads is put together.
    bool ReadLine(Connection& c, std::string* line)
    {
        for (;;) {
            size_t end = c.pending.find("\r\n");
            if (end != std::string::npos) {
                *line = c.pending.substr(0, end);
                c.pending.erase(0, end + 2);
                return true;
            }
            char buffer[4096];
            int n = c.ssl ? SSL_read(c.ssl, buffer, sizeof buffer) : int(read(c.fd, buffer, sizeof buffer));
            if (n <= 0) return false;
            c.pending.append(buffer, size_t(n));
        }
    }

    bool CheckLogin(Connection& c, const std::string& plain)
    {
        // "authzid\0user\0password"
        size_t first = plain.find('\0');
        // Both NULs are needed. With an empty authzid and the name "user", first is 0 and second
        // is 5, so the user is the 4 characters from 1 and the password starts at 6.
        size_t second = first == std::string::npos ? first : plain.find('\0', first + 1);
        if (second == std::string::npos) return false;
        return CheckLogin(c, plain.substr(first + 1, second - first - 1), plain.substr(second + 1));
    }
    bool CheckLogin(Connection& c, const std::string& user, const std::string& password)
    {
        if (user != m_options.user || password != m_options.password) return false;
        c.authed = true;
        c.authUser = user;
        return true;
    }

    void Talk(Connection& c)
    {
        Message message;
        std::string line;
        if (!Send(c, "220 localhost sink ESMTP\r\n")) return;
        while (!m_stop && ReadLine(c, &line)) {
            std::string verb = line.substr(0, line.find(' '));
            for (char& ch : verb)
                ch = char(toupper(static_cast<unsigned char>(ch)));
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_commands.push_back(verb == "AUTH" ? "AUTH" : line);
            }
            if (verb == "EHLO") {
                std::string reply = "250-localhost\r\n";
                if (m_options.startTls && !c.tls) reply += "250-STARTTLS\r\n";
                if (!m_options.user.empty()) reply += "250-AUTH PLAIN LOGIN\r\n";
                // A dash after 250 says that more lines follow, so the line with a blank has to
                // stay last.
                Send(c, reply + "250 8BITMIME\r\n");
            } else if (verb == "HELO" || verb == "NOOP" || verb == "RSET") {
                Send(c, "250 OK\r\n");
            } else if (verb == "STARTTLS" && m_options.startTls && !c.tls) {
                // Must go out in the clear: the client starts its handshake after reading it.
                Send(c, "220 Go ahead\r\n");
                if (!StartTls(c)) return;
            } else if (verb == "AUTH") {
                std::string rest = line.size() > 5 ? line.substr(5) : "";
                std::string mechanism = rest.substr(0, rest.find(' '));
                std::string initial = rest.find(' ') == std::string::npos ? "" : rest.substr(rest.find(' ') + 1);
                bool ok = false;
                if (mechanism == "PLAIN") {
                    // The credentials may come on the AUTH line or, after an empty challenge, on
                    // the next one.
                    if (initial.empty()) {
                        Send(c, "334 \r\n");
                        if (!ReadLine(c, &initial)) return;
                    }
                    ok = CheckLogin(c, Base64Decode(initial));
                } else if (mechanism == "LOGIN") {
                    std::string user = Base64Decode(initial), password;
                    if (initial.empty()) {
                        Send(c, "334 VXNlcm5hbWU6\r\n");
                        if (!ReadLine(c, &line)) return;
                        user = Base64Decode(line);
                    }
                    Send(c, "334 UGFzc3dvcmQ6\r\n");
                    if (!ReadLine(c, &line)) return;
                    password = Base64Decode(line);
                    ok = CheckLogin(c, user, password);
                }
                // A mechanism other than PLAIN and LOGIN leaves ok false and is refused too.
                Send(c, ok ? "235 Authenticated\r\n" : "535 Authentication failed\r\n");
            } else if (verb == "MAIL") {
                if (m_options.requireAuth && !c.authed) {
                    Send(c, "530 Authentication required\r\n");
                    continue;
                }
                // Starts afresh, so that the recipients of the message before are not carried
                // over.
                message = Message();
                message.from = Address(line);
                Send(c, "250 OK\r\n");
            } else if (verb == "RCPT") {
                message.to.push_back(Address(line));
                Send(c, "250 OK\r\n");
            } else if (verb == "DATA") {
                Send(c, "354 End with .\r\n");
                std::string data;
                // The sender doubles a leading dot so that no text line looks like the end mark;
                // here "..x" becomes ".x" again.
                while (ReadLine(c, &line) && line != ".")
                    data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
                message.data = data;
                message.authUser = c.authUser;
                message.tls = c.tls;
                {
                    // Stored before the 250 reply, so once the client has its answer the message
                    // is already there for Messages().
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_messages.push_back(message);
                }
                m_changed.notify_all();
                Send(c, "250 Queued\r\n");
            } else if (verb == "QUIT") {
                Send(c, "221 Bye\r\n");
                return;
            } else {
                Send(c, "502 Not implemented\r\n");
            }
        }
    }

    static std::string Address(const std::string& line)
    {
        size_t open = line.find('<'), close = line.find('>');
        // For "MAIL FROM:<a@b>" open is 10 and close 14, giving the 3 characters from 11. The null
        // sender "<>" gives an empty text, as does a line without brackets.
        return open == std::string::npos || close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
    }

    Options m_options;
    int m_listen = -1;
    uint16_t m_port = 0;
    SSL_CTX* m_ctx = nullptr;
    std::string m_certFile;
    // Atomic because the destructor sets it while the thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Guards m_messages and m_commands.
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Message> m_messages;
    std::vector<std::string> m_commands;
};

} // namespace vandratest
