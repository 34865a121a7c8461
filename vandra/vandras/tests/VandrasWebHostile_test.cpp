// Hostile clients of the web interface of the real vandras, over raw HTTP
// from several loopback addresses: a guesser of one account's password, a
// sprayer of one password over many names,
// clients that trickle their request heads, and forms posted from a page of
// another site under a name that leads here (DNS rebinding).
#include "HostileKit.h"
#include "HttpTestClient.h"
#include "VandrasTestKit.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace vandratest;

namespace
{

// 1 when the server has closed the connection (end of stream or reset)
// within ms; 0 while it stays open.
int ClosedWithin(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return 0;
    char byte;
    return recv(fd, &byte, 1, MSG_DONTWAIT) <= 0 ? 1 : 0;
}

class WebHostile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteServerConfig(m_server.Home(), [](WPQ_Config&, ZRK_ClsConfigUser& user) {
            user.SetEnableWebServer(1);
            user.SetWebEnableHttp(1);
            user.SetWebHostNames("vandra.example, other.example");
            user.SetWebConnectionsPerAddress(4);
        }));
        VandrasServer::Launch launch;
        launch.args = {"-web_access_port", "0", "-login_timeout", "2"};
        ASSERT_TRUE(m_server.StartReady(launch)) << m_server.Output();
        ASSERT_NE(m_server.WebPort(), 0) << m_server.Output();
        m_base = "http://127.0.0.1:" + std::to_string(m_server.WebPort());
    }
    std::unique_ptr<HttpTestClient> From(const char* source)
    {
        auto client = std::make_unique<HttpTestClient>(m_base);
        client->SetSourceAddress(source);
        return client;
    }
    std::string Login(const std::string& password) const
    {
        return std::string("username=") + kAdmin + "&password=" + password;
    }

    VandrasServer m_server;
    std::string m_base;
};

} // namespace

TEST_F(WebHostile, AGuesserHoldsBackOnlyItsOwnAddress)
{
    auto guesser = From("127.0.0.2");
    for (int i = 0; i < 6; ++i)
        guesser->Post("/login", Login("guess-" + std::to_string(i)));
    EXPECT_EQ(guesser->Post("/login", Login(kAdminPassword)).status, 429) << "the guesser waits";
    EXPECT_EQ(From("127.0.0.3")->Post("/login", Login(kAdminPassword)).status, 303)
        << "the administrator elsewhere logs in";
    EXPECT_TRUE(WaitFor(
        [&] { return m_server.OutputHas("web login: failed login from 127.0.0.2: admin (1 in the last minute)"); },
        5000));
}

TEST_F(WebHostile, ASprayerOfManyNamesWaitsAndOnlyItsOwnAddress)
{
    // One guess for each of 400 names from one address.
    auto sprayer = From("127.0.0.2");
    int refused = 0, first = -1;
    for (int i = 0; i < 400; ++i) {
        const long status = sprayer->Post("/login", "username=user" + std::to_string(i) + "&password=guess").status;
        if (status == 429 && first < 0) first = i;
        refused += status == 429;
    }
    EXPECT_EQ(first, 11) << "ten names fail freely; the eleventh failure makes the address wait";
    EXPECT_GE(refused, 380);
    EXPECT_EQ(sprayer->Post("/login", Login(kAdminPassword)).status, 429) << "every name waits at that address";
    EXPECT_EQ(From("127.0.0.3")->Post("/login", Login(kAdminPassword)).status, 303) << "elsewhere the login goes";
    EXPECT_TRUE(
        WaitFor([&] { return m_server.OutputHas("web login: too many failed logins from 127.0.0.2: user11"); }, 5000))
        << m_server.Output();
}

TEST_F(WebHostile, PlainHttpListensOnLoopbackOnly)
{
    // Passwords and cookies in the clear never leave the machine: the
    // IPv6 loopback (and every other address) is not listened on.
    HttpTestClient v6("http://[::1]:" + std::to_string(m_server.WebPort()));
    EXPECT_LE(v6.Get("/login").status, 0) << "no connection";
    EXPECT_EQ(From("127.0.0.2")->Get("/login").status, 200);
}

TEST_F(WebHostile, SlowHeadsAreCutOffAndOneAddressHoldsAFewConnections)
{
    const uint16_t port = m_server.WebPort();
    auto start = std::chrono::steady_clock::now();
    std::vector<int> slow;
    for (int i = 0; i < 4; ++i) {
        int fd = ConnectFrom("127.0.0.2", port);
        ASSERT_GE(fd, 0);
        const std::string part = "GET /login HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        ASSERT_EQ(send(fd, part.data(), part.size(), MSG_NOSIGNAL), ssize_t(part.size()));
        slow.push_back(fd);
    }
    int fifth = ConnectFrom("127.0.0.2", port);
    ASSERT_GE(fifth, 0);
    EXPECT_EQ(ClosedWithin(fifth, 2000), 1) << "a fifth connection of the address is refused";
    close(fifth);
    EXPECT_EQ(From("127.0.0.3")->Get("/login").status, 200) << "another address is served";
    // The heads that never end are cut off after the time-out, however
    // often a line comes.
    for (int round = 0; round < 3; ++round) {
        for (int fd : slow)
            send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    for (int fd : slow) {
        EXPECT_EQ(ClosedWithin(fd, 3000), 1);
        close(fd);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
    // Once the server has let go of them, the address is served again.
    EXPECT_TRUE(WaitFor([&] { return From("127.0.0.2")->Get("/login").status == 200; }, 5000));
    // The server says so once it has closed them: its words may come after.
    EXPECT_TRUE(WaitFor([&] { return m_server.OutputHas("closed - no request head within 2 s"); }, 5000));
}

TEST_F(WebHostile, FormsComeOnlyFromTheServersOwnNames)
{
    const std::string port = std::to_string(m_server.WebPort());
    struct Case {
        std::string host, origin;
        long status;
    } cases[] = {
        // A page of evil.example whose name leads here: the Host matches its Origin.
        {"evil.example:" + port, "http://evil.example:" + port, 403},
        {"127.0.0.1:" + port, "http://127.0.0.1:" + port, 303},
        {"localhost:" + port, "http://localhost:" + port, 303},
        {"vandra.example:" + port, "http://vandra.example:" + port, 303}, // a name of the settings
        {"Other.Example:" + port, "http://Other.Example:" + port, 303},
        {"127.0.0.1:" + port, "http://127.0.0.1:1", 403}, // another service of this machine
        {"127.0.0.1:" + port, "https://127.0.0.1:" + port, 403},
        {"127.0.0.1:" + port, "http://127.0.0.1:" + port + "/login", 403},
    };
    for (const Case& c : cases) {
        auto client = From("127.0.0.4");
        HttpTestAnswer answer =
            client->Post("/login", Login(kAdminPassword), {"Host: " + c.host, "Origin: " + c.origin});
        EXPECT_EQ(answer.status, c.status) << c.origin;
    }
}
