#include "WpqTestUtil.h"
#include "ZRK_Error.h"
#include "jobs/ZRK_BatchCommand.h"
#include "jobs/ZRK_BatchCommandList.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// Two servers with three shares each and two classification commands.
ZRK_BatchCommand MakeBatch(uint32_t mode)
{
    ZRK_BatchCommand batch;
    batch.SetCommandName("Weekly");
    batch.SetCommandId(4);
    batch.SetProcessMode(mode);
    batch.AddCommand(10, "Documents");
    batch.AddCommand(11, "Media");
    for (const char* name : {"alpha", "beta"}) {
        ZRK_BatchHost* host = nullptr;
        EXPECT_EQ(batch.AddHost(name, &host), 1);
        for (const char* share : {"home", "projects", "archive"})
            host->AddShare(share);
    }
    return batch;
}

ZRK_CommandResolver Commands(std::map<std::string, uint32_t> known)
{
    return [known](const char* name, uint32_t* id) {
        auto it = known.find(name);
        if (it == known.end()) return 0;
        *id = it->second;
        return 1;
    };
}

std::vector<std::string> ShareNames(ZRK_BatchTask* task)
{
    std::vector<std::string> names;
    for (auto* item = task->GetShareList()->GetHead(); item; item = item->GetNext())
        names.push_back(item->GetName());
    return names;
}

TEST(BatchCommandTest, ExpansionPerServerAndPerShare)
{
    struct {
        uint32_t mode;
        uint32_t tasks;
        uint32_t sharesPerTask;
    } rows[] = {{ZRK_BATCH_REPORT_PER_SERVER, 4, 3}, {ZRK_BATCH_REPORT_PER_SHARE, 12, 1}};
    for (auto& row : rows) {
        SCOPED_TRACE(row.mode);
        ZRK_BatchCommand batch = MakeBatch(row.mode);
        uint32_t next = 100, err = 0;
        ASSERT_EQ(batch.ExpandTasks(Commands({{"Documents", 7}, {"Media", 8}}), &next, &err), 1);
        ZRK_BatchTaskList* tasks = batch.GetTaskList();
        ASSERT_EQ(tasks->Count(), row.tasks);
        EXPECT_EQ(next, 100 + row.tasks);
        EXPECT_EQ(batch.GetSubmittedTasks(), row.tasks);
        EXPECT_EQ(batch.GetProcessStatus(), ZRK_STATUS_RUNNING);
        EXPECT_EQ(batch.GetSessionId(), 1u);
        EXPECT_EQ(batch.GetTasksStatus(), 1u);
        uint32_t id = 100;
        for (auto* item = tasks->GetHead(); item; item = item->GetNext(), ++id) {
            ZRK_BatchTask* task = item->GetValue();
            EXPECT_EQ(item->GetId(), id);
            EXPECT_EQ(task->GetBatchTaskId(), id);
            EXPECT_EQ(task->GetBatchCommandId(), 4u);
            EXPECT_EQ(task->GetProcessStatus(), ZRK_STATUS_PENDING);
            EXPECT_EQ(task->GetShareCount(), row.sharesPerTask);
            EXPECT_EQ(task->GetProcessTaskId(), 0xFFFFFFFFu);
        }
        // Commands outermost, then servers, then shares.
        ZRK_BatchTask* first = tasks->GetHead()->GetValue();
        ZRK_BatchTask* last = tasks->GetTail()->GetValue();
        EXPECT_STREQ(first->GetParentCommandName(), "Documents");
        EXPECT_EQ(first->GetParentCommandId(), 7u);
        EXPECT_STREQ(first->GetHostName(), "alpha");
        EXPECT_STREQ(last->GetParentCommandName(), "Media");
        EXPECT_STREQ(last->GetHostName(), "beta");
        if (row.mode == ZRK_BATCH_REPORT_PER_SERVER) {
            EXPECT_EQ(ShareNames(first), (std::vector<std::string>{"home", "projects", "archive"}));
        } else {
            EXPECT_EQ(ShareNames(first), std::vector<std::string>{"home"});
            EXPECT_EQ(ShareNames(last), std::vector<std::string>{"archive"});
        }
    }
}

TEST(BatchCommandTest, ExpansionSkipsUnknownCommandsAndRefusesBadModes)
{
    ZRK_BatchCommand batch = MakeBatch(ZRK_BATCH_REPORT_PER_SHARE);
    uint32_t next = 0, err = 0;
    ASSERT_EQ(batch.ExpandTasks(Commands({{"Media", 8}}), &next, &err), 1);
    EXPECT_EQ(batch.GetTaskList()->Count(), 6u);

    ASSERT_EQ(batch.ExpandTasks(Commands({}), &next, &err), 1);
    EXPECT_EQ(batch.GetTaskList()->Count(), 0u);
    EXPECT_EQ(batch.GetProcessStatus(), ZRK_STATUS_IDLE);
    EXPECT_EQ(batch.GetSessionId(), 2u);

    batch.SetProcessMode(2);
    EXPECT_EQ(batch.ExpandTasks(Commands({{"Media", 8}}), &next, &err), 0);
    EXPECT_EQ(err, static_cast<uint32_t>(ZRK_ERR_INVALID_ARG));
    EXPECT_EQ(batch.GetTaskList()->Count(), 0u);
    EXPECT_EQ(batch.GetSessionId(), 2u);
}

