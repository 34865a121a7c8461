// The typed client facade end to end: real data objects travel through a real
// loopback connection to a session that keeps what it receives and answers
// with real data objects.
#include "VandraDataSession.h"
#include "VandraTestReports.h"
#include "ZRK_Directory.h"
#include "ZRK_FileSys.h"
#include "ZRK_System.h"
#include "ZrkTestSupport.h"
#include "commands/ZRK_ClsCommand.h"
#include "commands/ZRK_ClsCommandList.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "config/ZRK_WpqUserList.h"
#include "jobs/ZRK_BatchCommand.h"
#include "jobs/ZRK_BatchTaskList.h"
#include "jobs/ZRK_DebugLog.h"
#include "jobs/ZRK_PeriodicJob.h"
#include "jobs/ZRK_PeriodicJobs.h"
#include "jobs/ZRK_SpaceMon.h"
#include "jobs/ZRK_SpaceMonList.h"
#include "protocol/ZRK_VandraInterface.h"
#include "protocol/ZRK_VandraServer.h"
#include "reports/ZRK_ClsReportIndex.h"
#include "reports/ZRK_ClsReportInfo.h"
#include "reports/ZRK_ClsReportView.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleSet.h"
#include "run/ZRK_ProcessLog.h"
#include "volumes/ZRK_DiskVolumeList.h"
#include "volumes/ZRK_NetShareList.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>

using namespace vdrtest;

