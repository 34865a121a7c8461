// Network enumeration against the throwaway Samba server: servers, shares
// with their disk space, the log, failures, and the selection and sorting
// the dialogs use.
#include "WPQ_SmbTestServer.h"
#include "net/WPQ_SmbLogins.h"
#include "net/ZRK_NetEnumManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{

// Runs the queued work to its end (or fails after 30 s) and stops the workers.
uint32_t RunToEnd(ZRK_NetEnumManager* m, uint32_t threads)
{
    EXPECT_EQ(m->StartProcess(ZRK_NetEnumManager::kModeSpace, threads, "Searching Network Shares ..."), 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m->IsRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    uint32_t status = m->GetProcessStatus();
    EXPECT_EQ(m->StopAll(), 1);
    EXPECT_EQ(m->GetProcessStatus(), ZRK_STATUS_IDLE);
    return status;
}

std::string LogText(ZRK_NetEnumManager* m)
{
    std::string text;
    for (const auto& msg : m->GetNetEnumLog()->GetMessages(0))
        text += std::to_string(msg.level) + " " + msg.text + "\n";
    return text;
}

class NetEnumTest : public ::testing::Test
{
  protected:
    void SetUp() override { WPQ_SmbLogins::Instance().Clear(); }
    void TearDown() override { WPQ_SmbLogins::Instance().Clear(); }
};

} // namespace

TEST_F(NetEnumTest, ListsTheSharesOfAHostWithTheirSpace)
{
    WPQ_NEED_SMB_SERVER(server);
    WPQ_SmbLogins::Instance().SetConnection(("//" + server->host).c_str(), server->user.c_str(),
                                            server->password.c_str());
    ZRK_NetEnumManager m;
    m.SetTimeout(3000);
    ASSERT_EQ(m.EnumShares(("//" + server->host).c_str()), 1);
    ASSERT_EQ(m.EnumShares("127.0.0.1:1"), 1); // nobody listens there
    EXPECT_EQ(m.EnumShares("bad host/x"), 0);
    EXPECT_EQ(RunToEnd(&m, 2), 1u); // one host answered: the run succeeded
    EXPECT_EQ(m.GetProgress(), 100u);
    ASSERT_EQ(m.GetServerCount(), 2u);

    ZRK_NetEnumServer* s = nullptr;
    ASSERT_EQ(m.GetServer(server->host.c_str(), &s), 1);
    EXPECT_EQ(s->GetStatus(), uint32_t(ZRK_NetEnumServer::kStatusReady));
    ASSERT_EQ(s->GetShareCount(), 2u); // the disk shares; the pipe share is left out
    ZRK_NetEnumShare* share = s->GetShareList()->FindShare(server->ShareName().c_str());
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->IsAccessible(), 1);
    EXPECT_STREQ(share->GetComment(), "Vandra test share");
    EXPECT_GT(share->GetTotalDiskSpace(), 0u);
    // Both shares lie on one volume: counted once with distinct volumes.
    EXPECT_EQ(s->GetTotalDiskSpace(1), share->GetTotalDiskSpace());
    EXPECT_EQ(s->GetTotalDiskSpace(0), 2 * share->GetTotalDiskSpace());
    EXPECT_EQ(m.GetTotalShares(), 2u);

    ZRK_NetEnumServer* dead = nullptr;
    ASSERT_EQ(m.GetServer("127.0.0.1:1", &dead), 1);
    EXPECT_EQ(dead->GetStatus(), uint32_t(ZRK_NetEnumServer::kStatusFailed));
    EXPECT_EQ(dead->GetErrorCode(), uint32_t(ECONNREFUSED));
    std::string log = LogText(&m);
    EXPECT_NE(log.find("5 Cannot list the shares of 127.0.0.1:1 (Connection refused)"), std::string::npos) << log;
    EXPECT_EQ(m.GetNetEnumLog()->GetErrorCount(), 1u);

    // The selection the dialogs make, and what a classification gets.
    m.SelectAllShares(1);
    EXPECT_EQ(m.GetSelectedShares(), 2u);
    ZRK_List<uint32_t> inputs;
    ASSERT_EQ(s->GetSelectedShares(&inputs), 1);
    ASSERT_EQ(inputs.Count(), 2u);
    EXPECT_TRUE(inputs.GetListItem(server->ShareName().c_str()) != nullptr);
    ZRK_List<ZRK_NetEnumShare*> all;
    ASSERT_EQ(m.FillShareList(&all), 1);
    EXPECT_EQ(all.Count(), 2u);
    m.SelectAllShares(0);
    EXPECT_EQ(m.GetSelectedShares(), 0u);

    // A copied server stands alone.
    ZRK_NetEnumServer copy(*s);
    m.ClearAll();
    EXPECT_EQ(m.GetServerCount(), 0u);
    EXPECT_EQ(copy.GetShareCount(), 2u);
    EXPECT_NE(copy.GetShareList()->FindShare(server->ShareName().c_str()), nullptr);
}