TEST(BatchCommandTest, ExpansionFindsCommandsInACommandList)
{
    ZRK_ClsCommandList commands;
    uint32_t documents = 0, other = 0;
    ASSERT_EQ(commands.AddCommand("Other", &other), 1);
    ASSERT_EQ(commands.AddCommand("Documents", &documents), 1);
    ZRK_BatchCommand batch = MakeBatch(ZRK_BATCH_REPORT_PER_SERVER); // "Media" is not in the list
    uint32_t next = 0, err = 0;
    ASSERT_EQ(batch.ExpandTasks(&commands, &next, &err), 1);
    ASSERT_EQ(batch.GetTaskList()->Count(), 2u);
    EXPECT_EQ(batch.GetTaskList()->GetHead()->GetValue()->GetParentCommandId(), documents);
    EXPECT_EQ(batch.ExpandTasks(static_cast<const ZRK_ClsCommandList*>(nullptr), &next, &err), 0);
}

TEST(BatchCommandTest, ProcessStatusRule)
{
    struct {
        uint32_t submitted, completed, errors, expected;
    } rows[] = {
        {0, 0, 0, 11}, {0, 3, 1, 11}, {5, 4, 0, 11}, {5, 4, 4, 11}, // nothing submitted, or still running
        {5, 5, 0, 1},  {5, 5, 2, 22}, {5, 5, 5, 0},                 // all ended
        {5, 5, 6, 0},                                               // more errors than tasks: failed, not running
        {5, 6, 1, 22},                                              // counted past the end: still done
    };
    for (auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.submitted) + "/" + std::to_string(row.completed) + "/" +
                     std::to_string(row.errors));
        ZRK_BatchCommand batch;
        batch.SetProcessStatus(ZRK_STATUS_RUNNING);
        batch.SetSubmittedTasks(row.submitted);
        batch.SetCompletedTasks(row.completed);
        batch.SetErrorTasks(row.errors);
        batch.UpdateProcessStatus();
        EXPECT_EQ(batch.GetProcessStatus(), row.expected);
    }
}

TEST(BatchCommandTest, EndedTasksDriveTheBatchStatus)
{
    struct {
        std::vector<uint32_t> ends;
        uint32_t errors, expected;
    } rows[] = {
        {{1, 1, 22, 1}, 0, ZRK_STATUS_COMPLETED},
        {{1, 0, 1, 1}, 1, ZRK_STATUS_COMPLETED_WITH_ERRORS},
        {{0, 24, 17, 0}, 4, ZRK_STATUS_FAILED}, // runs that failed are no success
    };
    for (auto& row : rows) {
        ZRK_BatchCommand batch = MakeBatch(ZRK_BATCH_REPORT_PER_SERVER);
        uint32_t next = 0;
        ASSERT_EQ(batch.ExpandTasks(Commands({{"Documents", 7}, {"Media", 8}}), &next, nullptr), 1);
        for (uint32_t id = 0; id < row.ends.size(); ++id) {
            EXPECT_EQ(batch.GetProcessStatus(), ZRK_STATUS_RUNNING);
            ASSERT_EQ(batch.EndTask(id, row.ends[id], 500 + id), 1);
        }
        EXPECT_EQ(batch.GetCompletedTasks(), 4u);
        EXPECT_EQ(batch.GetErrorTasks(), row.errors);
        EXPECT_EQ(batch.GetProcessStatus(), row.expected);
        EXPECT_EQ(batch.EndTask(0, 1, 0), 0); // already ended
        EXPECT_EQ(batch.EndTask(99, 1, 0), 0);
        ZRK_BatchTask* task = nullptr;
        ASSERT_EQ(batch.GetTaskList()->GetTask(3, &task), 1);
        EXPECT_EQ(task->GetReportId(), 503u);
    }
}

