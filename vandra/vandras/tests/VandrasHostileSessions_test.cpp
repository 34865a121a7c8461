// Hostile clients of the real vandras that log in first: an account that
// opens many connections, large messages that never end, uploads that
// announce more than the quota and send nothing or trickle; and the log
// lines of a flood of requests before a login, of failed logins and of
// connections that never finish their TLS handshake (or whose clients give
// them up); the delay of failed logins, by address and name.
#include "HostileKit.h"
#include "VandrasTestKit.h"
#include "ZRK_Error.h"
#include "ZRK_NetLink.h"
#include "ZRK_NetMessage.h"
#include "ZRK_NetTransport.h"
#include "config/ZRK_WpqUser.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vandratest;

namespace
{

constexpr const char* kNobody = "nobits";
constexpr const char* kNobodyPassword = "nobits-pw-1";
constexpr uint32_t kPerAccount = 32; // the default cap of an account's logged-in connections
constexpr uint64_t kMiB = 1u << 20;

// A client logged in as user over TCP; null when the login was refused
// (*why: the server's reason).
std::unique_ptr<ZRK_VandraInterface> SessionOf(uint16_t port, const char* user, const char* password,
                                               std::string* why = nullptr)
{
    auto client = std::make_unique<ZRK_VandraInterface>();
    uint32_t err = 0, status = 0, id = 0, permissions = 0;
    if (!client->Connect("127.0.0.1", port, 10000, &err)) return nullptr;
    if (client->Login(user, password, &status, &id, &permissions) && status == 1) return client;
    if (why) *why = client->GetServerError();
    return nullptr;
}

// Root's session over the local socket.
std::unique_ptr<ZRK_VandraInterface> RootLocal(const std::string& socket)
{
    auto client = std::make_unique<ZRK_VandraInterface>();
    uint32_t err = 0, status = 0, id = 0, permissions = 0;
    if (!client->ConnectLocal(socket.c_str(), 10000, &err) ||
        !client->LoginAsProcessAccount(&status, &id, &permissions) || status != 1)
        return nullptr;
    return client;
}

// Sends the frames of a request of bytes bytes in frames of 1 MiB, the last
// one marked as followed by more: a message that is never finished. The
// bytes the link took (short when the server ended the connection).
uint64_t BeginLargeRequest(ZRK_NetTransport* t, uint64_t bytes, uint32_t id = 7)
{
    std::vector<uint8_t> frame(ZRK_FRAME_HEADER_SIZE + kMiB, 'x');
    const uint8_t header[ZRK_FRAME_HEADER_SIZE] = {
        'V', 'N', 'D', '1', ZRK_FRAME_REQUEST, ZRK_FRAME_MORE, 0, 0, uint8_t(id), 0, 0, 0, 0, 0, 16, 0};
    std::copy(header, header + sizeof header, frame.begin());
    uint64_t sent = 0;
    uint32_t err = 0;
    while (sent < bytes && t->GetLink()->WriteRaw(frame.data(), frame.size(), &err))
        sent += kMiB;
    return sent;
}

// 1 when the server ended the connection within ms; 0 while it is open.
int EndedWithin(ZRK_NetTransport* t, uint32_t ms)
{
    ZRK_NetFrame frame;
    uint32_t err = 0;
    return !t->GetLink()->ReadFrame(ms, &frame, &err) && err != ZRK_ERR_TIMEOUT ? 1 : 0;
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::string SessionPassword(const std::string& user)
{
    return user + "-pw-1";
}

// A server with users of no rights, one who may set configurations (whose
// requests carry large bodies) and five who may add reports.
class HostileSessions : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteServerConfig(m_server.Home(), [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
            ZRK_WpqUser* added = nullptr;
            user.GetUserList()->AddUser(kNobody, kNobodyPassword, 0, &added);
            user.GetUserList()->AddUser("other", "other-pw-1", 0, &added);
            user.GetUserList()->AddUser("editor", "editor-pw-1", ZRK_PERMISSION_MODIFY_CONFIG, &added);
            for (const char* importer : {"importer", "importer2", "importer3", "importer4", "importer5"})
                user.GetUserList()->AddUser(importer, SessionPassword(importer).c_str(), ZRK_PERMISSION_ADD_REPORTS,
                                            &added);
        }));
        // 20,000 requests before a login on one connection outlast the 10 s
        // a client has to log in when a sanitizer slows the server; that
        // time-out has tests of its own.
        VandrasServer::Launch launch;
        launch.args = {"-login_timeout", "600"};
        ASSERT_TRUE(m_server.StartReady(launch)) << m_server.Output();
    }
    uint16_t Port() const { return m_server.Port(); }

    VandrasServer m_server;
};

} // namespace

