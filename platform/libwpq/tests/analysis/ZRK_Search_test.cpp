// Search commands, their actions and trend, and search reports.
#include "ZRK_Error.h"
#include "analysis/ZRK_SearchReport.h"
#include "commands/ZRK_SearchCommand.h"
#include "report/WPQ_FileRecords.h"

#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

TEST(SearchCommand, PerformanceFlagsAndReadiness)
{
    ZRK_SearchCommand command;
    // Mode 9 has no delays of its own: the value is stored as given, yet both delays read 0. It
    // comes after mode 2 on the same command, so the zeros also show that the earlier 50 and 20
    // are not left behind.
    struct {
        uint32_t mode, fileDelay, blockDelay;
    } modes[] = {{0, 0, 0}, {1, 5, 1}, {2, 50, 20}, {9, 0, 0}};
    for (auto m : modes) {
        command.SetPerfMode(m.mode);
        EXPECT_EQ(command.GetPerfMode(), m.mode);
        EXPECT_EQ(command.GetFileDelay(), m.fileDelay) << m.mode;
        EXPECT_EQ(command.GetBlockDelay(), m.blockDelay) << m.mode;
    }
    // 0x6 is 0x2 | 0x4, so the first two getters are set and the 0x8 one is not. Each getter
    // returns the masked bit itself rather than 1, so a caller may test it for non-zero but not
    // compare it with 1.
    command.SetSearchFlags(0x6);
    EXPECT_EQ(command.GetShowUserNames(), 0x2);
    EXPECT_EQ(command.GetShowMatchingRule(), 0x4);
    EXPECT_EQ(command.GetShowMatchingData(), 0);
    command.AddSearchFlags(0x8);
    EXPECT_EQ(command.GetShowMatchingData(), 0x8);

    // A command is ready only with at least one input and one rule. Each half is tried alone; the
    // rule-only case needs a second command because this one already holds an input.
    EXPECT_FALSE(command.IsReadyForStart());
    EXPECT_TRUE(command.AddInputDir("/srv"));
    EXPECT_FALSE(command.IsReadyForStart()) << "inputs but no rule";
    ZRK_SearchCommand ruleOnly;
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(ruleOnly.GetSearchRules()->AddRule(nullptr, ZRK_RULE_SIZE, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_FALSE(ruleOnly.IsReadyForStart()) << "a rule but no input";
    ASSERT_TRUE(command.GetSearchRules()->AddRule(nullptr, ZRK_RULE_SIZE, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_TRUE(command.IsReadyForStart());

    // The 5000-character path has to be refused before the stored path is touched, otherwise the
    // last check would find it cut short or emptied.
    std::string longPath(5000, 'p');
    EXPECT_TRUE(command.SetSaveReportFile("/reports/a.qzr"));
    EXPECT_FALSE(command.SetSaveReportFile(longPath.c_str()));
    EXPECT_STREQ(command.GetSaveReportFile(), "/reports/a.qzr") << "a refused path leaves the old one";
}

TEST(SearchCommand, ActionsTriggersAndDeepCopies)
{
    ZRK_SearchCommand* command = new ZRK_SearchCommand();
    // A count for 0 takes in both enabled actions, and a count for 6 just one of them. Were the
    // enable flag ignored, the count for 0 would be 3.
    struct {
        int enable;
        uint32_t trigger;
    } actions[] = {{1, 10}, {1, 5}, {0, 20}};
    for (auto a : actions) {
        ZRK_SearchAction action;
        action.SetEnable(a.enable);
        action.SetActionTrigger(a.trigger);
        action.SetActionType(8);
        ASSERT_TRUE(command->GetActionList()->AddAction(action, nullptr));
    }
    EXPECT_EQ(command->GetActionList()->GetTriggeredActionCount(6), 1u);
    EXPECT_EQ(command->GetActionList()->GetTriggeredActionCount(0), 2u);
    // Indexes start at 0 and follow the order of adding, so 1 is the action with trigger 5. The
    // type name is worked out from the current type, which is why it changes after
    // SetActionType(13). With three actions in the list, index 7 fails.
    ZRK_SearchAction* found = nullptr;
    ASSERT_TRUE(command->GetActionList()->GetAction(1, &found));
    EXPECT_EQ(found->GetActionTrigger(), 5u);
    EXPECT_STREQ(found->GetActionTypeName(), "COMMAND");
    found->SetActionType(13);
    EXPECT_STREQ(found->GetActionTypeName(), "INV");
    EXPECT_FALSE(command->GetActionList()->GetAction(7, &found));

    ASSERT_TRUE(command->GetSpaceTrend()->AddValue(1, 100));
    ASSERT_TRUE(command->GetSpaceTrend()->AddValue(2, 200));
    command->AddInputDir("/data");

    // A copy owns its own actions, trend records and inputs.
    ZRK_SearchCommand copy(*command);
    // The original is destroyed before the copy is read, which is why it lives on the heap. A copy
    // sharing its pointers would read freed memory in the checks below, or free it again at the
    // end of the test.
    delete command;
    EXPECT_EQ(copy.GetActionList()->GetTriggeredActionCount(0), 2u);
    ASSERT_NE(copy.GetSpaceTrend()->GetLastValue(), nullptr);
    EXPECT_EQ(copy.GetSpaceTrend()->GetLastValue()->value, 200u);
    EXPECT_EQ(copy.GetInputs()->Count(), 1u);
}

TEST(SearchReport, TypePersistenceAndResults)
{
    ZRK_SearchReport report;
    EXPECT_EQ(report.GetType(), 208u);
    EXPECT_FALSE(report.IsPersistent());
    report.SetLoaded(1);
    EXPECT_TRUE(report.IsPersistent());
    report.AddTotalFiles();
    // 6 << 30 is 6442450944, more than 32 bits hold; a total cut to 32 bits would read 2147483648.
    // The cast must come before the shift, since the plain int shift would overflow.
    report.AddTotalSpace(uint64_t(6) << 30);
    EXPECT_EQ(report.GetTotalSpace(), uint64_t(6) << 30);
    EXPECT_EQ(report.GetFilePool(), nullptr) << "no pool before the first result";
}

// Result records own their name, directory and owner; counters follow them.
TEST(SearchReport, ResultRecordsPathsAndOwners)
{
    ZRK_SearchReport report;
    // Owners are kept only while this is set, so it has to precede the first result; the second
    // report below leaves it unset and ends with no users.
    report.SetShowUsers(1);
    tagWPQ_FILE_EX entry{};
    entry.dirId = 77; // the searched report's ids mean nothing here
    entry.userId = 5;
    // Starts non-zero so that the first check for 0 proves a successful call writes the error code
    // too.
    uint32_t err = 1;
    struct Add {
        const char* dir;
        const char* name;
        uint64_t size;
        const char* owner;
    } adds[] = {{"/srv/a", "one.txt", 10, "alice"},
                {"/srv/a", "two.txt", 20, "bob"},
                {"/srv/b", "three.txt", 30, "alice"},
                {"/srv/b", "four.txt", 40, ""}};
    std::string name;
    for (const Add& a : adds) {
        name = a.name; // the report must copy it: the buffer is reused below
        entry.fileName = name.c_str();
        entry.size = a.size;
        // The position is twice the size, which gives each row its own value, so a record mixed up
        // with another row would show.
        ASSERT_TRUE(report.AddResultFile(a.dir, entry, a.owner, a.size * 2, &err));
        EXPECT_EQ(err, 0u);
    }
    name = "overwritten";
    EXPECT_EQ(report.GetResultFiles(), 4u);
    EXPECT_EQ(report.GetResultCount(), 4u);
    // Two directories serve four files, and the space is 10 + 20 + 30 + 40 = 100.
    EXPECT_EQ(report.GetResultDirs(), 2u);
    EXPECT_EQ(report.GetResultSpace(), 100u);
    ASSERT_NE(report.GetFilePool(), nullptr);
    ASSERT_EQ(report.GetFilePool()->GetResultCount(), 4u);
    EXPECT_EQ(report.GetPathHash()->GetPathCount(), 2u);
    // Results come back in the order they were added, so index i can be compared with row i of the
    // table.
    for (uint32_t i = 0; i < 4; ++i) {
        tagZRK_SEARCH_FILE* r = nullptr;
        ASSERT_TRUE(report.GetFilePool()->GetFile(i, &r));
        EXPECT_STREQ(r->fileName, adds[i].name);
        EXPECT_EQ(r->nameLength, strlen(adds[i].name));
        // Each row was added with dirId 77, so telling /srv/a from /srv/b depends on ids the
        // report gave out itself.
        EXPECT_STREQ(report.GetResultDir(r), adds[i].dir);
        EXPECT_EQ(r->position, adds[i].size * 2);
        ZRK_UserInfo* user = nullptr;
        if (adds[i].owner[0]) {
            ASSERT_TRUE(report.GetUserList()->GetUserInfo(r->userId, &user));
            EXPECT_STREQ(user->GetUserName(), adds[i].owner);
        } else {
            // The entry carried userId 5 on this row as well; 0 shows that the caller's id is not
            // passed through.
            EXPECT_EQ(r->userId, 0u) << "no owner, no user record";
        }
    }
    tagZRK_SEARCH_FILE* none = nullptr;
    EXPECT_FALSE(report.GetFilePool()->GetFile(4, &none));
    ZRK_UserInfo* alice = nullptr;
    // The same record can be found by name. Alice owns rows one and three: 2 files and 10 + 30 =
    // 40 bytes, under one record, which is why the list holds two users and not three.
    ASSERT_TRUE(report.GetUserList()->GetUserInfo("alice", &alice));
    EXPECT_EQ(alice->GetTotalFiles(), 2u);
    EXPECT_EQ(alice->GetTotalSpace(), 40u);
    EXPECT_EQ(report.GetUserList()->Count(), 2u);

    // Without show users no owner is kept; a nameless entry is refused uncounted.
    ZRK_SearchReport plain;
    entry.fileName = "x";
    ASSERT_TRUE(plain.AddResultFile("/d", entry, "alice", 0, &err));
    EXPECT_EQ(plain.GetUserList()->Count(), 0u);
    entry.fileName = nullptr;
    EXPECT_FALSE(plain.AddResultFile("/d", entry, "alice", 0, &err));
    EXPECT_EQ(err, uint32_t(ZRK_ERR_INVALID_ARG));
    // Still 1, from the accepted entry: the refused call failed before any counter moved.
    EXPECT_EQ(plain.GetResultCount(), 1u);
}

TEST(SearchReport, UpdateResultsCompletesOnceAndRecordsTheRun)
{
    ZRK_SearchReport report;
    ZRK_SearchCommand command;
    ASSERT_TRUE(command.SetName("Find Logs"));
    command.SetSearchFlags(ZRK_SEARCH_SHOW_MATCHING_DATA);
    command.SetMaxDisplayResult(50);
    command.AddInputDir("/srv/one");
    command.AddInputDir("/srv/two");
    tagWPQ_FILE_EX entry{};
    entry.fileName = "a.log";
    entry.size = 300;
    uint32_t err = 0;
    ASSERT_TRUE(report.AddResultFile("/srv/one", entry, "", 0, &err));
    report.AddTotalFiles();
    report.AddTotalFiles();
    report.AddTotalSpace(900);

    // Counted totals win over the caller's; a total nobody counted is taken.
    ASSERT_TRUE(report.UpdateResults(&command, 4, 99, 99999, 2000, 1.5));
    // Nobody counted directories, so the passed 4 is taken. Files and space were counted as 2 and
    // 900, so the passed 99 and 99999 are ignored.
    EXPECT_EQ(report.GetTotalDirs(), 4u);
    EXPECT_EQ(report.GetTotalFiles(), 2u);
    EXPECT_EQ(report.GetTotalSpace(), 900u);
    EXPECT_EQ(report.GetProcessTime(), 2000u);
    EXPECT_DOUBLE_EQ(report.GetFilesPerSec(), 1.5);
    // These depend on the machine and the moment of the run, so they are only checked for not
    // being empty.
    EXPECT_STRNE(report.GetDate(), "");
    EXPECT_STRNE(report.GetTime(), "");
    EXPECT_STRNE(report.GetUserNameA(), "");
    EXPECT_STREQ(report.GetCommandName(), "Find Logs");
    EXPECT_STREQ(report.GetReportTitle(), "Find Logs") << "no title: the command's name";
    EXPECT_EQ(report.GetSearchFlags(), uint32_t(ZRK_SEARCH_SHOW_MATCHING_DATA));
    EXPECT_EQ(report.GetMaxDisplayResult(), 50u);
    EXPECT_EQ(report.GetInputs()->Count(), 2u);
    EXPECT_STREQ(report.GetInputDescription(), "/srv/one; /srv/two");
    uint32_t value = 0;
    uint64_t space = 0;
    ASSERT_TRUE(report.GetResults()->GetField("ResultFiles", &value));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(report.GetResults()->GetField("ResultSpace", &space));
    EXPECT_EQ(space, 300u);
    ASSERT_TRUE(report.GetResults()->GetField("TotalFiles", &value));
    EXPECT_EQ(value, 2u);
    // UpdateResults also writes the outcome back into the command, including the date, which must
    // match the report's own.
    EXPECT_EQ(command.GetResultFiles(), 1u);
    EXPECT_EQ(command.GetResultDirs(), 1u);
    EXPECT_EQ(command.GetResultSpace(), 300u);
    EXPECT_EQ(command.GetTotalFiles(), 2u);
    EXPECT_STREQ(command.GetLastSearchDate(), report.GetDate());

    // A second call (the caller's after the finder's) changes no count and
    // keeps the texts; an elapsed time of 0 gives a finite rate.
    report.SetReportTitle("Kept");
    // Renaming the command between the calls shows that the report holds the name from the first
    // call and does not read it again.
    ASSERT_TRUE(command.SetName("Renamed"));
    ASSERT_TRUE(report.UpdateResults(&command, 0, 0, 0, 0, std::numeric_limits<double>::infinity()));
    EXPECT_EQ(report.GetResultFiles(), 1u);
    EXPECT_EQ(report.GetTotalFiles(), 2u);
    EXPECT_STREQ(report.GetCommandName(), "Find Logs");
    EXPECT_STREQ(report.GetReportTitle(), "Kept");
    // The infinite rate passed in is replaced by a finite one, 2.0 for the two files counted.
    EXPECT_DOUBLE_EQ(report.GetFilesPerSec(), 2.0);
    ASSERT_TRUE(report.GetResults()->GetField("ResultCount", &value));
    EXPECT_EQ(value, 1u);
    // Checked after the second call, so fields added twice would raise the count. A change to the
    // set of result fields has to change this number as well.
    EXPECT_EQ(report.GetResults()->GetFieldCount(), 9u) << "rebuilt, not appended";
}