namespace
{

// The image of a data object's serialised form, for exact comparisons.
template <class F> std::string ImageOf(F serialize)
{
    // Both sides of a comparison are serialised into an object of the same name, so a difference
    // between two images comes from what serialize wrote, not from the container.
    ZRK_ConfigObj object("Image");
    // ASSERT_ macros return void and cannot be used in a function with a result, so a failure here
    // is recorded with EXPECT_ and the helper goes on to return whatever bytes it has.
    EXPECT_TRUE(serialize(&object));
    std::vector<uint8_t> bytes;
    uint32_t err = 0;
    EXPECT_TRUE(object.SaveToBuffer(bytes, &err));
    return std::string(bytes.begin(), bytes.end());
}

// Returns the text of a field for direct use in EXPECT_EQ. The object must not be null. The buffer
// starts empty, so a lookup that writes nothing yields an empty string instead of stray memory.
std::string Tagged(ZRK_ConfigObj* object, const char* name)
{
    char text[ZRK_NAME_SIZE] = "";
    object->GetField(name, text, sizeof text);
    return text;
}

// The texts the facade itself reported (the data classes report on their own).
std::vector<std::string> FacadeTexts(zrktest::CaptureSink& sink)
{
    // Filtering by source file lets a test compare the whole list with the one message it expects,
    // so an extra or repeated facade message fails the test as well, while messages of the data
    // classes do not disturb it.
    std::vector<std::string> texts;
    for (const auto& m : sink.Messages())
        if (std::string(m.sourceFile).find("ZRK_VandraInterface.cpp") != std::string::npos) texts.push_back(m.text);
    return texts;
}

bool FileExists(const std::string& path)
{
    // lstat looks at the name itself and does not follow links, so a symbolic link left behind
    // counts as existing even when its target is gone.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Rebuilds the path the facade is expected to use for a download, so this must follow the facade's
// naming exactly. Client and test are one process, so the process id is the same: with process id
// 1234, report 42 gives "1234_42.qzc". The id is printed as signed, so 0xFFFFFFFF would appear as
// -1.
std::string TempFileOf(uint32_t reportId)
{
    char temp[ZRK_PATH_SIZE];
    EXPECT_TRUE(ZRK_GetTempDir(temp, sizeof temp, 1));
    return std::string(temp) + "/" + std::to_string(ZRK_GetProcId()) + "_" + std::to_string(int32_t(reportId)) + ".qzc";
}

// Fixture with a server and a client facade in one process, joined by a loopback connection. Tests
// load the session with answers, call the facade, and then look at what the session recorded and
// what the caller's object holds.
class Facade : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder = scratch.Path();
        ASSERT_FALSE(folder.empty());
        // Whatever agent is passed in, the factory makes a DataSession. The static_cast further
        // down depends on this.
        factory.make = [](ZRK_NetServerAgent*) { return new DataSession; };
        ZRK_NetServerOptions options;
        // The option holds a bare pointer into folder. That is a fixture member which is not
        // changed afterwards, so the pointer stays valid for as long as the server exists.
        options.fileFolder = folder.c_str();
        uint32_t err = 0;
        server = std::make_unique<ZRK_VandraServer>(&factory, 0, &err, &options);
        ASSERT_TRUE(server->IsValidObject());
        // The port is read back from the server, so the test does not depend on a fixed port being
        // free.
        ASSERT_EQ(facade.Connect("127.0.0.1", server->GetPort(), 5000, &err), 1);
        // Connect can return before the session shows up on the server side, so the fixture polls
        // for it: at most 500 waits of 10 ms, about 5 seconds.
        for (int i = 0; i < 500 && !factory.Only(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // If the wait ran out, the pointer is null, stays null through the cast, and the assertion
        // below stops the test before session is used.
        session = static_cast<DataSession*>(factory.Only());
        ASSERT_TRUE(session);
    }
    // Takes the server down first, while the facade, the factory and the scratch folder still
    // exist. Left to member destruction, which runs in reverse order of declaration, the facade
    // would go before the server. The session pointer must not be used after this.
    void TearDown() override { server.reset(); }

    // The last call the session recorded.
    std::string LastCall()
    {
        // Works on its own copy of the recorded calls. When nothing has been recorded the result
        // is an empty string, so a comparison fails cleanly instead of reading past an empty
        // vector.
        auto calls = session->Calls();
        return calls.empty() ? "" : calls.back();
    }

    // Order of declaration matters: members are destroyed from the bottom up, so the server and
    // the facade go before the factory and the folder that the server was given pointers to.
    zrktest::ScratchDir scratch;
    std::string folder;
    TestFactory factory;
    std::unique_ptr<ZRK_VandraServer> server;
    ZRK_VandraInterface facade;
    // Borrowed from the factory in SetUp; the fixture does not delete it.
    DataSession* session = nullptr;
};

} // namespace

TEST_F(Facade, SendingMethodsDeliverTheCallersObjectAndReceivingMethodsFillItBack)
{
    // Each row: the data object goes to the server with the sending method,
    // comes back into a fresh object with the receiving one, and both show
    // the same serialised form; the session saw the row's call.
    WPQ_Config config;
    config.InitDefaults();
    // A value set on top of the defaults, so the comparison also covers a setting made by the
    // caller.
    config.SetWebServerName("reports.example");
    WPQ_Config configBack;

    ZRK_SearchRuleSet rules;
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(ZRK_SearchRuleFactory::CreateRule(ZRK_RULE_FILE_NAME, &rule));
    rule->SetOperator(ZRK_RULE_OP_WILDCARD);
    // The value mixes a separator, quotes, markup characters and the byte 0xFF, which cannot occur
    // in valid UTF-8. The image comparison therefore shows whether text crosses the connection
    // byte for byte.
    rule->SetValue("*.log;\"<&>\"\xff");
    ASSERT_TRUE(rules.AddRuleList("Logs", nullptr, rule));
    // The rule from the factory is still the test's to release after AddRuleList. The rule set is
    // serialised only later, in the rows, so it must not depend on this object any more.
    rule->Destroy();
    ZRK_SearchRuleSet rulesBack;

    ZRK_ClsCommand command;
    command.SetName("Weekly");
    command.SetReportLevels(4);
    command.SetFilesPerClass(77);
    ZRK_ClsCommand commandBack;

    ZRK_PeriodicJob job("Nightly");
    job.SetTimeUnits(2);
    job.SetTimeValue(3);
    job.SetTimeOfDay("02:30");
    job.AddCommand(7);
    ZRK_PeriodicJob jobBack;

    ZRK_NetShareList shares;
    ZRK_NetShareInfo share;
    share.SetShareName("//files/projects");
    share.SetAutoConnect(1);
    uint32_t shareId = 0;
    ASSERT_TRUE(shares.AddShare(share, &shareId));
    ZRK_NetShareList sharesBack;

    ZRK_BatchCommand batch;
    batch.SetCommandName("All servers");
    batch.AddCommand(10, "Documents");
    ZRK_BatchHost* host = nullptr;
    batch.AddHost("alpha", &host);
    ZRK_BatchCommand batchBack;

    ZRK_SpaceMon monitor;
    monitor.SetPath("/srv");
    monitor.SetFrequency(15);
    ZRK_SpaceMon monitorBack;

    // The lambdas capture the objects above by reference and run only in the loop below. Send and
    // receive make the transfer; sent and received build the images afterwards; call is the text
    // the session must have recorded for the receiving request.
    struct Row {
        const char* what;
        std::function<int()> send, receive;
        std::function<std::string()> sent, received;
        const char* call;
    } rows[] = {
        {"product configuration", [&] { return facade.SetProductConfig(&config); },
         [&] { return facade.GetProductConfig(&configBack); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return config.Serialize(o); }); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return configBack.Serialize(o); }); }, "GetProductConfig()"},
        {"custom rules", [&] { return facade.SetCustomRules(&rules); },
         [&] { return facade.GetCustomRules(&rulesBack); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return rules.Serialize(o); }); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return rulesBack.Serialize(o); }); }, "GetCustomRulesObj()"},
        {"command", [&] { return facade.SetCommand("Weekly", &command); },
         [&] { return facade.GetCommand("Weekly", &commandBack); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return command.Serialize(o); }); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return commandBack.Serialize(o); }); }, "GetCommandObj(Weekly;)"},
        {"periodic job added", [&] { return facade.AddPeriodicJob("Nightly", &job); },
         [&] { return facade.GetPeriodicJob(12, &jobBack); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return job.Serialize(o); }); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return jobBack.Serialize(o); }); }, "GetPeriodicJobObj(12;)"},
        {"periodic job set", [&] { return facade.SetPeriodicJob(12, &job); },
         [&] { return facade.GetPeriodicJob(12, &jobBack); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return job.Serialize(o); }); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return jobBack.Serialize(o); }); }, "GetPeriodicJobObj(12;)"},
        {"network shares", [&] { return facade.SetNetShareList(&shares); },
         [&] { return facade.GetNetShareList(&sharesBack); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return shares.Serialize(o, 0); }); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return sharesBack.Serialize(o, 0); }); }, "GetNetShareList()"},
        {"batch command added", [&] { return facade.AddBatchCommand("All servers", &batch); },
         [&] { return facade.GetBatchCommand("All servers", &batchBack); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return batch.Serialize(o); }); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return batchBack.Serialize(o); }); },
         "GetBatchCommandObj(All servers;)"},
        {"batch command set", [&] { return facade.SetBatchCommand("All servers", &batch); },
         [&] { return facade.GetBatchCommand("All servers", &batchBack); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return batch.Serialize(o); }); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return batchBack.Serialize(o); }); },
         "GetBatchCommandObj(All servers;)"},
        {"space monitor added", [&] { return facade.AddSpaceMonitor(&monitor); },
         [&] { return facade.GetSpaceMonitor(3, &monitorBack); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return monitor.Serialize(o, 0); }); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return monitorBack.Serialize(o, 0); }); },
         "GetSpaceMonitorObj(3;)"},
        {"space monitor set", [&] { return facade.SetSpaceMonitor(3, &monitor); },
         [&] { return facade.GetSpaceMonitor(3, &monitorBack); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return monitor.Serialize(o, 0); }); },
         [&] { return ImageOf([&](ZRK_ConfigObj* o) { return monitorBack.Serialize(o, 0); }); },
         "GetSpaceMonitorObj(3;)"},
    };
    for (Row& row : rows) {
        // A failed transfer ends the test at once, because the checks that follow in the row would
        // only compare an object that was not filled.
        ASSERT_EQ(row.send(), 1) << row.what;
        ASSERT_EQ(row.receive(), 1) << row.what;
        // Checked straight after the receive, so the last recorded call is the receiving one. The
        // record is the request's name with each argument followed by a semicolon: asking for
        // command "Weekly" gives "GetCommandObj(Weekly;)".
        EXPECT_EQ(LastCall(), row.call) << row.what;
        EXPECT_EQ(row.received(), row.sent()) << row.what;
    }
    // The sent objects travelled under the request's field names.
    EXPECT_EQ(session->NameOf("Command"), "CommandObj");
    EXPECT_EQ(session->NameOf("Job"), "PeriodicJob");
    EXPECT_EQ(session->NameOf("Shares"), "NetShareListObj");
    EXPECT_EQ(session->NameOf("Batch"), "BatchCommand");
    EXPECT_EQ(session->NameOf("Monitor"), "SpaceMonObj");
    EXPECT_EQ(session->NameOf("Rules"), "RuleSetObj");
    EXPECT_EQ(session->NameOf("Config"), "Config");
}

