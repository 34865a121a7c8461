// Network drives against the throwaway Samba server: connecting under a
// drive name and without one, the names that are free, refusals, and the
// server's share connector.
#include "WPQ_SmbTestServer.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "base/WPQ_NetworkPath.h"
#include "net/WPQ_NetDriveTable.h"
#include "net/WPQ_SmbLogins.h"
#include "net/ZRK_NetDrives.h"
#include "net/ZRK_NetShareCtrl.h"
#include "volumes/ZRK_NetShareList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{

// Connects and disconnects drives through the two drive functions and through the share connector,
// then looks at the state they leave in three places: the drive table, the login table and the
// list of free letters. The two tables are shared by the whole process, so the fixture empties
// them around each test. A connection under a letter must show in all three, while a refused or
// dropped one must leave no trace. FreeLetters collects the letters from a config object that the
// library call fills with fields.
std::vector<std::string> FreeLetters()
{
    ZRK_ConfigObj letters("Letters");
    uint32_t err = 0;
    EXPECT_EQ(ZRK_GetAvailableDiskLetters(&letters, &err), 1);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < letters.GetFieldCount(); ++i) {
        ZRK_Field* f = nullptr;
        // Fields with other names are passed over; a letter comes without its colon, as "E".
        if (letters.GetFieldByIndex(i, &f) && strcmp(f->GetName(), "Letter") == 0) names.push_back(f->GetValue());
    }
    return names;
}

bool Has(const std::vector<std::string>& v, const char* name)
{
    return std::find(v.begin(), v.end(), name) != v.end();
}

class NetDrivesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        WPQ_SmbLogins::Instance().Clear();
        WPQ_NetDriveTable::Instance().DisconnectAll();
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so drives left connected by a broken test do not reach
        // the next one.
        WPQ_NetDriveTable::Instance().DisconnectAll();
        WPQ_SmbLogins::Instance().Clear();
    }
};

} // namespace