TEST(BatchCommandTest, ASecondRunCountsFromNothing)
{
    ZRK_BatchCommand batch = MakeBatch(ZRK_BATCH_REPORT_PER_SERVER);
    uint32_t next = 0;
    auto resolve = Commands({{"Documents", 7}, {"Media", 8}});
    ASSERT_EQ(batch.ExpandTasks(resolve, &next, nullptr), 1);
    for (uint32_t id = 0; id < 4; ++id)
        batch.EndTask(id, ZRK_STATUS_FAILED, 0);
    EXPECT_EQ(batch.GetProcessStatus(), ZRK_STATUS_FAILED);

    ASSERT_EQ(batch.ExpandTasks(resolve, &next, nullptr), 1);
    EXPECT_EQ(batch.GetCompletedTasks(), 0u);
    EXPECT_EQ(batch.GetErrorTasks(), 0u);
    for (uint32_t id = 4; id < 8; ++id)
        batch.EndTask(id, ZRK_STATUS_COMPLETED, 0);
    EXPECT_EQ(batch.GetProcessStatus(), ZRK_STATUS_COMPLETED);
    EXPECT_EQ(batch.GetSessionId(), 2u);
}

TEST(BatchCommandTest, TaskCompletionAndCounters)
{
    struct {
        uint32_t status;
        int completed;
    } rows[] = {{0, 1}, {1, 1}, {10, 0}, {11, 0}, {12, 0}, {14, 0}, {17, 1}, {22, 1}, {24, 1}, {3, 0}};
    for (auto& row : rows) {
        ZRK_BatchTask task;
        task.SetProcessStatus(row.status);
        EXPECT_EQ(task.IsCompleted(), row.completed) << row.status;
    }
    ZRK_BatchCommand batch;
    batch.SetSessionId(7);
    batch.UpdateSessionId();
    batch.UpdateSessionId();
    EXPECT_EQ(batch.GetSessionId(), 9u);
    ZRK_BatchHost* host = nullptr;
    batch.AddHost("Server", &host);
    ZRK_BatchHost* again = nullptr;
    EXPECT_EQ(batch.AddHost("Server", &again), 1);
    EXPECT_EQ(again, host);
    EXPECT_EQ(batch.GetHost("server", &again), 0);
    EXPECT_EQ(batch.IsHostExists("Server"), 1);
    EXPECT_EQ(batch.AddHost("", &again), 0);
    EXPECT_EQ(host->AddShare(""), 0);
}

TEST(BatchCommandTest, RoundTripThroughConfigObject)
{
    ZRK_BatchCommand batch = MakeBatch(ZRK_BATCH_REPORT_PER_SHARE);
    uint32_t next = 0;
    ASSERT_EQ(batch.ExpandTasks(Commands({{"Documents", 7}, {"Media", 8}}), &next, nullptr), 1);
    batch.EndTask(2, ZRK_STATUS_COMPLETED, 33);
    ZRK_ConfigObj obj("BatchCommand");
    ASSERT_EQ(batch.Serialize(&obj), 1);
    ZRK_ConfigObj back;
    ASSERT_TRUE(ThroughImage(obj, &back));

    ZRK_BatchCommand read;
    ASSERT_EQ(read.Deserialize(&back), 1);
    EXPECT_STREQ(read.GetCommandName(), "Weekly");
    EXPECT_EQ(read.GetCommandId(), 4u);
    EXPECT_EQ(read.GetProcessMode(), 1u);
    EXPECT_EQ(read.GetCommandList()->Count(), 2u);
    EXPECT_EQ(read.GetCommandList()->GetTail()->GetValue(), 11u);
    EXPECT_STREQ(read.GetCommandList()->GetTail()->GetName(), "Media");
    EXPECT_EQ(read.GetShareCount(), 6u);
    ZRK_BatchHost* host = nullptr;
    ASSERT_EQ(read.GetHost(1u, &host), 1);
    EXPECT_STREQ(host->GetHostName(), "beta");
    EXPECT_EQ(read.GetSubmittedTasks(), 12u);
    EXPECT_EQ(read.GetCompletedTasks(), 1u);
    EXPECT_EQ(read.GetProcessStatus(), ZRK_STATUS_RUNNING);
    ASSERT_EQ(read.GetTaskList()->Count(), 12u);
    ZRK_BatchTask* task = nullptr;
    ASSERT_EQ(read.GetTaskList()->GetTask(2, &task), 1);
    EXPECT_EQ(task->GetReportId(), 33u);
    EXPECT_EQ(ShareNames(task), std::vector<std::string>{"archive"});
    ZRK_BatchHost* added = nullptr;
    read.AddHost("gamma", &added);
    EXPECT_EQ(added->GetHostId(), 2u);

    ZRK_ConfigObj noName("BatchCommand");
    noName.AddField("ProcessMode", uint32_t{1}, 0);
    EXPECT_EQ(read.Deserialize(&noName), 0);
    EXPECT_STREQ(read.GetCommandName(), "Weekly");

    // The task list's status summary leaves the share names out.
    ZRK_ConfigObj summary("TaskList");
    ASSERT_EQ(read.GetTaskList()->Serialize(&summary, 0), 1);
    ZRK_BatchTaskList tasks;
    ASSERT_EQ(tasks.Deserialize(&summary), 1);
    ASSERT_EQ(tasks.GetTask(2, &task), 1);
    EXPECT_EQ(task->GetShareCount(), 1u);
    EXPECT_EQ(task->GetShareList()->Count(), 0u);
}