TEST_F(Facade, UserConfigurationAndReportsTravelWhole)
{
    WPQ_Config config;
    config.InitDefaults();
    // The user configuration is built with a pointer to the product configuration, so config is
    // declared first and outlives both user and back.
    ZRK_ClsConfigUser user(&config, nullptr);
    ASSERT_TRUE(user.InitDefConfig(&config));
    // Set after InitDefConfig, so that filling in the defaults cannot replace it.
    user.SetReportsDir("/srv/vandra/reports");
    ASSERT_EQ(facade.SetUserConfig(&user, 0xFFFFFFFF), 1);
    // The session records the object argument as "obj:?" and the number in unsigned decimal, so
    // 0xFFFFFFFF shows as 4294967295 and not as -1.
    EXPECT_EQ(session->Calls().back(), "SetUserConfig(obj:?;4294967295;)");
    ZRK_ClsConfigUser back(&config, nullptr);
    ASSERT_EQ(facade.GetUserConfig(&config, &back), 1);
    EXPECT_STREQ(back.GetReportsDir(), "/srv/vandra/reports");
    EXPECT_EQ(back.GetCommandCount(), user.GetCommandCount());

    ZRK_ClsReport report;
    FillReport(report, 2000);
    // Both outputs start at 0 and are compared with OutU32 values. The arguments 2 and 3 match the
    // zero-based places of status and id in the AddReport call, as does the 2 used for the debug
    // log's session number in the next test.
    uint32_t status = 0, id = 0;
    ASSERT_EQ(facade.AddReport(0, &report, &status, &id), 1);
    EXPECT_EQ(status, OutU32(2));
    EXPECT_EQ(id, OutU32(3));
    EXPECT_EQ(session->NameOf("Report"), "ReportObj");
    ZRK_ClsReport reportBack;
    // The numbers 1 and 42 are there to be found again in the recorded call; the report expected
    // back is the one sent above.
    ASSERT_EQ(facade.GetReport(1, 42, &reportBack), 1);
    EXPECT_EQ(LastCall(), "GetReportObj(1;42;)");
    EXPECT_EQ(ReportImage(reportBack), ReportImage(report));
}

