// A server task over a share input: the walk uses the logins the server
// holds, the run is filed, and the input statistics count the server and
// the share.
#include "VandrasTestKit.h"
#include "WPQ_SmbTestServer.h"

#include "jobs/ZRK_InputStats.h"
#include "net/WPQ_SmbLogins.h"
#include "volumes/ZRK_NetShareList.h"

#include <gtest/gtest.h>

using namespace vandratest;

TEST(ServerShareTask, ClassifiesAShareAndCountsItsServerAndShare)
{
    WPQ_NEED_SMB_SERVER(smb);
    std::string network;
    std::string local = smb->TestFolder(&network);
    MakeTree(local, 30, 10, 10);
    VandrasServer::Shell("chmod -R a+rX '" + local + "'");

    ServerCore core;
    ASSERT_TRUE(core.Start());
    {
        // What the controller does with its share list when it starts.
        ZRK_MutexLock config(core.ConfigLock());
        ZRK_NetShareInfo info;
        info.SetShareName(smb->ShareName().c_str());
        info.SetUseCustomLogin(1);
        info.SetUserName(smb->user.c_str());
        info.SetPassword(smb->password.c_str());
        ASSERT_EQ(core.User()->GetNetShares()->AddShare(info, nullptr), 1);
        WPQ_SmbLogins::Instance().SetShareList(core.User()->GetNetShares());
    }
    uint32_t id = core.Add("Share Run", network);
    uint32_t task = core.Start(id);
    ASSERT_NE(task, 0xFFFFFFFFu);
    EXPECT_EQ(core.WaitFinal(task), uint32_t(ZRK_STATUS_COMPLETED));
    EXPECT_NE(core.TaskReport(task), 0xFFFFFFFFu);
    {
        ZRK_MutexLock config(core.ConfigLock());
        ZRK_InputStats* stats = core.User()->GetInputStats();
        EXPECT_EQ(stats->GetTotalServers(), 1u);
        EXPECT_EQ(stats->GetTotalShares(), 1u);
        EXPECT_EQ(stats->GetTotalFiles(), 30u);
        ASSERT_NE(stats->GetShares()->GetHead(), nullptr);
        EXPECT_STREQ(stats->GetShares()->GetHead()->GetValue()->GetShareName(), smb->ShareName().c_str());
    }
    WPQ_SmbLogins::Instance().Clear();
}
