// Discovery of servers by multicast DNS through a real Avahi daemon (the
// throwaway one of scripts/mdns-test-daemon.sh, on a network of its own,
// announcing the test Samba server's port), and the hosts a user gives.
#include "WPQ_SmbTestServer.h"
#include "ZRK_Error.h"
#include "net/WPQ_MdnsBrowser.h"
#include "net/WPQ_SmbLogins.h"
#include "net/ZRK_NetEnumManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{

// Points the D-Bus system bus at address for the test (avahi-client reads it
// when it connects) and back afterwards.
class SystemBus
{
  public:
    explicit SystemBus(const std::string& address)
    {
        const char* old = getenv("DBUS_SYSTEM_BUS_ADDRESS");
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    ~SystemBus()
    {
        if (m_had)
            setenv("DBUS_SYSTEM_BUS_ADDRESS", m_old.c_str(), 1);
        else
            unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

  private:
    bool m_had = false;
    std::string m_old;
};

} // namespace

TEST(NetDiscovery, AnnouncedServerIsFoundResolvedAndListed)
{
    WPQ_NEED_SMB_SERVER(smb);
    const char* bus = getenv("VANDRA_TEST_MDNS");
    if (!bus || !*bus) GTEST_SKIP() << "VANDRA_TEST_MDNS is not set: start scripts/mdns-test-daemon.sh";
    SystemBus scope(bus);
    std::vector<WPQ_MdnsBrowser::Server> servers;
    uint32_t err = 0;
    ASSERT_EQ(WPQ_MdnsBrowser::Browse(5000, nullptr, &servers, &err), 1) << ZRK_GetErrorDescr(err);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].host, smb->host);
    EXPECT_EQ(servers[0].name, "Vandra Test NAS");

    // A network search finds it there, with no host given, and lists its
    // shares (the pipe share's listing needs no account; opening a share does).
    WPQ_SmbLogins::Instance().Clear();
    ZRK_NetEnumManager m;
    m.SetTimeout(3000);
    ASSERT_EQ(m.EnumNetwork(), 1);
    ASSERT_EQ(m.StartProcess(ZRK_NetEnumManager::kModeSpace, 2, "Searching ..."), 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m.IsRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m.StopAll();
    ZRK_NetEnumServer* server = nullptr;
    ASSERT_EQ(m.GetServer(smb->host.c_str(), &server), 1);
    EXPECT_STREQ(server->GetProvider(), "mDNS");
    EXPECT_STREQ(server->GetComment(), "Vandra Test NAS");
    EXPECT_EQ(server->GetShareCount(), 2u);
    EXPECT_EQ(server->GetStatus(), uint32_t(ZRK_NetEnumServer::kStatusPartial)); // no account: shares refused
    EXPECT_GE(m.GetTotalNetworks(), 1u);
}

TEST(NetDiscovery, ServersOnlySearchVisitsTheGivenHosts)
{
    WPQ_SmbLogins::Instance().Clear();
    ZRK_NetEnumManager m;
    m.SetTimeout(1000);
    m.SetDiscoveryWait(500);
    m.SetHostList("127.0.0.1:1; ,  //127.0.0.1:2/");
    ASSERT_EQ(m.EnumServers(), 1);
    ASSERT_EQ(m.StartProcess(ZRK_NetEnumManager::kModeSpace, 1, "Searching ..."), 1);
    while (m.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m.GetProcessStatus(), ZRK_STATUS_COMPLETED);
    m.StopAll();
    // Servers only: found, their shares not asked for (a daemon, where one
    // runs, may add the servers it announces).
    for (const char* host : {"127.0.0.1:1", "127.0.0.1:2"}) {
        ZRK_NetEnumServer* server = nullptr;
        ASSERT_EQ(m.GetServer(host, &server), 1) << host;
        EXPECT_STREQ(server->GetProvider(), "Host List");
        EXPECT_EQ(server->GetStatus(), uint32_t(ZRK_NetEnumServer::kStatusFound));
        EXPECT_EQ(server->GetShareCount(), 0u);
    }
}