// Each block follows the same path: fill a real object, serialise it, Put it in the session under
// the key of its request, fetch it through the facade into a fresh object, and compare the two.
// The keys must match those the session answers from.
TEST_F(Facade, ReceivingMethodsFillTheCallersObjectsFromRealObjects)
{
    ZRK_DiskVolumeList volumes;
    // The text has the layout of Linux mountinfo and is written out here, so the list does not
    // depend on the volumes of the machine running the test.
    ASSERT_TRUE(volumes.UpdateFromMountInfo("36 25 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                            "37 25 8:17 / /srv rw,relatime shared:2 - xfs /dev/sdb1 rw\n"));
    ZRK_ConfigObj object("Any");
    ASSERT_TRUE(volumes.Serialize(&object));
    session->Put("Volumes", object);
    ZRK_DiskVolumeList volumesBack;
    ASSERT_EQ(facade.GetDiskVolumeList(&volumesBack), 1);
    EXPECT_EQ(ImageOf([&](ZRK_ConfigObj* o) { return volumesBack.Serialize(o); }),
              ImageOf([&](ZRK_ConfigObj* o) { return volumes.Serialize(o); }));

    ZRK_DebugLog log(50);
    tagZRK_ERROR_DESCR message{ZRK_LEVEL_ERROR, "2026/01/02", "03:04:05", "disk full"};
    log.AddMessage(&message, 7);
    // The same object carries one reply after another. Without Clear, the fields of the volume
    // list would still be there when the debug log is added.
    object.Clear();
    ASSERT_TRUE(log.Serialize(&object, 500, 0xFFFFFFFF));
    session->Put("DebugLog", object);
    ZRK_DebugLog logBack(50);
    uint32_t logSession = 0;
    // The facade fills two things from one reply: the log, whose single message must keep its id
    // 7, and the session number, which starts at 0 and must be overwritten.
    ASSERT_EQ(facade.GetDebugLog(6, 500, &logSession, &logBack), 1);
    EXPECT_EQ(LastCall(), "GetDebugLog(6;500;)");
    EXPECT_EQ(logSession, OutU32(2));
    ASSERT_EQ(logBack.GetMessageCount(), 1u);
    EXPECT_EQ(logBack.GetLastMessageId(), 7u);

    ZRK_ProcessLog errors(10);
    errors.AddOperation("/srv/a", "Permission denied");
    object.Clear();
    ASSERT_TRUE(errors.Serialize(&object));
    // The errors are fetched only further down, after object has been cleared and filled with
    // command lists. The test therefore relies on Put keeping its own copy.
    session->Put("Errors", object);
    // The command list is read from the reply in place: the same commands.
    ZRK_ClsCommandList commands;
    uint32_t id = 0;
    ZRK_ClsCommand* command = nullptr;
    ASSERT_TRUE(commands.AddCommand("Weekly", &id) && commands.GetCommand(id, &command));
    ASSERT_TRUE(command->AddInputDir("/srv/share") && command->AddExcludeDir("/srv/share/tmp"));
    ASSERT_TRUE(command->SetReportTitle("Weekly report of the share"));
    // Long but acceptable values: a name of 250 characters and, below, a path of 3001. They must
    // survive the in-place reading, whereas the name of 300 characters used in a later test makes
    // the list unreadable.
    ASSERT_TRUE(commands.AddCommand(std::string(250, 'n').c_str(), &id) && commands.GetCommand(id, &command));
    ASSERT_TRUE(command->AddInputDir(("/" + std::string(3000, 'p')).c_str()));
    object.Clear();
    ASSERT_TRUE(commands.Serialize(&object));
    session->Put("CommandList", object);
    ZRK_ClsCommandList commandsBack;
    ASSERT_EQ(facade.GetCommandList(&commandsBack), 1);
    EXPECT_EQ(LastCall(), "GetCommandList()");
    EXPECT_EQ(ImageOf([&](ZRK_ConfigObj* o) { return commandsBack.Serialize(o); }),
              ImageOf([&](ZRK_ConfigObj* o) { return commands.Serialize(o); }));
    // A long list's commands are read as the reply is parsed: the same
    // commands, and one that cannot be read, late in the list, leaves the
    // list as it was.
    ZRK_ClsCommandList many;
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(many.AddCommand(("command " + std::to_string(i)).c_str(), &id) && many.GetCommand(id, &command));
        ASSERT_TRUE(command->AddInputDir(("/srv/" + std::to_string(i)).c_str()));
    }
    object.Clear();
    ASSERT_TRUE(many.Serialize(&object));
    session->Put("CommandList", object);
    // commandsBack still holds the two commands of the previous reply. The image must equal that
    // of the 400 new ones alone, so a successful read replaces the list and does not append to it.
    ASSERT_EQ(facade.GetCommandList(&commandsBack), 1);
    // Taken once and used twice: for the successful read here and for the refused one below, which
    // must leave the same 400 commands in place.
    const std::string manyImage = ImageOf([&](ZRK_ConfigObj* o) { return many.Serialize(o); });
    EXPECT_EQ(ImageOf([&](ZRK_ConfigObj* o) { return commandsBack.Serialize(o); }), manyImage);
    ZRK_Field* field = nullptr;
    // Index 350 lies late in a list of 400, so a reader going in order has already taken in about
    // 350 good commands before it meets the bad one. That is what puts the list's all-or-nothing
    // behaviour to the test.
    ASSERT_TRUE(object.GetFieldByIndex(350, &field));
    ZRK_ConfigObj* late = field->AsConfigObj();
    ASSERT_NE(late, nullptr);
    // The removed field is handed to the caller, who has to destroy it. It is taken out first so
    // that the oversized title replaces the old one and does not stand beside it.
    ZRK_Object::DestroyObject(late->RemoveField("ReportTitle"));
    // The config object itself accepts 5000 characters; the refusal has to come from the command
    // when it reads its title.
    ASSERT_TRUE(late->AddField("ReportTitle", std::string(5000, 't').c_str(), 0));
    // The bad title was written into object through late, so the session needs the changed object
    // put again before the next request.
    session->Put("CommandList", object);
    EXPECT_EQ(facade.GetCommandList(&commandsBack), 0);
    EXPECT_EQ(ImageOf([&](ZRK_ConfigObj* o) { return commandsBack.Serialize(o); }), manyImage);

    ZRK_ProcessLog errorsBack(10);
    ASSERT_EQ(facade.GetCommandErrors("Weekly", &errorsBack), 1);
    EXPECT_EQ(LastCall(), "GetCommandErrorsObj(Weekly;)");
    EXPECT_EQ(ImageOf([&](ZRK_ConfigObj* o) { return errorsBack.Serialize(o); }),
              ImageOf([&](ZRK_ConfigObj* o) { return errors.Serialize(o); }));

    ZRK_BatchTaskList tasks;
    ASSERT_TRUE(tasks.AddTask(1, 2, 3, "Documents", 4, "alpha", nullptr));
    object.Clear();
    ASSERT_TRUE(tasks.Serialize(&object, 1));
    session->Put("Tasks", object);
    // One stored reply serves two requests: round 0 asks for the tasks of the batch command, round
    // 1 starts it. Both facade methods must deliver the same task list.
    for (int start = 0; start < 2; ++start) {
        ZRK_BatchTaskList tasksBack;
        ASSERT_EQ(start ? facade.StartBatchCommand("All", &tasksBack) : facade.GetBatchCommandTasks("All", &tasksBack),
                  1);
        EXPECT_EQ(ImageOf([&](ZRK_ConfigObj* o) { return tasksBack.Serialize(o, 1); }),
                  ImageOf([&](ZRK_ConfigObj* o) { return tasks.Serialize(o, 1); }));
    }

    ZRK_WpqUserList users;
    ZRK_WpqUser* added = nullptr;
    ASSERT_TRUE(users.AddUser("alice", "wonderland", 0x41, &added));
    object.Clear();
    // The reply is made with SerializePublic, and the check goes by the user's name and
    // permissions, not by a whole image.
    ASSERT_TRUE(users.SerializePublic(&object));
    session->Put("Users", object);
    ZRK_WpqUserList usersBack;
    ASSERT_EQ(facade.GetUserList(&usersBack), 1);
    ZRK_WpqUser* alice = nullptr;
    ASSERT_TRUE(usersBack.GetUser("alice", &alice));
    EXPECT_EQ(alice->GetPermissions(), 0x41u);

    ZRK_PeriodicJobs jobs;
    ZRK_PeriodicJob* job = nullptr;
    ASSERT_TRUE(jobs.AddJobA("Nightly", &job));
    object.Clear();
    ASSERT_TRUE(jobs.Serialize(&object));
    session->Put("Jobs", object);
    ZRK_PeriodicJobs jobsBack;
    ASSERT_EQ(facade.GetPeriodicJobs(&jobsBack), 1);
    EXPECT_EQ(jobsBack.IsJobExists("Nightly"), 1);

    ZRK_SpaceMonList monitors;
    ZRK_SpaceMon monitor;
    monitor.SetPath("/srv");
    object.Clear();
    // AddMonitorA takes a serialised monitor, so object first carries a single monitor and is then
    // cleared to carry the whole list.
    ASSERT_TRUE(monitor.Serialize(&object, 0));
    ASSERT_TRUE(monitors.AddMonitorA(&object));
    object.Clear();
    ASSERT_TRUE(monitors.Serialize(&object));
    session->Put("Monitors", object);
    ZRK_SpaceMonList monitorsBack;
    ASSERT_EQ(facade.GetSpaceMonitorList(&monitorsBack), 1);
    EXPECT_EQ(ImageOf([&](ZRK_ConfigObj* o) { return monitorsBack.Serialize(o); }),
              ImageOf([&](ZRK_ConfigObj* o) { return monitors.Serialize(o); }));

    // The caller's results object takes over the fields of the one received.
    object.Clear();
    object.AddField("TotalFiles", 12u, 0);
    // AddConfigObj returns the nested object, so the field lands inside "Classes". This covers a
    // reply with both a plain number and a second level.
    object.AddConfigObj("Classes")->AddField("Documents", "7", 0);
    session->Put("Results", object);
    // The caller's object has a name of its own, "Mine"; what counts is that the fields arrive in
    // it, including the nested object checked last.
    ZRK_ConfigObj results("Mine");
    ASSERT_EQ(facade.GetCommandResults("Weekly", &results), 1);
    uint32_t total = 0;
    EXPECT_TRUE(results.GetField("TotalFiles", &total));
    EXPECT_EQ(total, 12u);
    EXPECT_EQ(Tagged(results.GetConfigObj("Classes"), "Documents"), "7");
}

TEST_F(Facade, ReportIndexRecordsAndViewsOfTheStore)
{
    ZRK_ClsReportIndex index;
    ZRK_ClsReport a, b;
    // The different sizes make the reports recognisable: the number given to FillReport comes back
    // as the total of files, so the record of the second report must show 20.
    FillReport(a, 10);
    FillReport(b, 20);
    uint32_t idA = 0, idB = 0;
    ASSERT_TRUE(index.AddReport(nullptr, &a, "/srv/reports/report_000000.qzr", &idA));
    ASSERT_TRUE(index.AddReport(nullptr, &b, "/srv/reports/report_000001.qzr", &idB));
    ZRK_ConfigObj object("Any");
    ASSERT_TRUE(index.Serialize(0, &object));
    session->Put("Index", object);
    ZRK_ClsReportIndex indexBack;
    ASSERT_EQ(facade.GetReportIndex(0, &indexBack), 1);
    EXPECT_EQ(LastCall(), "GetReportIndexObj(0;)");
    EXPECT_EQ(ImageOf([&](ZRK_ConfigObj* o) { return indexBack.Serialize(0, o); }),
              ImageOf([&](ZRK_ConfigObj* o) { return index.Serialize(0, o); }));

    ZRK_ClsReportInfo* record = nullptr;
    // The record is looked up by the id AddReport gave out, and the facade is later asked for the
    // same id, so the expected call text is built from idB and not from a fixed number.
    ASSERT_TRUE(index.GetReportInfo(0, idB, &record));
    object.Clear();
    ASSERT_TRUE(record->Serialize(&object));
    session->Put("Info", object);
    ZRK_ClsReportInfo recordBack;
    ASSERT_EQ(facade.GetReportInfoObj(idB, &recordBack), 1);
    EXPECT_EQ(LastCall(), "GetReportInfoObj(" + std::to_string(idB) + ";)");
    EXPECT_EQ(recordBack.GetTotalFiles(), 20u);
    EXPECT_STREQ(recordBack.GetFileName(), "/srv/reports/report_000001.qzr");

    ZRK_ClsReportView view;
    view.SetViewId(5);
    // The view receives a copy made with new and filed under idB. The test hands it over and does
    // not delete it; record itself is left to the index.
    view.GetReports()->AddItemToTail(new ZRK_ClsReportInfo(*record), idB);
    object.Clear();
    ASSERT_TRUE(view.Serialize(&object));
    session->Put("View", object);
    ZRK_ClsReportView viewBack;
    ASSERT_EQ(facade.GetReportView(5, &viewBack), 1);
    EXPECT_EQ(LastCall(), "GetReportViewObj(5;)");
    EXPECT_EQ(viewBack.GetViewId(), 5u);
    EXPECT_EQ(ImageOf([&](ZRK_ConfigObj* o) { return viewBack.Serialize(o); }),
              ImageOf([&](ZRK_ConfigObj* o) { return view.Serialize(o); }));

    // From here on the session refuses requests, so each call must return 0 and report its
    // failure.
    session->result = 0;
    struct Case {
        std::function<int()> call;
        // Compared as a whole, so the texts must stay exactly as the facade writes them. The name
        // in the text can differ from the method called: GetReportInfoObj reports as
        // GetReportInfo.
        const char* message;
    } refused[] = {
        {[&] { return facade.GetReportIndex(1, &indexBack); },
         "ZRK_VandraInterface::GetReportIndex: cannot get report index"},
        {[&] { return facade.GetReportInfoObj(8, &recordBack); },
         "ZRK_VandraInterface::GetReportInfo: cannot get report info - 8"},
        {[&] { return facade.GetReportView(9, &viewBack); },
         "ZRK_VandraInterface::GetReportView: cannot get report view - 9"},
    };
    for (const Case& c : refused) {
        // A new sink for each case keeps the messages of one call apart from the next. The
        // comparison with a one-element vector demands exactly one facade message.
        zrktest::CaptureSink sink;
        EXPECT_EQ(c.call(), 0) << c.message;
        EXPECT_EQ(FacadeTexts(sink), std::vector<std::string>{c.message});
    }
}

TEST_F(Facade, DirectoryListingAndItsStatusCodes)
{
    // A subfolder of its own, so that the listing contains the one file made here.
    std::string dir = folder + "/browse";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    std::ofstream(dir + "/a.txt") << "abc";
    ZRK_Directory listing;
    uint32_t err = 0;
    ASSERT_TRUE(listing.Parse(dir.c_str(), "*", 4, 0, 1, &err));
    ZRK_ConfigObj object("Any");
    ASSERT_TRUE(listing.Serialize(&object));
    session->Put("Directory", object);

    // An unlikely starting value, so that an untouched status can be told from one the facade has
    // written: after the successful call it must still be 77.
    uint32_t status = 77;
    ZRK_Directory back;
    ASSERT_EQ(facade.GetDirectory(dir.c_str(), "*", 4, 0, 1, &status, &back), 1);
    EXPECT_EQ(LastCall(), "GetDirectory(" + dir + ";*;4;0;1;)");
    EXPECT_EQ(status, 77u) << "the status code is written only on failure";
    EXPECT_EQ(back.IsFileExists("a.txt"), 1);

    // The request itself still succeeds here; only the status inside the answer says ENOENT. The
    // facade must turn that into a failure and pass the code on unchanged.
    session->directoryStatus = ENOENT; // the server could not read the folder
    EXPECT_EQ(facade.GetDirectory("/nowhere", "*", 4, 0, 1, &status, &back), 0);
    EXPECT_EQ(status, uint32_t(ENOENT));

    // Status 1 goes with a folder that was read, so the failure that follows comes from the
    // listing. The facade then has to put its own code in place of the ENOENT left by the previous
    // call.
    session->directoryStatus = 1;
    session->Put("Directory", ZRK_ConfigObj("Empty")); // a listing that does not read
    EXPECT_EQ(facade.GetDirectory(dir.c_str(), "*", 4, 0, 1, &status, &back), 0);
    EXPECT_EQ(status, ZRK_VANDRA_DIRECTORY_UNREADABLE);

    // With the request refused outright there is no server status to pass on, and the caller gets
    // 0 instead of the code left over from the call before.
    session->result = 0; // refused: no status came back
    EXPECT_EQ(facade.GetDirectory(dir.c_str(), "*", 4, 0, 1, &status, &back), 0);
    EXPECT_EQ(status, 0u);
}

TEST_F(Facade, EveryFailureReportsItsMessageAndLeavesNothingBehind)
{
    // Refused requests: every typed method fails with its own message.
    WPQ_Config config;
    ZRK_ClsConfigUser user(&config, nullptr);
    ZRK_SearchRuleSet rules;
    ZRK_DiskVolumeList volumes;
    ZRK_DebugLog log(10);
    ZRK_ClsCommand command;
    ZRK_ConfigObj results("R");
    ZRK_ClsReport report;
    ZRK_ProcessLog errors(10);
    ZRK_PeriodicJobs jobs;
    ZRK_PeriodicJob job;
    ZRK_NetShareList shares;
    ZRK_BatchCommand batch;
    ZRK_BatchTaskList tasks;
    ZRK_SpaceMonList monitors;
    ZRK_SpaceMon monitor;
    ZRK_WpqUserList users;
    ZRK_List<uint32_t> infoList;
    ZRK_ClsCommandList commandList;
    // Shared output variables for the cases below; their values are not checked, since these tests
    // look at results and messages.
    uint32_t u = 0, v = 0;
    struct Case {
        std::function<int()> call;
        const char* message; // null: the method reports nothing
    } refused[] = {
        {[&] { return facade.GetProductConfig(&config); }, "Error receiving product config object."},
        {[&] { return facade.GetUserConfig(&config, &user); }, "Error receiving config object."},
        {[&] { return facade.GetCustomRules(&rules); },
         "ZRK_VandraInterface::GetCustomRules: Cannot get custom rules object."},
        {[&] { return facade.GetDiskVolumeList(&volumes); },
         "ZRK_VandraInterface::GetDiskVolumeList: Cannot get disk volume list"},
        {[&] { return facade.GetDebugLog(0, 500, &u, &log); }, "Cannot access remote debug log"},
        {[&] { return facade.GetCommand("c1", &command); }, "Cannot get command object - c1"},
        {[&] { return facade.GetCommandResults("c1", &results); },
         "ZRK_VandraInterface::GetCommandResults: cannot get results object for command - c1"},
        {[&] { return facade.GetReport(1, 9, &report); }, "ZRK_VandraInterface::GetReport: cannot get report - 1:9"},
        {[&] { return facade.GetCommandErrors("c1", &errors); },
         "ZRK_VandraInterface::GetCommandErrors: cannot get process log object for command - c1"},
        {[&] { return facade.GetPeriodicJobs(&jobs); },
         "ZRK_VandraInterface::GetPeriodicJobs: cannot get periodic jobs config object"},
        {[&] { return facade.GetPeriodicJob(4, &job); },
         "ZRK_VandraInterface::GetPeriodicJob: cannot get periodic job config object"},
        {[&] { return facade.GetNetShareList(&shares); },
         "ZRK_VandraInterface::GetNetShareList: cannot get network shares config object"},
        {[&] { return facade.GetBatchCommand("b1", &batch); },
         "ZRK_VandraInterface::GetBatchCommand: cannot get batch command config object"},
        {[&] { return facade.StartBatchCommand("b1", &tasks); },
         "ZRK_VandraInterface::StartBatchCommand: cannot start batch command - b1"},
        {[&] { return facade.GetBatchCommandTasks("b1", &tasks); },
         "ZRK_VandraInterface::GetBatchCommandTasks: cannot get tasks for batch command - b1"},
        {[&] { return facade.GetSpaceMonitorList(&monitors); },
         "ZRK_VandraInterface::GetSpaceMonList: cannot get space monitor list"},
        {[&] { return facade.GetSpaceMonitor(5, &monitor); },
         "ZRK_VandraInterface::GetSpaceMonitor: cannot get space monitor - 5"},
        {[&] { return facade.GetUserList(&users); }, "ZRK_VandraInterface::GetUserList: cannot get user list"},
        {[&] { return facade.SetProductConfig(&config); }, "Error saving product configuration."},
        {[&] { return facade.SetUserConfig(&user, 0xFFFFFFFF); }, "Error saving configuration."},
        {[&] { return facade.SetCustomRules(&rules); },
         "ZRK_VandraInterface::SetCustomRules: Cannot set custom rules."},
        {[&] { return facade.SetCommand("c1", &command); }, "Cannot update command - c1"},
        {[&] { return facade.AddReport(0, &report, &u, &v); }, "ZRK_VandraInterface::AddReport: cannot add report"},
        {[&] { return facade.AddPeriodicJob("j1", &job); },
         "ZRK_VandraInterface::AddPeriodicJob: cannot add periodic job - j1"},
        {[&] { return facade.SetPeriodicJob(4, &job); },
         "ZRK_VandraInterface::SetPeriodicJob: cannot set periodic job - 4"},
        {[&] { return facade.SetNetShareList(&shares); },
         "ZRK_VandraInterface::SetNetShareList: cannot set network shares list object"},
        {[&] { return facade.AddBatchCommand("b1", &batch); },
         "ZRK_VandraInterface::AddBatchCommand: cannot add batch command - b1"},
        {[&] { return facade.SetBatchCommand("b1", &batch); },
         "ZRK_VandraInterface::SetBatchCommand: cannot set batch command - b1"},
        {[&] { return facade.AddSpaceMonitor(&monitor); },
         "ZRK_VandraInterface::AddSpaceMonitor: cannot add space monitor"},
        {[&] { return facade.SetSpaceMonitor(5, &monitor); },
         "ZRK_VandraInterface::SetSpaceMonitor: cannot set space monitor - 5"},
        {[&] { return facade.GetLocalReport(6, &report); },
         "ZRK_VandraInterface::GetLocalReport: cannot get report info for - 6"},
        {[&] { return facade.GetCommandReport("c1", &report); },
         "ZRK_VandraInterface::GetCommandReport: cannot get status for command - c1"},
        {[&] { return facade.GetCommandInfoList(&infoList); },
         "ZRK_VandraInterface::GetCommandInfoList: Cannot get command info list"},
        {[&] { return facade.GetCommandList(&commandList); },
         "ZRK_VandraInterface::GetCommandList: Cannot get command list"},
    };
    // The table above merely stores the calls. They run in the loop, after the session has been
    // told to refuse.
    session->result = 0;
    for (const Case& c : refused) {
        zrktest::CaptureSink sink;
        EXPECT_EQ(c.call(), 0) << c.message;
        EXPECT_EQ(FacadeTexts(sink), std::vector<std::string>{c.message});
        // FacadeTexts drops the severity, so a second look at the sink makes sure the message was
        // reported as an error.
        EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, c.message));
    }

    // Received objects that do not convert: the second message, or none.
    session->result = 1;
    // An object without fields arrives correctly but cannot be read as a log, report, job, batch
    // command or monitor. This separates a failed conversion from the refused requests above.
    ZRK_ConfigObj empty("Empty");
    for (const char* key : {"DebugLog", "Report", "Errors", "Job", "Batch", "Monitor"})
        session->Put(key, empty);
    // A command whose name does not fit: the list read from the reply is refused whole.
    ZRK_ConfigObj badList("CommandListObj");
    // The field can hold the 300 characters; it is reading them into a command that fails, and
    // with it the whole list.
    badList.AddConfigObj("ClsCommand")->AddField("Name", std::string(300, 'x').c_str(), 0);
    session->Put("CommandList", badList);
    // Put in after the refused requests, so the list holds exactly this one command when the
    // unreadable reply comes.
    ASSERT_TRUE(commandList.AddCommand("Kept", &u));
    Case unreadable[] = {
        {[&] { return facade.GetDebugLog(0, 500, &u, &log); }, nullptr},
        {[&] { return facade.GetReport(1, 9, &report); },
         "ZRK_VandraInterface::GetReport: cannot deserialize report - 1:9"},
        {[&] { return facade.GetCommandErrors("c1", &errors); },
         "ZRK_VandraInterface::GetCommandErrors: cannot deserialize process log object for command - c1"},
        {[&] { return facade.GetPeriodicJob(4, &job); },
         "ZRK_VandraInterface::GetPeriodicJob: cannot deserialize periodic job config object"},
        {[&] { return facade.GetBatchCommand("b1", &batch); },
         "ZRK_VandraInterface::GetBatchCommand: cannot deserialize batch command config object"},
        {[&] { return facade.GetSpaceMonitor(5, &monitor); },
         "ZRK_VandraInterface::GetSpaceMonitor: cannot deserialize space monitor - 5"},
        {[&] { return facade.GetCommandList(&commandList); },
         "ZRK_VandraInterface::GetCommandList: Cannot deserialize command list"},
    };
    for (const Case& c : unreadable) {
        zrktest::CaptureSink sink;
        // A null message cannot be streamed as text, so the one case without a message is labelled
        // by its method name.
        EXPECT_EQ(c.call(), 0) << (c.message ? c.message : "GetDebugLog");
        // Stays empty for a null message, so the comparison then requires that the facade reported
        // nothing at all.
        std::vector<std::string> expected;
        if (c.message) expected.push_back(c.message);
        EXPECT_EQ(FacadeTexts(sink), expected);
    }
    // The count would be 0 if the list were emptied before reading, and could be 2 if the bad
    // command were added. Here the list must still be the caller's own, unlike the periodic jobs
    // and the info list, which are emptied before the request.
    ASSERT_EQ(commandList.Count(), 1u) << "the caller's command list changed by a refused read";
    EXPECT_STREQ(commandList.GetHead()->GetValue()->GetName(), "Kept");
}