TEST_F(HostileSessions, OneAccountHoldsAFewLoggedInConnectionsAndLocksNobodyOut)
{
    std::vector<std::unique_ptr<ZRK_VandraInterface>> held;
    std::string why;
    for (uint32_t i = 0; i < kPerAccount + 8; ++i)
        if (auto client = SessionOf(Port(), kNobody, kNobodyPassword, &why)) held.push_back(std::move(client));
    EXPECT_EQ(held.size(), kPerAccount);
    EXPECT_NE(why.find("nobits already holds 32 logged-in connections"), std::string::npos) << why;
    EXPECT_TRUE(m_server.WaitOutput("login refused: nobits already holds 32 logged-in connections - 127.0.0.1", 5000))
        << m_server.Output();
    // The same account over the local socket, from a process of its own.
    LocalCrowd local(m_server.LocalSocket(), int(kPerAccount) + 8);
    EXPECT_EQ(local.Count(), int(kPerAccount)) << m_server.Output();

    // Another account, the administrator and root log in meanwhile.
    EXPECT_TRUE(SessionOf(Port(), "other", "other-pw-1"));
    EXPECT_TRUE(SessionOf(Port(), kAdmin, kAdminPassword)) << m_server.Output();
    auto root = RootLocal(m_server.LocalSocket());
    ASSERT_TRUE(root) << m_server.Output();
    ZRK_ConfigObj* status = nullptr;
    ASSERT_EQ(root->GetStatusObj(&status), 1);
    delete status;

    // The account's sessions work, and one that ends makes room.
    uint32_t count = 0;
    EXPECT_EQ(held.front()->GetCommandCount(&count), 1);
    held.pop_back();
    EXPECT_TRUE(WaitFor([&] { return SessionOf(Port(), kNobody, kNobodyPassword) != nullptr; }, 5000));
}

TEST_F(HostileSessions, LargeMessagesOnlyForRequestsThatNeedThemAndOneAccountTakesAQuarter)
{
    // A session that may send no request with a body is refused a large
    // frame at its header: it never holds the server's memory.
    std::vector<std::unique_ptr<ZRK_VandraInterface>> plain;
    for (int i = 0; i < 4; ++i) {
        plain.push_back(SessionOf(Port(), kNobody, kNobodyPassword));
        ASSERT_TRUE(plain.back());
        BeginLargeRequest(plain.back()->GetNetTransport(), 4 * kMiB);
        EXPECT_EQ(EndedWithin(plain.back()->GetNetTransport(), 5000), 1) << "connection " << i;
    }

    // A session that may set configurations sends large requests, but all
    // the messages of one account in flight take at most a quarter of the
    // server's budget (256 MiB): of three unfinished requests of 100 MiB,
    // the third is refused and its connection closed.
    std::vector<std::unique_ptr<ZRK_VandraInterface>> editors;
    std::vector<std::thread> senders;
    for (int i = 0; i < 3; ++i) {
        editors.push_back(SessionOf(Port(), "editor", "editor-pw-1"));
        ASSERT_TRUE(editors.back());
    }
    for (auto& editor : editors)
        senders.emplace_back([t = editor->GetNetTransport()] { BeginLargeRequest(t, 100 * kMiB); });
    for (auto& sender : senders)
        sender.join();
    int ended = 0;
    for (auto& editor : editors)
        ended += EndedWithin(editor->GetNetTransport(), 3000);
    EXPECT_EQ(ended, 1) << m_server.Output();

    // Meanwhile everyone else is served: another login, root's status.
    EXPECT_TRUE(SessionOf(Port(), kAdmin, kAdminPassword));
    auto root = RootLocal(m_server.LocalSocket());
    ASSERT_TRUE(root);
    ZRK_ConfigObj* status = nullptr;
    ASSERT_EQ(root->GetStatusObj(&status), 1);
    delete status;
}

