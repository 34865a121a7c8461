// The request families against the real vandras and real state: commands
// and where their changes are saved, runs of a scratch tree with their
// results and report, the report store and its views, the other lists, and
// passwords that never leave the server.
#include "ProcStat.h"
#include "SmtpSink.h"
#include "VandrasTestKit.h"
#include "ZRK_ConfigImage.h"
#include "ZRK_NetMessage.h"
#include "ZRK_NetTransport.h"
#include "commands/ZRK_ClsCommandList.h"
#include "config/ZRK_WpqUser.h"
#include "jobs/ZRK_BatchCommand.h"
#include "jobs/ZRK_PeriodicJob.h"
#include "jobs/ZRK_PeriodicJobs.h"
#include "jobs/ZRK_SpaceMon.h"
#include "jobs/ZRK_SpaceMonList.h"
#include "protocol/ZRK_VandraClient.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportIndex.h"
#include "reports/ZRK_ClsReportInfo.h"
#include "reports/ZRK_ClsReportManager.h"
#include "reports/ZRK_ClsReportView.h"
#include "run/ZRK_ProcessLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vandratest;

namespace
{

// The names of a server's commands, in order.
std::vector<std::string> CommandNames(ZRK_VandraInterface* client)
{
    ZRK_List<uint32_t> list(0);
    std::vector<std::string> names;
    // A failed request gives one marker name that no command here bears, so a comparison with the
    // expected names fails and prints the cause instead of looking like an empty list.
    if (!client->GetCommandInfoList(&list)) return {"<request failed>"};
    for (auto* item = list.GetHead(); item; item = item->GetNext())
        names.push_back(item->GetName());
    return names;
}

// Reads the names from the configuration files in the home folder, not from the running server, so
// that a test can set what is on disk against what CommandNames gets over the wire. An unreadable
// configuration gives a marker name, which keeps it apart from a list with no commands.
std::vector<std::string> SavedCommandNames(const std::string& home)
{
    WPQ_Config config(ZRK_VANDRA_SERVER_PRODUCT);
    // The user configuration is handed the address of config, so config is declared first and is
    // destroyed last.
    ZRK_ClsConfigUser user(&config, nullptr);
    std::vector<std::string> names;
    if (!ReadServerConfig(home, &config, &user)) return {"<unreadable>"};
    for (auto* item = user.GetCommandList()->GetHead(); item; item = item->GetNext())
        names.push_back(item->GetValue()->GetName());
    return names;
}

// Writes the object with its children into one image and returns the bytes as text to search in.
// The string is built from the whole range and not from a C string, so zero bytes in the image do
// not cut it short and find looks past them.
std::string ImageText(const ZRK_ConfigObj* object)
{
    std::vector<uint8_t> image;
    uint32_t err = 0;
    ZRK_ConfigImage::Write(*object, image, ZRK_ConfigLimits(), &err);
    return std::string(image.begin(), image.end());
}

// Sets a field of an object (the first of its name replaced).
template <class T> void Replace(ZRK_ConfigObj* object, const char* name, T value)
{
    // RemoveField hands the detached field to the caller, which is why it is deleted here. The new
    // value goes in as a fresh field typed by T, so callers cast constants, as in
    // uint32_t(ZRK_PERMISSION_ALL).
    delete object->RemoveField(name);
    object->AddField(name, value, 0);
}

// The records of the server's report index.
uint32_t ReportCount(ZRK_VandraClient* client)
{
    ZRK_ConfigObj* index = nullptr;
    // The failure value cannot be taken for an empty store, which counts 0. The index object has
    // one field for each record, so its field count is the number of reports; the object belongs
    // to the caller and is deleted after counting.
    if (!client->GetReportIndexObj(0, &index)) return 0xFFFFFFFF;
    uint32_t count = index->GetFieldCount();
    delete index;
    return count;
}

// Asks for the status of a command by name, in a form short enough for the conditions of WaitFor.
// A failed request gives 0xFFFFFFFF instead of a leftover 0, and the task id is fetched only
// because the call returns both.
uint32_t StatusOf(ZRK_VandraInterface* client, const char* name)
{
    uint32_t status = 0, taskId = 0;
    return client->GetCommandStatus(name, &status, &taskId) ? status : 0xFFFFFFFF;
}

// The nice value of each thread of a process, by thread id.
std::map<int, int> ThreadNiceValues(pid_t pid)
{
    std::map<int, int> nice;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    // With an error_code, a task folder that cannot be opened gives an empty walk and no
    // exception, so a process that has already ended yields an empty map.
    for (const auto& entry : std::filesystem::directory_iterator(tasks, ec)) {
        const auto fields = ProcStatFields(entry.path() / "stat");
        // A thread may end between the listing and the reading of its stat file; the size check
        // then leaves it out. Index 16 is field 19 because the vector starts at field 3, the
        // state: 16 + 3 = 19.
        if (fields.size() > 16) nice[std::stoi(entry.path().filename().string())] = std::stoi(fields[16]); // field 19
    }
    return nice;
}

size_t CountNice(const std::map<int, int>& threads, int value)
{
    size_t n = 0;
    // The comparison adds 1 or 0 for each thread: nice values 10, 0 and 10 counted for 10 give 2.
    for (const auto& [tid, nice] : threads)
        n += nice == value;
    return n;
}

// Gives each test a server of its own on a scratch folder and one logged-in connection to it. A
// test first makes its file trees under m_server.Base(), then calls Start or StartWithSlowCommand,
// and only after that uses m_client or Raw().
class VandrasRequests : public ::testing::Test
{
  protected:
    // The order is fixed: the configuration has to be on disk before the program starts and reads
    // it, and the login needs a server that has reported ready. The change callback edits the
    // configuration before it is written. The function returns void because the ASSERT macros
    // leave it with a plain return.
    void Start(const std::function<void(WPQ_Config&, ZRK_ClsConfigUser&)>& change = {})
    {
        ASSERT_TRUE(WriteServerConfig(m_server.Home(), change));
        ASSERT_TRUE(m_server.StartReady()) << m_server.Output();
        m_client = LoginClient(m_server.Port());
        ASSERT_TRUE(m_client) << m_server.Output();
    }
    // A server whose one command, "Slow", classifies 2,000 files in about 3 s
    // (the low performance mode's pauses).
    void StartWithSlowCommand()
    {
        const std::string tree = m_server.Base() + "/tree";
        MakeTree(tree, 2000, 10, 20);
        Start([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
            user.GetCommandList()->ClearAll();
            AddCommand(&user, "Slow", tree, WPQ_PERF_LOW);
        });
    }
    // The same connection seen through its base class, whose calls hand back replies as
    // ZRK_ConfigObj trees. Tests use it to look at single fields or to send an object they have
    // altered; the objects it returns through a pointer are the caller's to delete.
    ZRK_VandraClient* Raw() { return m_client.get(); }

    VandrasServer m_server;
    // Declared after m_server, so it is destroyed first and the connection closes before the
    // server object goes.
    std::unique_ptr<ZRK_VandraInterface> m_client;
};

} // namespace