TEST_F(Facade, ListsAreEmptiedBeforeTheRequestAndFilledInTheServersOrder)
{
    ZRK_PeriodicJobs jobs;
    ZRK_PeriodicJob* job = nullptr;
    ASSERT_TRUE(jobs.AddJobA("Stale", &job));
    ZRK_List<uint32_t> list;
    // The old item gets an explicit id of 5. After the refill the list's next id must be 0 again,
    // which the last check of this test confirms.
    list.AddItemToTail(99u, "stale", 5u);
    session->result = 0;
    // The refused request brings no new contents, so a count of 0 afterwards can only come from
    // emptying the list beforehand.
    EXPECT_EQ(facade.GetPeriodicJobs(&jobs), 0);
    EXPECT_EQ(jobs.Count(), 0u) << "empty after a failed request";
    EXPECT_EQ(facade.GetCommandInfoList(&list), 0);
    EXPECT_EQ(list.Count(), 0u);

    session->result = 1;
    ZRK_ConfigObj info("CommandListObj");
    // Adds one command record. An id of 0xFFFFFFFF leaves out the "Id" field and a null name
    // leaves out the "Name" field, so a single helper makes both good and incomplete records.
    auto add = [&](const char* child, uint32_t id, const char* name) {
        ZRK_ConfigObj* c = info.AddConfigObj(child);
        if (id != 0xFFFFFFFF) c->AddField("Id", id, 0);
        if (name) c->AddField("Name", name, 0);
        // A field the info list does not deliver. The value is widened before the shift, as 5 <<
        // 33 is 42949672960 and does not fit in 32 bits.
        c->AddField("TotalSpace", uint64_t(5) << 33, 0);
    };
    // Six records go in and three come out: 4, 9 and 2. Record 10 lacks an id, 11 lacks a name,
    // and the 300 characters of 12 do not fit. Putting 2 last shows that the server's order is
    // kept and nothing is sorted.
    add("4", 4, "Weekly");
    add("9", 9, "Documents & Media");
    add("10", 0xFFFFFFFF, "No id");
    add("11", 11, nullptr);
    add("12", 12, std::string(300, 'n').c_str());
    add("2", 2, "Daily");
    // A plain text field among the records must be passed over without making the whole request
    // fail.
    info.AddField("NotACommand", "text", 0);
    session->Put("CommandInfo", info);
    ASSERT_EQ(facade.GetCommandInfoList(&list), 1);
    std::vector<std::pair<std::string, uint32_t>> got;
    for (auto* item = list.GetHead(); item; item = item->GetNext()) {
        got.emplace_back(item->GetName(), item->GetValue());
        // The command's id is delivered as the item's value; the item's own id stays unset.
        EXPECT_EQ(item->GetId(), ZRK_NO_ID);
    }
    std::vector<std::pair<std::string, uint32_t>> expected = {{"Weekly", 4}, {"Documents & Media", 9}, {"Daily", 2}};
    EXPECT_EQ(got, expected) << "records without an id or a whole name are left out";
    EXPECT_EQ(list.GetNextItemId(), 0u) << "emptied back to its base id, which the items leave alone";
}