TEST_F(HostileSessions, UploadsHoldTheQuotaUntilTheyEndAndOneAccountAQuarterOfIt)
{
    // The uploads not yet imported may hold 4 GiB, those of one account
    // 1 GiB; what an upload announces is held while it runs (none of these
    // sends a byte).
    struct Case {
        const char* account;
        uint64_t size;
        uint32_t answer;
        const char* what;
    } cases[] = {
        {"importer", (1ull << 30) + 1, uint32_t(EFBIG), "more than an account's share"},
        {"importer", 1ull << 30, 0, "an account's whole share"},
        {"importer", 1, uint32_t(EFBIG), "the share is held, also for the account's other connections"},
        {"importer2", 1ull << 30, 0, "another account's share"},
        {"importer3", 1ull << 30, 0, "a third"},
        {"importer4", (1ull << 30) - 1, 0, "a fourth, a byte short"},
        {"importer5", 2, uint32_t(EFBIG), "the quota is full"},
    };
    std::vector<std::unique_ptr<ZRK_VandraInterface>> sessions;
    for (const Case& c : cases) {
        sessions.push_back(SessionOf(Port(), c.account, SessionPassword(c.account).c_str()));
        ASSERT_TRUE(sessions.back()) << c.what;
        char name[260] = "";
        ASSERT_EQ(sessions.back()->GetNextReportFileName(name), 1);
        EXPECT_EQ(AnnounceUpload(sessions.back()->GetNetTransport(), name, c.size), c.answer) << c.what;
    }
    EXPECT_TRUE(m_server.OutputHas("bytes would pass the 1073741824 bytes one account may hold of the upload quota "
                                   "(1073741824 held by importer)"))
        << m_server.Output();
    EXPECT_TRUE(m_server.OutputHas("bytes would pass the upload quota of 4294967296 bytes"));

    // A dropped upload gives its reservation back: the account's share is
    // free again for its other connection.
    sessions[1].reset();
    EXPECT_TRUE(WaitFor(
        [&] {
            char name[260] = "";
            return sessions[2]->GetNextReportFileName(name) == 1 &&
                   AnnounceUpload(sessions[2]->GetNetTransport(), name, 1ull << 30) == 0;
        },
        5000))
        << m_server.Output();
}

TEST_F(HostileSessions, ErrorsBeforeALoginAndFailedHandshakesAreToldOnceAMinutePerAddress)
{
    // Each kind is told once a minute: a slow machine (a sanitizer build)
    // that takes longer than a minute over either part gets one line more
    // for each minute begun.
    const auto start = std::chrono::steady_clock::now();
    auto linesAllowed = [](std::chrono::steady_clock::time_point from) {
        return size_t(
            1 + std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - from).count());
    };
    // 20,000 requests that need a login, on one connection.
    auto client = std::make_unique<ZRK_NetTransport>();
    uint32_t err = 0;
    ASSERT_TRUE(client->Connect("127.0.0.1", Port(), 5000, &err));
    ZRK_NetMessage request, reply;
    int refused = 0;
    for (int i = 0; i < 20000; ++i) {
        request.Init("GetCommandCount");
        if (!client->SendMessageA(0, &request) || !client->WaitForMessage(10000, &reply)) break;
        refused += std::string(reply.GetCommandName()) == "ERR";
    }
    EXPECT_EQ(refused, 20000);
    char reason[260] = "";
    reply.GetData()->GetTextField(ZRK_NET_ERROR_TEXT_FIELD, reason, sizeof reason);
    EXPECT_STREQ(reason, "Please, login with a valid user name and password.") << "each refusal still says why";

    // 5,000 connections that never finish their TLS handshake.
    const auto handshakes = std::chrono::steady_clock::now();
    for (int i = 0; i < 5000; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(Port());
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server), 0);
        const char junk[] = "GET / HTTP/1.0\r\n\r\n";
        send(fd, junk, sizeof junk - 1, MSG_NOSIGNAL);
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 5000); // the server closes it
        close(fd);
    }
    ASSERT_TRUE(m_server.WaitOutput("TLS handshake failed", 5000)) << m_server.Output().substr(0, 4000);
    const std::string output = m_server.Output();
    EXPECT_LE(Occurrences(output, "Please, login"), 1u) << output.substr(0, 4000);
    EXPECT_LE(Occurrences(output, "authentication failed"), 1u);
    const size_t refusals = Occurrences(output, "request refused before a login - 127.0.0.1");
    EXPECT_GE(refusals, 1u) << output.substr(0, 4000);
    EXPECT_LE(refusals, linesAllowed(start)) << output.substr(0, 4000);
    const size_t failedHandshakes = Occurrences(output, "handshake");
    EXPECT_GE(failedHandshakes, 1u) << output.substr(0, 4000);
    EXPECT_LE(failedHandshakes, linesAllowed(handshakes)) << output.substr(0, 4000);
    EXPECT_LT(Occurrences(output, "\n"), 50u) << "lines for 25,000 hostile events";
    EXPECT_EQ(output.find("ZRK_"), std::string::npos) << "no class names in what a user reads";
}