// Checks one list in three places: in the answer of the running server, in the file left after the
// server is killed, and in the answer of a server started again on that file. The kill matters,
// because an orderly stop would save the configuration itself and hide a change that had not been
// written.
TEST_F(VandrasRequests, CommandAndListChangesAreSavedBeforeTheAnswer)
{
    const std::string tree = m_server.Base() + "/tree";
    MakeTree(tree, 5);
    Start([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        user.GetCommandList()->ClearAll();
        AddCommand(&user, "A", tree);
        AddCommand(&user, "B", tree);
    });
    ZRK_VandraInterface* c = m_client.get();
    EXPECT_EQ(c->AddCommand("C"), 1);
    EXPECT_EQ(c->AddCommand("C"), 0) << "a duplicate name";
    EXPECT_TRUE(m_server.OutputHas("Duplicate command name - C"));
    EXPECT_EQ(c->CopyCommand("A", "A2"), 1);
    EXPECT_EQ(c->RenameCommand("B", "B2"), 1);
    EXPECT_EQ(c->MoveCommandUp("C"), 1);
    EXPECT_EQ(c->MoveCommandDown("A"), 1);
    EXPECT_EQ(c->DeleteCommand("A2"), 1);
    // The name is gone by now, and deleting a command that does not exist is refused, unlike the
    // deletion of an unknown periodic job.
    EXPECT_EQ(c->DeleteCommand("A2"), 0);
    // SetCommandObj takes the object but keeps the stored name and id.
    ZRK_ClsCommand command;
    ASSERT_EQ(c->GetCommand("C", &command), 1);
    const uint32_t id = command.GetId();
    // The name and the id are altered on purpose and the title with them: after the call only the
    // title may have changed, and no command called Other may exist.
    command.SetName("Other");
    command.SetId(id + 100);
    command.SetReportTitle("Weekly");
    ASSERT_EQ(c->SetCommand("C", &command), 1);
    ZRK_ClsCommand read;
    ASSERT_EQ(c->GetCommand("C", &read), 1);
    EXPECT_EQ(read.GetId(), id);
    EXPECT_STREQ(read.GetReportTitle(), "Weekly");
    uint32_t status = 0, found = 0;
    // Two results are kept apart here: the return value 1 says that the request was served, and
    // status carries the answer, 0 for a name that is not there. The other Is...Exists calls in
    // these tests are read the same way.
    EXPECT_EQ(c->IsCommandExists("Other", &status, &found), 1);
    EXPECT_EQ(status, 0u);
    // GetCommandInfo counts from 0; the count itself is past the end.
    char name[260] = "";
    EXPECT_EQ(c->GetCommandInfo(0, name, &status), 1);
    EXPECT_STREQ(name, "C");
    // Three commands are left, with the indexes 0 to 2, so 3 is the first index that has to be
    // refused.
    EXPECT_EQ(c->GetCommandInfo(3, name, &status), 0);
    EXPECT_TRUE(m_server.OutputHas("Invalid command index - 3"));

    // Leaving aside A2, which is deleted again, the list goes from A, B to A, B, C, then A, B2, C
    // after the rename, A, C, B2 after C moves up, and C, A, B2 after A moves down.
    const std::vector<std::string> expected = {"C", "A", "B2"};
    EXPECT_EQ(CommandNames(c), expected);
    // A periodic job is saved before the answer too (VandrasCrash has the
    // table of every such request).
    ZRK_PeriodicJob job("Nightly");
    // A disabled job is enough, since the test asks whether it is stored and not whether it runs.
    job.SetEnabled(0);
    ASSERT_EQ(c->AddPeriodicJob("Nightly", &job), 1);

    // Killed: no final save, yet the command list is on disk already.
    m_client.reset();
    m_server.Kill();
    EXPECT_EQ(SavedCommandNames(m_server.Home()), expected);
    WPQ_Config config(ZRK_VANDRA_SERVER_PRODUCT);
    ZRK_ClsConfigUser user(&config, nullptr);
    // Read once more as a whole configuration, because SavedCommandNames returns only the command
    // names and the job list has to be looked at too.
    ASSERT_TRUE(ReadServerConfig(m_server.Home(), &config, &user));
    EXPECT_EQ(user.GetPeriodicJobs()->IsJobExists("Nightly"), 1);

    // Started again: the commands are there.
    ASSERT_TRUE(m_server.StartReady()) << m_server.Output();
    m_client = LoginClient(m_server.Port());
    ASSERT_TRUE(m_client);
    EXPECT_EQ(CommandNames(m_client.get()), expected);
}

// The status poll is answered from an image shared among the connections:
// its bytes are those of a reply made of the three objects in the request
// table's order, and a change is seen by the next poll.
TEST_F(VandrasRequests, TheStatusPollIsTheReplyOfItsThreeObjectsAndSeesTheLastChange)
{
    Start();
    // The fields' image that came over the wire, and that of a reply which
    // the request server makes of the three objects (in the table's order).
    auto poll = [&](std::vector<uint8_t>* wire, std::vector<uint8_t>* remade, uint32_t* commands) {
        ZRK_NetMessage request, reply;
        request.Init("GetStatusEx");
        ZRK_NetTransport* t = m_client->GetNetTransport();
        uint32_t err = 0;
        // The message is sent through the transport itself, not through a call of the client,
        // because the test needs the complete reply with its three objects and not values already
        // taken out of it.
        ASSERT_TRUE(t->SendMessageA(0, &request) && t->WaitForMessage(10000, &reply));
        ASSERT_STREQ(reply.GetCommandName(), "OK");
        // Both sides of the comparison go through SaveToBuffer, so it is the fields and their
        // order that are compared; the form in which the reply crossed the wire plays no part.
        ASSERT_EQ(reply.GetData()->SaveToBuffer(*wire, &err), 1);
        ZRK_NetMessage made;
        made.Init("OK");
        // The order of the names counts: fields are added in this order and the image follows it,
        // so the same three objects in another order would give other bytes.
        for (const char* name : {"ServerStatus", "CommandsStatus", "MonitorsStatus"}) {
            ZRK_ConfigObj* object = reply.GetData()->GetConfigObj(name);
            ASSERT_TRUE(object) << name;
            // The reply still owns its child object, and the new message takes over what is added
            // to it, so it gets a clone; otherwise both would delete the same object.
            made.GetData()->AddField(name, object->Clone(), 0);
        }
        reply.GetData()->GetConfigObj("ServerStatus")->GetField("CommandCount", commands);
        ASSERT_EQ(made.GetData()->SaveToBuffer(*remade, &err), 1);
    };
    std::vector<uint8_t> wire, remade;
    uint32_t before = 0, after = 0;
    poll(&wire, &remade, &before);
    EXPECT_EQ(wire, remade);
    // The first poll has already had its status imaged, so this change has to make that image out
    // of date. A server that went on sharing the old one would report the same CommandCount again.
    ASSERT_EQ(m_client->AddCommand("Added"), 1);
    poll(&wire, &remade, &after);
    EXPECT_EQ(wire, remade);
    EXPECT_EQ(after, before + 1) << "a poll after a change was answered from an older status";
}