TEST_F(Facade, LocalReportComesThroughAPrivateTemporaryFileThatIsGoneAfterwards)
{
    ZRK_ClsReport report;
    FillReport(report, 5000);
    // Stored in the folder the server was given as its file folder, so that the download can reach
    // it.
    std::string stored = folder + "/report_000042.qzr";
    uint32_t err = 0;
    ASSERT_TRUE(report.Save(stored.c_str(), nullptr, &err));
    session->SetReportFile(stored);

    ZRK_ClsReport loaded;
    ASSERT_EQ(facade.GetLocalReport(42, &loaded), 1);
    // The session records the question for the file name as the last call; the download that
    // follows does not appear among its calls. The facade thus goes from id to server file name,
    // then to a local copy, which it loads and removes.
    EXPECT_EQ(LastCall(), "GetReportFileName(42;)");
    EXPECT_EQ(ReportImage(loaded), ReportImage(report));
    EXPECT_FALSE(FileExists(TempFileOf(42)));

    // A file that is no report: the load fails, names the temporary file, and the file goes.
    std::ofstream(folder + "/garbage.qzr") << "not a report";
    // The temporary ofstream on the line above closes at the end of its statement, so the file is
    // complete before the server is asked for it.
    session->SetReportFile(folder + "/garbage.qzr");
    {
        zrktest::CaptureSink sink;
        ZRK_ClsReport failed;
        EXPECT_EQ(facade.GetLocalReport(42, &failed), 0);
        // Has looks for the message among all those caught, since the report class may add its own
        // when loading fails. The text names the local copy, not the server's file.
        EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR,
                             "ZRK_VandraInterface::GetLocalReport: cannot load report file - " + TempFileOf(42)));
    }
    EXPECT_FALSE(FileExists(TempFileOf(42)));

    // A file the server cannot give: nothing downloaded, nothing left.
    session->SetReportFile(folder + "/missing.qzr");
    {
        zrktest::CaptureSink sink;
        ZRK_ClsReport failed;
        EXPECT_EQ(facade.GetLocalReport(42, &failed), 0);
        EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_VandraInterface::GetLocalReport: cannot download report file - " +
                                                  folder + "/missing.qzr"));
    }
    EXPECT_FALSE(FileExists(TempFileOf(42)));

    // A command's last report, and a command without one (no download asked).
    session->SetReportFile(stored);
    // GetCommandReport first learns the last report's id from the command's status and then goes
    // the same way as GetLocalReport, so the stored file must come back here too.
    session->lastReportId = 42;
    ZRK_ClsReport last;
    ASSERT_EQ(facade.GetCommandReport("Weekly", &last), 1);
    EXPECT_EQ(ReportImage(last), ReportImage(report));
    // 0xFFFFFFFF stands for a command that has no report yet; the facade must recognise it and not
    // take it for an id.
    session->lastReportId = 0xFFFFFFFF;
    // Clearing the record allows the whole list of calls to be compared below: the status request
    // must be the sole entry, with no question for a file name after it.
    session->ClearCalls();
    zrktest::CaptureSink sink;
    EXPECT_EQ(facade.GetCommandReport("Weekly", &last), 0);
    EXPECT_TRUE(
        sink.Has(ZRK_LEVEL_ERROR, "ZRK_VandraInterface::GetCommandReport: there are no reports for command - Weekly"));
    EXPECT_EQ(session->Calls(), std::vector<std::string>{"GetCommandStatusEx(Weekly;)"});
}

// The same path as the local report test at a far larger size: saved by the report class,
// downloaded to the temporary file, loaded, and compared as a whole. The temporary file must be
// gone here as well.
TEST_F(Facade, MillionEntryReportRoundTripThroughTheDownload)
{
    ZRK_ClsReport report;
    FillReport(report, 1000000);
    std::string stored = folder + "/report_000007.qzr";
    uint32_t err = 0;
    ASSERT_TRUE(report.Save(stored.c_str(), nullptr, &err));
    session->SetReportFile(stored);
    ZRK_ClsReport loaded;
    ASSERT_EQ(facade.GetLocalReport(7, &loaded), 1);
    EXPECT_FALSE(FileExists(TempFileOf(7)));
    // The count equals the number given to FillReport; the image comparison after it covers the
    // contents.
    EXPECT_EQ(loaded.GetTotalFiles(), 1000000u);
    EXPECT_EQ(ReportImage(loaded), ReportImage(report));
}