TEST_F(HostileSessions, AGuesserOfOneNameNeverHoldsBackAnotherNameFromItsAddress)
{
    auto guesser = std::make_unique<ZRK_VandraInterface>();
    uint32_t err = 0, status = 0, id = 0, permissions = 0;
    ASSERT_TRUE(guesser->Connect("127.0.0.1", Port(), 10000, &err));
    int accepted = 0;
    for (int round = 0; round < 8; ++round) {
        for (int i = 0; i < 4; ++i)
            guesser->Login(kNobody, ("guess-" + std::to_string(round * 4 + i)).c_str(), &status, &id, &permissions);
        accepted += SessionOf(Port(), kAdmin, kAdminPassword) != nullptr;
    }
    EXPECT_EQ(accepted, 8) << m_server.Output();
    // The guessed name itself waits, also with its right password.
    EXPECT_FALSE(SessionOf(Port(), kNobody, kNobodyPassword));
    EXPECT_TRUE(m_server.OutputHas("control login: too many failed logins from 127.0.0.1: nobits"))
        << m_server.Output();
}

TEST_F(HostileSessions, OnlySessionsThatLoggedInAreToldDisconnected)
{
    // Failed logins, then tries refused unchecked (the name waits), each on
    // a connection of its own that then ends.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(SessionOf(Port(), kNobody, ("guess-" + std::to_string(i)).c_str())) << i;
    // A session that logged in and then failed a login was told as
    // connected: its end is told too.
    auto relogin = SessionOf(Port(), "other", "other-pw-1");
    ASSERT_TRUE(relogin);
    uint32_t status = 1, id = 0, permissions = 0;
    relogin->Login("other", "wrong-pw", &status, &id, &permissions);
    EXPECT_EQ(status, 0u);
    relogin.reset();
    EXPECT_TRUE(SessionOf(Port(), kAdmin, kAdminPassword));
    // Once the server has stopped, every connection's end has been told.
    EXPECT_EQ(m_server.Stop(), 0);
    const std::string output = m_server.Output();
    EXPECT_EQ(Occurrences(output, " - Connected"), 2u) << output;
    EXPECT_EQ(Occurrences(output, " - Disconnected"), 2u) << output;
    EXPECT_EQ(Occurrences(output, "other@"), 2u) << output;
    // The eight others: one line for the address and the minute.
    EXPECT_EQ(Occurrences(output, "nobits@"), 1u) << output;
    EXPECT_EQ(Occurrences(output, "control login: disconnected without a login from 127.0.0.1: nobits@"), 1u) << output;
}

TEST(HostileHandshakes, AClientThatGivesUpBeforeTheConnectionIsSetUpIsNoFailedHandshake)
{
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home()));
    ASSERT_TRUE(server.StartReady()) << server.Output();
    // While the server does not answer (its process stopped), clients give
    // up: vandrac reconnecting over the local socket, as any client over
    // TCP, sends its TLS hello and closes when its time runs out; another
    // connects and closes at once. A fourth sends what is no TLS at all.
    ASSERT_EQ(kill(server.Pid(), SIGSTOP), 0);
    uint32_t err = 0;
    EXPECT_FALSE(ZRK_NetLink::ConnectLocal(server.LocalSocket().c_str(), 5000, 300, &err));
    EXPECT_EQ(err, uint32_t(ZRK_ERR_TIMEOUT));
    EXPECT_FALSE(ZRK_NetLink::Connect("127.0.0.1", server.Port(), 5000, 300, &err));
    EXPECT_EQ(err, uint32_t(ZRK_ERR_TIMEOUT));
    const int plain = ConnectFrom("127.0.0.22", server.Port());
    const int junk = ConnectFrom("127.0.0.23", server.Port());
    ASSERT_GE(plain, 0);
    ASSERT_GE(junk, 0);
    const char http[] = "GET / HTTP/1.0\r\n\r\n";
    EXPECT_EQ(send(junk, http, sizeof http - 1, MSG_NOSIGNAL), ssize_t(sizeof http - 1));
    close(plain);
    close(junk);
    ASSERT_EQ(kill(server.Pid(), SIGCONT), 0);

    const std::string gaveUp = "connection closed by the client before it was set up - ";
    for (const std::string& line : {gaveUp + "local uid 0 (", gaveUp + "127.0.0.1 (", gaveUp + "127.0.0.22 (",
                                    std::string("connection closed: TLS handshake failed (Secure connection failed) "
                                                "- 127.0.0.23 (")})
        EXPECT_TRUE(server.WaitOutput(line, 10000)) << line << "\n" << server.Output();
    EXPECT_EQ(Occurrences(server.Output(), "TLS handshake failed"), 1u) << server.Output();
}
