// The SMB client against the throwaway Samba server: listings, shares, disk
// space, and the failures a user meets (wrong password, closed port, a
// server that never answers) as clear errors within the time-out.
#include "WPQ_SmbTestServer.h"
#include "ZRK_Error.h"
#include "net/WPQ_SmbClient.h"
#include "net/WPQ_SmbLogins.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{

// Checks the client from outside: a test stores an account in the process-wide login table, builds
// a client with its own time-out and hands it parsed paths, then compares return values, error
// codes and results. The calls take no user or password, so the account has to come from that
// table, which the fixture empties around each test. One test compares the client's answers with
// the same folder and volume seen locally; the other provokes failures and measures how long they
// take.
WPQ_NetworkPath Path(const std::string& text)
{
    WPQ_NetworkPath p;
    EXPECT_EQ(p.Parse(text.c_str()), 1) << text;
    return p;
}

// A loopback port that accepts connections (the kernel does) but whose
// program never reads or answers.
class SilentServer
{
  public:
    SilentServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // The port in the address is still 0, so the kernel picks a free one and getsockname reads
        // it back. If a step fails, m_port stays 0, which the test checks before using it.
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(m_fd, 8) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~SilentServer() { close(m_fd); }
    unsigned Port() const { return m_port; }

  private:
    int m_fd = -1;
    unsigned m_port = 0;
};

class SmbClientTest : public ::testing::Test
{
  protected:
    // Logins outlive a single test, so a wrong password stored by one would otherwise still be
    // there for the next.
    void SetUp() override { WPQ_SmbLogins::Instance().Clear(); }
    void TearDown() override { WPQ_SmbLogins::Instance().Clear(); }
};

} // namespace

TEST_F(SmbClientTest, ListsSharesSpaceAndAFolderWithItsEntries)
{
    WPQ_NEED_SMB_SERVER(server);
    ASSERT_EQ(WPQ_SmbLogins::Instance().SetConnection(("//" + server->host).c_str(), server->user.c_str(),
                                                      server->password.c_str()),
              1);
    std::string network;
    std::string local = server->TestFolder(&network);
    std::filesystem::create_directories(local + "/sub");
    std::ofstream(local + "/five.txt") << "12345";
    // Percent, hash and semicolon have a meaning of their own in URLs; the name must come back
    // unchanged, with its 10 bytes.
    std::ofstream(local + "/100% sure #1;x.txt") << "1234567890";
    std::filesystem::permissions(local + "/sub", std::filesystem::perms(0755));

    WPQ_SmbClient client(5000);
    ASSERT_EQ(client.IsValid(), 1);
    std::vector<WPQ_SmbClient::Share> shares;
    uint32_t err = 0;
    ASSERT_EQ(client.ListShares(Path("//" + server->host), &shares, &err), 1) << ZRK_GetErrorDescr(err);
    std::map<std::string, uint32_t> types;
    for (const auto& s : shares)
        types[s.name] = s.type;
    EXPECT_EQ(types[server->share], uint32_t(WPQ_SmbClient::kShareDisk));
    EXPECT_EQ(types[server->share2], uint32_t(WPQ_SmbClient::kShareDisk));
    EXPECT_EQ(types["IPC$"], uint32_t(WPQ_SmbClient::kShareIpc));

    // The share's volume is the local volume of its folder.
    uint64_t total = 0, free = 0;
    ASSERT_EQ(client.GetShareSpace(Path(server->ShareName()), &total, &free, &err), 1) << ZRK_GetErrorDescr(err);
    struct statvfs vfs;
    ASSERT_EQ(statvfs(server->dir.c_str(), &vfs), 0);
    // statvfs counts blocks in units of f_frsize: 1000 blocks of 4096 bytes make 4096000 bytes.
    EXPECT_EQ(total, uint64_t(vfs.f_blocks) * vfs.f_frsize);
    uint64_t localFree = uint64_t(vfs.f_bavail) * vfs.f_frsize;
    EXPECT_NEAR(double(free), double(localFree), double(1ull << 30)); // other programs write meanwhile

    ASSERT_EQ(client.OpenDir(Path(network), &err), 1) << ZRK_GetErrorDescr(err);
    std::map<std::string, std::pair<bool, uint64_t>> seen;
    WPQ_SmbClient::Entry e;
    while (client.ReadDir(&e))
        seen[e.name] = {e.isDir, e.size};
    client.CloseDir();
    // Just the three names made above: a reported "." or ".." would raise the count.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen["sub"].first, true);
    EXPECT_EQ(seen["five.txt"].second, 5u);
    EXPECT_EQ(seen["100% sure #1;x.txt"].second, 10u);

    ASSERT_EQ(client.Stat(Path(network + "/five.txt"), &e, &err), 1);
    EXPECT_FALSE(e.isDir);
    EXPECT_EQ(e.size, 5u);
    EXPECT_EQ(client.Stat(Path(network + "/missing"), &e, &err), 0);
    EXPECT_EQ(err, uint32_t(ENOENT));
}

TEST_F(SmbClientTest, FailuresAreClearAndEndWithinTheTimeOut)
{
    WPQ_NEED_SMB_SERVER(server);
    ASSERT_EQ(WPQ_SmbLogins::Instance().SetConnection(("//" + server->host).c_str(), server->user.c_str(), "wrong"), 1);
    std::string host = server->host.substr(0, server->host.find(':'));
    SilentServer silent;
    ASSERT_NE(silent.Port(), 0u);
    // The wrong password matters in the first case alone: in the other two the connection never
    // gets as far as a logon.
    struct Case {
        std::string path;
        uint32_t err;
    } cases[] = {
        {server->ShareName(), ZRK_ERR_LOGON_FAILED},
        {"//" + host + ":1/" + server->share, uint32_t(ECONNREFUSED)},
        {"//" + host + ":" + std::to_string(silent.Port()) + "/" + server->share, uint32_t(ETIMEDOUT)},
    };
    for (const Case& c : cases) {
        // The limit checked below is 5000 ms, well above this time-out of 1500, so a slow machine
        // does not fail the test but a much longer wait does.
        WPQ_SmbClient client(1500);
        uint32_t err = 0;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.OpenDir(Path(c.path), &err), 0) << c.path;
        auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(err, c.err) << c.path << ": " << ZRK_GetErrorDescr(err);
        EXPECT_LT(ms, 5000) << c.path;
    }
    // An anonymous logon is refused by this server as well.
    WPQ_SmbLogins::Instance().Clear();
    WPQ_SmbClient client(1500);
    uint32_t err = 0;
    std::vector<WPQ_SmbClient::Share> shares;
    EXPECT_EQ(client.OpenDir(Path(server->ShareName()), &err), 0);
    EXPECT_EQ(err, ZRK_ERR_LOGON_FAILED) << ZRK_GetErrorDescr(err);
}