TEST_F(NetDrivesTest, ConnectUnderANameAndDisconnect)
{
    WPQ_NEED_SMB_SERVER(server);
    const std::string share = server->ShareName();
    // SetUp has emptied the drive table, so the whole alphabet is free at the start.
    EXPECT_EQ(FreeLetters().size(), 26u);
    uint32_t err = 0;
    // The name has a colon here and none in later calls; both forms mean the same drive, listed as
    // "E".
    ASSERT_EQ(ZRK_ConnectNetworkDrive("E:", share.c_str(), server->user.c_str(), server->password.c_str(), &err), 1)
        << ZRK_GetErrorDescr(err);
    std::vector<std::string> letters = FreeLetters();
    EXPECT_FALSE(Has(letters, "E"));
    EXPECT_TRUE(Has(letters, "F"));
    // The connection's account serves the share's paths.
    WPQ_NetworkPath path;
    // A folder below the share, to show that the login covers more than the share's own path.
    path.Parse((share + "/deep").c_str());
    WPQ_SmbLogin login;
    ASSERT_EQ(WPQ_SmbLogins::Instance().Find(path, &login), 1);
    EXPECT_EQ(login.user, server->user);
    // Name and share are taken now.
    EXPECT_EQ(ZRK_ConnectNetworkDrive("E", ("//" + server->host + "/" + server->share2).c_str(), server->user.c_str(),
                                      server->password.c_str(), &err),
              0);
    EXPECT_EQ(err, uint32_t(EBUSY));
    // The other way round: with no name given, only the share can clash.
    EXPECT_EQ(ZRK_ConnectNetworkDrive(nullptr, share.c_str(), nullptr, nullptr, &err), 0);
    EXPECT_EQ(err, uint32_t(EBUSY));

    EXPECT_EQ(ZRK_DisconnectNetworkDrive("E:", 1, &err), 1) << ZRK_GetErrorDescr(err);
    EXPECT_TRUE(Has(FreeLetters(), "E"));
    // The login goes with the drive: the path that found an account above now finds none.
    EXPECT_EQ(WPQ_SmbLogins::Instance().Find(path, &login), 0);
    EXPECT_EQ(ZRK_DisconnectNetworkDrive("E", 1, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_NOT_FOUND);

    // Without a name the share names the connection.
    ASSERT_EQ(ZRK_ConnectNetworkDrive(nullptr, share.c_str(), server->user.c_str(), server->password.c_str(), &err), 1);
    EXPECT_EQ(WPQ_NetDriveTable::Instance().GetDrives().size(), 1u);
    EXPECT_EQ(ZRK_DisconnectNetworkDrive(share.c_str(), 0, &err), 1);
    EXPECT_TRUE(WPQ_NetDriveTable::Instance().GetDrives().empty());
}

TEST_F(NetDrivesTest, RefusedConnectionsLeaveNothingBehind)
{
    WPQ_NEED_SMB_SERVER(server);
    const std::string share = server->ShareName();
    // The first two rows fail at the server, the other three through their arguments: a name that
    // is not a drive letter, a remote without a server, and a folder below the share.
    struct Case {
        const char* local;
        std::string remote;
        const char* password;
        uint32_t err;
    } cases[] = {
        {"E", share, "wrong", ZRK_ERR_LOGON_FAILED},
        {"E", "//" + server->host + "/nosuchshare", server->password.c_str(), uint32_t(ENOENT)},
        {"../etc", share, server->password.c_str(), ZRK_ERR_INVALID_ARG},
        {"E", "/local/folder", server->password.c_str(), ZRK_ERR_INVALID_ARG},
        {"E", share + "/below", server->password.c_str(), ZRK_ERR_INVALID_ARG},
    };
    for (const Case& c : cases) {
        uint32_t err = 0;
        EXPECT_EQ(ZRK_ConnectNetworkDrive(c.local, c.remote.c_str(), server->user.c_str(), c.password, &err), 0)
            << c.remote;
        EXPECT_EQ(err, c.err) << c.remote << ": " << ZRK_GetErrorDescr(err);
        // Four of the five rows ask for E, so a drive left over from one row could make the next
        // fail with EBUSY instead of its own error.
        EXPECT_TRUE(WPQ_NetDriveTable::Instance().GetDrives().empty());
        EXPECT_EQ(FreeLetters().size(), 26u);
        EXPECT_TRUE(WPQ_SmbLogins::Instance().GetKnownServers().empty());
    }
}

TEST_F(NetDrivesTest, ShareConnectorConnectsTheAutoConnectSharesAndDropsThem)
{
    WPQ_NEED_SMB_SERVER(server);
    ZRK_NetShareList list;
    ZRK_NetShareInfo good, bad, manual;
    good.SetShareName(server->ShareName().c_str());
    good.SetAutoConnect(1);
    good.SetAssignDriveLetter(1);
    good.SetDriveLetter("G");
    good.SetUseCustomLogin(1);
    good.SetUserName(server->user.c_str());
    good.SetPassword(server->password.c_str());
    // Copies the auto-connect flag and the login settings too, so only share, letter and password
    // differ.
    bad = good;
    bad.SetShareName(("//" + server->host + "/" + server->share2).c_str());
    bad.SetDriveLetter("H");
    bad.SetPassword("wrong");
    // Keeps the letter G as well, which does not clash because this share is not connected with
    // auto-connect off.
    manual = good;
    manual.SetShareName("//127.0.0.1:1/never");
    manual.SetAutoConnect(0);
    ASSERT_EQ(list.AddShare(good, nullptr), 1);
    ASSERT_EQ(list.AddShare(bad, nullptr), 1);
    ASSERT_EQ(list.AddShare(manual, nullptr), 1);
    list.SetSharesStatus(10);

    ZRK_NetShareCtrl ctrl;
    // Gives 1 although one share is going to fail, so each outcome has to be read per share, after
    // Wait.
    ASSERT_EQ(ctrl.ConnectNetworkShares(&list, 0), 1);
    ctrl.Wait(30000);
    uint32_t err = 0;
    EXPECT_EQ(ctrl.GetShareStatus(good.GetShareName(), &err), uint32_t(ZRK_NetShareCtrl::kStatusConnected));
    EXPECT_EQ(ctrl.GetShareStatus(bad.GetShareName(), &err), uint32_t(ZRK_NetShareCtrl::kStatusFailed));
    EXPECT_EQ(err, ZRK_ERR_LOGON_FAILED);
    EXPECT_EQ(ctrl.GetShareStatus(manual.GetShareName(), &err), uint32_t(ZRK_NetShareCtrl::kStatusIdle));
    // The connector holds the statuses itself; this call brings them into the list's entries,
    // where one is read back.
    ctrl.ApplyStatus(&list);
    ZRK_NetShareInfo* s = nullptr;
    ASSERT_EQ(list.GetShare(good.GetShareName(), &s), 1);
    EXPECT_EQ(s->GetStatus(), uint32_t(ZRK_NetShareCtrl::kStatusConnected));
    EXPECT_FALSE(Has(FreeLetters(), "G"));
    // The failed share's letter stays free, as after a refused direct connection.
    EXPECT_TRUE(Has(FreeLetters(), "H"));
    // The list's logins serve the listed shares, connected or not.
    WPQ_NetworkPath path;
    path.Parse("//127.0.0.1:1/never/x");
    WPQ_SmbLogin login;
    // This share took over the custom login from the first one when it was copied, so an account
    // is found though its status is idle.
    EXPECT_EQ(WPQ_SmbLogins::Instance().Find(path, &login), 1);

    // The letter and the table are checked here, before TearDown would empty the table anyway, so
    // the result is the connector's own doing.
    ASSERT_EQ(ctrl.StopAll(), 1);
    EXPECT_TRUE(Has(FreeLetters(), "G"));
    EXPECT_TRUE(WPQ_NetDriveTable::Instance().GetDrives().empty());
}