TEST_F(NetEnumTest, NetworkSearchVisitsTheGivenHostsAndAFailedSearchSaysSo)
{
    WPQ_NEED_SMB_SERVER(server);
    // The user's share logins name the server: a search visits it.
    WPQ_SmbLogins::Instance().SetConnection(server->ShareName().c_str(), server->user.c_str(),
                                            server->password.c_str());
    ZRK_NetEnumManager m;
    m.SetTimeout(3000);
    m.SetDiscoveryWait(200);
    ASSERT_EQ(m.EnumNetwork(), 1);
    EXPECT_EQ(RunToEnd(&m, 4), 1u);
    ZRK_NetEnumServer* s = nullptr;
    ASSERT_EQ(m.GetServer(server->host.c_str(), &s), 1) << LogText(&m);
    // Found as a given host (or first through an announcement, where a
    // daemon of the tests runs and this process has spoken to it).
    EXPECT_TRUE(std::string(s->GetProvider()) == "Host List" || std::string(s->GetProvider()) == "mDNS");
    EXPECT_EQ(s->GetShareCount(), 2u);
    EXPECT_GE(m.GetTotalNetworks(), 1u);

    // Only a host that cannot be reached: the run fails.
    ZRK_NetEnumManager dead;
    dead.SetTimeout(1000);
    ASSERT_EQ(dead.EnumShares("127.0.0.1:1"), 1);
    EXPECT_EQ(RunToEnd(&dead, 1), 0u);
    char status[260];
    dead.GetStatusString(status, sizeof status);
    EXPECT_STREQ(status, "Operation Failed");
    EXPECT_EQ(dead.StartProcess(0, 1, "again"), 0); // nothing queued
}

TEST(NetEnumRecords, SortCodesSelectionAndSpace)
{
    ZRK_NetEnumManager m;
    struct Spec {
        const char* host;
        const char* comment;
        uint64_t total, free;
        int shares;
    } specs[] = {{"beta", "b", 100, 50, 2}, {"Alpha", "c", 300, 30, 1}, {"gamma", "a", 200, 190, 3}};
    for (const Spec& spec : specs) {
        auto* s = new ZRK_NetEnumServer();
        s->SetHostName(spec.host);
        s->SetComment(spec.comment);
        for (int i = 0; i < spec.shares; ++i) {
            ZRK_NetEnumShare share;
            share.SetNetworkPath((std::string("//") + spec.host + "/s" + std::to_string(i)).c_str());
            share.SetAccessible(i != 2); // gamma's third share could not be opened
            share.SetDiskSpace(spec.total, spec.free);
            ASSERT_EQ(s->GetShareList()->AddShare(share, nullptr), 1);
        }
        ASSERT_EQ(m.GetServerList()->AddItemToTail(s, s->GetHostName()), 1);
    }
    auto order = [&] {
        std::string o;
        for (auto* i = m.GetServerList()->GetHead(); i; i = i->GetNext())
            o += std::string(i->GetValue()->GetHostName()) + " ";
        return o;
    };
    struct Case {
        uint32_t code;
        const char* order;
    } cases[] = {
        {0, "Alpha beta gamma "},  {1, "gamma beta Alpha "},  {2, "Alpha beta gamma "},  {3, "gamma beta Alpha "},
        {6, "beta gamma Alpha "},  {7, "Alpha gamma beta "},  {10, "Alpha beta gamma "}, {13, "gamma beta Alpha "},
        {14, "gamma beta Alpha "}, {15, "Alpha beta gamma "},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(m.SortServers(c.code), 1);
        EXPECT_EQ(order(), c.order) << "code " << c.code;
    }
    EXPECT_EQ(m.SortServers(16), 0);
    ZRK_NetEnumServer* s = nullptr;
    EXPECT_EQ(m.GetServer("alpha", &s), 0); // exact, as the dialogs look rows up
    ASSERT_EQ(m.GetServer("gamma", &s), 1);
    m.SelectAllShares(1);
    EXPECT_EQ(s->GetSelectedShareCount(), 2u); // the inaccessible share stays unselected
    EXPECT_EQ(m.GetSelectedShares(), 5u);
    EXPECT_DOUBLE_EQ(s->GetFreeSpacePercent(), 95.0);
    EXPECT_DOUBLE_EQ(s->GetMinFreeSpacePercent(), 95.0);
    EXPECT_EQ(s->GetUsedDiskSpace(1), 10u);
    EXPECT_EQ(s->GetUsedDiskSpace(0), 30u);
    m.SelectAllServers(1);
    for (auto* i = m.GetServerList()->GetHead(); i; i = i->GetNext())
        EXPECT_EQ(i->GetValue()->IsSelected(), 1);
}
