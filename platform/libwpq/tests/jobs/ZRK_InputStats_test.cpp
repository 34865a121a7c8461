// Input statistics: what a task adds for directories, servers and shares,
// the totals, copies and the serialised form.
#include "ZRK_ConfigObj.h"
#include "jobs/ZRK_InputStats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// Refills one shared list, so a test can reuse it for the next update. The items get the same
// number 0 and differ by path alone. The paths must outlive the call as far as the literals here
// do.
void Inputs(ZRK_List<uint32_t>& list, std::initializer_list<const char*> paths)
{
    list.Clear();
    for (const char* p : paths)
        list.AddItemToTail(0u, p);
}

} // namespace

TEST(InputStats, TasksServersSharesAndTotals)
{
    ZRK_InputStats stats;
    ZRK_List<uint32_t> in;
    Inputs(in, {"/data/a", "//nas/public/photos", "//nas/public/music", "//NAS/backup", "//files"});
    // Of these five inputs one is a directory and four name servers. nas counts once although it
    // comes three times, so the task adds 2 servers, nas and files, and 2 shares. //files has no
    // share part and adds a server alone.
    ASSERT_EQ(stats.UpdateAt(&in, 10, 1000, 500), 1);
    Inputs(in, {"//nas/backup/x", "//other/share", "/home"});
    // nas and its backup share are known from the first task despite the other case, so just
    // //other/share is new: 1 server and 1 share.
    ASSERT_EQ(stats.UpdateAt(&in, 5, 50, 900), 1);

    EXPECT_EQ(stats.GetTotalTasks(), 2u);
    EXPECT_EQ(stats.GetTotalFiles(), 15u);
    EXPECT_EQ(stats.GetTotalSpace(), 1050u);
    EXPECT_EQ(stats.GetFirstTaskTime(), 500u);
    EXPECT_EQ(stats.GetLastTaskTime(), 900u);
    EXPECT_EQ(stats.GetTotalServers(), 3u); // nas (any case), files, other
    EXPECT_EQ(stats.GetTotalShares(), 3u);  // //nas/public, //NAS/backup, //other/share

    ZRK_InputStatsTask *t1 = nullptr, *t2 = nullptr;
    ASSERT_EQ(stats.GetTasks()->GetItemByPos(0, &t1), 1);
    ASSERT_EQ(stats.GetTasks()->GetItemByPos(1, &t2), 1);
    EXPECT_EQ(t1->GetInputDirs(), 1u);
    EXPECT_EQ(t1->GetInputServers(), 2u);
    EXPECT_EQ(t1->GetInputShares(), 2u);
    EXPECT_EQ(t1->GetNewServers(), 2u);
    EXPECT_EQ(t1->GetNewShares(), 2u);
    EXPECT_EQ(t2->GetNewServers(), 1u);
    EXPECT_EQ(t2->GetNewShares(), 1u);
    EXPECT_EQ(strlen(t1->GetInputSignature()), 32u);
    EXPECT_STRNE(t1->GetInputSignature(), t2->GetInputSignature());

    ZRK_InputStatsServer* nas = nullptr;
    ASSERT_EQ(stats.GetServers()->GetItemByPos(0, &nas), 1);
    EXPECT_STREQ(nas->GetServerName(), "nas");
    // The first task names nas three times, yet it counts as one task there; the second task makes
    // it 2.
    EXPECT_EQ(nas->GetTotalTasks(), 2u);
    EXPECT_EQ(nas->GetTotalShares(), 2u);
    EXPECT_EQ(nas->GetFirstTaskTime(), 500u);
    EXPECT_EQ(nas->GetLastTaskTime(), 900u);
    ZRK_InputStatsShare* backup = nullptr;
    ASSERT_EQ(stats.GetShares()->GetItemByPos(1, &backup), 1);
    // A share keeps the spelling it was first seen with; the later //nas/backup finds the same
    // record and raises its task count to 2.
    EXPECT_STREQ(backup->GetShareName(), "//NAS/backup");
    EXPECT_EQ(backup->GetServerId(), nas->GetServerId());
    EXPECT_EQ(backup->GetTotalTasks(), 2u);

    // The same inputs in another order sign alike.
    ZRK_InputStats other;
    Inputs(in, {"/home", "//other/share", "//nas/backup/x"});
    // Files, space and time differ from the second task as well, so equal signatures show that
    // these do not enter the signature.
    ASSERT_EQ(other.UpdateAt(&in, 0, 0, 1), 1);
    ZRK_InputStatsTask* t3 = nullptr;
    ASSERT_EQ(other.GetTasks()->GetHeadItem(&t3), 1);
    EXPECT_STREQ(t3->GetInputSignature(), t2->GetInputSignature());

    // Long names are cut to their fields.
    std::string longHost = "//" + std::string(100, 'h') + "/s";
    Inputs(in, {longHost.c_str()});
    ASSERT_EQ(other.UpdateAt(&in, 0, 0, 2), 1);
    ZRK_InputStatsServer* cut = nullptr;
    // The new server is appended behind those of the previous update, so it is the tail. Of its
    // 100 characters 63 remain.
    ASSERT_EQ(other.GetServers()->GetTailItem(&cut), 1);
    EXPECT_EQ(strlen(cut->GetServerName()), 63u);

    // Serialised and copied statistics say the same; ClearAll empties.
    ZRK_ConfigObj obj("InputStats");
    ASSERT_EQ(stats.Serialize(&obj), 1);
    ZRK_InputStats back;
    ASSERT_EQ(back.Deserialize(&obj), 1);
    ZRK_InputStats copy(stats);
    // t2 was taken from the list that ClearAll empties, so its signature is kept as a string
    // first.
    std::string secondSignature = t2->GetInputSignature();
    stats.ClearAll();
    EXPECT_EQ(stats.GetTotalServers(), 0u);
    for (ZRK_InputStats* s : {&back, &copy}) {
        EXPECT_EQ(s->GetTotalTasks(), 2u);
        EXPECT_EQ(s->GetTotalSpace(), 1050u);
        EXPECT_EQ(s->GetTotalShares(), 3u);
        ZRK_InputStatsTask* t = nullptr;
        ASSERT_EQ(s->GetTasks()->GetTailItem(&t), 1);
        EXPECT_EQ(t->GetInputSignature(), secondSignature);
    }
}

TEST(InputStats, ShowPrintsTotalsAndRecords)
{
    ZRK_InputStats stats;
    ZRK_List<uint32_t> in;
    Inputs(in, {"//nas/public"});
    ASSERT_EQ(stats.Update(&in, 3, 4096), 1);
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    ASSERT_EQ(stats.Show(out), 1);
    // open_memstream sets text and size reliably once the stream is flushed or closed, so the
    // close comes before they are read. The buffer is from malloc and is freed by the caller.
    fclose(out);
    std::string shown(text, size);
    free(text);
    EXPECT_NE(shown.find("Tasks: 1, Files: 3, Space: 4096 bytes"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Share //nas/public: 1 tasks"), std::string::npos) << shown;
}
