// The server's network drives and share list through the control protocol,
// against the real vandras program and the throwaway Samba server.
#include "VandrasTestKit.h"
#include "WPQ_SmbTestServer.h"

#include "ZRK_ConfigObj.h"
#include "config/ZRK_WpqUserList.h"
#include "volumes/ZRK_NetShareList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace vandratest;

namespace
{

constexpr const char* kViewer = "viewer";
constexpr const char* kViewerPassword = "viewer-Secret-3";

std::vector<std::string> Letters(ZRK_VandraInterface* client)
{
    std::vector<std::string> names;
    ZRK_ConfigObj* letters = nullptr;
    if (!client->GetAvailableDiskLetters(&letters)) return names;
    for (ZRK_Field* f = letters->GetFieldList()->GetHead(); f; f = f->GetNext())
        if (f->HasName("Letter")) names.push_back(f->GetValue());
    delete letters;
    return names;
}

bool Has(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The server's share list as a client sees it.
bool ShareStatus(ZRK_VandraInterface* client, const std::string& name, uint32_t* status, std::string* password)
{
    ZRK_NetShareList list;
    ZRK_NetShareInfo* share = nullptr;
    if (!client->GetNetShareList(&list) || !list.GetShare(name.c_str(), &share)) return false;
    *status = share->GetStatus();
    *password = share->GetPassword();
    return true;
}

} // namespace

TEST(VandrasNetwork, DrivesAndTheShareListThroughTheRequests)
{
    WPQ_NEED_SMB_SERVER(smb);
    const std::string share = smb->ShareName();
    const std::string share2 = "//" + smb->host + "/" + smb->share2;
    VandrasServer server;
    // The share list connects the first share at start, with its own login;
    // a user without the server permission may look but not connect.
    ASSERT_TRUE(WriteServerConfig(server.Home(), [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        ZRK_NetShareInfo info;
        info.SetShareName(share.c_str());
        info.SetAutoConnect(1);
        info.SetUseCustomLogin(1);
        info.SetUserName(smb->user.c_str());
        info.SetPassword(smb->password.c_str());
        user.GetNetShares()->AddShare(info, nullptr);
        ZRK_WpqUser* viewer = nullptr;
        user.GetUserList()->AddUser(kViewer, kViewerPassword, ZRK_PERMISSION_VIEW_REPORTS, &viewer);
    }));
    ASSERT_TRUE(server.StartReady()) << server.Output();
    auto client = LoginClient(server.Port());
    ASSERT_TRUE(client);

    // The connector reports the share connected; the password stays on the server.
    uint32_t status = 0;
    std::string password;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (ShareStatus(client.get(), share, &status, &password) && status != 1 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(status, 1u) << server.Output();
    EXPECT_TRUE(password.empty());

    // A drive under a name, with the account given in the request.
    EXPECT_TRUE(Has(Letters(client.get()), "E"));
    char message[260] = "x";
    ASSERT_EQ(
        client->ConnectNetworkDrive("E:", share2.c_str(), smb->user.c_str(), smb->password.c_str(), &status, message),
        1);
    EXPECT_EQ(status, 1u) << message;
    EXPECT_STREQ(message, "");
    EXPECT_FALSE(Has(Letters(client.get()), "E"));

    // Failures of the connection are answers, not failed requests.
    ASSERT_EQ(client->ConnectNetworkDrive("F", share2.c_str(), smb->user.c_str(), "wrong", &status, message), 1);
    EXPECT_EQ(status, 0u);
    EXPECT_STREQ(message, "Device or resource busy"); // the share is connected already
    ASSERT_EQ(client->DisconnectNetworkDrive("E", 1, &status, message), 1);
    EXPECT_EQ(status, 1u) << message;
    EXPECT_TRUE(Has(Letters(client.get()), "E"));
    ASSERT_EQ(client->ConnectNetworkDrive("F", share2.c_str(), smb->user.c_str(), "wrong", &status, message), 1);
    EXPECT_EQ(status, 0u);
    EXPECT_STREQ(message, "Unknown user name or bad password");
    ASSERT_EQ(client->DisconnectNetworkDrive("F", 0, &status, message), 1);
    EXPECT_EQ(status, 0u);
    EXPECT_STREQ(message, "Item not found");

    // A list sent back without passwords keeps the stored ones.
    ZRK_NetShareList list;
    ASSERT_EQ(client->GetNetShareList(&list), 1);
    ZRK_NetShareInfo added;
    added.SetShareName(share2.c_str());
    ASSERT_EQ(list.AddShare(added, nullptr), 1);
    ASSERT_EQ(client->SetNetShareList(&list), 1);
    ZRK_NetShareList again;
    ASSERT_EQ(client->GetNetShareList(&again), 1);
    EXPECT_EQ(again.Count(), 2u);

    // Without the permission: refused before anything is done.
    auto viewer = LoginClient(server.Port(), kViewer, kViewerPassword);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(
        viewer->ConnectNetworkDrive("G", share2.c_str(), smb->user.c_str(), smb->password.c_str(), &status, message),
        0);
    EXPECT_EQ(viewer->SetNetShareList(&list), 0);
    EXPECT_EQ(Letters(viewer.get()).empty(), false);

    ASSERT_EQ(client->StopServer(), 1);
    EXPECT_EQ(server.WaitExit(20000), 0) << server.Output();
    std::string output = server.Output();
    EXPECT_NE(output.find("Network share connected - " + share), std::string::npos) << output;
    EXPECT_NE(output.find("Permission to 'Manage Server' has been denied."), std::string::npos) << output;
    EXPECT_EQ(output.find(smb->password), std::string::npos);

    // The stored list kept the first share's password, sealed.
    WPQ_Config config(ZRK_VANDRA_SERVER_PRODUCT);
    ZRK_ClsConfigUser saved(&config, nullptr);
    ASSERT_TRUE(ReadServerConfig(server.Home(), &config, &saved));
    ZRK_NetShareInfo* stored = nullptr;
    ASSERT_EQ(saved.GetNetShares()->GetShare(share.c_str(), &stored), 1);
    EXPECT_EQ(std::string(stored->GetPassword()), smb->password);
    // No file of the server holds it in the clear.
    EXPECT_NE(VandrasServer::Shell("grep -rqF '" + smb->password + "' '" + server.Home() + "'"), 0);
}