TEST(BatchCommandTest, CopiesAreDeep)
{
    auto* source = new ZRK_BatchCommand(MakeBatch(ZRK_BATCH_REPORT_PER_SERVER));
    uint32_t next = 0;
    source->ExpandTasks(Commands({{"Documents", 7}}), &next, nullptr);
    ZRK_BatchCommand copy(*source);
    ZRK_List<ZRK_BatchTask*> pending;
    copy.GetTaskList()->AddTasksToTail(&pending);
    delete source;
    EXPECT_EQ(copy.GetHostList()->Count(), 2u);
    EXPECT_EQ(copy.GetShareCount(), 6u);
    ASSERT_EQ(pending.Count(), 2u);
    EXPECT_STREQ(pending.GetHead()->GetValue()->GetHostName(), "alpha");
}

TEST(BatchCommandListTest, AddSetDeleteIndexAndRoundTrip)
{
    ZRK_BatchCommandList list;
    ZRK_BatchCommand* command = nullptr;
    ASSERT_EQ(list.AddCommand("First", &command), 1);
    EXPECT_EQ(command->GetCommandId(), 0u);
    EXPECT_EQ(list.AddCommand("First", &command), 0);

    ZRK_ConfigObj obj("BatchCommand");
    MakeBatch(ZRK_BATCH_REPORT_PER_SHARE).Serialize(&obj);
    ASSERT_EQ(list.AddCommand("Second", &obj, &command), 1);
    EXPECT_STREQ(command->GetCommandName(), "Second");
    EXPECT_EQ(command->GetCommandId(), 1u);
    EXPECT_EQ(command->GetHostList()->Count(), 2u);

    ZRK_ConfigObj bad("BatchCommand");
    bad.AddConfigObj("Hosts")->AddConfigObj("Host"); // a host without a name
    bad.AddField("CommandName", "Third", 0);
    EXPECT_EQ(list.AddCommand("Third", &bad, &command), 0);
    EXPECT_EQ(list.IsCommandExists("Third"), 0);
    EXPECT_EQ(list.Count(), 2u);

    ASSERT_EQ(list.SetCommand("First", &obj), 1);
    ASSERT_EQ(list.GetCommand(0u, &command), 1);
    EXPECT_STREQ(command->GetCommandName(), "First");
    EXPECT_EQ(command->GetShareCount(), 6u);
    EXPECT_EQ(list.SetCommand("First", &bad), 0);
    EXPECT_EQ(command->GetShareCount(), 6u);

    ZRK_ConfigObj index("BatchCommandsIndex");
    ASSERT_EQ(list.GetCommandsInfo(&index), 1);
    ZRK_ConfigObj* info = index.GetConfigObj("BatchCommand");
    ASSERT_NE(info, nullptr);
    char name[ZRK_NAME_SIZE] = "";
    uint32_t hosts = 0, shares = 0, commands = 0, status = 0, id = 9;
    EXPECT_EQ(info->GetField("CommandName", name, sizeof name), 1);
    EXPECT_STREQ(name, "First");
    EXPECT_EQ(info->GetField("HostCount", &hosts) && info->GetField("ShareCount", &shares) &&
                  info->GetField("CommandCount", &commands) && info->GetField("ProcessStatus", &status) &&
                  info->GetField("CommandId", &id),
              1);
    EXPECT_EQ(hosts, 2u);
    EXPECT_EQ(shares, 6u);
    EXPECT_EQ(commands, 2u);
    EXPECT_EQ(status, ZRK_STATUS_IDLE);
    EXPECT_EQ(id, 0u);

    ZRK_ConfigObj all("BatchCommands");
    ASSERT_EQ(list.Serialize(&all), 1);
    ZRK_ConfigObj back;
    ASSERT_TRUE(ThroughImage(all, &back));
    ZRK_BatchCommandList read;
    ASSERT_EQ(read.Deserialize(&back), 1);
    EXPECT_EQ(read.Count(), 2u);
    ASSERT_EQ(read.GetCommand("Second", &command), 1);
    EXPECT_EQ(command->GetCommandId(), 1u);
    ASSERT_EQ(read.AddCommand("Fourth", &command), 1);
    EXPECT_EQ(command->GetCommandId(), 2u);

    EXPECT_EQ(read.DeleteCommand("Second"), 1);
    EXPECT_EQ(read.DeleteCommand("Second"), 0);
    EXPECT_EQ(read.ClearAll(), 1);
    EXPECT_EQ(read.Count(), 0u);
}

} // namespace