// The command list is imaged straight from the server's commands: over the
// wire it is the reply the request server makes of the list's object, and
// it reads back as the commands the server holds.
TEST_F(VandrasRequests, TheCommandListReplyIsTheReplyOfTheListObject)
{
    const std::string tree = m_server.Base() + "/tree";
    MakeTree(tree, 3);
    Start([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        ZRK_ClsCommandList* list = user.GetCommandList();
        list->ClearAll();
        AddCommand(&user, "Plain", tree);
        // This command is filled with values that are easy to lose on the way: markup characters
        // and a two-byte UTF-8 letter in the name, an exclude pattern, a long path, numbers above
        // 32 bits and a rule inside a rule.
        uint32_t id = AddCommand(&user, "Varied & <long> \xc3\xa9", tree, WPQ_PERF_LOW);
        ZRK_ClsCommand* command = nullptr;
        ASSERT_TRUE(list->GetCommand(id, &command));
        ASSERT_TRUE(command->AddExcludeDir("/data/*/.git"));
        // The path is 3,001 characters long, the slash and 3,000 letters, far beyond the 260-byte
        // buffers that names are read into elsewhere in these tests.
        ASSERT_TRUE(command->AddInput(WPQ_INPUT_FILE, ("/" + std::string(3000, 'p')).c_str()));
        ASSERT_TRUE(command->SetReportTitle("Title"));
        ASSERT_TRUE(command->GetCopyCommand()->SetDestDir("/dest"));
        command->GetDelCommand()->SetWipe(1);
        // This is 2^48 - 1, a value that would come back as 0xFFFFFFFF if it were cut to 32 bits;
        // it is checked again on the list that is read back.
        command->SetTotalSpace(0xFFFFFFFFFFFFull);
        ZRK_SearchRule* rule = nullptr;
        ZRK_SearchRuleList* rules = command->GetSearchRules();
        // The first call leaves the nested list in rule. The second call adds to that list and
        // stores the new size rule in the same pointer, so the number set afterwards belongs to
        // the inner rule; the outer list still counts one rule.
        ASSERT_TRUE(rules->AddRule(nullptr, ZRK_RULE_NESTED, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
        ASSERT_TRUE(
            static_cast<ZRK_SearchRuleList*>(rule)->AddRule(nullptr, ZRK_RULE_SIZE, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
        rule->SetNumber1(1ull << 40);
        AddCommand(&user, "Last", tree);
    });
    // Added by request after the start, so the reply has to cover a command that was not in the
    // configuration the server loaded. It is the fourth one, after Plain, the varied one and Last.
    ASSERT_EQ(m_client->AddCommand("Added"), 1);

    ZRK_NetMessage request, reply;
    request.Init("GetCommandList");
    ZRK_NetTransport* t = m_client->GetNetTransport();
    ASSERT_TRUE(t->SendMessageA(0, &request) && t->WaitForMessage(10000, &reply));
    ASSERT_STREQ(reply.GetCommandName(), "OK");
    std::vector<uint8_t> wire, made;
    uint32_t err = 0;
    ASSERT_EQ(reply.GetData()->SaveToBuffer(wire, &err), 1);

    // The server's commands as saved, made into the reply the request server
    // writes for an operation's output object.
    WPQ_Config config(ZRK_VANDRA_SERVER_PRODUCT);
    ZRK_ClsConfigUser user(&config, nullptr);
    // The server is still running, but the files can be compared with it: the addition was saved
    // before it was answered, and nothing has changed the list since.
    ASSERT_TRUE(ReadServerConfig(m_server.Home(), &config, &user));
    ASSERT_EQ(user.GetCommandList()->Count(), 4u);
    // Not deleted here: AddField below hands the object over to the expected message.
    auto* object = new ZRK_ConfigObj("CommandListObj");
    ASSERT_TRUE(user.GetCommandList()->Serialize(object));
    ZRK_NetMessage expected;
    expected.Init("OK");
    ASSERT_TRUE(expected.GetData()->AddField("CommandListObj", object, 0));
    ASSERT_EQ(expected.GetData()->SaveToBuffer(made, &err), 1);
    EXPECT_TRUE(wire == made) << "the imaged reply differs from the reply of the list object";

    ZRK_ClsCommandList received;
    ASSERT_TRUE(reply.GetData()->GetConfigObj("CommandListObj"));
    // Equal bytes alone would not show that the image can be used, so the reply is also read back
    // into a command list and the varied command is looked up by its full name.
    ASSERT_TRUE(received.Deserialize(reply.GetData()->GetConfigObj("CommandListObj")));
    ZRK_ClsCommand* varied = nullptr;
    ASSERT_TRUE(received.GetCommand("Varied & <long> \xc3\xa9", &varied));
    EXPECT_EQ(varied->GetSearchRules()->GetRuleCount(), 1u);
    EXPECT_EQ(varied->GetTotalSpace(), 0xFFFFFFFFFFFFull);
    EXPECT_EQ(received.IsCommandExists("Added"), 1);
}

// A reply's fields travel in the compact image only to a requester that
// said it reads it: a client of an earlier release, which never says so,
// gets the first form, and both read as the same fields.
TEST_F(VandrasRequests, RepliesAreCompactOnlyForARequesterThatReadsThem)
{
    const std::string tree = m_server.Base() + "/tree";
    MakeTree(tree, 3);
    Start([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        user.GetCommandList()->ClearAll();
        for (const char* name : {"One", "Two", "Three"})
            AddCommand(&user, name, tree);
    });
    ZRK_NetLink* link = m_client->GetNetTransport()->GetLink();
    ASSERT_TRUE(link);
    // Encodes and sends a request on the link itself, so that the test and not the client chooses
    // the control flags, and returns the payload of the reply undecoded. A failure at any step
    // gives an empty payload, which the size checks below turn into a test failure.
    auto ask = [&](const char* name, uint32_t flags) {
        ZRK_NetMessage request;
        request.Init(name);
        request.SetControlFlags(flags);
        std::vector<uint8_t> out;
        uint32_t err = 0;
        ZRK_NetFrame frame;
        if (!request.Encode(&out, &err, ZRK_NET_DEFAULT_MESSAGE_LIMIT) ||
            !link->SendFrame(ZRK_FRAME_REQUEST, 7, out.data(), out.size(), &err) ||
            !link->ReadMessage(10000, 64u << 20, &frame, &err) || frame.type != ZRK_FRAME_REPLY)
            frame.payload.clear();
        return frame.payload;
    };
    // An ordinary reply, one imaged from the commands for the request, and
    // the status poll's, imaged once for every connection.
    for (const char* name : {"GetServerInfo", "GetCommandList", "GetStatusEx"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> plain = ask(name, 0);
        const std::vector<uint8_t> compact = ask(name, ZRK_NET_FLAG_READS_COMPACT);
        // The header size is checked before the version byte is read, so that an empty payload
        // from a failed request is not indexed.
        ASSERT_GT(plain.size(), ZRK_ConfigImage::kHeaderSize);
        ASSERT_GT(compact.size(), ZRK_ConfigImage::kHeaderSize);
        // The fifth byte of the payload tells the form. Without the flag it has to be the first
        // form's version, with the flag the compact one's, for the same request on the same
        // connection.
        EXPECT_EQ(plain[4], ZRK_ConfigImage::kVersion);
        EXPECT_EQ(compact[4], ZRK_ConfigImage::kCompactVersion);
        ZRK_NetMessage a, b;
        uint32_t err = 0;
        ASSERT_EQ(a.Decode(plain.data(), plain.size(), &err, ZRK_NET_DEFAULT_MESSAGE_LIMIT), 1);
        ASSERT_EQ(b.Decode(compact.data(), compact.size(), &err, ZRK_NET_DEFAULT_MESSAGE_LIMIT), 1);
        EXPECT_STREQ(a.GetCommandName(), "OK");
        EXPECT_STREQ(b.GetCommandName(), "OK");
        // Only the command list is compared field by field and by size: nothing changes it between
        // the two requests, and its three commands repeat the same field names.
        if (strcmp(name, "GetCommandList") != 0) continue;
        std::vector<uint8_t> x, y;
        ASSERT_EQ(a.GetData()->SaveToBuffer(x, &err), 1);
        ASSERT_EQ(b.GetData()->SaveToBuffer(y, &err), 1);
        EXPECT_TRUE(x == y) << "the two forms read as different fields";
        // The names go once; values (a command's plug-in, title, host) stay.
        EXPECT_LT(compact.size() * 5, plain.size() * 2);
    }
    // The client's own requests announce it, and its calls read either form.
    ZRK_ClsCommandList list;
    ASSERT_EQ(m_client->GetCommandList(&list), 1);
    EXPECT_EQ(list.Count(), 3u);

    // Requests are read in the first form only (the server's message budget
    // charges a request from its bytes): a compact one ends the connection.
    ZRK_NetMessage request;
    request.Init("GetServerInfo");
    std::vector<uint8_t> out;
    uint32_t err = 0;
    ASSERT_EQ(request.Encode(&out, &err, ZRK_NET_DEFAULT_MESSAGE_LIMIT, ZRK_ConfigImage::kCompactVersion), 1);
    // This has to be the last step of the test, because the link cannot be used once the server
    // has ended the connection.
    ASSERT_TRUE(link->SendFrame(ZRK_FRAME_REQUEST, 8, out.data(), out.size(), &err));
    ZRK_NetFrame frame;
    EXPECT_FALSE(link->ReadMessage(10000, 1u << 20, &frame, &err)) << "a compact request was answered";
}

// Takes one slow run through its states and then a full run of the same command settings. The
// steps from the start to the stop have to fit into the time that "Slow" needs, apart from the
// pause, so a long wait added between them could find the run already completed.
TEST_F(VandrasRequests, ARunIsStartedPausedResumedStoppedAndItsResultsFetched)
{
    StartWithSlowCommand();
    ZRK_VandraInterface* c = m_client.get();
    uint32_t taskId = 0;
    ASSERT_EQ(c->StartCommand("Slow", 0, 0, &taskId), 1) << m_server.Output();
    // The answer to StartCommand brings the task id, but the run may not have reached the running
    // state yet, and the pause below needs a run that is under way.
    ASSERT_TRUE(WaitFor([&] { return StatusOf(c, "Slow") == ZRK_STATUS_RUNNING; }, 10000));

    EXPECT_EQ(c->PauseCommand("Slow"), 1);
    // Read at once, without WaitFor: a pause is in effect when its request is answered, and so is
    // the resume further down.
    EXPECT_EQ(StatusOf(c, "Slow"), ZRK_STATUS_PAUSED);
    EXPECT_EQ(c->PauseCommand("Slow"), 1) << "pausing a paused run does nothing";
    ZRK_ConfigObj* list = nullptr;
    uint32_t statusId = 0;
    ASSERT_EQ(Raw()->GetCommandStatusList(&statusId, &list), 1);
    std::unique_ptr<ZRK_ConfigObj> statusList(list);
    char text[260] = "";
    uint32_t exists = 0, commandId = 0;
    ASSERT_EQ(c->IsCommandExists("Slow", &exists, &commandId), 1);
    ZRK_ConfigObj* row = statusList->GetConfigObj(std::to_string(commandId).c_str());
    ASSERT_NE(row, nullptr) << "one child per command, named by its id";
    row->GetField("StatusString", text, sizeof text);
    EXPECT_STREQ(text, "Paused");
    EXPECT_EQ(c->ResumeCommand("Slow"), 1);
    EXPECT_EQ(StatusOf(c, "Slow"), ZRK_STATUS_RUNNING);

    // The run's own pace changes; the stored command keeps its mode.
    EXPECT_EQ(c->SetCommandPerfMode("Slow", WPQ_PERF_MEDIUM), 1);
    // The debug status tells the pace of the run, while GetCommand below tells the mode of the
    // stored command. Both are read because after this change they have to differ: medium for the
    // run, low for the command.
    ZRK_ConfigObj* debug = nullptr;
    ASSERT_EQ(Raw()->GetCommandDebugStatus("Slow", &debug), 1);
    uint32_t perfMode = 0;
    debug->GetField("PerfMode", &perfMode);
    delete debug;
    EXPECT_EQ(perfMode, uint32_t(WPQ_PERF_MEDIUM));
    // This copy is used again after "Slow" has been deleted: with its mode set to full it supplies
    // the settings, input tree included, for the command "Fast".
    ZRK_ClsCommand stored;
    ASSERT_EQ(c->GetCommand("Slow", &stored), 1);
    EXPECT_EQ(stored.GetPerfMode(), uint32_t(WPQ_PERF_LOW));

    uint32_t status = 0, lastTask = 0, lastReport = 0, files = 0, errors = 0, mode = 0;
    ZRK_ConfigObj* rows = nullptr;
    ASSERT_EQ(Raw()->GetCommandStatusFull("Slow", &status, &lastTask, &lastReport, &files, &errors, &mode, &rows), 1);
    std::unique_ptr<ZRK_ConfigObj> statusRows(rows);
    // The id that StartCommand returned ties this status to the run of this test and not to some
    // other run of the command.
    EXPECT_EQ(lastTask, taskId);
    EXPECT_EQ(mode, uint32_t(WPQ_PERF_MEDIUM));
    EXPECT_GT(statusRows->GetFieldCount(), 0u);

    EXPECT_EQ(c->StopCommand("Slow"), 1);
    // The stop is a request to the run, which may end a little later, so the test waits until the
    // status is no longer live and only then checks how the run ended.
    ASSERT_TRUE(WaitFor([&] { return !ZRK_ClsTask::IsLive(StatusOf(c, "Slow")); }, 10000));
    EXPECT_EQ(StatusOf(c, "Slow"), ZRK_STATUS_CANCELED) << "canceled";
    ZRK_ConfigObj results("Results");
    EXPECT_EQ(c->GetCommandResults("Slow", &results), 0);
    EXPECT_TRUE(m_server.OutputHas("Slow - command is not ready"));
    // Deleting the command removes its ended run from the task list first.
    EXPECT_EQ(c->DeleteCommand("Slow"), 1);
    ZRK_ConfigObj* labels = nullptr;
    // The task id of the deleted command's run no longer leads to anything, which shows that the
    // run went from the task list together with its command.
    EXPECT_EQ(Raw()->GetTaskStatusLabels(taskId, &labels), 0);

    // A whole run at full speed: results, errors and the report of the store.
    stored.SetPerfMode(WPQ_PERF_FULL);
    ASSERT_EQ(c->AddCommand("Fast"), 1);
    // The object still says "Slow", but the call addresses "Fast", and a stored command keeps its
    // own name and id; only the other settings are taken over.
    ASSERT_EQ(c->SetCommand("Fast", &stored), 1);
    ASSERT_EQ(c->StartCommand("Fast", 0, 0, &taskId), 1);
    ASSERT_TRUE(WaitFor([&] { return StatusOf(c, "Fast") == ZRK_STATUS_COMPLETED; }, 30000)) << StatusOf(c, "Fast");
    ASSERT_EQ(c->GetCommandResults("Fast", &results), 1);
    uint32_t total = 0;
    EXPECT_TRUE(results.GetField("TotalFiles", &total));
    EXPECT_EQ(total, 2000u);
    ZRK_ProcessLog log(100);
    EXPECT_EQ(c->GetCommandErrors("Fast", &log), 1);
    EXPECT_EQ(log.GetErrorCount(), 0u);
    ZRK_ClsReport report;
    ASSERT_EQ(c->GetCommandReport("Fast", &report), 1);
    EXPECT_EQ(report.GetTotalFiles(), 2000u);
    ZRK_ConfigObj* reportObj = nullptr;
    ASSERT_EQ(Raw()->GetCommandReportObj("Fast", &reportObj), 1);
    delete reportObj;
    uint32_t totalErrors = 0, totalFiles = 0;
    uint64_t totalSpace = 0;
    ASSERT_EQ(c->GetServerCounters(&totalErrors, &totalFiles, &totalSpace), 1);
    // A lower bound, because the counters belong to the server and not to one command, so files
    // seen by the canceled run may be in the sum as well.
    EXPECT_GE(totalFiles, 2000u);
}

TEST_F(VandrasRequests, ClientsAreServedBelowTheRunsPriorityAndTheRunsKeepTheirs)
{
    StartWithSlowCommand();
    // With two connections open the expected count is 2, which tells one niced thread for each
    // connection apart from a single thread serving them all.
    auto second = LoginClient(m_server.Port());
    ASSERT_TRUE(second);
    const auto idle = ThreadNiceValues(m_server.Pid());
    EXPECT_EQ(CountNice(idle, 10), 2u) << "one thread a connection, at nice 10";
    // The two counts together have to make up all threads, so no thread runs at a third value:
    // with nine threads, two at 10 leave seven at 0.
    EXPECT_EQ(CountNice(idle, 10) + CountNice(idle, 0), idle.size());

    // The run is started by a connection's request, but its threads are the
    // task manager's: they must not inherit the connection's nice value.
    uint32_t taskId = 0;
    ASSERT_EQ(m_client->StartCommand("Slow", 0, 0, &taskId), 1) << m_server.Output();
    ASSERT_TRUE(WaitFor([&] { return StatusOf(second.get(), "Slow") == ZRK_STATUS_RUNNING; }, 10000));
    // Taken only once the run is reported as running, so that its threads exist. On Linux a new
    // thread starts with the nice value of the thread that creates it, so threads made directly by
    // the connection would raise the count at 10 above 2.
    const auto running = ThreadNiceValues(m_server.Pid());
    EXPECT_GT(running.size(), idle.size()) << "the run's threads";
    EXPECT_EQ(CountNice(running, 10), 2u);
    EXPECT_EQ(m_client->StopCommand("Slow"), 1);
}

TEST_F(VandrasRequests, ARunWhoseReportCannotBeFiledShowsItsFailure)
{
    const std::string tree = m_server.Base() + "/tree";
    MakeTree(tree, 5);
    Start([&](WPQ_Config&, ZRK_ClsConfigUser& user) { AddCommand(&user, "Cmd", tree); });
    ZRK_VandraInterface* c = m_client.get();
    struct Run {
        uint32_t status = 0, taskId = 0, reportId = 0, files = 0, errors = 0;
    };
    // Runs the command once and returns the status of that very run after its end, so that the
    // first run, whose report is filed, can be set against the second, whose report is not.
    auto run = [&]() {
        Run r;
        uint32_t started = 0;
        EXPECT_EQ(c->StartCommand("Cmd", 0, 0, &started), 1);
        EXPECT_TRUE(WaitFor(
            [&] {
                // The comparison with the started task is needed for the second run: until the
                // status has moved on it may still describe the first one, which is not live
                // either, and the wait would end at once with the old result.
                return c->GetCommandStatusEx("Cmd", &r.status, &r.taskId, &r.reportId, &r.files, &r.errors) == 1 &&
                       r.taskId == started && !ZRK_ClsTask::IsLive(r.status);
            },
            30000));
        return r;
    };
    Run first = run();
    ASSERT_EQ(first.status, 1u);
    ASSERT_NE(first.reportId, 0xFFFFFFFFu);
    // The next report's file name is taken by a folder: as on a full disk,
    // the report cannot be filed.
    char name[260] = "";
    ASSERT_EQ(c->GetReportFileName(first.reportId, name), 1);
    // Builds the name the next report will get: the folder of the first one, then the following id
    // padded to six digits. For a first id of 1, five zeros and "2" give report_000002.qzr. This
    // relies on no other report being filed in between.
    const std::string next = std::string(name).substr(0, std::string(name).rfind('/')) + "/report_" +
                             std::string(6 - std::to_string(first.reportId + 1).size(), '0') +
                             std::to_string(first.reportId + 1) + ".qzr";
    // The inner folder keeps the blocking one from being empty, so it cannot be cleared away by a
    // plain rmdir.
    VandrasServer::Shell("mkdir -p '" + next + "/taken'");
    Run second = run();
    EXPECT_EQ(second.status, uint32_t(ZRK_STATUS_FAILED)) << "never \"Completed\"";
    EXPECT_GE(second.errors, 1u);
    EXPECT_EQ(second.reportId, first.reportId) << "the last report filed is still the first run's";
    ZRK_ConfigObj* errors = nullptr;
    ASSERT_EQ(Raw()->GetCommandErrorsObj("Cmd", &errors), 1);
    std::unique_ptr<ZRK_ConfigObj> owned(errors);
    EXPECT_NE(ImageText(errors).find("Cannot file the report"), std::string::npos);
    EXPECT_NE(ImageText(errors).find("Is a directory"), std::string::npos) << "the reason";
    // One line tells the end, with the status the run ended in and why.
    const std::string output = m_server.Output();
    // The inner search finds the finish line of the first run, which rightly says Completed. The
    // outer one starts one character after it, so only the lines of later runs can match.
    EXPECT_EQ(output.find("Cmd - command finished (Completed)", output.find("Cmd - command finished") + 1),
              std::string::npos)
        << "the second run is not told as completed:\n"
        << output;
    EXPECT_NE(output.find("Cmd - command finished (Failed): the report of the run cannot be filed"), std::string::npos)
        << output;
    uint32_t status = 0, taskId = 0;
    EXPECT_EQ(c->GetCommandStatus("Cmd", &status, &taskId), 1);
    EXPECT_EQ(status, uint32_t(ZRK_STATUS_FAILED));
    ZRK_ConfigObj results("Results");
    // The run did go through its files, but without a filed report its results are refused like
    // those of a run that failed outright.
    EXPECT_EQ(c->GetCommandResults("Cmd", &results), 0);
    EXPECT_NE(std::string(c->GetServerError()).find("the report of the run cannot be filed"), std::string::npos)
        << "the refusal says why: " << c->GetServerError();
}

TEST_F(VandrasRequests, ARunWhoseAlwaysSaveFileIsRefusedEndsCompletedWithErrors)
{
    // The file of "Always Save" lies outside the reports folder: the server
    // writes nowhere else, so the save fails and the run says so.
    const std::string tree = m_server.Base() + "/tree";
    MakeTree(tree, 5);
    const std::string outside = m_server.Base() + "/outside.html";
    Start([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        user.GetCommandList()->ClearAll();
        ZRK_ClsCommand* command = nullptr;
        // AddCommand returns the id, and GetCommand gives a pointer to the command inside the
        // configuration, so the settings below go into what is about to be written to disk.
        user.GetCommand(AddCommand(&user, "Saving", tree), &command);
        command->SetSaveReport(1);
        command->SetSaveReportFormat(0);
        command->SetSaveReportFile(outside.c_str());
    });
    ZRK_VandraInterface* c = m_client.get();
    uint32_t taskId = 0, status = 0, lastTask = 0, reportId = 0, files = 0, errors = 0;
    ASSERT_EQ(c->StartCommand("Saving", 0, 0, &taskId), 1);
    ASSERT_TRUE(WaitFor(
        [&] {
            return c->GetCommandStatusEx("Saving", &status, &lastTask, &reportId, &files, &errors) == 1 &&
                   lastTask == taskId && !ZRK_ClsTask::IsLive(status);
        },
        30000));
    // The difference from a report that cannot be filed: here the store has its report and only
    // the extra file is missing, so the run counts as completed, with errors, and not as failed.
    // The refused save is the one error counted; the five files add none.
    EXPECT_EQ(status, uint32_t(ZRK_STATUS_COMPLETED_WITH_ERRORS));
    EXPECT_EQ(errors, 1u);
    EXPECT_NE(reportId, 0xFFFFFFFFu) << "the run's report is filed all the same";
    EXPECT_FALSE(std::filesystem::exists(outside));
    // The finish line may be written a moment after the status has changed, so the test waits for
    // it instead of looking once.
    EXPECT_TRUE(m_server.WaitOutput("Saving - command finished (Completed With Errors)", 5000)) << m_server.Output();
    EXPECT_TRUE(m_server.OutputHas("does not lie in the reports folder"));
    ZRK_ConfigObj* log = nullptr;
    ASSERT_EQ(Raw()->GetCommandErrorsObj("Saving", &log), 1);
    std::unique_ptr<ZRK_ConfigObj> owned(log);
    EXPECT_NE(ImageText(log).find("does not lie in the reports folder"), std::string::npos) << "its log says why";
}

// Follows one report through the store. A run files it, and its id then leads to the index record,
// the downloads, the duplicate check and the import of a copy; the views are made over the two
// reports that the store holds by then.
TEST_F(VandrasRequests, ReportStoreDownloadsUploadsImportsAndViews)
{
    const std::string tree = m_server.Base() + "/tree";
    MakeTree(tree, 40);
    Start([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        user.GetCommandList()->ClearAll();
        AddCommand(&user, "Cmd", tree);
    });
    ZRK_VandraInterface* c = m_client.get();
    uint32_t taskId = 0;
    ASSERT_EQ(c->StartCommand("Cmd", 0, 0, &taskId), 1);
    ASSERT_TRUE(WaitFor([&] { return StatusOf(c, "Cmd") == ZRK_STATUS_COMPLETED; }, 30000));
    uint32_t status = 0, lastTask = 0, reportId = 0, files = 0, errors = 0;
    ASSERT_EQ(c->GetCommandStatusEx("Cmd", &status, &lastTask, &reportId, &files, &errors), 1);

    // Index and record.
    ZRK_ClsReportIndex index;
    ASSERT_EQ(c->GetReportIndex(0, &index), 1);
    ZRK_ClsReportInfo* record = nullptr;
    ASSERT_EQ(index.GetReportInfo(0, reportId, &record), 1);
    EXPECT_STREQ(record->GetCommandName(), "Cmd");
    EXPECT_STRNE(record->GetInputSignature(), "");
    ZRK_ClsReportInfo info;
    ASSERT_EQ(c->GetReportInfoObj(reportId, &info), 1);
    EXPECT_EQ(info.GetTotalFiles(), 40u);
    char date[260] = "", time[260] = "";
    uint32_t total = 0;
    ASSERT_EQ(c->GetReportInfo(0, reportId, &status, date, time, &total), 1);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(total, 40u);
    // An id without a record is not an error for this request: it is served and answers status 0.
    // GetReportFileName, by contrast, fails for the same id below.
    EXPECT_EQ(c->GetReportInfo(0, reportId + 50, &status, date, time, &total), 1);
    EXPECT_EQ(status, 0u);

    // Download: the stored file by name; a report object whole.
    ZRK_ClsReport local;
    ASSERT_EQ(c->GetLocalReport(reportId, &local), 1);
    EXPECT_EQ(local.GetTotalFiles(), 40u);
    char name[260] = "";
    EXPECT_EQ(c->GetReportFileName(reportId + 50, name), 0);
    ZRK_ClsReport whole;
    ASSERT_EQ(c->GetReport(0, reportId, &whole), 1);
    EXPECT_EQ(whole.GetTotalFiles(), 40u);

    // The same report sent back is a duplicate; an upload under the server's
    // fresh name is imported under a new id; other paths are refused.
    uint32_t added = 0, addedId = 0;
    ASSERT_EQ(c->AddReport(0, &whole, &added, &addedId), 1);
    EXPECT_EQ(added, uint32_t(ZRK_STATUS_REPORT_EXISTS));
    // For a duplicate the id that comes back is that of the report already in the store, so the
    // caller can go on with it.
    EXPECT_EQ(addedId, reportId);
    ASSERT_EQ(c->GetReportFileName(reportId, name), 1);
    const std::string copy = m_server.Base() + "/download.qzr";
    uint32_t err = 0;
    ASSERT_TRUE(c->GetNetTransport()->DownloadFile(name, copy.c_str(), 1, &err, nullptr));
    char upload[260] = "";
    ASSERT_EQ(c->GetNextReportFileName(upload), 1);
    // The client does not choose where an upload goes: the server gives out the whole path, with
    // an upload_ name that is distinct from the report_ names of filed reports.
    EXPECT_NE(std::string(upload).find("/upload_"), std::string::npos);
    ASSERT_TRUE(c->GetNetTransport()->UploadFile(copy.c_str(), upload, 1, &err, nullptr));
    uint32_t imported = 0, importedId = 0;
    // The uploaded file is the same report that AddReport has just answered as a duplicate. The
    // import takes it all the same and files it under an id of its own.
    ASSERT_EQ(c->ImportReport(0, upload, &imported, &importedId), 1) << m_server.Output();
    EXPECT_EQ(imported, 1u);
    EXPECT_NE(importedId, reportId);
    EXPECT_EQ(c->ImportReport(0, name, &imported, &importedId), 0) << "a stored report's own file";
    EXPECT_EQ(c->ImportReport(0, (m_server.Home() + "/../x.qzr").c_str(), &imported, &importedId), 0);
    // The run's report and the imported copy make two, so neither of the refused imports left a
    // record behind.
    EXPECT_EQ(ReportCount(Raw()), 2u);

    // Views live on the server: made, analysed, read and deleted.
    uint32_t viewId = 0;
    ASSERT_EQ(c->AddReportView(0, 0, 0, 0, "", &viewId), 1);
    for (uint32_t analysis : {0u, 1u, 2u})
        EXPECT_EQ(c->AnalyzeReports(viewId, analysis), 1) << analysis << m_server.Output();
    ZRK_ClsReportView view;
    ASSERT_EQ(c->GetReportView(viewId, &view), 1);
    // The view covers two reports but one host, since both come from the same run on this machine.
    EXPECT_EQ(view.GetHosts()->Count(), 1u);
    EXPECT_EQ(c->DeleteReportView(viewId), 1);
    EXPECT_EQ(c->GetReportView(viewId, &view), 0);
    EXPECT_EQ(c->AnalyzeReports(viewId, 0), 0);

    EXPECT_EQ(c->DeleteReport(0, importedId), 1);
    EXPECT_EQ(ReportCount(Raw()), 1u);
}

// Takes each list of the server through adding, reading back, changing and deleting, and checks at
// each of them what an object sent by a client may change and what the server keeps to itself,
// such as ids and names already in use.
TEST_F(VandrasRequests, JobsBatchCommandsMonitorsAndUsersRoundTrips)
{
    const std::string tree = m_server.Base() + "/tree";
    MakeTree(tree, 5);
    Start([&](WPQ_Config&, ZRK_ClsConfigUser& user) { AddCommand(&user, "Cmd", tree); });
    ZRK_VandraInterface* c = m_client.get();
    uint32_t status = 0;

    // Periodic jobs: an object never changes a job's id; a bad object adds nothing.
    ZRK_PeriodicJob job("Weekly");
    job.SetEnabled(0);
    job.SetTimeUnits(4);
    ASSERT_EQ(c->AddPeriodicJob("Weekly", &job), 1);
    ZRK_PeriodicJobs jobs;
    ASSERT_EQ(c->GetPeriodicJobs(&jobs), 1);
    ZRK_PeriodicJob* stored = nullptr;
    ASSERT_EQ(jobs.GetJobA("Weekly", &stored), 1);
    // The id is the server's, so the test learns it by reading the list back and then sends an
    // object with another id to see that it is ignored.
    const uint32_t jobId = stored->GetJobId();
    job.SetJobId(jobId + 7);
    job.SetTimeUnits(3);
    ASSERT_EQ(c->SetPeriodicJob(jobId, &job), 1);
    ZRK_PeriodicJob read;
    ASSERT_EQ(c->GetPeriodicJob(jobId, &read), 1);
    EXPECT_EQ(read.GetJobId(), jobId);
    EXPECT_EQ(read.GetTimeUnits(), 3u);
    ZRK_ConfigObj bad("PeriodicJob");
    // A text stands where the job keeps a number, so the object cannot be read as a job. The
    // request has to fail as a whole, which the check for the name below confirms.
    bad.AddField("TimeUnits", "not a number", 0);
    EXPECT_EQ(Raw()->AddPeriodicJobObj("Broken", &bad), 0);
    EXPECT_EQ(c->IsPeriodicJobExists("Broken", &status), 1);
    EXPECT_EQ(status, 0u) << "no half-made job";
    // Deleting an id that no job has is answered as success, while the existing job stays and is
    // deleted by the next call.
    EXPECT_EQ(c->DeletePeriodicJob(jobId + 1000), 1);
    EXPECT_EQ(c->DeletePeriodicJob(jobId), 1);
    EXPECT_EQ(c->IsPeriodicJobExists("Weekly", &status), 1);
    EXPECT_EQ(status, 0u);

    // Batch commands (the controller's list).
    ZRK_BatchCommand batch;
    batch.SetCommandName("Nightly");
    batch.AddCommand(0, "Cmd");
    ASSERT_EQ(c->AddBatchCommand("Nightly", &batch), 1) << m_server.Output();
    EXPECT_EQ(c->AddBatchCommand("Nightly", &batch), 0);
    ZRK_BatchCommand readBatch;
    ASSERT_EQ(c->GetBatchCommand("Nightly", &readBatch), 1);
    uint32_t session = 0, process = 0, tasks = 0, submitted = 0, completed = 0, failed = 0;
    EXPECT_EQ(c->GetBatchCommandStatus("Nightly", &session, &process, &tasks, &submitted, &completed, &failed), 1);
    // The status of an unknown batch command is refused, whereas IsBatchCommandExists below serves
    // the request and answers 0.
    EXPECT_EQ(c->GetBatchCommandStatus("None", &session, &process, &tasks, &submitted, &completed, &failed), 0);
    ZRK_BatchTaskList taskList;
    EXPECT_EQ(c->GetBatchCommandTasks("Nightly", &taskList), 1);
    EXPECT_EQ(c->IsBatchCommandExists("Nightly", &status), 1);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(c->DeleteBatchCommand("Nightly"), 1);
    EXPECT_EQ(c->IsBatchCommandExists("Nightly", &status), 1);
    EXPECT_EQ(status, 0u);

    // Space monitors: the list's order moves, the first stays first.
    ZRK_SpaceMon monitor;
    monitor.SetEnabled(0);
    monitor.SetPath(tree.c_str());
    ASSERT_EQ(c->AddSpaceMonitor(&monitor), 1);
    // The same object is sent a second time with another path. The server files it as a monitor of
    // its own with its own id, which the moves below depend on.
    monitor.SetPath((tree + "/d0").c_str());
    ASSERT_EQ(c->AddSpaceMonitor(&monitor), 1);
    ZRK_SpaceMonList monitors;
    ASSERT_EQ(c->GetSpaceMonitorList(&monitors), 1);
    ASSERT_EQ(monitors.Count(), 2u);
    const uint32_t first = monitors.GetHead()->GetId(), second = monitors.GetTail()->GetId();
    EXPECT_EQ(c->MoveSpaceMonitorUp(first), 1);
    // The list goes from first, second to second, first. The move before this one succeeded but
    // changed nothing, because the monitor was already at the top.
    EXPECT_EQ(c->MoveSpaceMonitorUp(second), 1);
    ASSERT_EQ(c->GetSpaceMonitorList(&monitors), 1);
    EXPECT_EQ(monitors.GetHead()->GetId(), second);
    monitor.SetFrequency(5);
    ASSERT_EQ(c->SetSpaceMonitor(first, &monitor), 1);
    ZRK_SpaceMon readMonitor;
    ASSERT_EQ(c->GetSpaceMonitor(first, &readMonitor), 1);
    EXPECT_EQ(readMonitor.GetFrequency(), 5u);
    EXPECT_EQ(c->DeleteSpaceMonitor(first), 1);
    EXPECT_EQ(c->GetSpaceMonitor(first, &readMonitor), 0);
    EXPECT_EQ(c->DeleteAllSpaceMonitors(), 1);
    ASSERT_EQ(c->GetSpaceMonitorList(&monitors), 1);
    // The list object is filled for the third time; a count of 0 shows that a reply replaces what
    // the object held and is not added to it.
    EXPECT_EQ(monitors.Count(), 0u);

    // Users: passwords never come back; an object without one keeps it; the
    // id stays; a name already taken is refused.
    uint32_t erinId = 0, frankId = 0;
    ASSERT_EQ(c->AddUser("erin", "erin-pw-1", ZRK_PERMISSION_VIEW_REPORTS, &erinId), 1);
    ASSERT_EQ(c->AddUser("frank", "frank-pw-2", 0, &frankId), 1);
    EXPECT_EQ(c->AddUser("erin", "x", 0, &status), 0);
    ZRK_ConfigObj* userObj = nullptr;
    ASSERT_EQ(Raw()->GetUserObj("erin", &userObj), 1);
    std::unique_ptr<ZRK_ConfigObj> erin(userObj);
    EXPECT_EQ(ImageText(erin.get()).find("erin-pw-1"), std::string::npos);
    EXPECT_EQ(erin->GetConfigObj("Secret"), nullptr);
    Replace(erin.get(), "Permissions", uint32_t(ZRK_PERMISSION_ALL));
    // Two changes with opposite outcomes go into one object: the permissions have to be taken
    // over, and the id, which is frank's, has to be ignored so that erin keeps her own.
    Replace(erin.get(), "UserId", frankId);
    ASSERT_EQ(Raw()->SetUserObj("erin", erin.get()), 1);
    ZRK_WpqUserList users;
    ASSERT_EQ(c->GetUserList(&users), 1);
    ZRK_WpqUser* readUser = nullptr;
    ASSERT_EQ(users.GetUser("erin", &readUser), 1);
    EXPECT_EQ(readUser->GetUserId(), erinId);
    EXPECT_EQ(readUser->GetPermissions(), uint32_t(ZRK_PERMISSION_ALL));
    EXPECT_FALSE(readUser->IsPasswordSet()) << "the list a client gets carries no password";
    // The object sent back had no password in it, so a login with the first one shows that a
    // missing password is taken as unchanged and not as empty. The login comes after the
    // permissions were raised, and the deletion at the end of the test uses them.
    auto asErin = LoginClient(m_server.Port(), "erin", "erin-pw-1");
    EXPECT_TRUE(asErin) << "the stored password was kept";
    Replace(erin.get(), "UserName", "frank");
    // The call addresses erin while the object now carries frank's name, so it is a rename to a
    // name in use.
    EXPECT_EQ(Raw()->SetUserObj("erin", erin.get()), 0) << "frank's name is taken";
    EXPECT_EQ(c->MoveUserUp("frank"), 1);
    EXPECT_EQ(c->DeleteUser("frank"), 1);
    EXPECT_EQ(c->IsUserExists("frank", &status), 1);
    EXPECT_EQ(status, 0u);
    // A deleted user's session is refused at its next guarded request.
    ASSERT_TRUE(asErin);
    // The session deletes its own account. That request is still answered as usual; the one after
    // it finds no such user any more and is refused, although the connection is still open.
    EXPECT_EQ(asErin->DeleteUser("erin"), 1);
    EXPECT_EQ(asErin->AddCommand("By Erin"), 0);
    EXPECT_TRUE(m_server.OutputHas("The client user ID is invalid"));
}

TEST_F(VandrasRequests, PasswordsNeverLeaveTheServerAndAnUpdateWithoutOneKeepsIt)
{
    SmtpSink::Options options;
    options.user = "mailer";
    options.password = "smtp-Secret-4";
    // The sink is told to demand a login with exactly this name and password, so each mail test
    // that succeeds further down shows that the server still holds the right password.
    options.requireAuth = true;
    SmtpSink sink(options);
    ASSERT_NE(sink.Port(), 0);
    Start([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        user.SetOdbcPassword("odbc-Secret-8");
        ZRK_WpqUser* added = nullptr;
        user.GetUserList()->AddUser("gina", "gina-Secret-6", 0, &added);
    });
    ZRK_VandraClient* raw = Raw();
    uint32_t status = 0;
    ASSERT_EQ(raw->SetupSmtpServer("127.0.0.1", "mailer", "smtp-Secret-4", "vandra@example.org", sink.Port(), 0, 0, 1,
                                   1, &status),
              1);
    EXPECT_EQ(status, 1u) << m_server.Output();

    // One list serves both kinds of check: the objects that the server sends to a client, and at
    // the end all that it has written as messages.
    std::vector<std::string> secrets = {"smtp-Secret-4", "odbc-Secret-8", "gina-Secret-6", kAdminPassword};
    auto expectNoSecret = [&](ZRK_ConfigObj* object, const char* what) {
        std::string image = ImageText(object);
        for (const std::string& secret : secrets)
            EXPECT_EQ(image.find(secret), std::string::npos) << what << " carries " << secret;
    };
    ZRK_ConfigObj* object = nullptr;
    ASSERT_EQ(raw->GetSmtpServerSetup(&object), 1);
    std::unique_ptr<ZRK_ConfigObj> smtp(object);
    expectNoSecret(smtp.get(), "GetSmtpServerSetup");
    char text[32] = "";
    EXPECT_TRUE(smtp->GetField("SMTP Password Set", text, sizeof text));
    // The client learns that a password is stored without getting it; in the user configuration
    // the field EmailPasswordSet does the same with the number 1.
    EXPECT_STREQ(text, "Yes");
    ASSERT_EQ(raw->GetUserConfig(&object), 1);
    std::unique_ptr<ZRK_ConfigObj> config(object);
    expectNoSecret(config.get(), "GetUserConfig");
    uint32_t set = 0;
    ASSERT_NE(config->GetConfigObj("Email"), nullptr);
    EXPECT_TRUE(config->GetConfigObj("Email")->GetField("EmailPasswordSet", &set));
    EXPECT_EQ(set, 1u);
    ASSERT_EQ(raw->GetUserListObj(&object), 1);
    std::unique_ptr<ZRK_ConfigObj> userList(object);
    expectNoSecret(userList.get(), "GetUserListObj");

    // Everything sent back as it came: the passwords stay what they were.
    ASSERT_EQ(raw->SetUserConfig(config.get(), WPQ_CFG_PART_ALL), 1) << m_server.Output();
    EXPECT_EQ(raw->TestSmtpServer(&status), 1);
    EXPECT_EQ(status, 1u) << "the SMTP password was kept";
    EXPECT_TRUE(LoginClient(m_server.Port(), "gina", "gina-Secret-6")) << "gina's password was kept";
    EXPECT_TRUE(LoginClient(m_server.Port())) << "the administrative password was kept";
    ASSERT_EQ(raw->SetupSmtpServer("127.0.0.1", "mailer", "", "vandra@example.org", sink.Port(), 0, 0, 1, 1, &status),
              1);
    EXPECT_EQ(status, 1u) << "a setup without a password keeps the stored one";
    // The output is fetched after the last request, so the search covers the messages of the
    // setups, the update and the logins above.
    std::string output = m_server.Output();
    for (const std::string& secret : secrets)
        EXPECT_EQ(output.find(secret), std::string::npos) << secret << " in a message";
}
